// The table converted on worker threads (tableChoices::jobs): the same rows,
// the same class numbers, the same stop and exactly the rows before it as
// on one thread, wherever the lines are cut into blocks. Blocks far smaller
// than the default put a block's end between every few lines, so that a
// fault falls in a late block while earlier ones are still converting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_check.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;

// What a run shows: its result, its rows, and the class names in the order
// they got their numbers.
struct runShown {
  conversionResult result;
  std::string rows;
  std::string named;
  std::string progress;  // the row counts reported, in turn

  friend bool operator==(const runShown&, const runShown&) = default;
};

// The way a run reads its input and cuts its lines.
struct runShape {
  int jobs;
  std::size_t jobBlockSize;
  std::size_t inputBlockSize;  // 0: the default
  bool uneven;                 // reads of uneven sizes, as a pipe gives
  bool rowsInBlocks = false;   // a block's rows written at once
  bool readFails = false;      // the read at the end of the input fails
};

// Threads with blocks of one line or less, of a few lines, and of the
// default size; the input read in the default blocks, in small ones (which
// take every line a field at a time) and as a pipe gives it.
const std::vector<runShape> threadedShapes = {
    {2, 1, 0, false},    {3, 48, 0, false},   {4, 200, 0, false},
    {2, 4096, 0, false}, {3, defaultJobBlockSize, 0, false},
    {3, 48, 7, false},   {2, 300, 0, true},  {3, 48, 0, false, true},
    {2, defaultJobBlockSize, 0, true, true},
};

// Converts input as choices ask, in the shape given. With classNames the
// labels are named: new names are numbered from 1 in the order they come,
// and the namer fails at the failAt-th new name (0: never; below 0: at the
// -failAt-th it throws std::bad_alloc, as when memory runs short).
runShown convertIn(const std::string& input, tableChoices choices, const runShape& shape,
                   bool classNames, int failAt = 0) {
  runShown shown;
  std::map<std::string, int> numbers;
  if (classNames) {
    choices.nameLabel = [&](std::string_view name, std::string& number, std::string& failure) {
      auto found = numbers.find(std::string(name));
      if (found == numbers.end()) {
        if (static_cast<int>(numbers.size()) + 1 == -failAt) throw std::bad_alloc();
        if (static_cast<int>(numbers.size()) + 1 == failAt) {
          failure = "the map is full at " + std::string(name);
          return false;
        }
        found = numbers.emplace(std::string(name), static_cast<int>(numbers.size()) + 1).first;
        shown.named += std::to_string(found->second) + "\t" + std::string(name) + "\n";
      }
      number = std::to_string(found->second);
      return true;
    };
  }
  // Categories numbered in the order they come, as the category map does
  // (one-hot from the first indicator, or codes within their column).
  std::map<std::string, std::int64_t> categories;
  std::map<std::string, std::int64_t> perColumn;
  if (!choices.categorical.empty()) {
    choices.nameCategory = [&](std::string_view column, std::string_view value,
                               std::int64_t first, std::int64_t& number, std::string&) {
      const std::string key = std::string(column) + "\t" + std::string(value);
      auto found = categories.find(key);
      if (found == categories.end()) {
        const std::int64_t next = choices.categoryCodes
                                      ? ++perColumn[std::string(column)]
                                      : first + static_cast<std::int64_t>(categories.size());
        found = categories.emplace(key, next).first;
        shown.named += std::to_string(next) + "\t" + key + "\n";
      }
      number = found->second;
      return true;
    };
  }
  choices.jobs = shape.jobs;
  choices.jobBlockSize = shape.jobBlockSize;
  choices.rowsInBlocks = shape.rowsInBlocks;
  std::istringstream in(input);
  std::ostringstream out;
  inputReader reader = shape.uneven ? unevenReader(input, unevenReads) : readerOfStream(in);
  if (shape.readFails) {
    reader = [whole = reader](char* buffer, std::size_t size, int& error) {
      const std::size_t got = whole(buffer, size, error);
      if (got == 0 && error == 0) error = EIO;
      return got;
    };
  }
  const progressReport progress = [&shown](std::int64_t rows, std::uint64_t) {
    shown.progress += std::to_string(rows) + " ";
  };
  shown.result = formatTable(reader, out, choices, progress,
                             shape.inputBlockSize == 0 ? inputBlockSize : shape.inputBlockSize);
  shown.rows = out.str();
  return shown;
}

// Every threaded shape against one thread reading the same way.
void expectSameOnThreads(const std::string& input, const tableChoices& choices,
                         bool classNames = false, int failAt = 0) {
  for (const runShape& shape : threadedShapes) {
    SCOPED_TRACE("jobs " + std::to_string(shape.jobs) + ", blocks of " +
                 std::to_string(shape.jobBlockSize) + ", input blocks of " +
                 std::to_string(shape.inputBlockSize) + (shape.uneven ? ", uneven reads" : "") +
                 (shape.rowsInBlocks ? ", rows in blocks" : ""));
    const runShown one =
        convertIn(input, choices, {1, defaultJobBlockSize, shape.inputBlockSize, shape.uneven},
                  classNames, failAt);
    const runShown threaded = convertIn(input, choices, shape, classNames, failAt);
    EXPECT_EQ(threaded.result.stop, one.result.stop);
    EXPECT_EQ(threaded.result.detail, one.result.detail);
    EXPECT_TRUE(threaded.rows == one.rows)
        << threaded.rows.size() << " bytes of rows, not " << one.rows.size();
    EXPECT_EQ(threaded.named, one.named);
    EXPECT_EQ(threaded.progress, one.progress);
  }
}

tableChoices delimitedBy(char delimiter) {
  tableChoices choices;
  choices.separator = fieldSeparator::character;
  choices.delimiter = delimiter;
  return choices;
}

tableChoices whiteSpaced() {
  tableChoices choices;
  choices.separator = fieldSeparator::whiteSpace;
  return choices;
}

std::string readData(const std::string& name) {
  std::ifstream in(fs::path(DELIM2SVM_DATA_DIR) / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The exports of tests/data with the options they convert with, and with
// those that stop them.
TEST(TableThreads, DataFilesAsOnOneThread) {
  struct fileCase {
    const char* file;
    tableChoices choices;
    bool classNames;
  };
  const auto with = [](tableChoices choices, const std::function<void(tableChoices&)>& change) {
    change(choices);
    return choices;
  };
  const auto named = [](const char* name) { return columnName{0, name}; };
  const std::vector<fileCase> cases = {
      {"wine.csv", delimitedBy(','), false},
      {"wine.csv", with(delimitedBy(','), [](tableChoices& c) { c.sparse = c.zeroLabel = true; }),
       false},
      {"wine.txt", whiteSpaced(), false},
      {"wine.txt", with(whiteSpaced(), [](tableChoices& c) { c.exact = true; }), false},
      {"wine.txt", with(whiteSpaced(), [](tableChoices& c) { c.label = labelPlace::last; }), true},
      {"wine_pandas.csv", with(delimitedBy(','), [&](tableChoices& c) {
         c.header = c.sparse = true;
         c.ignored = {{1, {}}};
         c.label = labelPlace::last;
       }), false},
      {"wine_pandas.csv", delimitedBy(','), false},
      {"wine_r.csv", with(delimitedBy(','), [&](tableChoices& c) {
         c.header = c.skipMissing = true;
         c.ignored = {{1, {}}};
         c.label = labelPlace::named;
         c.labelColumn = named("Cultivar");
       }), true},
      {"wine_r.csv", with(delimitedBy(','), [&](tableChoices& c) {
         c.header = true;
         c.ignored = {{1, {}}};
         c.label = labelPlace::named;
         c.labelColumn = named("Cultivar");
       }), true},
      {"wine_spreadsheet.csv", with(delimitedBy(';'), [](tableChoices& c) {
         c.decimalComma = c.header = true;
       }), false},
      {"wine_spreadsheet.csv", delimitedBy(';'), false},
      {"wine_tab.tsv", with(delimitedBy('\t'), [](tableChoices& c) {
         c.header = c.skipMissing = c.sparse = true;
       }), false},
      {"wine_tab.tsv", with(whiteSpaced(), [](tableChoices& c) { c.header = true; }), false},
      {"iris_like.csv", with(delimitedBy(','), [](tableChoices& c) {
         c.header = true;
         c.label = labelPlace::last;
       }), true},
      {"wine_savetxt.txt", with(whiteSpaced(), [](tableChoices& c) { c.exact = c.sparse = true; }),
       false},
      {"wine_savetxt.txt", whiteSpaced(), false},
      {"wine_numbered.csv", with(delimitedBy(','), [](tableChoices& c) {
         c.header = true;
         c.ignored = {{1, {}}};
         c.label = labelPlace::last;
       }), false},
      {"wine_sqlite.csv", with(delimitedBy(','), [](tableChoices& c) {
         c.label = labelPlace::last;
         c.skipMissing = true;
         c.missingWords = std::vector<std::string>{"NULL"};
       }), true},
      {"wine_sqlite.csv", with(delimitedBy(','), [](tableChoices& c) { c.label = labelPlace::last; }),
       true},
      {"wine_r_table.txt", with(whiteSpaced(), [&](tableChoices& c) {
         c.header = true;
         c.label = labelPlace::named;
         c.labelColumn = named("Cultivar");
       }), true},
      {"wine_savetxt_comments.txt", with(whiteSpaced(), [](tableChoices& c) {
         c.comment = '#';
         c.exact = true;
       }), false},
      {"wine_savetxt_comments.txt", whiteSpaced(), false},
      {"wine_data.csv", with(delimitedBy(','), [](tableChoices& c) {
         c.skipLines = 1;
         c.label = labelPlace::last;
         c.sparse = true;
       }), false},
      {"wine_german.csv", with(delimitedBy(';'), [](tableChoices& c) {
         c.decimalComma = c.header = true;
         c.thousands = '.';
       }), false},
      {"wine_german.csv", with(delimitedBy(';'), [](tableChoices& c) {
         c.decimalComma = c.header = true;
       }), false},
      {"wine_tab_empty.tsv", with(delimitedBy('\t'), [](tableChoices& c) { c.skipMissing = true; }),
       false},
      {"wine_tab_empty.tsv", whiteSpaced(), false},
      {"wine_aligned.txt", with(whiteSpaced(), [](tableChoices& c) { c.header = c.exact = true; }),
       false},
      {"wine_r_csv2.csv", with(delimitedBy(';'), [&](tableChoices& c) {
         c.decimalComma = c.header = true;
         c.ignored = {{1, {}}};
         c.label = labelPlace::named;
         c.labelColumn = named("Cultivar");
       }), true},
      {"wine_mac.csv", delimitedBy(','), false},
      {"wine_cellar.csv", with(delimitedBy(','), [&](tableChoices& c) {
         c.header = c.sparse = c.skipMissing = true;
         c.label = labelPlace::last;
         c.categorical = {named("shop"), named("bottle"), named("vintage")};
       }), false},
      {"wine_cellar.csv", with(delimitedBy(','), [&](tableChoices& c) {
         c.header = c.skipMissing = c.categoryCodes = true;
         c.label = labelPlace::last;
         c.categorical = {named("vintage"), {2, {}}};
       }), false},
      {"wine_utf16.txt", whiteSpaced(), false},
      {"wine_subnormal.csv", with(delimitedBy(','), [](tableChoices& c) { c.header = true; }), false},
      {"wine_subnormal.csv", with(delimitedBy(','), [](tableChoices& c) {
         c.header = true;
         c.check = false;
       }), false},
      {"ranking.csv", with(delimitedBy(','), [&](tableChoices& c) {
         c.header = c.sparse = true;
         c.qidColumn = named("query");
         c.weightColumn = named("weight");
       }), false},
  };
  std::vector<std::string> covered;
  for (const fileCase& c : cases) {
    SCOPED_TRACE(c.file);
    covered.emplace_back(c.file);
    const std::string input = readData(c.file);
    ASSERT_FALSE(input.empty());
    expectSameOnThreads(input, c.choices, c.classNames);
  }
  // Every data file is among them.
  for (const fs::directory_entry& entry : fs::directory_iterator(DELIM2SVM_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "README.md") continue;
    EXPECT_NE(std::find(covered.begin(), covered.end(), name), covered.end()) << name;
  }
}

// Many short lines, each different: "label,i,0.5,i*7".
std::string manyLines(int count, char delimiter = ',') {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += std::to_string(i % 3) + delimiter + std::to_string(i) + delimiter + "0.5" +
             delimiter + std::to_string(i * 7) + "\n";
  }
  return lines;
}

// The lines with line `at` (from 1) put in place of the one there.
std::string replacingLine(std::string lines, int at, const std::string& line) {
  std::size_t start = 0;
  for (int i = 1; i < at; ++i) start = lines.find('\n', start) + 1;
  const std::size_t end = lines.find('\n', start);
  return lines.replace(start, end == std::string::npos ? std::string::npos : end - start, line);
}

// A line that stops the run, early, in a late block and last (with and
// without its line end): the same message, with the same line number and
// hint, and exactly the rows before it.
TEST(TableThreads, AStopInALateBlock) {
  struct stopCase {
    const char* name;
    std::string line;  // the faulty line, in place of a line of manyLines
    tableChoices choices;
  };
  tableChoices limited = delimitedBy(',');
  limited.heldLineLimit = 60;
  tableChoices skipping = delimitedBy(',');
  skipping.skipMissing = true;
  tableChoices commented = delimitedBy(',');
  commented.comment = '#';
  const std::vector<stopCase> cases = {
      {"text", "1,2,abc,4", delimitedBy(',')},
      {"another count", "1,2,3", delimitedBy(',')},
      {"a missing value", "1,NA,3,4", delimitedBy(',')},
      {"a missing label", ",2,3,4", delimitedBy(',')},
      {"text after a quote, hinted from the line after", "1,\"2\"x,3,4", delimitedBy(',')},
      {"a line end inside quotes", "1,\"2,3,4", delimitedBy(',')},
      {"a CR alone", "1,2\r3,4", delimitedBy(',')},
      {"a currency sign", "1,$12.50,3,4", delimitedBy(',')},
      {"a subnormal number", "1,4.9e-324,3,4", delimitedBy(',')},
      {"a line longer than the limit", "1,2,3," + std::string(80, '4'), limited},
      {"text after rows left out", "1,2,abc,4", skipping},
      {"a hash line without --comment", "# 1,2,3", delimitedBy(',')},
      {"text after comments", "1,2,abc,4", commented},
      {"a label of a class name", "setosa,2,3,4", delimitedBy(',')},
  };
  std::string base = manyLines(3000);
  // Lines the workers pass over: blank ones, delimiters alone, comments
  // (with --comment), and labels missing (with --missing=skip).
  base = replacingLine(base, 7, "");
  base = replacingLine(base, 400, ",,,");
  base = replacingLine(base, 900, "# a comment");
  base = replacingLine(base, 1200, "NA,1,2,3");
  base = replacingLine(base, 1201, "?,1,2,3");
  for (const stopCase& c : cases) {
    for (const int at : {2, 1500, 2999, 3000}) {
      SCOPED_TRACE(std::string(c.name) + " at line " + std::to_string(at));
      std::string input = replacingLine(base, at, c.line);
      expectSameOnThreads(input, c.choices);
      if (at == 3000) expectSameOnThreads(input.substr(0, input.size() - 1), c.choices);
    }
  }
  // A hint read from the line after the stop, which lies in the next block:
  // lines of 8 bytes, blocks of 48 and 200 bytes after the first line, so
  // that line 1501 ends a block.
  std::string even;
  for (int i = 0; i < 3000; ++i) even += "1,5,3,4\n";
  for (const int at : {1500, 1501, 1502}) {
    SCOPED_TRACE("a quote hinted at from the next block, at line " + std::to_string(at));
    expectSameOnThreads(replacingLine(replacingLine(even, at + 1, "1,2,3,4,5"), at, "1,\"2\";3"),
                        delimitedBy(','));
  }
  // A last line with no line end, shorter than the lines before it, in a
  // block used again: nothing after it is read as its own.
  std::string noEnd = manyLines(3000);
  noEnd.replace(noEnd.size() - 1, 1, "\n1,2,3,4");
  expectSameOnThreads(noEnd, delimitedBy(','));
  // White space input, its numbers rewritten.
  const std::string spaced = manyLines(3000, ' ');
  for (const int at : {2, 1500, 3000}) {
    SCOPED_TRACE("white space, text at line " + std::to_string(at));
    expectSameOnThreads(replacingLine(spaced, at, "1 2 3e 4"), whiteSpaced());
    expectSameOnThreads(replacingLine(spaced, at, "1 2 1e400 4"), whiteSpaced());
  }
}

// A worker held on a block until a later block is taken (tableChoices::
// blockTaken), so that the later blocks are handed out, and not written,
// when the held block stops: the run's thread takes the stop again from
// the bytes of those blocks, then the line begun after them and the rest
// of the input. Timing alone rarely leaves them there.
TEST(TableThreads, AStopTakenAgainFromLaterBlocks) {
  struct heldCase {
    const char* name;
    std::string input;
    std::int64_t held;     // the block held
    std::int64_t until;    // held until this block is taken
    bool fails;            // the held block then fails, as when memory runs short
    runShape shape;
    const char* told;      // what one thread's stop tells, or "" for a run that completes
    tableChoices choices = delimitedBy(',');
  };
  // Lines of 14 bytes, six to a block of 84 after the first line: line 7
  // ends block 0, line 43 block 6. The hint of a quote at the end of a
  // block reads the next block's first line, and only its "2,5" says
  // --decimal-comma (three digits after a comma are a thousands group).
  std::string even;
  for (int i = 0; i < 300; ++i) even += "1,200,300,400\n";
  const auto quoteBefore = [&even](int at) {
    return replacingLine(replacingLine(even, at + 1, "1;2,5;3,50000"), at, "1,\"2\";300,400");
  };
  // Lines of other lengths, cut by every block's end: a failed block is
  // taken again whole, with the blocks after it and the line begun.
  const std::string uneven = manyLines(2000);
  // After a failed block: rows left out for their label, a line longer than
  // the limit, a read that fails.
  std::string leftOut = uneven;
  for (const int at : {900, 1500, 1900}) leftOut = replacingLine(leftOut, at, "NA,1,2,3");
  tableChoices skipping = delimitedBy(',');
  skipping.skipMissing = true;
  tableChoices limited = delimitedBy(',');
  limited.heldLineLimit = 60;
  const std::vector<heldCase> cases = {
      {"a hint from the next block", quoteBefore(7), 0, 1, false, {2, 84, 0, false},
       "--decimal-comma"},
      {"a hint from the next block, read as a pipe gives", quoteBefore(7), 0, 1, false,
       {2, 84, 0, true}, "--decimal-comma"},
      {"a hint from the next block, a late one", quoteBefore(43), 6, 8, false,
       {3, 84, 0, false}, "--decimal-comma"},
      {"a failed first block, three after it", uneven, 0, 3, true, {2, 64, 0, false}, ""},
      {"a failed first block, read as a pipe gives", uneven, 0, 3, true, {2, 100, 0, true}, ""},
      {"a failed late block, five after it", uneven, 20, 25, true, {3, 200, 0, false}, ""},
      {"a failed block, rows in blocks", uneven, 4, 7, true, {2, 64, 0, false, true}, ""},
      {"a failed block, rows left out after it", leftOut, 0, 3, true, {2, 64, 0, false}, "",
       skipping},
      {"a failed block, a long line after it", replacingLine(uneven, 1500, std::string(80, '1')),
       2, 4, true, {2, 200, 0, false}, "line 1500", limited},
      {"a failed block, then a read that fails", uneven, 1, 3, true,
       {2, 64, 0, false, false, true}, ""},
  };
  for (const heldCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex lock;
    std::condition_variable taken;
    std::int64_t latest = -1;
    bool reached = true;
    tableChoices choices = c.choices;
    choices.blockTaken = [&](std::int64_t block) {
      std::unique_lock<std::mutex> held(lock);
      latest = std::max(latest, block);
      taken.notify_all();
      if (block != c.held) return;
      reached = taken.wait_for(held, std::chrono::seconds(20), [&] { return latest >= c.until; });
      if (c.fails) throw std::bad_alloc();
    };
    const runShown threaded = convertIn(c.input, choices, c.shape, false);
    EXPECT_TRUE(reached) << "block " << c.until << " was never taken";
    choices.blockTaken = nullptr;
    const runShown one = convertIn(c.input, choices,
                                   {1, defaultJobBlockSize, 0, false, false, c.shape.readFails},
                                   false);
    if (c.shape.readFails) {
      EXPECT_EQ(one.result.stop, conversionStop::readFailed);
    } else if (*c.told == '\0') {
      EXPECT_EQ(one.result.stop, conversionStop::complete);
    } else {
      EXPECT_NE(one.result.detail.find(c.told), std::string::npos) << one.result.detail;
    }
    EXPECT_EQ(threaded.result.stop, one.result.stop);
    EXPECT_EQ(threaded.result.detail, one.result.detail);
    EXPECT_TRUE(threaded.rows == one.rows)
        << threaded.rows.size() << " bytes of rows, not " << one.rows.size();
    EXPECT_EQ(threaded.progress, one.progress);
  }
}

// Class names are numbered in the order they first come in the input,
// whichever thread reads them; a name the map cannot hold stops the run
// at its line, and a namer that fails stops it with the rows before.
TEST(TableThreads, ClassNamesNumberedInInputOrder) {
  std::string lines;
  for (int i = 0; i < 4000; ++i) {
    // A new name every so often, the first of each far into the input.
    const int kind = i < 10 ? 0 : i % (1 + i / 500);
    lines += "class" + std::to_string(kind) + "," + std::to_string(i) + ",0.25\n";
  }
  tableChoices choices = delimitedBy(',');
  expectSameOnThreads(lines, choices, true);
  tableChoices last = delimitedBy(',');
  last.label = labelPlace::last;
  expectSameOnThreads(lines, last, true);
  for (const int failAt : {1, 2, 5}) {
    SCOPED_TRACE("the namer fails at its new name " + std::to_string(failAt));
    expectSameOnThreads(lines, choices, true, failAt);
  }
  tableChoices skipping = delimitedBy(',');
  skipping.skipMissing = true;
  const std::string leftOut = replacingLine(replacingLine(lines, 2500, "NA,1,2"), 3100, ",1,2");
  expectSameOnThreads(leftOut, skipping, true);
  expectSameOnThreads(leftOut, skipping, true, 4);
  // The namer fails at a name (line 2502) between rows left out in its
  // block: the note counts those before it only. Or it runs out of memory:
  // the stop names the line of its row.
  const std::string around = replacingLine(replacingLine(lines, 2500, "NA,1,2"), 2504, ",1,2");
  expectSameOnThreads(around, skipping, true, 6);
  expectSameOnThreads(lines, choices, true, -5);
  // A row whose class name starts with '#', in quotes (a field at a time)
  // and not: a later line of another count does not hint at --comment.
  for (const char* hashRow : {"\"#x\",1,2", "#x,1,2"})
    expectSameOnThreads(replacingLine(replacingLine(lines, 1000, hashRow), 3000, "1,2"), choices,
                        true);
  expectSameOnThreads(replacingLine(lines, 3500, "a\tb,1,2"), choices, true);
}

// Complete rows go out before a read that would wait: when writeBeforeRead
// says so, the rows of every line read whole are written before the next
// read, whatever the threads hold.
TEST(TableThreads, RowsOutBeforeAReadThatWaits) {
  const std::string lines = manyLines(300);
  std::vector<std::string> each;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start) + 1;
    each.push_back(lines.substr(start, end - start));
    start = end;
  }
  std::string expected;
  std::vector<std::string> rowsAfter;  // the rows of the first i lines
  {
    std::ostringstream out;
    std::istringstream in(lines);
    formatTable(in, out, delimitedBy(','));
    std::istringstream rows(out.str());
    std::string row;
    rowsAfter.emplace_back();
    while (std::getline(rows, row)) rowsAfter.push_back(rowsAfter.back() + row + "\n");
  }
  for (const int jobs : {1, 2, 4}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    tableChoices choices = delimitedBy(',');
    choices.jobs = jobs;
    choices.jobBlockSize = 64;
    choices.writeBeforeRead = [] { return true; };
    std::ostringstream out;
    std::size_t given = 0;  // lines given so far, a line a read
    int late = 0;
    const inputReader trickle = [&](char* buffer, std::size_t size, int&) -> std::size_t {
      if (given > 1 && out.str() != rowsAfter[given]) ++late;
      if (given == each.size()) return 0;
      const std::string& line = each[given++];
      EXPECT_LE(line.size(), size);
      std::copy(line.begin(), line.end(), buffer);
      return line.size();
    };
    const conversionResult result = formatTable(trickle, out, choices);
    EXPECT_EQ(result.stop, conversionStop::complete);
    EXPECT_EQ(late, 0) << "reads with rows of complete lines held back";
    EXPECT_TRUE(out.str() == rowsAfter.back());
  }
}

}  // namespace
