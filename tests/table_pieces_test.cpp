// A table cut at line ends into pieces, each converted on its own with the
// header line given apart (tableChoices::columns) and the number of its
// first line in the whole file (firstLineNumber): the pieces' rows put
// together are the rows of the whole, and a stop names the line of the
// whole file, with the message the whole gives. Every case runs at several
// input block sizes, through a reader of uneven reads, and on threads.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_check.h"
#include "table.h"

namespace {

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

tableChoices with(tableChoices choices, const std::function<void(tableChoices&)>& change) {
  change(choices);
  return choices;
}

// The conversion of input, at a block size (0: the program's own), with
// uneven reads or not, on one thread or three in blocks of a line or two.
conversionResult convert(std::string_view input, tableChoices choices, std::size_t blockSize,
                         bool uneven, bool threads, std::string& rows) {
  if (threads) {
    choices.jobs = 3;
    choices.jobBlockSize = 16;
  }
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  const conversionResult result =
      formatTable(uneven ? unevenReader(input, unevenReads) : readerOfStream(in), out, choices, {},
                  blockSize == 0 ? inputBlockSize : blockSize);
  rows = out.str();
  return result;
}

// Runs check on every way of reading an input.
void everyWay(const std::function<void(std::size_t, bool, bool)>& check) {
  for (const std::size_t blockSize : blockSizes) {
    for (const bool uneven : {false, true}) {
      for (const bool threads : {false, true}) {
        if (uneven && blockSize != 0) continue;
        SCOPED_TRACE("block size " + std::to_string(blockSize) + (uneven ? ", uneven reads" : "") +
                     (threads ? ", on threads" : ""));
        check(blockSize, uneven, threads);
      }
    }
  }
}

// A message of a piece as the whole file's: the header given apart is
// named "--columns", which is line header of the file.
std::string asWhole(std::string message, std::int64_t header) {
  for (std::size_t at = message.find("--columns"); at != std::string::npos;
       at = message.find("--columns", at))
    message.replace(at, 9, "line " + std::to_string(header));
  return message;
}

// The lines of text, each with its line end.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

struct wholeCase {
  const char* name;
  std::string input;  // a header line (after skip lines), then rows
  tableChoices choices;  // with header set
};

// Cut after the header line and at every later line end (one cut at a
// time: the rows before it, then the rest as a piece of its own), each
// piece given the header line as columns, the result must be the whole's:
// the same rows in all, and the same stop at the same line of the file.
void expectPiecesAsWhole(const std::vector<wholeCase>& cases) {
  for (const wholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = linesOf(c.input);
    auto header = static_cast<std::size_t>(c.choices.skipLines);
    while (c.choices.comment != 0 && lines[header][0] == c.choices.comment) ++header;
    std::string columns = lines[header];
    while (!columns.empty() && (columns.back() == '\n' || columns.back() == '\r'))
      columns.pop_back();
    everyWay([&](std::size_t blockSize, bool uneven, bool threads) {
      std::string whole;
      const conversionResult wholeResult =
          convert(c.input, c.choices, blockSize, uneven, threads, whole);
      // The line the whole stops at, if any.
      std::int64_t stopLine = 0;
      if (wholeResult.detail.starts_with("line ")) stopLine = std::stoll(wholeResult.detail.substr(5));
      // Each piece holds a line at least: a piece of no rows cannot lay
      // out the table as the whole does from its first row.
      for (std::size_t cut = header + 2; cut <= lines.size(); ++cut) {
        SCOPED_TRACE("cut before line " + std::to_string(cut + 1));
        // A piece that starts at the line that stops the whole lays the
        // table out from that line: pieces are cut before rows like the
        // first (the Dask module sees to it).
        if (static_cast<std::int64_t>(cut) + 1 == stopLine) continue;
        std::string before;
        std::string after;
        for (std::size_t i = header + 1; i < lines.size(); ++i) (i < cut ? before : after) += lines[i];
        const tableChoices piece = with(c.choices, [&](tableChoices& p) {
          p.columns = columns;
          p.skipLines = 0;
        });
        std::string first;
        std::string second;
        const conversionResult firstResult =
            convert(before, with(piece, [&](tableChoices& p) {
                      p.firstLineNumber = static_cast<std::int64_t>(header) + 2;
                    }),
                    blockSize, uneven, threads, first);
        const conversionResult secondResult =
            convert(after, with(piece, [&](tableChoices& p) {
                      p.firstLineNumber = static_cast<std::int64_t>(cut) + 1;
                    }),
                    blockSize, uneven, threads, second);
        // The whole's stop is the first piece's that stops, and its rows
        // are those before it; a piece of no rows notes that alone.
        const conversionResult& stopped =
            firstResult.stop != conversionStop::complete ? firstResult : secondResult;
        if (wholeResult.stop == conversionStop::complete) {
          EXPECT_EQ(first + second, whole);
          EXPECT_EQ(firstResult.stop, conversionStop::complete) << firstResult.detail;
          EXPECT_EQ(secondResult.stop, conversionStop::complete) << secondResult.detail;
        } else {
          EXPECT_EQ(asWhole(stopped.detail, static_cast<std::int64_t>(header) + 1),
                    wholeResult.detail);
          EXPECT_EQ(firstResult.stop != conversionStop::complete ? first : first + second, whole);
        }
      }
    });
  }
}

}  // namespace

// Valid tables and tables that stop at a later line, the header in every
// form the reader takes: the pieces are the whole.
TEST(TablePieces, PiecesGiveTheWhole) {
  const tableChoices comma = with(delimited(','), [](tableChoices& c) { c.header = true; });
  expectPiecesAsWhole({
      {"names and numbers", "a,b,c\n1,2,3\n0,4,5\n\n1,6,7\n", comma},
      {"the label by name, a column ignored by name",
       "id,x,class\n7,1.5,1\n8,2.5,0\n9,3.5,1\n",
       with(comma,
            [](tableChoices& c) {
              c.label = labelPlace::named;
              c.labelColumn = {0, "class"};
              c.ignored = {{0, "id"}};
            })},
      {"quoted names holding the delimiter", "\"a,1\",\"b\"\"2\",c\n1,2,3\n4,5,6\n", comma},
      {"R's header, one name short", "a,b,class\nr1,1.5,2.5,0\nr2,3.5,4.5,1\nr3,1,2,1\n",
       with(comma, [](tableChoices& c) { c.label = labelPlace::last; })},
      {"CR LF line ends", "a;b\r\n1;2,5\r\n3;4,5\r\n",
       with(delimited(';'),
            [](tableChoices& c) {
              c.header = true;
              c.decimalComma = true;
            })},
      {"white space, rewritten", "a b c\n1 2.50 3\n0 1e3 4\n",
       with(whiteSpace(), [](tableChoices& c) { c.header = true; })},
      {"lines before the header", "3 rows\n# made by hand\na,b\n1,2\n3,4\n5,6\n",
       with(comma,
            [](tableChoices& c) {
              c.skipLines = 1;
              c.comment = '#';
            })},
      {"comments among the rows", "a,b\n1,2\n# a note\n3,4\n",
       with(comma, [](tableChoices& c) { c.comment = '#'; })},
      {"rows left out for a missing label", "a,b\n1,2\n,3\n4,5\n",
       with(comma, [](tableChoices& c) { c.skipMissing = true; })},
      {"a value that is no number, late", "a,b,c\n1,2,3\n0,4,5\n1,x,7\n0,8,9\n", comma},
      {"a line of another count, late", "a,b,c\n1,2,3\n0,4,5\n1,6\n0,8,9\n", comma},
      {"a missing value, late", "a,b\n1,2\n0,NA\n", comma},
      {"a line end inside quotes", "a,b\n1,2\n0,\"4\n", comma},
      {"a name given that the header lacks", "a,b\n1,2\n",
       with(comma,
            [](tableChoices& c) {
              c.label = labelPlace::named;
              c.labelColumn = {0, "B"};
            })},
      {"a header whose first name is empty", ",b,c\n1,2,3\n", comma},
      {"a header of numbers that are a row", "1.5,2.5,3.5\n1,2,3\n4,5,6\n", comma},
      {"a header longer than -n", "a,b,c,d\n1,2,3\n",
       with(comma, [](tableChoices& c) { c.attributes = 2; })},
      {"a header with text after a quote", "a,\"b\"c\n1,2\n", comma},
  });
}

// What the pieces give that the whole cannot show: the header given apart
// is named --columns, and every line counts from the piece's first.
TEST(TablePieces, MessagesOfAPiece) {
  const auto piece = [](tableChoices choices, std::string columns, std::int64_t first) {
    choices.header = true;
    choices.columns = std::move(columns);
    choices.firstLineNumber = first;
    return choices;
  };
  const tableChoices comma = delimited(',');
  struct pieceCase {
    const char* name;
    std::string input;
    tableChoices choices;
    std::string rows;
    std::string stop;
  };
  const std::vector<pieceCase> cases{
      {"rows under the columns", "1,2\n0,3\n", piece(comma, "a,b", 1), "1 1:2\n0 1:3\n", ""},
      {"a stop at the file's line", "1,2\n0,x\n", piece(comma, "a,b", 1000001), "1 1:2\n",
       "line 1000002, column 2: \"x\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 "
       "leaves it out"},
      {"a name the columns lack", "1,2\n", with(piece(comma, "a,b", 7), [](tableChoices& c) {
         c.label = labelPlace::named;
         c.labelColumn = {0, "B"};
       }),
       "", "--columns names no column \"B\" (--label); the header has \"b\""},
      {"columns with text after a quote", "1,2\n", piece(comma, "a,\"b\"c", 7), "",
       "--columns, column 2: text after the closing double quote"},
      {"columns a name short of -n", "1,2\n", with(piece(comma, "a,b", 1), [](tableChoices& c) {
         c.attributes = 2;
       }),
       "", "--columns has 2 values; expected 3 (a label and 2 attributes)\n"
           "leave -n out to take the count from the first line"},
      {"a first row of another count: no --skip hint", "1,2,3,4\n", piece(comma, "a,b", 1), "",
       "line 1 has 4 values; expected 2 (a label and 1 attribute)\n"
       "the count comes from the first line; a field that holds the delimiter must be in double "
       "quotes"},
      {"columns of nothing but blanks", "1,2\n", piece(comma, " ,\t", 2), "",
       "--columns holds no names"},
      {"columns that the comment character starts", "1,2\n",
       with(piece(comma, "#a,b", 2), [](tableChoices& c) { c.comment = '#'; }), "",
       "--columns holds no names"},
      {"white space: a piece with --skip", "junk\n1 2\n0 3\n", with(piece(whiteSpace(), "a b", 40), [](tableChoices& c) {
         c.skipLines = 1;
       }),
       "1 1:2\n0 1:3\n", ""},
      {"NUL bytes in a piece from within a file are no UTF-16 start",
       std::string("1,\0" "2\n", 5), piece(comma, "a,b", 12), "",
       "line 12, column 2: \"\\x002\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 leaves "
       "it out"},
      {"a byte order mark within a file is data", "\xEF\xBB\xBF" "1,2\n", piece(comma, "a,b", 3),
       "",
       "line 3, column 1: \"\xEF\xBB\xBF" "1\" is not a number\n"
       "if the labels are class names, add --label-map FILE"},
      {"UTF-16 at the first line of a whole file", std::string("1\0,\0002\0\n\0", 8),
       piece(comma, "a,b", 1), "",
       "line 1: the input is UTF-16 text (its characters are two bytes each, one of them NUL), "
       "which is not read\ngive the file UTF-8 first, for example with iconv -f UTF-16LE -t UTF-8"},
  };
  for (const pieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    everyWay([&](std::size_t blockSize, bool uneven, bool threads) {
      std::string rows;
      const conversionResult result = convert(c.input, c.choices, blockSize, uneven, threads, rows);
      EXPECT_EQ(rows, c.rows);
      EXPECT_EQ(result.detail, c.stop);
    });
  }
}

// --first-line alone: every line a message names, and the lines of the
// note of rows left out, count from it; on threads too.
TEST(TablePieces, FirstLineNumberCountsEveryLine) {
  const auto from = [](tableChoices choices, std::int64_t first) {
    choices.firstLineNumber = first;
    return choices;
  };
  struct lineCase {
    const char* name;
    std::string input;
    tableChoices choices;
    std::string detail;
  };
  const std::vector<lineCase> cases{
      {"a value on the fourth line", "1,2\n3,4\n\n5,y\n", from(delimited(','), 100),
       "line 103, column 2: \"y\" is not a number\n"
       "if column 2 holds the class names, give --label last --label-map FILE; --ignore 2 leaves "
       "it out"},
      {"the first line's count", "1\n", from(delimited(','), 50),
       "line 50 has no attribute, only the label; give -n 0 if that is right"},
      {"names without --header", "a,b\n1,2\n", from(delimited(','), 5),
       "line 5 is not numbers; if it names the columns, add --header"},
      {"rows left out", "1,2\n,3\n4,5\n,6\n",
       with(from(delimited(','), 20), [](tableChoices& c) { c.skipMissing = true; }),
       "2 rows left out, the label missing (--missing=skip): lines 21, 23"},
      {"rows by count ending inside a row", "1 2\n3\n",
       with(from(whiteSpace(), 8),
            [](tableChoices& c) {
              c.rowsByCount = true;
              c.attributes = 1;
              c.zeroBased = true;
            }),
       "the input ended inside the row that began on line 9, after 1 of its 2 values\n"
       "if each line is a row, leave --rows-by-count out"},
      {"a line end inside quotes, far on", "1,\"2\n", from(delimited(','), 9000000000),
       "line 9000000000, column 2: the line ends inside double quotes; a line end inside quotes "
       "is not read"},
  };
  for (const lineCase& c : cases) {
    SCOPED_TRACE(c.name);
    everyWay([&](std::size_t blockSize, bool uneven, bool threads) {
      std::string rows;
      EXPECT_EQ(convert(c.input, c.choices, blockSize, uneven, threads, rows).detail, c.detail);
    });
  }
}
