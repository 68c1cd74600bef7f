// Conversions that stop, end to end (end_to_end.h): exit status 1, the
// message on standard error, the output file as far as the rows go.

#include <gtest/gtest.h>

#include <string>

#include "end_to_end.h"

namespace {

// Runs malformed, truncated or wrongly divided input through the built program and checks where
// conversion stops and what is reported. Each table entry goes to checkConversions, which gives it
// a folder of its own, so entries share no state. Every entry here has a message, so each must
// take the stopped path.
TEST(Stops, NotANumber) {
  const std::string rest = " is not a number; the rest of the input was not converted.";
  // The count answer leaves out the label, so "2" means three values a row. In "3x" the 3
  // completes row 1 and x starts row 2, but "3e" is refused whole as value 3. The 20-byte cut
  // counts input bytes, not their escapes: \x01, \xFF and 18 letters.
  checkConversions({
      {"letter", "1 2 x 4 5 6", "2", 'n', 's', "1 1:2 ", R"(Row 1, value 3: "x")" + rest},
      {"exponent without digits", "1 2 3e 4", "2", 'n', 's', "1 1:2 ",
       R"(Row 1, value 3: "3e")" + rest},
      {"letter after a number", "1 2 3x 4", "2", 'n', 's', "1 1:2 2:3\n",
       R"(Row 2, value 1: "x")" + rest},
      {"commas", "1,2,3\n", "2", 'n', 's', "1 ", R"(Row 1, value 2: ",2,3")" + rest},
      {"inf", "1 2 3\n4 inf 6\n", "2", 'n', 's', "1 1:2 2:3\n4 ",
       R"(Row 2, value 2: "inf")" + rest},
      {"too large", "1 1e400 3\n", "2", 'n', 's', "1 ", R"(Row 1, value 2: "1e400")" + rest},
      {"subnormal", "1 2 1e-310\n", "2", 'n', 's', "1 1:2 ",
       R"(Row 1, value 3: "1e-310")" + rest},
      {"long text cut at 20 bytes", "1 2 3\n4 \x01\xff" "abcdefghijklmnopqrstuvwxyz 5\n", "2",
       'n', 's', "1 1:2 2:3\n4 ", R"(Row 2, value 2: "\x01\xFFabcdefghijklmnopqr")" + rest},
  });
}

TEST(Stops, EndedInsideRow) {
  // A field that has been opened counts even when empty: "4," gives 2 of 3 values and writes "1:
  // ". In the comma conversion a line end where a label is expected becomes label text.
  checkConversions({
      {"space, two values", "1 2 3 4 5", "2", 'n', 's', "1 1:2 2:3\n4 1:5 ",
       "The input ended inside row 2, after 2 of 3 values."},
      {"space, label only", "1 2 3\n4\n", "2", 'n', 's', "1 1:2 2:3\n4 ",
       "The input ended inside row 2, after 1 of 3 values."},
      {"comma, after a comma", "1,2,3\n4,", "2", 'n', 'c', "1 1:2 2:3\n4 1: ",
       "The input ended inside row 2, after 2 of 3 values."},
      {"comma, in the label", "abc", "2", 'n', 'c', "abc ",
       "The input ended inside row 1, after 1 of 3 values."},
      {"comma, label 0 zero label", "1,2,3\n0", "2", 'y', 'c', "1 1:2 2:3\n-1 ",
       "The input ended inside row 2, after 1 of 3 values."},
      {"comma, blank line at the end", "1,2,3\n\n", "2", 'n', 'c', "1 1:2 2:3\n\n ",
       "The input ended inside row 2, after 1 of 3 values."},
  });
}

// Lines that do not hold exactly one row are converted by counting, and
// reported at the end.
TEST(Stops, CommaMismatchedRows) {
  // Only a comma ends a field before the last, and only a line end ends the last. With three
  // values, "1,2\n3,4,5" is one row whose fields are 1, "2\n3" and "4,5".
  checkConversions({
      {"short line", "1,2\n3,4,5\n6,7,8\n", "2", 'n', 'c', "1 1:2\n3 2:4,5\n6 1:7 2:8\n",
       "1 rows did not have exactly 3 values on their line (first: row 1)."},
      {"long line", "1,2,3\n4,5,6,7\n8,9,10,11\n", "2", 'n', 'c',
       "1 1:2 2:3\n4 1:5 2:6,7\n8 1:9 2:10,11\n",
       "2 rows did not have exactly 3 values on their line (first: row 2)."},
      {"blank line where a label is expected", "1,2,3\n\n4,5,6\n", "2", 'n', 'c',
       "1 1:2 2:3\n\n4 1:5 2:6\n",
       "1 rows did not have exactly 3 values on their line (first: row 2)."},
      {"mismatch, then ended inside a row", "1,2\n3,4,5\n6,", "2", 'n', 'c', "1 1:2\n3 2:4,5\n6 1: ",
       "1 rows did not have exactly 3 values on their line (first: row 1).\n"
       "The input ended inside row 2, after 2 of 3 values."},
      {"row length 1, more fields", "5,a,b\n6,c\n", "0", 'n', 'c', "5 1:a,b\n6 1:c\n",
       "1 rows did not have exactly 2 values on their line (first: row 1)."},
  });
}

}  // namespace
