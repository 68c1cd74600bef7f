// Tables as they are exported, through the table conversion: a table of
// inputs and choices against the rows and the stop message. Every case runs
// at several input block sizes and through a reader of uneven read sizes, so
// that a block boundary falls inside every field, every quoted field and
// every line end.

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_check.h"
#include "io/row_output.h"
#include "numbers/number_grammar.h"
#include "table.h"
#include "table/quick_lines.h"

namespace {

using namespace std::string_literals;

tableChoices delimited(char delimiter) {
  tableChoices choices;
  choices.separator = fieldSeparator::character;
  choices.delimiter = delimiter;
  return choices;
}

tableChoices whiteSpace() {
  tableChoices choices;
  choices.separator = fieldSeparator::whiteSpace;
  return choices;
}

// The choices of a case, changed from a starting point.
tableChoices with(tableChoices choices, const std::function<void(tableChoices&)>& change) {
  change(choices);
  return choices;
}

// Class names numbered in the order they come, as the label map does.
labelNamer namesInOrder(std::map<std::string, int>& numbers) {
  return [&numbers](std::string_view name, std::string& number, std::string&) {
    const auto [place, added] =
        numbers.emplace(std::string(name), static_cast<int>(numbers.size()) + 1);
    number = std::to_string(place->second);
    return true;
  };
}

struct tableCase {
  const char* name;
  std::string input;
  tableChoices choices;
  std::string rows;
  std::string stop;  // the stop message; empty when the input converts whole
};

conversionResult convert(std::string_view input, const tableChoices& choices, std::size_t blockSize,
                         bool uneven, std::string& rows) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  const inputReader reader = uneven ? unevenReader(input, unevenReads) : readerOfStream(in);
  const conversionResult result =
      formatTable(reader, out, choices, {}, blockSize == 0 ? inputBlockSize : blockSize);
  rows = out.str();
  return result;
}

// convert, and the same on three threads, in blocks of a line or two, which
// must give the same.
conversionResult convertAlsoOnThreads(std::string_view input, const tableChoices& choices,
                                      std::size_t blockSize, bool uneven, std::string& rows) {
  const conversionResult result = convert(input, choices, blockSize, uneven, rows);
  tableChoices threaded = choices;
  threaded.jobs = 3;
  threaded.jobBlockSize = 16;
  std::istringstream again{std::string(input)};
  std::ostringstream threadedOut;
  const conversionResult onThreads = formatTable(
      uneven ? unevenReader(input, unevenReads) : readerOfStream(again), threadedOut, threaded, {},
      blockSize == 0 ? inputBlockSize : blockSize);
  EXPECT_EQ(onThreads, result) << "on threads";
  EXPECT_EQ(threadedOut.str(), rows) << "on threads";
  return result;
}

void expectTables(const std::vector<tableCase>& cases) {
  for (const tableCase& c : cases) {
    for (const std::size_t blockSize : blockSizes) {
      for (const bool uneven : {false, true}) {
        if (uneven && blockSize != 0) continue;
        SCOPED_TRACE(std::string(c.name) + ", block size " + std::to_string(blockSize) +
                     (uneven ? ", uneven reads" : ""));
        std::string rows;
        const conversionResult result =
            convertAlsoOnThreads(c.input, c.choices, blockSize, uneven, rows);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(result.stop, c.stop.empty() ? conversionStop::complete : conversionStop::badInput);
        EXPECT_EQ(result.detail, c.stop);
      }
    }
  }
}

// A run that completes with a note about the data on standard error.
struct noteCase {
  const char* name;
  std::string input;
  tableChoices choices;
  std::string rows;
  std::string note;
};

void expectNotes(const std::vector<noteCase>& cases) {
  for (const noteCase& c : cases) {
    for (const std::size_t blockSize : blockSizes) {
      for (const bool uneven : {false, true}) {
        if (uneven && blockSize != 0) continue;
        SCOPED_TRACE(std::string(c.name) + ", block size " + std::to_string(blockSize) +
                     (uneven ? ", uneven reads" : ""));
        std::string rows;
        const conversionResult result =
            convertAlsoOnThreads(c.input, c.choices, blockSize, uneven, rows);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(result.stop, conversionStop::complete);
        EXPECT_EQ(result.detail, c.note);
      }
    }
  }
}

// A line longer than the limit of a held line (here 100 bytes, its line end
// counted) stops the run with its line number, whichever way would take it
// and wherever the block's end falls; the rows before it stay, and a line
// of exactly the limit converts. Rows cut by count are held a row at a time:
// a line of many of them is no longer a line held.
TEST(Table, LinesLongerThanTheLimitStop) {
  const auto limited = [](tableChoices choices) {
    choices.heldLineLimit = 100;
    return choices;
  };
  const std::string digits97 = std::string(97, '7') + "\n";  // "1," + 97 digits + LF: 100
  const std::string tooLong = "line 2 is longer than 100 bytes, the longest line this build holds "
                              "to make its row";
  std::string manyRows;
  for (int i = 0; i < 60; ++i) manyRows += std::to_string(i % 2) + " " + std::to_string(i) + " ";
  expectTables({
      {"a line of exactly the limit", "1,2\n1," + digits97, limited(delimited(',')),
       "1 1:2\n1 1:" + digits97, ""},
      {"one byte more, plain numbers", "1,2\n1,7" + digits97, limited(delimited(',')), "1 1:2\n",
       tooLong},
      {"one byte more, CR LF", "1,2\r\n1," + std::string(97, '7') + "\r\n",
       limited(delimited(',')), "1 1:2\n", tooLong},
      {"a first line", "1," + std::string(200, '5') + "\n1,2\n", limited(delimited(',')), "",
       "line 1 is longer than 100 bytes, the longest line this build holds to make its row"},
      {"a header", "a," + std::string(200, 'b') + "\n1,2\n",
       limited(with(delimited(','), [](tableChoices& c) { c.header = true; })), "",
       "line 1 is longer than 100 bytes, the longest line this build holds to make its row"},
      {"in quotes", "1,2\n1,\"" + std::string(200, 'x') + "\"\n", limited(delimited(',')),
       "1 1:2\n", tooLong},
      {"a count that is off", "1,2\n" + std::string(150, '1') + ",2,3\n", limited(delimited(',')),
       "1 1:2\n", tooLong},
      {"white space", "1 2\n1 " + std::string(200, '3') + "\n3 4\n", limited(whiteSpace()),
       "1 1:2\n", tooLong},
      {"the last line, with no line end", "1,2\n1," + std::string(200, '4'),
       limited(delimited(',')), "1 1:2\n", tooLong},
      {"rows by count on one long line", "1 2\n" + manyRows + "\n",
       limited(with(whiteSpace(), [](tableChoices& c) {
         c.rowsByCount = true;
         c.attributes = 1;
       })),
       [&] {
         std::string rows = "1 1:2\n";
         for (int i = 0; i < 60; i += 2)
           rows += std::to_string(i % 2) + " 1:" + std::to_string(i) + "\n" +
                   std::to_string((i + 1) % 2) + " 1:" + std::to_string(i + 1) + "\n";
         return rows;
       }(),
       ""},
  });
}

// An allocation that fails while a line is held (here in the namer of the
// second line's class) stops the run with a message, not std::bad_alloc.
TEST(Table, MemoryThatRunsOutStopsTheRun) {
  for (const std::size_t blockSize : blockSizes) {
    for (const int jobs : {1, 3}) {
      SCOPED_TRACE(std::to_string(blockSize) + ", jobs " + std::to_string(jobs));
      tableChoices choices = delimited(',');
      choices.jobs = jobs;
      choices.jobBlockSize = 4;
      int named = 0;
      choices.nameLabel = [&named](std::string_view, std::string& number, std::string&) {
        if (++named == 2) throw std::bad_alloc();
        number.assign(1, '1');
        return true;
      };
      std::string rows;
      const conversionResult result = convert("a,1\nb,2\nc,3\n", choices, blockSize, false, rows);
      EXPECT_EQ(rows, "1 1:1\n");
      EXPECT_EQ(result, (conversionResult{conversionStop::badInput,
                                          "line 2 is too long for the memory there is"}));
    }
  }
}

// slowBlock: the block size of the field-at-a-time way, too small to hold
// any line whole (below 4096 bytes), or a line longer than it.
void expectQuickWayAgrees(const std::string& input, const tableChoices& choices, bool named,
                          std::size_t slowBlock = 1);

// Lines of more values than the quick way makes index text for ahead
// (65,536), and longer than a block: the quick way takes them whole, as
// the field-at-a-time way would, whatever the label's place, the columns
// left out, the line end (LF or CR LF), the number path or the field scan.
TEST(Table, LongLinesAgreeWithFieldByField) {
  const int values = 70000;
  std::string comma = "1";
  std::string space = "0";
  for (int i = 1; i < values; ++i) {
    const std::string value =
        i % 7 == 0 ? "0" : std::to_string(i % 1000) + "." + std::to_string(i % 9);
    comma += "," + value;
    space += (i % 3 == 0 ? "\t" : " ") + value;
  }
  const std::string commaLines = comma + "\n" + comma + "\n";
  const std::string commaReturnLines = comma + "\r\n" + comma + "\r\n";
  // Among the short values, now and then one of 33 digits (past a quick
  // copy) or an exponent, and on the second line one of 400 digits (past
  // what SVM readers take): the check of a step of short plain values
  // counts them, and must not count the long ones.
  std::string longFields = "1";
  for (int i = 1; i < values; ++i) {
    longFields += ',';
    longFields += i % 5000 == 1000   ? std::string(33, '7')
                  : i % 5000 == 4000 ? std::string("-2.5E+3")
                                     : std::to_string(i % 1000);
  }
  // The 400 digits in place of the first attribute, far from the line end.
  const std::string tooLong =
      "1," + std::string(400, '9') + longFields.substr(longFields.find(',', 2));
  const std::string longFieldLines = longFields + "\n" + tooLong + "\n";
  const std::string spaceLines = space + "\n" + space + "\n";
  const std::vector<std::pair<std::string, std::function<void(tableChoices&)>>> changes = {
      {"defaults", [](tableChoices&) {}},
      {"label last", [](tableChoices& c) { c.label = labelPlace::last; }},
      {"columns left out past 65,536",
       [](tableChoices& c) { c.ignored = {{69000, {}}, {3, {}}}; }},
      {"sparse, zero-based", [](tableChoices& c) {
         c.sparse = true;
         c.zeroBased = true;
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    for (const byteScan scan : allByteScans) {
      if (!byteScanSupported(scan)) continue;
      SCOPED_TRACE(byteScanName(scan));
      tableChoices choices = with(delimited(','), change);
      choices.scan = scan;
      expectQuickWayAgrees(commaLines, choices, false);
      expectQuickWayAgrees(commaReturnLines, choices, false);
      expectQuickWayAgrees(longFieldLines, choices, false);
    }
    for (const numberPath path : allNumberPaths) {
      if (!numberPathSupported(path)) continue;
      SCOPED_TRACE(numberPathName(path));
      tableChoices choices = with(whiteSpace(), change);
      choices.path = path;
      expectQuickWayAgrees(spaceLines, choices, false);
      choices.exact = true;
      expectQuickWayAgrees(spaceLines, choices, false);
    }
  }
}

// A line longer than a window (quickWindowSize) is taken a window at a
// time (white space) or 64 bytes a step in two passes (comma): a fault in
// the first field of a window, the last of one, or the last of the line,
// and a count off by one, are told as the field-at-a-time way tells them,
// on the first line and on a later one, and nothing of the line is
// written; comma and white space input alike.
TEST(Table, LongLineWindowsAgreeWithFieldByField) {
  const std::string value = "12.50";  // each field and its delimiter: 6 bytes
  const std::size_t stride = value.size() + 1;
  const std::size_t fields = 9 * quickWindowSize / 4 / stride;
  // The first window ends with the first field whose delimiter lies at
  // quickWindowSize or after: edge; the next begins with edge + 1.
  const std::size_t edge = (quickWindowSize - value.size() + stride - 1) / stride;
  std::vector<std::string> line(fields, value);
  line[0] = "1";
  for (const auto& [delimiter, choices] :
       {std::pair{',', delimited(',')}, std::pair{' ', whiteSpace()}}) {
    SCOPED_TRACE(std::string("delimiter '") + delimiter + "'");
    const auto joined = [delimiter](const std::vector<std::string>& values) {
      std::string text = values.front();
      for (std::size_t i = 1; i < values.size(); ++i) {
        text += delimiter;
        text += values[i];
      }
      text += '\n';
      return text;
    };
    const std::string good = joined(line);
    std::vector<std::pair<std::string, std::string>> faulty;  // what, the line
    for (const std::string fault : {"", "NA", "x", "\"1\"", "\"1,5\"", "1e999", "1,5"}) {
      for (const std::size_t place : {std::size_t{1}, edge, edge + 1, fields - 1}) {
        std::vector<std::string> changed = line;
        changed[place] = fault;
        faulty.emplace_back("'" + fault + "' in field " + std::to_string(place), joined(changed));
      }
    }
    std::vector<std::string> longer = line;
    longer.push_back(value);
    faulty.emplace_back("a value more", joined(longer));
    std::vector<std::string> shorter = line;
    shorter.pop_back();
    faulty.emplace_back("a value less", joined(shorter));
    // The other way in blocks of 4000 bytes: none holds a line whole.
    for (const auto& [name, text] : faulty) {
      SCOPED_TRACE(name);
      expectQuickWayAgrees(text + good, choices, false, 4000);
      expectQuickWayAgrees(good + text + good, choices, false, 4000);
    }
  }
}

// The index text of every width, at each edge where its number of digits
// changes, and past the eight digits written without std::to_chars, as
// std::to_chars writes it; the bytes after its ':' are left as they were
// beyond the room of an index.
TEST(Table, IndexTextAsToCharsWritesIt) {
  std::vector<std::int64_t> indexes = {0, 1, 9, 2147483647};
  for (std::int64_t edge = 10; edge <= 1'000'000'000; edge *= 10)
    for (const std::int64_t near : {edge - 1, edge, edge + 1, edge + edge / 3})
      indexes.push_back(near);
  for (const std::int64_t index : indexes) {
    char expected[32];
    char* const end = std::to_chars(expected, expected + sizeof expected, index).ptr;
    *end = ':';
    const std::string_view shown(expected, static_cast<std::size_t>(end + 1 - expected));
    std::string room(32, '#');
    const char* const written = writeIndex(room.data(), index);
    EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(written - room.data())), shown);
    EXPECT_EQ(room.substr(maxIndexLength + 1), std::string(32 - maxIndexLength - 1, '#')) << index;
  }
}

const std::string header = "sepal_length,sepal_width,class\n";

TEST(Table, LinesAreRows) {
  const tableChoices comma = delimited(',');
  const tableChoices withHeader = with(comma, [](tableChoices& c) { c.header = true; });
  expectTables({
      {"a header", header + "5.1,3.5,0\n4.9,3.0,1\n", withHeader, "5.1 1:3.5 2:0\n4.9 1:3.0 2:1\n",
       ""},
      {"no final line end", "1,2\n3,4", comma, "1 1:2\n3 1:4\n", ""},
      {"CR LF and a byte order mark", "\xEF\xBB\xBF" "1,2\r\n3,4\r\n", comma, "1 1:2\n3 1:4\n", ""},
      {"blank lines are skipped and counted", "\n1,2\n\n \t\r\n3,4\n\n", comma,
       "1 1:2\n3 1:4\n", ""},
      {"blanks around fields", " 1 , 2\t,3 \n", comma, "1 1:2 2:3\n", ""},
      {"a line of another count", "1,2,3\n4,5,6\n\n7,8\n9,1,2\n", comma, "1 1:2 2:3\n4 1:5 2:6\n",
       "line 4 has 2 values; expected 3 (a label and 2 attributes)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes"},
      {"a longer line", "1,2\n3,4,5\n", comma, "1 1:2\n",
       "line 2 has 3 values; expected 2 (a label and 1 attribute)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes"},
      {"a count given", "1,2,3\n", with(comma, [](tableChoices& c) { c.attributes = 3; }), "",
       "line 1 has 3 values; expected 4 (a label and 3 attributes)\n"
       "leave -n out to take the count from the first line"},
      {"a count given, and the header's", header + "1,2,3\n",
       with(withHeader, [](tableChoices& c) { c.attributes = 1; }), "",
       "line 1 has 3 values; expected 2 (a label and 1 attribute)\n"
       "leave -n out to take the count from the first line\n"
       "if line 1 is not part of the table, give --skip 1 (and --header only if the names follow "
       "it)"},
      {"white space: the hint for tabs", "1 2 3\n4  6\n", whiteSpace(), "1 1:2 2:3\n",
       "line 2 has 2 values; expected 3 (a label and 2 attributes)\n"
       "if empty cells lie between tabs, use -d tab"},
      {"only a label", "1\n2\n", with(comma, [](tableChoices& c) { c.attributes = 0; }),
       "1\n2\n", ""},
  });
}

TEST(Table, HeaderRow) {
  const tableChoices comma = delimited(',');
  expectTables({
      {"a header not asked for", header + "5.1,3.5,0\n", comma, "",
       "line 1 is not numbers; if it names the columns, add --header"},
      {"another delimiter", "1;2;3\n", comma, "",
       "line 1 has no attribute, only the label; give -n 0 if that is right\n"
       "if its values are separated by another character, give -d ';'"},
      {"commas in white space input", "1,2,3\n", whiteSpace(), "",
       "line 1 has no attribute, only the label; give -n 0 if that is right\n"
       "if its values are separated by another character, give -d c"},
      {"names of another delimiter", "a;b;c\n", comma, "",
       "line 1 has no attribute, only the label; give -n 0 if that is right\n"
       "if its values are separated by another character, give -d ';'"},
      {"after blank lines", "\n\n" + header, comma, "",
       "line 3 is not numbers; if it names the columns, add --header"},
      {"a first line of numbers and missing values", "1,NA,3\n", comma, "",
       "line 1, column 2: missing value \"NA\"; add --missing=skip to leave such values out"},
      {"the label by name", header + "5.1,3.5,0\n",
       with(comma,
            [](tableChoices& c) {
              c.header = true;
              c.label = labelPlace::named;
              c.labelColumn.name = "class";
            }),
       "0 1:5.1 2:3.5\n", ""},
      {"a name the header lacks", header + "5.1,3.5,0\n",
       with(comma,
            [](tableChoices& c) {
              c.header = true;
              c.ignored = {columnName{0, "petal"}};
            }),
       "", "line 1 names no column \"petal\" (--ignore)"},
      {"a header of numbers is a row", "5.1,3.5,0\n4.9,3.0,1\n",
       with(comma, [](tableChoices& c) { c.header = true; }), "",
       "line 1 is numbers, not names, and --header would leave it out; if it is a row, leave "
       "--header out\nif the line is a header (numbers as names), give --skip 1"},
      {"a header that numbers the columns", "0,1,2\n5,6,7\n",
       with(comma, [](tableChoices& c) { c.header = true; }), "5 1:6 2:7\n", ""},
      {"pandas' numbers under its index", ",0,1\n0,5,6\n",
       with(comma,
            [](tableChoices& c) {
              c.header = true;
              c.ignored = {{1, ""}};
            }),
       "5 1:6\n", ""},
      {"one column: no attribute", "1\n2\n", comma, "",
       "line 1 has no attribute, only the label; give -n 0 if that is right"},
      {"one column of another delimiter", "a;b\n1;2\n",
       with(comma, [](tableChoices& c) { c.header = true; }), "",
       "line 1 has no attribute, only the label; give -n 0 if that is right\n"
       "if its values are separated by another character, give -d ';'"},
      {"pandas' unnamed index column", ",a,b\n0,1,2\n",
       with(comma, [](tableChoices& c) { c.header = true; }), "",
       "line 1: column 1 has no name, as the index column of a pandas export\n"
       "add --ignore 1 to leave it out"},
      {"pandas' index column left out", ",a,class\n0,1.5,2\n1,2.5,3\n",
       with(comma,
            [](tableChoices& c) {
              c.header = true;
              c.ignored = {columnName{1, ""}};
              c.label = labelPlace::last;
            }),
       "2 1:1.5\n3 1:2.5\n", ""},
  });
}

TEST(Table, LabelAndIgnoredColumns) {
  const tableChoices comma = delimited(',');
  expectTables({
      {"label last", "1,2,0\n3,4,1\n", with(comma, [](tableChoices& c) { c.label = labelPlace::last; }),
       "0 1:1 2:2\n1 1:3 2:4\n", ""},
      {"label by number", "1,7,2\n", with(comma,
                                          [](tableChoices& c) {
                                            c.label = labelPlace::named;
                                            c.labelColumn.number = 2;
                                          }),
       "7 1:1 2:2\n", ""},
      {"a label column past the line", "1,7,2\n", with(comma,
                                                       [](tableChoices& c) {
                                                         c.label = labelPlace::named;
                                                         c.labelColumn.number = 4;
                                                       }),
       "", "line 1 has 3 columns; --label 4 names none"},
      {"ignored columns, the count less them", "id7,1,x,2,3\nid8,4,y,5,6\n",
       with(comma, [](tableChoices& c) { c.ignored = {{1, ""}, {3, ""}}; }),
       "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"ignored columns and a count given", "id7,1,2,3\nid8,4,5\n",
       with(comma,
            [](tableChoices& c) {
              c.ignored = {{1, ""}};
              c.attributes = 2;
            }),
       "1 1:2 2:3\n",
       "line 2 has 3 values; expected 4 (a label, 2 attributes and 1 ignored column)\n"
       "leave -n out to take the count from the first line"},
      {"the first column ignored: the label is the next", "x,1,2\n",
       with(comma, [](tableChoices& c) { c.ignored = {{1, ""}}; }), "1 1:2\n", ""},
      {"zero-based indexes", "1,2,3\n", with(comma, [](tableChoices& c) { c.zeroBased = true; }),
       "1 0:2 1:3\n", ""},
  });
}

TEST(Table, MissingValues) {
  const tableChoices tab = delimited('\t');
  const tableChoices skip = with(tab, [](tableChoices& c) { c.skipMissing = true; });
  expectTables({
      {"empty cells between tabs", "1\t2\t3\n4\t\t6\n", tab, "1 1:2 2:3\n",
       "line 2, column 2: empty value; add --missing=skip to leave such values out"},
      {"every form left out", "1\t\tNA\tn/a\tNaN\tNULL\t?\t \t7\n", skip, "1 8:7\n", ""},
      {"a missing label stops", "1\t2\nNA\t3\n", tab, "1 1:2\n",
       "line 2, column 1: the label is missing; every row needs its class label"},
      {"an empty last field", "1\t2\t\n", skip, "1 1:2\n", ""},
      {"a quoted empty field", "1,\"\",2\n", with(delimited(','), [](tableChoices& c) {
         c.skipMissing = true;
       }),
       "1 2:2\n", ""},
      {"missing white space values", "1 NA 3\n", whiteSpace(), "",
       "line 1, column 2: missing value \"NA\"; add --missing=skip to leave such values out"},
  });
}

// Exponents on a line after the first, which the quick way checks from its
// bit masks: every form that is a number, and the near misses, each of
// which must stop as the field-at-a-time way stops it.
TEST(Table, ExponentsOnLaterLines) {
  const tableChoices comma = delimited(',');
  std::vector<tableCase> cases = {
      {"exponents", "1,2,3,4,5,6\n1,1.e5,+.5e+7,-1E-3,5E0,-12.5e-300\n",
       with(comma, [](tableChoices& c) { c.noHeader = true; }),
       "1 1:2 2:3 3:4 4:5 5:6\n1 1:1.e5 2:+.5e+7 3:-1E-3 4:5E0 5:-12.5e-300\n", ""}};
  for (const char* miss : {"1e", "1e-", "1e+", "e5", ".e5", "-e5", "1e5.0", "1e5e5", "1ee5",
                           "1e--5", "1-e5", "1.2e3.4", "1e5-", "1.2.3e4", "1x5"}) {
    const std::string value(miss);
    cases.push_back({miss, "1,2\n1," + value + "\n", comma, "1 1:2\n",
                     "line 2, column 2: \"" + value +
                         "\" is not a number\nif column 2 holds the class names, give "
                         "--label last --label-map FILE; --ignore 2 leaves it out"});
  }
  expectTables(cases);
}

TEST(Table, Numbers) {
  const tableChoices comma = delimited(',');
  expectTables({
      {"every form of number", "+1,-2.,.5,1e5,1E-5,0007,-0.0e+0\n", comma,
       "+1 1:-2. 2:.5 3:1e5 4:1E-5 5:0007 6:-0.0e+0\n", ""},
      {"not a number", "1,2\n3,0x1F\n", comma, "1 1:2\n",
       "line 2, column 2: \"0x1F\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 "
       "leaves it out"},
      {"inf is infinite, not a class name", "1,inf\n", comma, "",
       "line 1, column 2: \"inf\" is infinite, which SVM readers refuse"},
      {"a label that is a name", "1,2\nsetosa,3\n", comma, "1 1:2\n",
       "line 2, column 1: \"setosa\" is not a number\n"
       "if the labels are class names, add --label-map FILE"},
      {"a long text is cut and escaped", "1,2\n1,abcdefghij\x01klmnopqrstuvwxyz\n", comma,
       "1 1:2\n",
       "line 2, column 2: \"abcdefghij\\x01klmnopqrs...\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 "
       "leaves it out"},
      {"a decimal comma", "1;2,5;-,5\n", with(delimited(';'), [](tableChoices& c) {
         c.decimalComma = true;
       }),
       "1 1:2.5 2:-.5\n", ""},
      {"a decimal comma makes no other text a number", "1;2,5,1\n",
       with(delimited(';'), [](tableChoices& c) { c.decimalComma = true; }), "",
       "line 1, column 2: \"2,5,1\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 "
       "leaves it out"},
      {"zero labels, however written", "0.0,1\n-0,2\n0e7,3\n5,0\n",
       with(comma, [](tableChoices& c) { c.zeroLabel = true; }),
       "-1 1:1\n-1 1:2\n-1 1:3\n5 1:0\n", ""},
      {"sparse", "0,0,-0.0,0e5,000,1,.0,0.\n", with(comma, [](tableChoices& c) {
         c.sparse = true;
       }),
       "0 5:1\n", ""},
      {"unchecked text is copied", "1,abc,2\n", with(comma, [](tableChoices& c) {
         c.check = false;
       }),
       "1 1:abc 2:2\n", ""},
      {"unchecked text that would break the row", "1,a:b\n", with(comma, [](tableChoices& c) {
         c.check = false;
       }),
       "",
       "line 1, column 2: \"a:b\" holds a blank, a control character, a ':' or a '#', which a "
       "row cannot hold"},
      {"unchecked text with a control byte", "1,a\x01" "b\n", with(comma, [](tableChoices& c) {
         c.check = false;
       }),
       "",
       "line 1, column 2: \"a\\x01b\" holds a blank, a control character, a ':' or a '#', "
       "which a row cannot hold"},
      {"a line of a vertical tab is blank", "a\n\x0b\nb\n", with(comma, [](tableChoices& c) {
         c.check = false;
         c.attributes = 0;
       }),
       "a\nb\n", ""},
      {"unchecked, an empty field still stops", "1,,2\n", with(comma, [](tableChoices& c) {
         c.check = false;
       }),
       "", "line 1, column 2: empty value; add --missing=skip to leave such values out"},
  });
}

// Lines that end in CR alone (a spreadsheet's "CSV (Macintosh)") with any
// delimiter: the whole file would be one line, or with a header nothing.
TEST(Table, LinesEndingInCrAlone) {
  const std::string stop =
      "line 1 ends in a CR with no LF after it, as lines of old Mac files do\n"
      "give the file LF line ends first, for example with tr '\\r' '\\n'";
  std::vector<tableCase> cases;
  for (const char delimiter : {',', ';', '\t', '|'}) {
    const std::string d(1, delimiter);
    const tableChoices choices = delimited(delimiter);
    const tableChoices withHeader = with(choices, [](tableChoices& c) { c.header = true; });
    cases.push_back({"rows", "1" + d + "2\r3" + d + "4\r", choices, "", stop});
    cases.push_back({"a header", "a" + d + "b\r1" + d + "2\r", withHeader, "", stop});
    cases.push_back({"quoted fields", "\"a\"" + d + "\"b\"\r\"1\"" + d + "\"2\"\r", withHeader, "",
                     stop});
    cases.push_back({"CR LF", "1" + d + "2\r\n3" + d + "4\r\n", choices, "1 1:2\n3 1:4\n", ""});
    cases.push_back({"a CR at the very end", "1" + d + "2\n3" + d + "4\r", choices,
                     "1 1:2\n3 1:4\n", ""});
  }
  cases.push_back({"on a later line", "1,2\n3,4\r5,6\n", delimited(','), "1 1:2\n",
                   "line 2 ends in a CR with no LF after it, as lines of old Mac files do\n"
                   "give the file LF line ends first, for example with tr '\\r' '\\n'"});
  cases.push_back({"a CR inside quotes is data", "1,\"2\r\"\n", with(delimited(','), [](tableChoices& c) {
                     c.check = false;
                   }),
                   "", "line 1, column 2: \"2\\x0D\" holds a blank, a control character, a ':' or "
                       "a '#', which a row cannot hold"});
  expectTables(cases);
}

// Numbers SVM readers refuse (an overflow, an underflow, a subnormal) stop
// the run with every delimiter, -x included, on the first line and later
// ones, in the label too; --no-check still copies them.
TEST(Table, NumbersSvmReadersRefuse) {
  const std::string tooSmall =
      "\" is too small for SVM readers, which refuse a number other than 0 nearer to 0 than "
      "2.2250738585072014e-308";
  const std::string tooLarge =
      "\" is too large for SVM readers, which refuse a number beyond the largest double, "
      "1.7976931348623157e308";
  const std::string tiny = "0." + std::string(310, '0') + "1";  // no exponent
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"1e400", tooLarge},         {"-1e400", tooLarge},   {"1.797693134862316e308", tooLarge},
      {"1e-400", tooSmall},        {"1e-310", tooSmall},   {"4.9e-324", tooSmall},
      {"-2.2250738585072e-308", tooSmall}, {tiny, tooSmall}};
  const tableChoices exact = with(whiteSpace(), [](tableChoices& c) { c.exact = true; });
  std::vector<tableCase> cases;
  for (const tableChoices& choices : {delimited(','), delimited(';'), whiteSpace(), exact}) {
    const std::string d =
        choices.separator == fieldSeparator::whiteSpace ? " " : std::string(1, choices.delimiter);
    for (const auto& [value, why] : refused) {
      const std::string shown =
          value.size() > 20 ? value.substr(0, 20) + "..." : value;
      cases.push_back({"refused on a later line", "1" + d + "2" + d + "3\n4" + d + value + d + "6\n",
                       choices, "1 1:2 2:3\n", "line 2, column 2: \"" + shown + why});
      cases.push_back({"refused on the first line", "1" + d + value + "\n", choices, "",
                       "line 1, column 2: \"" + shown + why});
      cases.push_back({"a refused label", "1" + d + "2\n" + value + d + "2\n", choices, "1 1:2\n",
                       "line 2, column 1: \"" + shown + why});
    }
    const bool copied = choices.separator == fieldSeparator::character || choices.exact;
    for (const char* fits :
         {"0e-999", "1e-300", "2.2250738585072014e-308", "1.7976931348623157e308", "-0.0e400"}) {
      if (copied)
        cases.push_back({"in range", "1" + d + "2\n1" + d + fits + "\n", choices,
                         "1 1:2\n1 1:" + std::string(fits) + "\n", ""});
    }
    for (const char* infinite : {"inf", "-inf", "Infinity", "+INF"}) {
      cases.push_back({"infinite", "1" + d + "2\n1" + d + infinite + "\n", choices, "1 1:2\n",
                       "line 2, column 2: \"" + std::string(infinite) +
                           "\" is infinite, which SVM readers refuse"});
    }
  }
  // White space rewrites: in range, and where six digits leave the range.
  cases.push_back({"rewritten in range", "1 1e-300 1.7976931348623157e308 0e-999\n", whiteSpace(),
                   "1 1:1e-300 2:1.79769e+308 3:0\n", ""});
  cases.push_back({"rewritten out of range", "1 2\n1 2.2250738585072014e-308\n", whiteSpace(),
                   "1 1:2\n",
                   "line 2, column 2: \"2.2250738585072014e-...\" is written 2.22507e-308, which is "
                   "too small for SVM readers, which refuse a number other than 0 nearer to 0 than "
                   "2.2250738585072014e-308\nadd -x to copy such numbers as they are written"});
  cases.push_back({"rewritten out of range, a label", "2.2250738585072014e-308 2\n", whiteSpace(),
                   "",
                   "line 1, column 1: \"2.2250738585072014e-...\" is written 2.22507e-308, which is "
                   "too small for SVM readers, which refuse a number other than 0 nearer to 0 than "
                   "2.2250738585072014e-308\nadd -x to copy such numbers as they are written"});
  cases.push_back({"and -x copies it", "1 2\n1 2.2250738585072014e-308\n", exact,
                   "1 1:2\n1 1:2.2250738585072014e-308\n", ""});
  std::map<std::string, int> numbers;
  cases.push_back({"a class name is not checked", "1e-310,2\n", with(delimited(','), [&](tableChoices& c) {
                     c.nameLabel = namesInOrder(numbers);
                   }),
                   "1 1:2\n", ""});
  for (const tableChoices& choices : {delimited(','), whiteSpace(), exact}) {
    cases.push_back({"--no-check copies", "1 2 3 4\n1e-310 1e400 inf 4.9e-324\n",
                     with(choices, [](tableChoices& c) {
                       c.check = false;
                       c.separator = fieldSeparator::whiteSpace;
                     }),
                     "1 1:2 2:3 3:4\n1e-310 1:1e400 2:inf 3:4.9e-324\n", ""});
  }
  // Under --decimal-comma a point makes no number, but the text --no-check
  // copies is read by SVM readers all the same: "0." is their zero.
  cases.push_back({"--no-check, a point under --decimal-comma", "0.;0.0;1,5;2.5\n",
                   with(delimited(';'), [](tableChoices& c) {
                     c.check = false;
                     c.decimalComma = true;
                     c.zeroLabel = true;
                     c.sparse = true;
                   }),
                   "-1 2:1.5 3:2.5\n", ""});
  expectTables(cases);
}

// --decimal-comma stops at a point; --thousands drops its character between
// groups of three digits, and stops at groups of another length.
TEST(Table, DecimalCommaAndThousands) {
  const tableChoices semicolon = delimited(';');
  const tableChoices decimalComma = with(semicolon, [](tableChoices& c) { c.decimalComma = true; });
  const tableChoices germanThousands = with(decimalComma, [](tableChoices& c) { c.thousands = '.'; });
  const tableChoices blankThousands = with(decimalComma, [](tableChoices& c) { c.thousands = ' '; });
  const tableChoices commaThousands = with(semicolon, [](tableChoices& c) { c.thousands = ','; });
  const tableChoices swissThousands = with(semicolon, [](tableChoices& c) { c.thousands = '\''; });
  const std::string names = "a;b;c\n";
  const tableChoices withHeader = with(decimalComma, [](tableChoices& c) { c.header = true; });
  expectTables({
      {"a point under the decimal comma", names + "1;2,5;3\n1;1.234;3\n", withHeader,
       "1 1:2.5 2:3\n",
       "line 3, column 2: \"1.234\" holds a point, which --decimal-comma does not read\n"
       "if the point separates thousands, add --thousands ."},
      {"a decimal point under the decimal comma", names + "1;2,5;3\n1;1.5;3\n", withHeader,
       "1 1:2.5 2:3\n",
       "line 3, column 2: \"1.5\" holds a point, which --decimal-comma does not read\n"
       "if the values have decimal points, leave --decimal-comma out"},
      {"the quick lines too", "1;2;3\n1;2.5;3\n", decimalComma, "1 1:2 2:3\n",
       "line 2, column 2: \"2.5\" holds a point, which --decimal-comma does not read\n"
       "if the values have decimal points, leave --decimal-comma out"},
      {"white space too", "1 2 3\n1 2.5 3\n", with(whiteSpace(), [](tableChoices& c) {
         c.decimalComma = true;
       }),
       "1 1:2 2:3\n",
       "line 2, column 2: \"2.5\" holds a point, which --decimal-comma does not read\n"
       "if the values have decimal points, leave --decimal-comma out"},
      {"points between thousands", "1;1.234,5;-12.345.678;999;1.000e3\n", germanThousands,
       "1 1:1234.5 2:-12345678 3:999 4:1000e3\n", ""},
      {"groups of two", "1;2\n1;12.34\n", germanThousands, "1 1:2\n",
       "line 2, column 2: \"12.34\" is not a number: its thousands separator (--thousands) does "
       "not stand between groups of three digits"},
      {"a first group of four", "1;2\n1;1234.567\n", germanThousands, "1 1:2\n",
       "line 2, column 2: \"1234.567\" is not a number: its thousands separator (--thousands) "
       "does not stand between groups of three digits"},
      {"a separator in the fraction", "1;2\n1;1,234.5\n", germanThousands, "1 1:2\n",
       "line 2, column 2: \"1,234.5\" is not a number: its thousands separator (--thousands) "
       "does not stand between groups of three digits"},
      {"a separator first", "1;2\n1;.123\n", germanThousands, "1 1:2\n",
       "line 2, column 2: \".123\" is not a number: its thousands separator (--thousands) does "
       "not stand between groups of three digits"},
      {"blanks: a space, U+00A0 and U+202F", "1;1 234,5;1\xC2\xA0" "234;1\xE2\x80\xAF" "234\n",
       blankThousands, "1 1:1234.5 2:1234 3:1234\n", ""},
      {"commas", "1;1,234.5;-1,000,000\n", commaThousands, "1 1:1234.5 2:-1000000\n", ""},
      {"apostrophes", "1;1'234.5\n", swissThousands, "1 1:1234.5\n", ""},
      {"a label", "1.000;2\n", germanThousands, "1000 1:2\n", ""},
  });
}

// White space input of a tab-separated file with an empty column: the first
// two lines hold two tabs in a row in the same places. Files aligned with
// runs of tabs still convert.
TEST(Table, EmptyCellsBetweenTabs) {
  const std::string stop =
      "line 2 has two tabs in a row where line 1 has them: an empty cell of a tab-separated "
      "file, which -d s and -d t skip\n"
      "if single tabs separate the values, give -d tab; if the tabs only line the values up, "
      "squeeze them first, for example with tr -s '\\t'";
  expectTables({
      {"an empty column", "1\t2\t\t4\n5\t6\t\t8\n", whiteSpace(), "", stop},
      {"after a blank line", "1\t2\t\t4\n\n5\t6\t\t8\n", whiteSpace(), "",
       "line 3 has two tabs in a row where line 1 has them: an empty cell of a tab-separated "
       "file, which -d s and -d t skip\n"
       "if single tabs separate the values, give -d tab; if the tabs only line the values up, "
       "squeeze them first, for example with tr -s '\\t'"},
      {"-x too", "1\t2\t\t4\n5\t6\t\t8\n", with(whiteSpace(), [](tableChoices& c) { c.exact = true; }),
       "", stop},
      {"CR LF", "1\t2\t\t4\r\n5\t6\t\t8\r\n", whiteSpace(), "", stop},
      {"a header with an empty name", "a\tb\t\tc\n1\t2\t\t4\n", with(whiteSpace(), [](tableChoices& c) {
         c.header = true;
       }),
       "", stop},
      {"aligned with two tabs after every value", "1\t\t2.5\t\t3\n10\t\t22.5\t\t3\n", whiteSpace(),
       "1 1:2.5 2:3\n10 1:22.5 2:3\n", ""},
      {"aligned, the tabs moving with the widths", "1\t2\t\t3\n12345678\t2\t3\n1\t2\t\t3\n",
       whiteSpace(), "1 1:2 2:3\n1.23457e+007 1:2 2:3\n1 1:2 2:3\n", ""},
      {"a header aligned", "class\tpetal_length\twidth\n1\t5.1\t\t3.5\n",
       with(whiteSpace(), [](tableChoices& c) { c.header = true; }), "1 1:5.1 2:3.5\n", ""},
      {"by count, not told", "1\t2\t\t4\n5\t6\t\t8\n", with(whiteSpace(), [](tableChoices& c) {
         c.rowsByCount = true;
         c.attributes = 2;
       }),
       "1 1:2 2:4\n5 1:6 2:8\n", ""},
      {"with -d tab the cells are empty", "1\t2\t\t4\n5\t6\t\t8\n", with(delimited('\t'), [](tableChoices& c) {
         c.skipMissing = true;
       }),
       "1 1:2 3:4\n5 1:6 3:8\n", ""},
  });
}

// UTF-16 input stops at its first line, with how to convert it.
TEST(Table, Utf16) {
  const std::string marked =
      "line 1: the input is UTF-16 text (it begins with a UTF-16 byte order mark), which is not "
      "read\ngive the file UTF-8 first, for example with iconv -f UTF-16 -t UTF-8";
  const std::string unmarked =
      "line 1: the input is UTF-16 text (its characters are two bytes each, one of them NUL), "
      "which is not read\ngive the file UTF-8 first, for example with iconv -f UTF-16";
  const std::string little = "1\0,\0002\0\r\0\n\0"s;
  const std::string big = "\0001\0,\0002\0\r\0\n"s;
  expectTables({
      {"little-endian, marked", "\xFF\xFE" + little, delimited(','), "", marked},
      {"big-endian, marked", "\xFE\xFF" + big, delimited(','), "", marked},
      {"little-endian", little, delimited(','), "", unmarked + "LE -t UTF-8"},
      {"big-endian", big, whiteSpace(), "", unmarked + "BE -t UTF-8"},
      {"a header", "\xFF\xFE" "a\0,\0b\0\n\0"s, with(delimited(','), [](tableChoices& c) {
         c.header = true;
       }),
       "", marked},
  });
}

// A line of only delimiters, what spreadsheets write for an empty row, is
// a blank line.
TEST(Table, LinesOfOnlyDelimiters) {
  expectTables({
      {"commas", "1,2,3\n,,\n ,\t, \n4,5,6\n,,\n", delimited(','), "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"before the header", ";;\na;b\n1;2\n", with(delimited(';'), [](tableChoices& c) {
         c.header = true;
       }),
       "1 1:2\n", ""},
      {"an empty field is still one", "1,,3\n", delimited(','), "",
       "line 1, column 2: empty value; add --missing=skip to leave such values out"},
  });
}

// The hint of a value that is not a number says what it is, and names
// another delimiter only when the value is cut into numbers by it.
TEST(Table, ValueHints) {
  const tableChoices comma = delimited(',');
  const tableChoices semicolon = delimited(';');
  const auto second = [](const std::string& value, const std::string& hint) {
    return "line 2, column 2: \"" + value + "\" is not a number\n" + hint;
  };
  const std::string classNames =
      "if column 2 holds the class names, give --label 2 --label-map FILE; --ignore 2 leaves it "
      "out";
  const std::string cellFormat = "export the values without their cell format";
  expectTables({
      {"text with a blank", "1,2,3\n1,New York,3\n", comma, "1 1:2 2:3\n",
       second("New York", classNames)},
      {"text with a comma", "1;2;3\n1;York, PA;3\n", semicolon, "1 1:2 2:3\n",
       second("York, PA", classNames)},
      {"a currency sign", "1,2,3\n1,$12.50,3\n", comma, "1 1:2 2:3\n",
       second("$12.50", "it is written with a currency sign: " + cellFormat)},
      {"a currency sign after", "1;2;3\n1;12,50 \xE2\x82\xAC;3\n", semicolon, "1 1:2 2:3\n",
       second("12,50 \xE2\x82\xAC", "it is written with a currency sign: " + cellFormat)},
      {"a percent sign", "1,2,3\n1,15%,3\n", comma, "1 1:2 2:3\n",
       second("15%", "it is written with a percent sign: " + cellFormat)},
      {"thousands with commas", "1;2;3\n1;1,234.50;3\n", semicolon, "1 1:2 2:3\n",
       second("1,234.50", "it is grouped in thousands: add --thousands , (or " + cellFormat + ")")},
      {"thousands with points", "1;2;3\n1;1.234,50;3\n", semicolon, "1 1:2 2:3\n",
       second("1.234,50", "it is grouped in thousands: add --decimal-comma --thousands . (or " +
                              cellFormat + ")")},
      {"thousands with blanks", "1\t2\t3\n1\t12 500\t3\n", delimited('\t'), "1 1:2 2:3\n",
       second("12 500", "it is grouped in thousands: add --thousands ' ' (or " + cellFormat + ")")},
      {"thousands with apostrophes", "1;2;3\n1;1'234.50;3\n", semicolon, "1 1:2 2:3\n",
       second("1'234.50", "it is grouped in thousands: add --thousands \"'\" (or " + cellFormat +
                              ")")},
      {"thousands no option reads", "1,2,3\n1,\"1,234\",3\n", comma, "1 1:2 2:3\n",
       second("1,234", "it is grouped in thousands: " + cellFormat)},
      {"a decimal comma still", "1;2;3\n1;2,5;3\n", semicolon, "1 1:2 2:3\n",
       second("2,5", "if the comma is a decimal point, add --decimal-comma")},
      {"a decimal comma or thousands", "1;2;3\n1;1,234;3\n", semicolon, "1 1:2 2:3\n",
       second("1,234", "if the comma is a decimal point, add --decimal-comma; if it separates "
                       "thousands, add --thousands ,")},
      {"another delimiter between numbers", "1,2,3\n1,2;3,3\n", comma, "1 1:2 2:3\n",
       second("2;3", "if the values are separated by another character, give -d ';'")},
      {"write.csv2 read with -d ,", "5,1;3,5;2,0\n", comma, "",
       "line 1 is not numbers; if it names the columns, add --header\n"
       "if its values are separated by another character, give -d ';' --decimal-comma"},
      {"write.csv2 with its quoted header", "\"a\";\"b\"\n5,1;3,5\n", with(comma, [](tableChoices& c) {
         c.header = true;
       }),
       "",
       "line 1, column 1: text after the closing double quote\n"
       "if the values are separated by another character, give -d ';' --decimal-comma"},
      {"a header with a blank in a name", "a,\"b c\",d\n1,2,3\n1,2\n", with(comma, [](tableChoices& c) {
         c.header = true;
       }),
       "1 1:2 2:3\n",
       "line 3 has 2 values; expected 3 (a label and 2 attributes)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes"},
  });
}

// Text in messages: valid UTF-8 as it is, control bytes, C1 controls and
// bytes that are not UTF-8 as \xNN; a long value cut at a character.
TEST(Table, ShownText) {
  const tableChoices comma = delimited(',');
  const std::string classNames =
      "\" is not a number\nif column 2 holds the class names, give --label last --label-map "
      "FILE; --ignore 2 leaves it out";
  expectTables({
      {"UTF-8 letters", "1,2\n1,Größe\n", comma, "1 1:2\n", "line 2, column 2: \"Größe" + classNames},
      {"control bytes, C1 and bad bytes", "1,2\n1,a\x1B\xC2\x9B\xFF\n", comma, "1 1:2\n",
       "line 2, column 2: \"a\\x1B\\xC2\\x9B\\xFF" + classNames},
      {"cut at a character", "1,2\n1,abcdefghijklmnopqr\xC3\xA9z\n", comma, "1 1:2\n",
       "line 2, column 2: \"abcdefghijklmnopqr\xC3\xA9..." + classNames},
      {"not inside one", "1,2\n1,abcdefghijklmnopqrs\xC3\xA9z\n", comma, "1 1:2\n",
       "line 2, column 2: \"abcdefghijklmnopqrs..." + classNames},
      {"twenty bytes whole", "1,2\n1,abcdefghijklmnopqrst\n", comma, "1 1:2\n",
       "line 2, column 2: \"abcdefghijklmnopqrst" + classNames},
  });
}

// Lines of 16 values, a batch's worth on a vector path, and lines around
// them: one value more (a 17th short one or one of 70 bytes, past the
// batch), trailing blanks, and a field of 64 bytes or more among them.
TEST(Table, WhiteSpaceLinesAroundABatch) {
  // Built with append: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary.
  std::string sixteen = "1";
  std::string rows = "1";
  for (int k = 1; k < 16; ++k) {
    const std::string value = std::to_string(k * 3).append(".125");
    sixteen.append(" ").append(value);
    rows.append(" ").append(std::to_string(k)).append(":").append(value);
  }
  std::string longField(70, '0');  // 0.000...1, 70 bytes: 1e-68
  longField[1] = '.';
  longField.back() = '1';
  const std::string countStop =
      "line 2 has 17 values; expected 16 (a label and 15 attributes)\n"
      "if empty cells lie between tabs, use -d tab";
  const std::string shorter = sixteen.substr(0, sixteen.size() - 7);  // the last value cut
  const std::string shorterRow = rows.substr(0, rows.size() - 10);
  expectTables({
      {"16 values", sixteen + "\n" + sixteen + " \t\n", whiteSpace(),
       std::string(rows).append("\n").append(rows).append("\n"), ""},
      {"a 17th value past the batch", sixteen + "\n" + sixteen + " 7\n", whiteSpace(),
       rows + "\n", countStop},
      {"a 16th value inside the batch", shorter + "\n" + sixteen + "\n", whiteSpace(),
       shorterRow + "\n",
       "line 2 has 16 values; expected 15 (a label and 14 attributes)\n"
       "if empty cells lie between tabs, use -d tab"},
      {"a 17th value of 70 bytes", std::string(sixteen).append("\n").append(sixteen).append(" ").append(longField).append("\n"),
       whiteSpace(), rows + "\n", countStop},
      {"a value of 70 bytes inside",
       std::string(sixteen).append("\n").append(shorter).append(" ").append(longField).append("\n"),
       whiteSpace(), std::string(rows).append("\n").append(shorterRow).append(" 15:1e-068\n"), ""},
  });
}

TEST(Table, WhiteSpaceNumbers) {
  const tableChoices exact = with(whiteSpace(), [](tableChoices& c) { c.exact = true; });
  expectTables({
      {"rewritten with six digits", "1 9.899999 1234567 0.00001\n", whiteSpace(),
       "1 1:9.9 2:1.23457e+006 3:1e-005\n", ""},
      {"copied exactly", "1 9.899999 1234567 0.00001\n", exact,
       "1 1:9.899999 2:1234567 3:0.00001\n", ""},
      {"tabs, spaces and CR LF", "\t1\t 2  3 \r\n4 5 6\r\n", whiteSpace(), "1 1:2 2:3\n4 1:5 2:6\n",
       ""},
      {"zero labels and sparse", "0 0 2.50\n", with(whiteSpace(), [](tableChoices& c) {
         c.zeroLabel = true;
         c.sparse = true;
       }),
       "-1 2:2.5\n", ""},
      {"lines that end in CR alone", "1 2\r3 4\r", whiteSpace(), "",
       "line 1 ends in a CR with no LF after it, as lines of old Mac files do\n"
       "give the file LF line ends first, for example with tr '\\r' '\\n'"},
      {"a CR at the very end", "1 2\n3 4\r", whiteSpace(), "1 1:2\n3 1:4\n", ""},
      {"out of the doubles' range", "1 1e999\n", whiteSpace(), "",
       "line 1, column 2: \"1e999\" is too large for SVM readers, which refuse a number beyond "
       "the largest double, 1.7976931348623157e308"},
      {"out of range, not copied with -x", "1 1e999\n", exact, "",
       "line 1, column 2: \"1e999\" is too large for SVM readers, which refuse a number beyond "
       "the largest double, 1.7976931348623157e308"},
      {"out of range, copied with --no-check", "1 1e999\n",
       with(whiteSpace(), [](tableChoices& c) { c.check = false; }), "1 1:1e999\n", ""},
      {"a decimal comma", "1 2,5\n", with(whiteSpace(), [](tableChoices& c) {
         c.decimalComma = true;
       }),
       "1 1:2.5\n", ""},
  });
}

TEST(Table, Quotes) {
  const tableChoices comma = delimited(',');
  std::map<std::string, int> numbers;
  const tableChoices named = with(comma, [&numbers](tableChoices& c) {
    c.nameLabel = namesInOrder(numbers);
    c.label = labelPlace::last;
    c.header = true;
  });
  expectTables({
      {"quoted numbers", "\"1\",\"2.5\", \"3\" \n", comma, "1 1:2.5 2:3\n", ""},
      {"R's write.csv", "\"\",\"x\",\"Species\"\n\"1\",5.1,\"setosa\"\n\"2\",4.9,\"a \"\"b\"\", c\"\n",
       with(named, [](tableChoices& c) { c.ignored = {{1, ""}}; }), "1 1:5.1\n2 1:4.9\n", ""},
      {"a line end inside quotes", "1,\"2\n3\"\n", comma, "",
       "line 1, column 2: the line ends inside double quotes; a line end inside quotes is not "
       "read"},
      {"the input ends inside quotes", "1,2\n3,\"4", comma, "1 1:2\n",
       "line 2, column 2: the line ends inside double quotes; a line end inside quotes is not "
       "read"},
      {"text after the closing quote", "1,\"2\"x\n", comma, "",
       "line 1, column 2: text after the closing double quote"},
      {"a quoted field in white space input", "\"1\" \"2\"\n", whiteSpace(), "1 1:2\n", ""},
      {"text after a quote in white space input", "1 \"2\"3\n", whiteSpace(), "",
       "line 1, column 2: text after the closing double quote"},
  });
  // The names were numbered in the order they came, once per block size.
  EXPECT_EQ(numbers.size(), 2u);
}

TEST(Table, RowsByCount) {
  const tableChoices counted = with(delimited(','), [](tableChoices& c) {
    c.rowsByCount = true;
    c.attributes = 2;
  });
  expectTables({
      {"rows across lines", "1,2\n3,4,5\n\n6\n", counted, "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"the count of the first line", "1,2,3,4\n5,6\n7,8\n",
       with(counted, [](tableChoices& c) { c.attributes.reset(); }),
       "1 1:2 2:3 3:4\n5 1:6 2:7 3:8\n", ""},
      {"an ignored column past the row", "1,2,3,4,5,6\n",
       with(counted,
            [](tableChoices& c) {
              c.attributes = 1;
              c.ignored = {{4, ""}};
            }),
       "", "a row has 3 values; --ignore 4 names none"},
      {"the input ends inside a row", "1,2,3\n4,5\n", counted, "1 1:2 2:3\n",
       "the input ended inside the row that began on line 2, after 2 of its 3 values\n"
       "if each line is a row, leave --rows-by-count out"},
      {"values are checked", "1,2,3\n4,x,6\n", counted, "1 1:2 2:3\n",
       "line 2, column 2: \"x\" is not a number\n"
       "if column 2 holds the class names, give --label 2 --label-map FILE; --ignore 2 leaves "
       "it out"},
  });
}

// What failed reads and writes leave: the rows before them, and the reason.
// Categorical columns numbered as the category map numbers them: one-hot,
// an attribute for each (column, value) pair after the numeric ones, from
// first, in the order the pairs come; or codes from 1 within a column.
categoryNamer categoriesInOrder(std::map<std::string, std::int64_t>& numbers, bool codes) {
  return [&numbers, codes](std::string_view column, std::string_view value, std::int64_t first,
                           std::int64_t& number, std::string&) {
    const std::string key = std::string(column) + '\t' + std::string(value);
    const auto known = numbers.find(key);
    if (known != numbers.end()) {
      number = known->second;
      return true;
    }
    std::int64_t inColumn = 0;
    for (const auto& [pair, given] : numbers)
      if (pair.starts_with(std::string(column) + '\t')) ++inColumn;
    number = codes ? inColumn + 1 : first + static_cast<std::int64_t>(numbers.size());
    numbers.emplace(key, number);
    return true;
  };
}

TEST(Table, CategoricalColumns) {
  std::map<std::string, std::int64_t> numbers;
  const auto oneHot = [&numbers](tableChoices choices, std::vector<columnName> columns) {
    numbers.clear();
    choices.categorical = std::move(columns);
    choices.sparse = true;
    choices.nameCategory = categoriesInOrder(numbers, false);
    return choices;
  };
  const auto codes = [&numbers](tableChoices choices, std::vector<columnName> columns) {
    numbers.clear();
    choices.categorical = std::move(columns);
    choices.categoryCodes = true;
    choices.nameCategory = categoriesInOrder(numbers, true);
    return choices;
  };
  const tableChoices headed = with(delimited(','), [](tableChoices& c) {
    c.header = true;
    c.label = labelPlace::last;
  });
  const std::string shop =
      "price,color,size,y\n1.5,red,S,1\n2,blue,M,0\n3, red ,S,1\n0,green,L,0\n";
  // Each case takes fresh numbers: the cases are built one after another.
  std::vector<tableCase> cases;
  cases.push_back({"one-hot by name, the indicators in index order", shop,
                   oneHot(headed, {{0, "size"}, {0, "color"}}),
                   "1 1:1.5 2:1 3:1\n0 1:2 4:1 5:1\n1 1:3 2:1 3:1\n0 6:1 7:1\n", ""});
  expectTables(cases);
  cases.clear();
  cases.push_back({"codes at the column's place, by number", shop,
                   codes(headed, {{2, ""}, {3, ""}}),
                   "1 1:1.5 2:1 3:1\n0 1:2 2:2 3:2\n1 1:3 2:1 3:1\n0 1:0 2:3 3:3\n", ""});
  expectTables(cases);
  cases.clear();
  cases.push_back({"white space, no header, 1 and 1.0 two values",
                   "1 a 1\n0 b 1.0\n1 a 1\n", oneHot(whiteSpace(), {{2, ""}, {3, ""}}),
                   "1 1:1 2:1\n0 3:1 4:1\n1 1:1 2:1\n", ""});
  expectTables(cases);
  cases.clear();
  cases.push_back({"tabs, zero-based, an ignored column before",
                   "id\ty\tx\tc\nr1\t1\t5\tu\nr2\t0\t6\tv\n",
                   oneHot(with(delimited('\t'),
                               [](tableChoices& c) {
                                 c.header = true;
                                 c.zeroBased = true;
                                 c.label = labelPlace::named;
                                 c.labelColumn.name = "y";
                                 c.ignored = {{1, ""}};
                               }),
                          {{0, "c"}}),
                   "1 0:5 1:1\n0 0:6 2:1\n", ""});
  expectTables(cases);
  cases.clear();
  cases.push_back({"semicolons, codes between numbers, a count given",
                   "1;x;2\n0;y;3\n", codes(with(delimited(';'), [](tableChoices& c) {
                                            c.attributes = 2;
                                          }),
                                          {{2, ""}}),
                   "1 1:1 2:2\n0 1:2 2:3\n", ""});
  expectTables(cases);
  cases.clear();
  cases.push_back({"rows by count", "1 a 2 0 b\n3\n",
                   codes(with(whiteSpace(),
                              [](tableChoices& c) {
                                c.rowsByCount = true;
                                c.attributes = 2;
                              }),
                         {{2, ""}}),
                   "1 1:1 2:2\n0 1:2 2:3\n", ""});
  expectTables(cases);
  cases.clear();
  cases.push_back({"a missing category stops", "1,a\n0,NA\n", oneHot(delimited(','), {{2, ""}}),
                   "1 1:1\n",
                   "line 2, column 2: missing value \"NA\"; add --missing=skip to leave such "
                   "values out"});
  expectTables(cases);
  cases.clear();
  cases.push_back({"a missing category left out", "1,a\n0,\n",
                   oneHot(with(delimited(','), [](tableChoices& c) { c.skipMissing = true; }),
                          {{2, ""}}),
                   "1 1:1\n0\n", ""});
  expectTables(cases);
  cases.clear();
  cases.push_back({"a category holding a tab", "1,\"a\tb\"\n", oneHot(delimited(','), {{2, ""}}),
                   "",
                   "line 1, column 2: the category \"a\\x09b\" holds a tab, which a line of the "
                   "category map cannot hold"});
  expectTables(cases);
  cases.clear();
  cases.push_back({"the label named categorical", "1,a\n", oneHot(delimited(','), {{1, ""}}), "",
                   "line 1: column 1 is the label and --categorical names it too: a label "
                   "column is no attribute (class names take --label-map)"});
  cases.push_back({"an ignored column named categorical", "1,a,2\n",
                   oneHot(with(delimited(','), [](tableChoices& c) { c.ignored = {{2, ""}}; }),
                          {{2, ""}}),
                   "", "line 1: column 2 is left out by --ignore and --categorical names it too"});
  cases.push_back({"a column past the line", "1,a\n", oneHot(delimited(','), {{3, ""}}), "",
                   "line 1 has 2 columns; --categorical 3 names none"});
  expectTables(cases);
  cases.clear();
  // Without --header a first line of text in categorical columns is a row.
  cases.push_back({"a first row of text", "1,red,blue\n",
                   oneHot(delimited(','), {{2, ""}, {3, ""}}),
                   "1 1:1 2:1\n", ""});
  expectTables(cases);
}

TEST(Table, CategoricalRowsInFull) {
  // --fixed-maps without --sparse: every pair of the map in every row.
  std::map<std::string, std::int64_t> numbers = {{"2\ta", 2}, {"2\tb", 3}, {"3\tz", 4}};
  tableChoices choices = delimited(',');
  choices.categorical = {{2, ""}, {3, ""}};
  choices.nameCategory = categoriesInOrder(numbers, false);
  choices.categoryPairs = 3;
  choices.attributes = 3;
  expectTables({{"every indicator written", "1,b,z,0\n0,a,z,7\n", choices,
                 "1 1:0 2:0 3:1 4:1\n0 1:7 2:1 3:0 4:1\n", ""}});
}

TEST(Table, CategoriesOfALineThatStopsAreNotNumbered) {
  std::map<std::string, std::int64_t> numbers;
  tableChoices choices = delimited(',');
  choices.categorical = {{2, ""}};
  choices.sparse = true;
  choices.nameCategory = categoriesInOrder(numbers, false);
  std::string rows;
  const conversionResult result = convert("1,a\n0,b,3\n1,c\n", choices, 0, false, rows);
  EXPECT_EQ(result.stop, conversionStop::badInput);
  EXPECT_EQ(rows, "1 1:1\n");
  EXPECT_EQ(numbers, (std::map<std::string, std::int64_t>{{"2\ta", 1}}));

  // The namer's failure stops the run on the row's line, which writes nothing.
  choices.nameCategory = [](std::string_view, std::string_view value, std::int64_t,
                            std::int64_t& number, std::string& failure) {
    number = 1;
    if (value != "b") return true;
    failure = "the value \"b\" of column \"2\" is not in the category map";
    return false;
  };
  const conversionResult fixed = convert("1,a\n0,b\n", choices, 0, false, rows);
  EXPECT_EQ(fixed.detail, "line 2: the value \"b\" of column \"2\" is not in the category map");
  EXPECT_EQ(rows, "1 1:1\n");
}

// On threads the categories are numbered by the thread that writes the
// rows, in input order: the numbers, the rows and a stop of a fixed map are
// those of one thread, each run with a map of its own.
TEST(Table, CategoriesOnThreadsInOrder) {
  std::string input = "y,a,b,c\n";
  for (int row = 0; row < 400; ++row)
    input += std::to_string(row % 3) + ",v" + std::to_string(row * 7 % 41) + "," +
             std::to_string(row) + ",w" + std::to_string(row * row % 17) + "\n";
  for (const bool codes : {false, true}) {
    for (const bool sparse : {false, true}) {
      SCOPED_TRACE(std::string(codes ? "codes" : "one-hot") + (sparse ? ", sparse" : ""));
      std::map<std::string, std::int64_t> numbers[2];
      std::string rows[2];
      conversionResult results[2];
      for (const int run : {0, 1}) {
        tableChoices choices = delimited(',');
        choices.header = true;
        choices.categorical = {{0, "c"}, {0, "a"}};
        choices.categoryCodes = codes;
        choices.sparse = sparse;
        choices.nameCategory = categoriesInOrder(numbers[run], codes);
        choices.jobs = run == 0 ? 1 : 3;
        choices.jobBlockSize = 64;
        results[run] = convert(input, choices, 0, false, rows[run]);
      }
      EXPECT_EQ(results[1], results[0]);
      EXPECT_EQ(rows[1], rows[0]);
      EXPECT_EQ(numbers[1], numbers[0]);
    }
  }
  // A value that the fixed map lacks stops both alike, the rows before it
  // written.
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(std::to_string(jobs) + " threads");
    tableChoices choices = delimited(',');
    choices.header = true;
    choices.sparse = true;
    choices.categorical = {{0, "a"}, {0, "c"}};
    choices.jobs = jobs;
    choices.jobBlockSize = 64;
    choices.nameCategory = [](std::string_view, std::string_view value, std::int64_t,
                              std::int64_t& number, std::string& failure) {
      number = 5;
      if (value != "v29") return true;
      failure = "v29 is not in the map";
      return false;
    };
    std::string rows;
    const conversionResult result = convert(input, choices, 0, false, rows);
    // v29 first comes in row 10 (10 * 7 % 41), on line 12.
    EXPECT_EQ(result.detail, "line 12: v29 is not in the map");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 10);
  }
}

TEST(Table, FeatureNames) {
  // name, input, choices, the names told and the first indicator
  struct namesCase {
    const char* name;
    std::string input;
    tableChoices choices;
    std::string names;
    std::int64_t firstIndicator;
  };
  const auto told = [](tableChoices choices, std::string& names, std::int64_t& first) {
    choices.laidOut = [&names, &first](const std::vector<featureName>& features,
                                      std::int64_t firstIndicator) {
      for (const featureName& feature : features)
        names += std::to_string(feature.index) + " " + feature.name + " " + feature.kind + "\n";
      first = firstIndicator;
    };
    choices.nameCategory = [](std::string_view, std::string_view, std::int64_t firstNumber,
                              std::int64_t& number, std::string&) {
      number = firstNumber;
      return true;
    };
    return choices;
  };
  const tableChoices comma = delimited(',');
  const std::vector<namesCase> cases = {
      {"a header", "y,a,b\n1,2,3\n", with(comma, [](tableChoices& c) { c.header = true; }),
       "1 a q\n2 b q\n", 0},
      {"no header", "1,2,3\n", comma, "1 column 2 q\n2 column 3 q\n", 0},
      {"one-hot after the numbers", "a,y,c,b\nx,1,p,2\n",
       with(comma,
            [](tableChoices& c) {
              c.header = true;
              c.label = labelPlace::named;
              c.labelColumn.name = "y";
              c.categorical = {{0, "a"}, {0, "c"}};
              c.sparse = true;
            }),
       "1 b q\n", 2},
      {"codes in place, zero-based", "a,y,c,b\nx,1,p,2\n",
       with(comma,
            [](tableChoices& c) {
              c.header = true;
              c.zeroBased = true;
              c.label = labelPlace::named;
              c.labelColumn.name = "y";
              c.categorical = {{0, "c"}};
              c.categoryCodes = true;
            }),
       "0 a q\n1 c int\n2 b q\n", 3},
  };
  for (const namesCase& c : cases) {
    for (const int jobs : {1, 3}) {
      SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(jobs) + " threads");
      std::string names;
      std::int64_t first = -1;
      tableChoices choices = told(c.choices, names, first);
      choices.jobs = jobs;
      std::string rows;
      convert(c.input, choices, 0, false, rows);
      EXPECT_EQ(names, c.names);
      if (!c.choices.categorical.empty()) {
        EXPECT_EQ(first, c.firstIndicator);
      }
    }
  }
}

TEST(Table, ReadAndWriteFailures) {
  // A read that fails inside a line ends the run after the whole lines
  // before it: the line it cut is no row, however its piece reads.
  struct cutCase {
    std::string_view read;
    tableChoices choices;
  };
  const cutCase cuts[] = {
      {"1,2\n3,", delimited(',')},
      {"1,2\n3,47", delimited(',')},
      {"1 2\n3 47", whiteSpace()},
      {"1,2\n\"3\",4", delimited(',')},
  };
  for (const cutCase& cut : cuts) {
    for (const int jobs : {1, 2}) {
      int calls = 0;
      const inputReader failing = [&calls, &cut](char* buffer, std::size_t size,
                                                 int& error) -> std::size_t {
        if (calls++ == 0) {
          const std::size_t n = std::min(size, cut.read.size());
          std::copy_n(cut.read.data(), n, buffer);
          return n;
        }
        error = EIO;
        return 0;
      };
      tableChoices choices = cut.choices;
      choices.jobs = jobs;
      std::ostringstream out;
      const conversionResult read = formatTable(failing, out, choices);
      EXPECT_EQ(read.stop, conversionStop::readFailed) << cut.read << ", -j " << jobs;
      EXPECT_EQ(out.str(), "1 1:2\n") << cut.read << ", -j " << jobs;
    }
  }

  std::istringstream in("1,2\n3,4\n");
  std::ostringstream closed;
  closed.setstate(std::ios::badbit);
  const conversionResult written = formatTable(in, closed, delimited(','));
  EXPECT_EQ(written.stop, conversionStop::writeFailed);
}

// Rows are reported every 100 with the bytes read, and a label map that
// cannot be written stops the run before the row.
TEST(Table, ProgressAndLabelFailures) {
  std::string input;
  for (int i = 0; i < 250; ++i) input += std::to_string(i) + ",1\n";
  std::istringstream in(input);
  std::ostringstream out;
  std::vector<std::int64_t> reported;
  formatTable(in, out, delimited(','),
              [&reported](std::int64_t rows, std::uint64_t) { reported.push_back(rows); });
  EXPECT_EQ(reported, (std::vector<std::int64_t>{100, 200}));

  std::istringstream named("a,1\nb,2\n");
  std::ostringstream rows;
  tableChoices choices = delimited(',');
  choices.nameLabel = [](std::string_view name, std::string& number, std::string& failure) {
    if (name == "b") {
      failure = "Unable to write to the label map";
      return false;
    }
    number = "1";
    return true;
  };
  const conversionResult result = formatTable(named, rows, choices);
  EXPECT_EQ(result.stop, conversionStop::badInput);
  EXPECT_EQ(result.detail, "Unable to write to the label map");
  EXPECT_EQ(rows.str(), "1 1:1\n");
}

TEST(Table, NumberText) {
  // text, is a number, zero
  const std::vector<std::tuple<std::string, bool, bool>> cases = {
      {"0", true, true},      {"-0.0", true, true},   {"0e5", true, true},  {"000", true, true},
      {".0", true, true},     {"0.", true, true},     {"+0", true, true},   {"1", true, false},
      {"0.001", true, false}, {"1e-9", true, false},  {"-.5E+3", true, false},
      {"", false, false},     {".", false, false},    {"-", false, false},  {"e5", false, false},
      {"1e", false, false},   {"1e+", false, false},  {"1.2.3", false, false},
      {"inf", false, false},  {"nan", false, false},  {"0x10", false, false}, {"1 ", false, false},
      {"--1", false, false},  {"1,5", false, false},
  };
  for (const auto& [text, number, zero] : cases) {
    EXPECT_EQ(isNumberText(text), number) << text;
    if (number) {
      EXPECT_EQ(isZeroNumber(text), zero) << text;
    }
  }
  // Digits are skipped eight at a time: every place of a first non-digit
  // in and after a word, with every byte value there.
  for (int length = 0; length < 20; ++length) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text(static_cast<std::size_t>(length), '7');
      text += static_cast<char>(byte);
      text += "99999999";
      const bool digit = byte >= '0' && byte <= '9';
      const char* const end = text.data() + text.size();
      const char* const stop = skipDigits(text.data(), end);
      EXPECT_EQ(stop - text.data(), digit ? static_cast<long>(text.size()) : length)
          << length << " " << byte;
    }
  }
}

}  // namespace

namespace {

// The choices of a random table that both ways take alike.
void chooseAtRandom(tableChoices& choices, int columns, std::mt19937& random) {
  choices.sparse = random() % 2 == 0;
  choices.zeroLabel = random() % 2 == 0;
  choices.skipMissing = random() % 2 == 0;
  choices.check = random() % 4 != 0;
  if (random() % 3 == 0) choices.label = labelPlace::last;
  if (columns > 2 && random() % 3 == 0) choices.ignored = {{2, ""}};
}

// The input converted with large blocks (lines whole in the block: the
// quick way where it can) and with blocks of one byte (never a whole line:
// the field-at-a-time way throughout) gives the same rows, the same stop and,
// with class names, the same numbers.
void expectQuickWayAgrees(const std::string& input, const tableChoices& choices, bool named,
                          std::size_t slowBlock) {
  std::map<std::string, int> quickNames;
  std::map<std::string, int> slowNames;
  tableChoices quickChoices = choices;
  tableChoices slowChoices = choices;
  if (named) {
    quickChoices.nameLabel = namesInOrder(quickNames);
    slowChoices.nameLabel = namesInOrder(slowNames);
  }
  std::string quickRows;
  std::string slowRows;
  const conversionResult quick = convert(input, quickChoices, 0, false, quickRows);
  const conversionResult slow = convert(input, slowChoices, slowBlock, false, slowRows);
  ASSERT_EQ(quickRows, slowRows) << asLiteral(input);
  ASSERT_EQ(quick, slow) << asLiteral(input);
  ASSERT_EQ(quickNames, slowNames) << asLiteral(input);
}


// The quick way through plain lines and the field-at-a-time way must agree
// on every line: random tables of numbers in every form, with now and then a
// missing value, a quote, a blank, a name or a CR, converted with large
// blocks (lines whole in the block: the quick way where it can) and with
// blocks of one byte (never a whole line: the other way throughout).
TEST(Table, QuickWayAgreesWithFieldByField) {
  const std::vector<std::string> values = {
      "0",     "1",      "-1",    "+2",   "3.25",  "-0.5",    ".5",   "5.",    "1e5",  "-2E-3",
      "0.0",   "-0.0",   "0e9",   "000",  "12345678901234567890", "0.000000000000000000000000000001",
      "7",     "42",     "-.25",  "1.",   "0.123456789012345678901234567890123456789012345678901",
      "NA",    "",       "?",     "nan",  "\"3\"", " 4 ",    "x",    "1.2.3", "e5",   "-",
      ".",     "1e",     "4\r",   "\"a,b\"", "null", "N/A",  "+",    "--1",   "1-",   "0x1",
      // Numbers SVM readers refuse, and their neighbours in range.
      "1e-310", "-1E400", "4.9e-324", "inf",  "1.5e-307", "-1.7976931348623157e308",
      "0." + std::string(320, '0') + "1"};
  std::mt19937 random(2026);
  for (int round = 0; round < 400; ++round) {
    const int columns = 1 + static_cast<int>(random() % 6);
    std::string input;
    const int lines = 1 + static_cast<int>(random() % 12);
    for (int line = 0; line < lines; ++line) {
      const int count = random() % 10 == 0 ? columns + 1 : columns;
      for (int column = 0; column < count; ++column) {
        if (column != 0) input += ',';
        // Mostly plain numbers, which the quick way takes.
        const std::size_t pick = random() % 4 != 0 ? random() % 21 : random() % values.size();
        input += values[pick];
      }
      input += random() % 5 == 0 ? "\r\n" : "\n";
    }
    tableChoices choices = delimited(',');
    chooseAtRandom(choices, columns, random);
    expectQuickWayAgrees(input, choices, random() % 4 == 0);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The quick way checks a delimited line 64 bytes at a time, every field
// that ends in a step from the step's bits at once, a field begun in the
// step before from the bits of both: lines of many columns whose fields
// fall across every step boundary, with each kind of value the steps tell
// right or wrong (a second point or e, a sign or a point with no digit, an
// exponent of three digits, a CR in a field, an empty field...), now and
// then a field of 32, 33, 48, 49 or 64 bytes, agree with the
// field-at-a-time way, on every scan the processor has, with the label
// first or last and with -x.
TEST(Table, QuickStepsAgreeWithFieldByField) {
  const std::vector<std::string> good = {
      "0",    "1",      "-1",   "+2",       "3.25",     "-0.5",  ".5",     "5.",    "1e5",
      "-2E-3", "7.5e+12", "1e07", "-.25e1", "0.000", "42",    "1234.5678", "-0.0", "1.e5",
      "12345678901234567890123456789012", "123456789012345678901234567890123",
      // 48 and 49 bytes (the longest told from its bits, and one more), 64.
      std::string(47, '7') + ".", "-" + std::string(48, '9'), std::string(64, '1')};
  const std::vector<std::string> bad = {
      "1.2.3", "1e5e5", "1e", "1e-", "e5",  "-",   ".",   "-.",  "+.e1", "1e5.5", "--1",
      "1-",    "1e-310", "1E400", "",  "x",   "\"3\"", "4\r", " 4", "1,5", "NA", "1e+",
      // Wrong only in their first bytes or their last, as a step boundary may cut them.
      "x12345678", "-1x2345", "2.5e-310", "1E+999", "12e-3456", "2\r3", "1.5e99x",
      std::string(47, '7') + "x", std::string(63, '1') + "x", "1." + std::string(61, '2') + "."};
  std::mt19937 random(20261218);
  for (const byteScan scan : allByteScans) {
    if (!byteScanSupported(scan)) {
      std::cout << "  (" << byteScanName(scan) << " left out: this processor lacks it)\n";
      continue;
    }
    SCOPED_TRACE(byteScanName(scan));
    // Each wrong value across a step's end at every offset, after a line
    // of the same columns that is right.
    for (const std::string wrongValue : {"2.5e-310", "1e400", "1.5e+999", "1.2.3", "-x1"}) {
      for (std::size_t filler = 0; filler <= 70; ++filler) {
        const std::string input =
            "1,5,5,5\n1," + std::string(filler, '5') + "," + wrongValue + ",7\n";
        tableChoices choices = delimited(',');
        choices.scan = scan;
        expectQuickWayAgrees(input, choices, false);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    for (int round = 0; round < 300; ++round) {
      const int columns = 2 + static_cast<int>(random() % 40);
      std::string input;
      const int lines = 1 + static_cast<int>(random() % 6);
      const unsigned badness = static_cast<unsigned>(random() % 4);  // 0: every value right
      for (int line = 0; line < lines; ++line) {
        for (int column = 0; column < columns; ++column) {
          // Now and then a CR where a comma should be: one field fewer.
          if (column != 0) input += badness != 0 && random() % (40u * badness) == 0 ? '\r' : ',';
          if (badness != 0 && random() % (20u * badness) == 0)
            input += bad[random() % bad.size()];
          else
            input += good[random() % good.size()];
        }
        input += random() % 4 == 0 ? "\r\n" : "\n";
      }
      tableChoices choices = delimited(',');
      choices.scan = scan;
      choices.label = random() % 2 == 0 ? labelPlace::first : labelPlace::last;
      choices.sparse = random() % 3 == 0;
      expectQuickWayAgrees(input, choices, false);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace

namespace {

void expectQuickWhiteSpaceWayAgrees(numberPath path);

// The same for white space input: random runs of spaces and tabs, numbers
// the digit path takes and numbers it leaves to the exact one (long, far
// out, near a rounding midpoint), and now and then text, a quote or a CR.
// On every number path: lines of eight values or more are decided in
// batches on a vector path, which hands runs of short values to the
// portable step.
TEST(Table, QuickWhiteSpaceWayAgreesWithFieldByField) {
  for (const numberPath path : allNumberPaths) {
    if (!numberPathSupported(path)) {
      std::cout << "  (" << numberPathName(path) << " left out: this processor lacks it)\n";
      continue;
    }
    SCOPED_TRACE(numberPathName(path));
    expectQuickWhiteSpaceWayAgrees(path);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A field that holds a number and more (12-3, 1.5x) on a line of one
// value fewer: the quick way decides each value where it starts, and must
// not take the rest of such a field for the next value, which would make
// the count right. The field-at-a-time way tells the line's fault.
TEST(Table, QuickWhiteSpaceWayKeepsAFieldWhole) {
  const std::vector<std::string> lines = {"1 12-3\n", "1 -7+1\n", "1 1.5e3e5\n", "12-3 4\n",
                                          "1\t2.5.5\n", "1 1.5x\n"};
  for (const numberPath path : allNumberPaths) {
    if (!numberPathSupported(path)) continue;
    for (const std::string& line : lines) {
      for (const bool exact : {false, true}) {
        SCOPED_TRACE(std::string(numberPathName(path)) + ", " + line + (exact ? ", -x" : ""));
        tableChoices choices = whiteSpace();
        choices.path = path;
        choices.exact = exact;
        expectQuickWayAgrees("1 2 3\n" + line, choices, false);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

void expectQuickWhiteSpaceWayAgrees(numberPath path) {
  const std::vector<std::string> values = {
      "0",        "1",         "-1",          "+2",       "3.25",      "-0.5",  ".5",
      "5.",       "1e5",       "-2E-3",       "0.0",      "-0.0",      "0e9",   "000",
      "1.234565", "999999.5",  "1.2345649999999999",     "12345678901234567890123",
      "1e-300",   "4.9e-320",  "1e999",       "0.1",      "9.899999",  "1234567",
      "NA",       "x",         "\"3\"",       "1.2.3",    "e5",        "-",     "1e",
      "4\r",      "nan",       "?",
      // A number and more in one field: the decider stops inside it.
      "1.5x",     "12-3",      "-7+1",        "2.5e3e",
      // Numbers SVM readers refuse, and their neighbours in range.
      "1e-310",   "-1E400",    "2.2250738585072014e-308", "1.5e-307", "1.7976931348623157e308",
      "-Infinity"};
  const std::vector<std::string> blanks = {" ", "\t", "  ", " \t ", "\t\t"};
  const std::vector<std::string> decidedWhole = {"1.234565", "999999.5", "0.1",     "9.899999",
                                                 "1234567",  "-3.25",    "12.7500", "-0.0625",
                                                 "-1.3575179281142946", "0"};
  std::mt19937 random(2027);
  for (int round = 0; round < 400; ++round) {
    const int columns = random() % 3 == 0 ? 8 + static_cast<int>(random() % 40)
                                          : 1 + static_cast<int>(random() % 6);
    std::string input;
    const int lines = 1 + static_cast<int>(random() % (columns >= 8 ? 40 : 12));
    // Wide lines in stretches of short values (a line in four, or three in
    // four) and long ones that batches decide, either first.
    const int phase = static_cast<int>(random() % 4);
    const bool mostlyShort = random() % 4 == 0;
    for (int line = 0; line < lines; ++line) {
      const int count = random() % (columns >= 8 ? 100 : 10) == 0 ? columns + 1 : columns;
      if (random() % 6 == 0) input += blanks[random() % blanks.size()];
      for (int column = 0; column < count; ++column) {
        if (column != 0) input += blanks[random() % blanks.size()];
        // Wide lines mostly whole (a bad value stops the run).
        std::size_t pick = random() % 4 != 0 ? random() % 24 : random() % values.size();
        if (columns >= 8) {
          const bool shortLine = ((line + phase) % 4 == 0) != mostlyShort;
          pick = random() % 300 == 0 ? random() % values.size()
                 : shortLine         ? random() % 4
                                     : random() % 24;
          if (pick == 20) pick = 21;  // 1e999 stops a run without -x
          if (!shortLine && random() % 8 != 0) {
            // Values that batches decide whole, so that they pay off.
            input += decidedWhole[random() % decidedWhole.size()];
            continue;
          }
        }
        input += values[pick];
      }
      if (random() % 6 == 0) input += blanks[random() % blanks.size()];
      input += random() % 5 == 0 ? "\r\n" : "\n";
    }
    tableChoices choices = whiteSpace();
    choices.path = path;
    choices.exact = random() % 3 == 0;
    chooseAtRandom(choices, columns, random);
    expectQuickWayAgrees(input, choices, random() % 4 == 0);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

namespace {

tableChoices headed(tableChoices choices) {
  choices.header = true;
  return choices;
}

tableChoices labelled(tableChoices choices, std::int64_t number, std::string name = {}) {
  choices.label = labelPlace::named;
  choices.labelColumn = columnName{number, std::move(name)};
  return choices;
}

}  // namespace

// The first line as pandas, numpy, sqlite3 and R write it: names, numbers
// that number the columns, numbers that are a row, one name short.
TEST(Table, NumberedAndShortHeaders) {
  const tableChoices comma = delimited(',');
  const std::string numbered =
      "line 1 numbers the columns (0, 1, 2 ... or 1, 2, 3 ...), as pandas writes the header of "
      "a table without names\nadd --header to leave it out, or --no-header if it is a row";
  const tableChoices lastByName = with(headed(comma), [](tableChoices& c) {
    c.label = labelPlace::last;
  });
  expectTables({
      {"numbers from 0 without --header", "0,1,2,3,4\n1,5,6,7,8\n", comma, "", numbered},
      {"numbers from 1 under an index", ",1,2,3,4\n0,1,5,6,7\n", comma, "", numbered},
      {"numbers and the label's name", "0,1,2,3,species\n5,6,7,8,9\n",
       with(comma, [](tableChoices& c) { c.label = labelPlace::last; }), "",
       "line 1 is not numbers; if it names the columns, add --header"},
      {"--no-header: the numbers are a row", "0,1,2,3,4\n1,5,6,7,8\n",
       with(comma, [](tableChoices& c) { c.noHeader = true; }), "0 1:1 2:2 3:3 4:4\n1 1:5 2:6 3:7 4:8\n",
       ""},
      {"two attributes are no numbering", "0,1,2\n1,5,6\n", comma, "0 1:1 2:2\n1 1:5 2:6\n", ""},
      {"numbers out of order are a row", "0,2,1,3\n", comma, "0 1:2 2:1 3:3\n", ""},
      {"a header that numbers the columns", "0,1,2,3,4\n1,5,6,7,8\n", headed(comma),
       "1 1:5 2:6 3:7 4:8\n", ""},
      {"a number that is another column's name", "0,1,2,3,4\n1,5,6,7,8\n",
       labelled(headed(comma), 4), "",
       "--label 4 is column 4, named \"3\", but column 5 is named \"4\"\n"
       "give --skip 1 in place of --header, so that numbers name columns only"},
      {"an ignored number that is another's name", "0,1,2,3,4\n1,5,6,7,8\n",
       with(headed(comma), [](tableChoices& c) { c.ignored = {{2, ""}}; }), "",
       "--ignore 2 is column 2, named \"1\", but column 3 is named \"2\"\n"
       "give --skip 1 in place of --header, so that numbers name columns only"},
      {"a column with no name is its number", ",0,1,2,3,4\n9,1,5,6,7,8\n",
       with(headed(comma), [](tableChoices& c) { c.ignored = {{1, ""}}; }),
       "1 1:5 2:6 3:7 4:8\n", ""},
      {"--skip in place of --header", "0,1,2,3,4\n1,5,6,7,8\n",
       with(labelled(comma, 4), [](tableChoices& c) { c.skipLines = 1; }), "7 1:1 2:5 3:6 4:8\n",
       ""},
      {"sqlite3 without headers: class names and numbers", "5.1,3.5,setosa\n4.9,3.0,setosa\n",
       lastByName, "",
       "line 1 is numbers, not names, and --header would leave it out; if it is a row, leave "
       "--header out\nif the line is a header (numbers as names), give --skip 1"},
      {"a header of years", "\n2001,2002,2003\n1,2,3\n", headed(comma), "",
       "line 2 is numbers, not names, and --header would leave it out; if it is a row, leave "
       "--header out\nif the line is a header (numbers as names), give --skip 2"},
      {"the years left out with --skip", "\n2001,2002,2003\n1,2,3\n",
       with(comma, [](tableChoices& c) { c.skipLines = 2; }), "1 1:2 2:3\n", ""},
      {"R's header, one name short", "a,b,class\nr1,1.5,2.5,0\nr2,3.5,4.5,1\n",
       with(lastByName, [](tableChoices&) {}), "0 1:1.5 2:2.5\n1 1:3.5 2:4.5\n", ""},
      {"R's header under white space, quoted", "\"a\" \"b\"\n\"1\" 0 2.5\n\"2\" 1 3.5\n",
       headed(whiteSpace()), "0 1:2.5\n1 1:3.5\n", ""},
      {"R's header, the label by name and a count", "a,b,c\nr1,1,2,3\nr2,4,5,6\n",
       with(labelled(headed(comma), 0, "c"), [](tableChoices& c) { c.attributes = 2; }),
       "3 1:1 2:2\n6 1:4 2:5\n", ""},
      {"R's header, a later row of another count", "a,b\nr1,1,2\nr2,4\n", headed(comma),
       "1 1:2\n",
       "line 3 has 2 values; expected 3 (a label, 1 attribute and 1 ignored column)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes"},
      {"R's header: column 1 is the rows' names", "a,b\nr1,1,2\n", labelled(headed(comma), 1),
       "",
       "line 1: column 1 holds the rows' names (the header has one name fewer than the rows) "
       "and is left out; --label 1 names it\n"
       "the columns are numbered as the rows have them: the header's first name is column 2"},
      {"R's header, its first row broken", "a,b\nr1,\"1\"x,2\n", headed(comma), "",
       "line 2, column 2: text after the closing double quote"},
      {"a row with a delimiter too many is not R's", "a,b\n1,2,\n", headed(comma), "",
       "line 2 has 3 values; expected 2 (a label and 1 attribute)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes\nif line 1 is not part of the table, give --skip 1 (and --header only if the "
       "names follow it)"},
      {"a header one name longer", "a,b,c\n1,2\n", headed(comma), "",
       "line 2 has 2 values; expected 3 (a label and 2 attributes)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes\nif line 1 is not part of the table, give --skip 1 (and --header only if the "
       "names follow it)"},
  });
}

// The hints of a first row, the names that --label and --ignore give, and
// a label that --ignore leaves out too.
TEST(Table, FirstRowsAndNamedColumns) {
  const tableChoices comma = delimited(',');
  std::map<std::string, int> numbers;
  const std::string dupHeader = "a,b,a\n1,2,3\n";
  expectTables({
      {"one value of the first row fails", "1,0x1F,2\n", comma, "",
       "line 1, column 2: \"0x1F\" is not a number\n"
       "if column 2 holds the class names, give --label 2 --label-map FILE; --ignore 2 leaves "
       "it out"},
      {"a class name in the first row", "setosa,1,2\n", comma, "",
       "line 1, column 1: \"setosa\" is not a number\n"
       "if the labels are class names, add --label-map FILE"},
      {"numpy's header line", "# a b c\n1 2 3\n", whiteSpace(), "",
       "line 1 is not numbers; if it names the columns, add --header\n"
       "if the lines that start with '#' are comments, give --comment '#'"},
      {"numpy's footer line", "1,2\n# the end\n", comma, "1 1:2\n",
       "line 2 has 1 value; expected 2 (a label and 1 attribute)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes\nif the lines that start with '#' are comments, give --comment '#'"},
      {"numpy's footer of the row's count", "1,2\n# end,x\n", comma, "1 1:2\n",
       "line 2, column 1: \"# end\" is not a number\n"
       "if the lines that start with '#' are comments, give --comment '#'"},
      // A row that starts with '#' was a row: only the line that stops (or
      // the first) hints at comments, whichever way the row went.
      {"a class name that starts with '#'", "a,1,2\n#x,3,4\nb,5\n",
       with(comma, [&numbers](tableChoices& c) { c.nameLabel = namesInOrder(numbers); }),
       "1 1:1 2:2\n2 1:3 2:4\n",
       "line 3 has 2 values; expected 3 (a label and 2 attributes)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes"},
      {"a first line that starts with '#'", "#x,1,2\na,3,4\nb,5\n",
       with(comma, [&numbers](tableChoices& c) { c.nameLabel = namesInOrder(numbers); }),
       "2 1:1 2:2\n1 1:3 2:4\n",
       "line 3 has 2 values; expected 3 (a label and 2 attributes)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes\nif the lines that start with '#' are comments, give --comment '#'"},
      {"two columns of one name, --label", dupHeader, labelled(headed(comma), 0, "a"), "",
       "line 1: columns 1 and 3 are both named \"a\", which --label names\n"
       "give the column's number instead of its name"},
      {"two columns of one name, --ignore", dupHeader,
       with(headed(comma), [](tableChoices& c) { c.ignored = {{0, "a"}}; }), "",
       "line 1: columns 1 and 3 are both named \"a\", which --ignore names\n"
       "give the column's number instead of its name"},
      {"the other name of a pair is fine", dupHeader, labelled(headed(comma), 0, "b"),
       "2 1:1 2:3\n", ""},
      {"a name in another case", "Vote,x\n1,2\n", labelled(headed(comma), 0, "vote"), "",
       "line 1 names no column \"vote\" (--label); the header has \"Vote\""},
      {"the last column, ignored too", "1,2,3\n",
       with(comma,
            [](tableChoices& c) {
              c.label = labelPlace::last;
              c.ignored = {{3, ""}};
            }),
       "",
       "line 1: the label's column 3 (--label last) is left out by --ignore too\n"
       "a label column cannot be left out: take it out of --ignore, or give another --label"},
      {"a name that is an ignored number", dupHeader,
       with(labelled(headed(comma), 0, "b"), [](tableChoices& c) { c.ignored = {{2, ""}}; }), "",
       "line 1: the label's column 2 (--label b) is left out by --ignore too\n"
       "a label column cannot be left out: take it out of --ignore, or give another --label"},
      {"the default label passes ignored columns", "x,1,2\n",
       with(comma, [](tableChoices& c) { c.ignored = {{1, ""}}; }), "1 1:2\n", ""},
  });
}

// The lines around the table: --skip, --comment, and the words read as
// missing.
TEST(Table, LinesAroundAndMissingWords) {
  const tableChoices comma = delimited(',');
  const tableChoices hash = with(comma, [](tableChoices& c) { c.comment = '#'; });
  const tableChoices words = with(comma, [](tableChoices& c) {
    c.missingWords = std::vector<std::string>{"None", "-999", "-"};
  });
  const tableChoices skipWords = with(words, [](tableChoices& c) { c.skipMissing = true; });
  expectTables({
      {"scikit-learn's count line", "3,2,a,b\n1,2,3\n4,5,6\n",
       with(comma, [](tableChoices& c) { c.skipLines = 1; }), "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"the count line, with --header", "3,2,a,b\n1,2,3\n4,5,6\n", headed(comma), "",
       "line 2 has 3 values; expected 4 (a label and 3 attributes)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes\nif line 1 is not part of the table, give --skip 1 (and --header only if the "
       "names follow it)"},
      {"the count line, with --header and -n", "3,2,a,b\n1,2,3\n4,5,6\n",
       with(headed(comma), [](tableChoices& c) { c.attributes = 2; }), "",
       "line 1 has 4 values; expected 3 (a label and 2 attributes)\n"
       "leave -n out to take the count from the first line\n"
       "if line 1 is not part of the table, give --skip 1 (and --header only if the names follow "
       "it)"},
      {"skipped lines count", "x\ny\n1,2\n3\n", with(comma, [](tableChoices& c) { c.skipLines = 2; }),
       "1 1:2\n",
       "line 4 has 1 value; expected 2 (a label and 1 attribute)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes"},
      {"skipped lines hold anything", "\"open\n\xff,,\n1,2\n",
       with(comma, [](tableChoices& c) { c.skipLines = 2; }), "1 1:2\n", ""},
      {"numpy's header and footer", "# a,b,c\n1,2,3\n4,5,6\n# the end\n", hash,
       "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comments between rows, the quick way", "1,2\n#3,4\n5,6\n#\n7,8", hash,
       "1 1:2\n5 1:6\n7 1:8\n", ""},
      {"a comment then the header", "# made by numpy\na,b\n1,2\n", headed(hash), "1 1:2\n", ""},
      {"a comment mark inside a line is data", "1,#2\n", hash, "",
       "line 1, column 2: \"#2\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 "
       "leaves it out"},
      {"white space comments", "# x y\n 1 2\n# z\n3 4\n", with(whiteSpace(), [](tableChoices& c) {
         c.comment = '#';
       }),
       "1 1:2\n3 1:4\n", ""},
      // A comment starts its line: after blank lines, a first line that
      // starts with a blank is no comment, whichever way reads it.
      {"white space: a blank before the mark", " \t\r\n\n ;x 1 2\n3 4 5\n",
       with(whiteSpace(), [](tableChoices& c) {
         c.comment = ';';
         c.check = false;
       }),
       ";x 1:1 2:2\n3 1:4 2:5\n", ""},
      {"white space: a blank before the mark after a line of tab cells",
       "1\t2\t\t3\n ;x 5 6\n", with(whiteSpace(), [](tableChoices& c) {
         c.comment = ';';
         c.check = false;
       }),
       "1 1:2 2:3\n;x 1:5 2:6\n", ""},
      {"other missing words", "1,None,3\n4,5,-\n", with(words, [](tableChoices&) {}), "",
       "line 1, column 2: missing value \"None\"; add --missing=skip to leave such values out"},
      {"other missing words, left out", "1,none,3\n4,5,-\n7,-999,8\n", skipWords,
       "1 2:3\n4 1:5\n7 2:8\n", ""},
      {"a missing number on a later line", "1,2,3\n7,-999,8\n", skipWords, "1 1:2 2:3\n7 2:8\n",
       ""},
      {"white space: a missing number on a later line", "1 2 3\n7 -999 8\n",
       with(whiteSpace(),
            [](tableChoices& c) {
              c.missingWords = std::vector<std::string>{"-999"};
              c.skipMissing = true;
            }),
       "1 1:2 2:3\n7 2:8\n", ""},
      {"NA is no longer missing", "1,NA\n", with(words, [](tableChoices&) {}), "",
       "line 1, column 2: \"NA\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 "
       "leaves it out"},
      {"the empty field is always missing", "1,,3\n", with(words, [](tableChoices&) {}), "",
       "line 1, column 2: empty value; add --missing=skip to leave such values out"},
  });
}

// Notes about the data at the end of a run that completes.
TEST(Table, NotesOfACompleteRun) {
  const tableChoices comma = delimited(',');
  const tableChoices skip = with(comma, [](tableChoices& c) { c.skipMissing = true; });
  std::map<std::string, int> numbers;
  const tableChoices named = with(skip, [&numbers](tableChoices& c) {
    c.nameLabel = namesInOrder(numbers);
    c.label = labelPlace::last;
  });
  expectNotes({
      {"an empty input", "", comma, "", "no rows in the input"},
      {"nothing but a header", header, headed(comma), "", "no rows in the input"},
      {"blank lines only", "\n \n\n", comma, "", "no rows in the input"},
      {"comments only", "# a\n# b\n", with(comma, [](tableChoices& c) { c.comment = '#'; }), "",
       "no rows in the input"},
      {"every line skipped", "1,2\n", with(comma, [](tableChoices& c) { c.skipLines = 3; }), "",
       "no rows in the input"},
      {"labels missing: the rows left out", "1,2\nNA,3\n4,5\n,6\n", skip, "1 1:2\n4 1:5\n",
       "2 rows left out, the label missing (--missing=skip): lines 2, 4"},
      {"the first lines only", "NA,1\n?,1\nnull,1\n,1\nN/A,1\nnan,1\n1,1\n", skip, "1 1:1\n",
       "6 rows left out, the label missing (--missing=skip): lines 1, 2, 3, 4, 5 ..."},
      {"every row left out", "NA,1\n", skip, "",
       "1 row left out, the label missing (--missing=skip): line 1"},
      {"class names, one missing", "1,a\n2,NA\n3,b\n", named, "1 1:1\n2 1:3\n",
       "1 row left out, the label missing (--missing=skip): line 2"},
      {"rows by count", "1 2 NA\n3 4 5\n", with(whiteSpace(), [](tableChoices& c) {
         c.skipMissing = true;
         c.rowsByCount = true;
         c.attributes = 1;
       }),
       "1 1:2\n4 1:5\n", "1 row left out, the label missing (--missing=skip): line 1"},
  });
}
