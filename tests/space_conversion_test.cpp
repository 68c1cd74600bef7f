// The space/tab conversion against literal expectations and against the
// in-memory reference. Every case runs at several input block sizes, so a
// block boundary falls inside every token, white-space run and CR LF pair.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "conversion.h"
#include "conversion_check.h"
#include "reference.h"

namespace {

using namespace std::string_literals;

constexpr conversionUnderTest conversion{formatSpaceDelimited, referenceSpaceDelimited};

std::string notANumber(int row, int column, std::string_view text) {
  return "Row " + std::to_string(row) + ", value " + std::to_string(column) + ": \"" +
         std::string(text) + "\" is not a number; the rest of the input was not converted.";
}

TEST(SpaceConversion, RowsAndLineEnds) {
  const auto complete = conversionStop::complete;
  expectTable(conversion, {
      {"", 3, false, "", complete, ""},
      {" \t\n\v\f\r  \r\n", 3, false, "", complete, ""},
      {"1 2 3\n4 5 6\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1 2 3\n4 5 6", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1 2 3 4 5 6", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1\n2\n3\n4\n5\n6\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1\t2\t3\n4\t5\t6\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1 2 3\r\n4 5 6\r\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"\r\n\r\n  1\v2\f3 \t\r\n\n4   5\r6\r\n\r\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n",
       complete, ""},
      // Line ends play no part in cutting rows.
      {"1 2\n3 4\n5 6\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"7 8 9 10 11\n", 5, false, "7 1:8 2:9 3:10 4:11\n", complete, ""},
  });
}

TEST(SpaceConversion, InputEndsInsideRow) {
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"1 2 3 4 5", 3, false, "1 1:2 2:3\n4 1:5 ", bad, endedInside(2, 2, 3)},
      {"1 2 3 4", 3, false, "1 1:2 2:3\n4 ", bad, endedInside(2, 1, 3)},
      {"1 2 3 4\n\n", 3, false, "1 1:2 2:3\n4 ", bad, endedInside(2, 1, 3)},
      {"1", 3, false, "1 ", bad, endedInside(1, 1, 3)},
      {"0", 3, true, "-1 ", bad, endedInside(1, 1, 3)},
      {"1 2", 1, false, "1 1:2\n", conversionStop::complete, ""},
      {"1 2 3", 1, false, "1 1:2\n3 ", bad, endedInside(2, 1, 2)},
      {"1 2 3", -1, false, "1 1:2\n3 ", bad, endedInside(2, 1, 2)},
      {"1 2 3 4 5 6", 7, false, "1 1:2 2:3 3:4 4:5 5:6 ", bad, endedInside(1, 6, 7)},
  });
}

// Every value is read as a number and written as number text.
TEST(SpaceConversion, NumberText) {
  const auto complete = conversionStop::complete;
  expectTable(conversion, {
      {"2.50 3 3.0 +3 3e0\n", 5, false, "2.5 1:3 2:3 3:3 4:3\n", complete, ""},
      {"-0.25 -0 0.0001 0.00001 1e-7\n", 5, false, "-0.25 1:0 2:0.0001 3:1e-005 4:1e-007\n",
       complete, ""},
      {"0.000123456789 3.14159265 99.99999 123456 100000.5\n", 5, false,
       "0.000123457 1:3.14159 2:100 3:123456 4:100001\n", complete, ""},
      {"999999.5 1234567 6.02e23 -1.5e-10 1e100\n", 5, false,
       "1e+006 1:1.23457e+006 2:6.02e+023 3:-1.5e-010 4:1e+100\n", complete, ""},
      {"0 1.50 2 -0.25 1e-7\n", 5, true, "-1 1:1.5 2:2 3:-0.25 4:1e-007\n", complete, ""},
      // Forms the grammar allows: a bare point on either side, upper-case
      // exponent, signed exponent, leading zeros.
      {"5. .5 -.5 1E2 1e+2 1e-2 007\n", 7, false, "5 1:0.5 2:-0.5 3:100 4:100 5:0.01 6:7\n",
       complete, ""},
      // The extremes of the normal doubles read; 0 with any exponent is 0.
      {"1.7976931348623157e308 2.2250738585072014e-308 0e-999\n", 3, false,
       "1.79769e+308 1:2.22507e-308 2:0\n", complete, ""},
  });
}

TEST(SpaceConversion, ZeroLabel) {
  const auto complete = conversionStop::complete;
  expectTable(conversion, {
      {"0 0 0\n0.0 1 2\n-0 1 2\n0e3 1 2\n+0.000 1 2\n", 3, true,
       "-1 1:0 2:0\n-1 1:1 2:2\n-1 1:1 2:2\n-1 1:1 2:2\n-1 1:1 2:2\n", complete, ""},
      {"0.0001 0 0\n1 0 0\n0.0000001 5 5\n", 3, true,
       "0.0001 1:0 2:0\n1 1:0 2:0\n1e-007 1:5 2:5\n", complete, ""},
      {"0 1 2\n-0 1 2\n", 3, false, "0 1:1 2:2\n0 1:1 2:2\n", complete, ""},
  });
}

// A read that yields no value ends the conversion; the row so far stays.
TEST(SpaceConversion, TextThatIsNotANumber) {
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"1 2 x 4 5 6", 3, false, "1 1:2 ", bad, notANumber(1, 3, "x")},
      {"1 2 3e 4", 3, false, "1 1:2 ", bad, notANumber(1, 3, "3e")},
      {"1 2 3x 4", 3, false, "1 1:2 2:3\n", bad, notANumber(2, 1, "x")},
      {"1,2,3\n", 3, false, "1 ", bad, notANumber(1, 2, ",2,3")},
      {"1 2 3e+x", 3, false, "1 1:2 ", bad, notANumber(1, 3, "3e+x")},
      {"1 2 3E-", 3, false, "1 1:2 ", bad, notANumber(1, 3, "3E-")},
      {"1 1e5e3 7", 3, false, "1 1:100000 ", bad, notANumber(1, 3, "e3")},
      {"1 2 3\n4 5 6\nabc 8 9\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", bad,
       notANumber(3, 1, "abc")},
      {"- + . +. -e1 e1", 3, false, "", bad, notANumber(1, 1, "-")},
      {"1 +", 3, false, "1 ", bad, notANumber(1, 2, "+")},
      {"1 .", 3, false, "1 ", bad, notANumber(1, 2, ".")},
      {"1 .e1", 3, false, "1 ", bad, notANumber(1, 2, ".e1")},
      {"1 inf", 3, false, "1 ", bad, notANumber(1, 2, "inf")},
      {"1 nan", 3, false, "1 ", bad, notANumber(1, 2, "nan")},
      {"1 -Infinity", 3, false, "1 ", bad, notANumber(1, 2, "-Infinity")},
      {"1 0x1p3", 3, false, "1 1:0 ", bad, notANumber(1, 3, "x1p3")},
      {"1 1,000 2", 3, false, "1 1:1 ", bad, notANumber(1, 3, ",000")},
      // Out of range: overflow, and nonzero values below the normal doubles.
      {"1 1e400", 3, false, "1 ", bad, notANumber(1, 2, "1e400")},
      {"1 -1.8e308", 3, false, "1 ", bad, notANumber(1, 2, "-1.8e308")},
      {"1 1e-400", 3, false, "1 ", bad, notANumber(1, 2, "1e-400")},
      {"1 4.9e-324", 3, false, "1 ", bad, notANumber(1, 2, "4.9e-324")},
      {"1 2.2250738585072009e-308", 3, false, "1 ", bad,
       notANumber(1, 2, "2.2250738585072009e-")},
      {"1 1e400x", 3, false, "1 ", bad, notANumber(1, 2, "1e400x")},
      // The text runs to the next white space, at most 20 bytes.
      {"5 abcdefghijklmnopqrstuvwxyz 1", 3, false, "5 ", bad,
       notANumber(1, 2, "abcdefghijklmnopqrst")},
      {"5 12345678901234567890123e", 3, false, "5 ", bad,
       notANumber(1, 2, "12345678901234567890")},
      {"5 x\ty", 3, false, "5 ", bad, notANumber(1, 2, "x")},
      {"5 x\r\n", 3, false, "5 ", bad, notANumber(1, 2, "x")},
      {"5 x\vy", 3, false, "5 ", bad, notANumber(1, 2, "x")},
      {"5 x\fy", 3, false, "5 ", bad, notANumber(1, 2, "x")},
  });
}

// NUL, DEL, 0xFF and other bytes outside printable ASCII are not white
// space; the message shows them as \xNN.
TEST(SpaceConversion, BytesOutsidePrintableAscii) {
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"1 2\0 3"s, 3, false, "1 1:2 ", bad, notANumber(1, 3, "\\x00")},
      {"\0"s, 3, false, "", bad, notANumber(1, 1, "\\x00")},
      {"1 \xff\xfe", 3, false, "1 ", bad, notANumber(1, 2, "\\xFF\\xFE")},
      {"1 2\xff", 3, false, "1 1:2 ", bad, notANumber(1, 3, "\\xFF")},
      {"1 \x7f\x01\x1b" "a", 3, false, "1 ", bad, notANumber(1, 2, "\\x7F\\x01\\x1Ba")},
      {"1 \xc2\xa0" "2", 3, false, "1 ", bad, notANumber(1, 2, "\\xC2\\xA02")},
      {"1 2 3\n\x85" "4", 3, false, "1 1:2 2:3\n", bad, notANumber(2, 1, "\\x85" "4")},
      {"1 ~\x80" "abcdefghijklmnopqrstu", 3, false, "1 ", bad,
       notANumber(1, 2, "~\\x80" "abcdefghijklmnopqr")},
  });
}

// A UTF-8 byte order mark is skipped at the very start of the input only;
// anywhere else, or cut short, it is text that is not a number. The block
// sizes of 1 and 2 split the mark across loads.
TEST(SpaceConversion, ByteOrderMark) {
  const auto complete = conversionStop::complete;
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"\xef\xbb\xbf" "0 1 2\n3 4 5\n", 3, true, "-1 1:1 2:2\n3 1:4 2:5\n", complete, ""},
      {"\xef\xbb\xbf" " \t1 2 3", 3, false, "1 1:2 2:3\n", complete, ""},
      {"\xef\xbb\xbf", 3, false, "", complete, ""},
      {"\xef\xbb\xbf" "\n", 3, false, "", complete, ""},
      {"\xef\xbb\xbf\xef\xbb\xbf" "1 2 3", 3, false, "", bad, notANumber(1, 1, "\\xEF\\xBB\\xBF1")},
      {" \xef\xbb\xbf" "1 2 3", 3, false, "", bad, notANumber(1, 1, "\\xEF\\xBB\\xBF1")},
      {"1 2 3\n\xef\xbb\xbf" "4", 3, false, "1 1:2 2:3\n", bad, notANumber(2, 1, "\\xEF\\xBB\\xBF4")},
      {"\xef\xbb" "1 2 3", 3, false, "", bad, notANumber(1, 1, "\\xEF\\xBB" "1")},
      {"\xef", 3, false, "", bad, notANumber(1, 1, "\\xEF")},
  });
}

// Only a zero remainder closes a row: the row length acts as its
// magnitude, and 1 closes a row at the first attribute.
TEST(SpaceConversion, RowLengthMagnitude) {
  const auto complete = conversionStop::complete;
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"5 6 7 8", 1, false, "5 1:6\n7 1:8\n", complete, ""},
      {"5 6 7 8", -1, false, "5 1:6\n7 1:8\n", complete, ""},
      {"5 6 7 8", 2, false, "5 1:6\n7 1:8\n", complete, ""},
      {"1 2 3 4 5 6", -3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1 2 3 4 5 6", -2, false, "1 1:2\n3 1:4\n5 1:6\n", complete, ""},
      {"0 2 0 4", -2, true, "-1 1:2\n-1 1:4\n", complete, ""},
      {"1 2 3", INT32_MAX, false, "1 1:2 2:3 ", bad, endedInside(1, 3, 2147483647LL)},
      {"1 2 3", INT32_MIN, false, "1 1:2 2:3 ", bad, endedInside(1, 3, 2147483648LL)},
      {"1 2 3", -INT32_MAX, false, "1 1:2 2:3 ", bad, endedInside(1, 3, 2147483647LL)},
  });
}

TEST(SpaceConversion, ProgressLines) {
  const auto complete = conversionStop::complete;
  expectProgressLines(conversion, ' ');
  expectProgressBytes(conversion, ' ');
  {
    // A row cut short by the end of the input is never counted.
    const auto [input, output] = numberedRows(100, ' ');
    expectConversion(conversion, input + "101 1", 3, false, output + "101 1:1 ", "Reading Row: 100..\n",
                     {conversionStop::badInput, endedInside(101, 2, 3)});
  }
  {
    // Nor is a row cut short by text that is not a number.
    const auto [input, output] = numberedRows(199, ' ');
    expectConversion(conversion, input + "200 1 x", 3, false, output + "200 1:1 ", "Reading Row: 100..\n",
                     {conversionStop::badInput, notANumber(200, 3, "x")});
  }
  {
    // Row length 1: two values per row.
    std::string input;
    std::string output;
    for (int i = 1; i <= 300; ++i) {
      input += std::to_string(i) + "\n0\n";
      output += std::to_string(i) + " 1:0\n";
    }
    expectConversion(conversion, input, 1, false, output,
                     "Reading Row: 100..\nReading Row: 200..\nReading Row: 300..\n",
                     {complete, ""});
  }
}

// A row far longer than the program's row buffer arrives whole, complete
// or cut short.
TEST(SpaceConversion, RowLongerThan64KiB) {
  const int attributes = 30000;
  std::string input = "-0.125";
  std::string output = "-0.125";
  for (int k = 1; k <= attributes; ++k) {
    input += k % 10 == 0 ? "\n" : " \t";
    input += std::to_string(k) + ".50";
    output += ' ';
    output += std::to_string(k) + ":" + std::to_string(k) + ".5";
  }
  ASSERT_GT(output.size(), std::size_t{1} << 17);
  expectConversion(conversion, input + "\n", attributes + 1, false, output + "\n", "",
                   {conversionStop::complete, ""});
  expectConversion(conversion, input + "\n" + input, -(attributes + 1), false,
                   output + "\n" + output + "\n", "", {conversionStop::complete, ""});
  // One value short: every pair so far followed by its space.
  const std::size_t lastValue = input.rfind('\n');
  const std::size_t lastPair = output.rfind(' ');
  expectConversion(conversion, input.substr(0, lastValue), attributes + 1, false,
                   output.substr(0, lastPair + 1), "",
                   {conversionStop::badInput, endedInside(1, attributes, attributes + 1)});
  expectConversion(conversion, input.substr(0, lastValue) + " 1e", attributes + 1, false,
                   output.substr(0, lastPair + 1), "",
                   {conversionStop::badInput, notANumber(1, attributes + 1, "1e")});
}

// A number token much longer than any input block is read whole.
TEST(SpaceConversion, LongNumberTokens) {
  const std::string zeros(100000, '0');
  const auto complete = conversionStop::complete;
  expectTable(conversion, {
      {std::string("0.") + zeros + "15e100001 " + zeros + "7 " + "3" + zeros + "e-100000", 3, false,
       "1.5 1:7 2:3\n", complete, ""},
      {std::string("1 2 -") + zeros + "." + zeros, 3, true, "1 1:2 2:0\n", complete, ""},
      {std::string("-0.") + zeros + " 2 3", 3, true, "-1 1:2 2:3\n", complete, ""},
      {std::string("1 2 1") + zeros + "e", 3, false, "1 1:2 ", conversionStop::badInput,
       notANumber(1, 3, std::string("1") + zeros.substr(0, 19))},
      {std::string("1 2 1") + zeros + "e-99000", 3, false, "1 1:2 ", conversionStop::badInput,
       notANumber(1, 3, std::string("1") + zeros.substr(0, 19))},
  });
}

TEST(SpaceConversion, WriteFailureStopsAtOnce) {
  std::string longRow = "1";
  for (int k = 0; k < 20000; ++k) longRow += " 2.5";
  const std::vector<std::tuple<std::string, std::int32_t>> cases = {
      {"1 2 3\n4 5 6\n", 3},
      {"1 2", 3},  // only a partial row to write
      {"1 2 x", 3},
      {numberedRows(250, ' ').first, 3},
      {longRow, 30000},  // written in pieces before its end
  };
  expectWriteFailure(conversion, cases);
}

TEST(SpaceConversion, ReadFailure) { expectReadFailure(conversion); }

// Small random inputs, mostly numbers and white space with a little that
// is not, compared with the reference at every block size from 1 to 9.
TEST(SpaceConversion, RandomAgainstReference) {
  expectRandomAgreement(conversion, 20240611, "0123456789.-+eE ,\t\r\n x", "\v\f\0\xff"s);
}

}  // namespace
