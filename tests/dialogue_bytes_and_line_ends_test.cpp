// Bytes and line ends, end to end (end_to_end.h): NUL and 0xFF, the byte
// order mark, no line end at all, CR LF in the input and in the answers,
// Ctrl-Z.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "end_to_end.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

TEST(Bytes, NulAndFF) {
  const std::string rest = " is not a number; the rest of the input was not converted.";
  checkConversions({
      {"comma, every field", "\xff,a\0b,\0\n0,\xff\xfe,x\0\n\0,\0,\0\n"s, "2", 'y', 'c',
       "\xff 1:a\0b 2:\0\n-1 1:\xff\xfe 2:x\0\n\0 1:\0 2:\0\n"s, ""},
      {"comma, a long field of them", "1," + std::string(100000, '\0') + "\xff\n", "1", 'n', 'c',
       "1 1:" + std::string(100000, '\0') + "\xff\n", ""},
      {"space, NUL", "1 2 3\n\0 5 6"s, "2", 'n', 's', "1 1:2 2:3\n",
       R"(Row 2, value 1: "\x00")" + rest},
      {"space, 0xFF", "1 2 \xff" "3 4", "2", 'n', 's', "1 1:2 ", R"(Row 1, value 3: "\xFF3")" + rest},
      {"space, NUL after a number", "1 2 3\0"s, "2", 'n', 's', "1 1:2 2:3\n",
       R"(Row 2, value 1: "\x00")" + rest},
  });
}

// A spreadsheet's "CSV UTF-8" begins with the byte order mark EF BB BF: it
// is skipped there, in both conversions, and nowhere else.
TEST(Bytes, ByteOrderMark) {
  const std::string mark = "\xef\xbb\xbf";
  checkConversions({
      {"comma", mark + "0,1,2\r\n3,4,5\r\n", "2", 'y', 'c', "-1 1:1 2:2\n3 1:4 2:5\n", ""},
      {"space", mark + "0 1 2\n3 4 5\n", "2", 'y', 's', "-1 1:1 2:2\n3 1:4 2:5\n", ""},
      {"comma, a second mark is text", mark + "1,2\n" + mark + "3,4\n", "1", 'n', 'c',
       "1 1:2\n" + mark + "3 1:4\n", ""},
  });
}

TEST(LineEnds, NoLineEndAtAll) {
  checkConversions({
      {"space", "1 2 3", "2", 'n', 's', "1 1:2 2:3\n", ""},
      {"space, two rows", "1 2 3 4 5 6", "2", 'n', 's', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma", "1,2,3", "2", 'n', 'c', "1 1:2 2:3\n", ""},
      {"comma, last line", "1,2,3\n4,5,6", "2", 'n', 'c', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma, no comma either", "12345", "0", 'n', 'c', "12345 ",
       "The input ended inside row 1, after 1 of 2 values."},
      {"empty, space", "", "2", 'n', 's', "", ""},
      {"empty, comma", "", "2", 'n', 'c', "", ""},
      {"white space only", " \t\r\n\v\f ", "2", 'n', 's', "", ""},
  });
}

TEST(LineEnds, CrLfData) {
  checkConversions({
      {"space", "1 2 3\r\n4 5 6\r\n", "2", 'n', 's', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma", "1,2,3\r\n4,5,6\r\n", "2", 'n', 'c', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma, lone CR is text", "1,a\rb,3\r\n", "2", 'n', 'c', "1 1:a\rb 2:3\n", ""},
      {"comma, CR at the very end", "1,2,3\r", "2", 'n', 'c', "1 1:2 2:3\r\n", ""},
      {"comma, CR LF inside a field", "1,2\r\n3,4\r\n", "2", 'n', 'c', "1 1:2\n3 2:4\n",
       "1 rows did not have exactly 3 values on their line (first: row 1)."},
      {"comma, zero label and CR LF", "0,5\r\n0\r,6\r\n", "1", 'y', 'c', "-1 1:5\n0\r 1:6\n",
       ""},
  });
}

// Ctrl-Z is a byte like any other, on Windows too, where it once ended a
// text file: every row after it is read.
TEST(LineEnds, CtrlZ) {
  checkConversions({
      {"comma", "1,2\n\x1a" "3,4\n", "1", 'n', 'c', "1 1:2\n\x1a" "3 1:4\n", ""},
      {"comma, inside a row", "1,2,3\n4,5,6\x1a\n7,8,9\n", "2", 'n', 'c',
       "1 1:2 2:3\n4 1:5 2:6\x1a\n7 1:8 2:9\n", ""},
      {"space, at the end", "1 2\n\x1a", "1", 'n', 's', "1 1:2\n",
       R"(Row 2, value 1: "\x1A" is not a number; the rest of the input was not converted.)"},
  });
}

// Answers on a pipe are bytes too: a Ctrl-Z there is a name that opens no
// file, and the answers after it are read.
TEST(LineEnds, CtrlZInTheAnswers) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1,2\n");
  const programRun run = runDelim2svm(*folder, "out.txt\n\x1a\nin.txt\n1\nn\nc\nn\n");
  expectRun(run,
            join({banner, outputPrompt, inputPrompt, "Unable to open file named \x1a\n",
                  "Please try again.\n", inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
                  verifyPrompt, completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2\n"));
}

// Answers typed on a CR LF console: the names lose the CR.
TEST(LineEnds, CrLfAnswers) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "0,1,2\r\n3,4,5\r\n");
  const programRun run = runDelim2svm(*folder, "out.txt\r\nin.txt\r\n2\r\ny\r\nc\r\ny\r\n");
  expectRun(run,
            join({dialogue(), summary("Output: out.txt  Input: in.txt", "2", "Yes"), completeLine,
                  pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("-1 1:1 2:2\n3 1:4 2:5\n"));
  EXPECT_FALSE(fs::exists(*folder / "out.txt\r"));
}

}  // namespace
