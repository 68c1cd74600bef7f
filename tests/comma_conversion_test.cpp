// The comma conversion against literal expectations and against the
// in-memory reference. Every case runs at several input block sizes, so a
// block boundary falls inside every field, between every CR and its LF, and
// at every row's end.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "conversion.h"
#include "conversion_check.h"
#include "reference.h"

namespace {

using namespace std::string_literals;

constexpr conversionUnderTest conversion{formatCommaDelimited, referenceCommaDelimited};

std::string mismatched(int rows, long long perRow, int firstRow) {
  return std::to_string(rows) + " rows did not have exactly " + std::to_string(perRow) +
         " values on their line (first: row " + std::to_string(firstRow) + ").";
}

TEST(CommaConversion, RowsAndLineEnds) {
  const auto complete = conversionStop::complete;
  expectTable(conversion, {
      {"", 3, false, "", complete, ""},
      {"1,2,3\n4,5,6\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1,2,3\n4,5,6", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1,2,3\r\n4,5,6\r\n", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"1,2,3\r\n4,5,6", 3, false, "1 1:2 2:3\n4 1:5 2:6\n", complete, ""},
      {"a,b,c,d\n", 4, false, "a 1:b 2:c 3:d\n", complete, ""},
      // Fields are text: nothing is trimmed, read as a number or unquoted.
      {"1, 2 ,3\n", 3, false, "1 1: 2  2:3\n", complete, ""},
      {"\t1 ,\t2\t\n", 2, false, "\t1  1:\t2\t\n", complete, ""},
      {"2.50,+3,1e5\n", 3, false, "2.50 1:+3 2:1e5\n", complete, ""},
      {"\"a\",\"b c\"\n", 2, false, "\"a\" 1:\"b c\"\n", complete, ""},
      {"1,,3\n", 3, false, "1 1: 2:3\n", complete, ""},
      {",,\n,,\n", 3, false, " 1: 2:\n 1: 2:\n", complete, ""},
      {"1,2,\n", 3, false, "1 1:2 2:\n", complete, ""},
  });
}

// A CR directly before a LF is dropped wherever it stands; any other CR is
// an ordinary byte of its field.
TEST(CommaConversion, CarriageReturns) {
  const auto complete = conversionStop::complete;
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"1,2\r,3\r\n", 3, false, "1 1:2\r 2:3\n", complete, ""},
      {"\r1,2,3\r\r\n", 3, false, "\r1 1:2 2:3\r\n", complete, ""},
      {"1,2,3\r", 3, false, "1 1:2 2:3\r\n", complete, ""},
      {"1,2,3\r\r", 3, false, "1 1:2 2:3\r\r\n", complete, ""},
      {"1,2,3\n\r", 3, false, "1 1:2 2:3\n\r ", bad, endedInside(2, 1, 3)},
      {"1,2\r\n,3\r\n", 3, false, "1 1:2\n 2:3\n", bad, mismatched(1, 3, 1)},
      {"1\r\n2,3,4\r\n", 3, false, "1\n2 1:3 2:4\n", bad, mismatched(1, 3, 1)},
      {"1,2,3\r\n\r\n4,5,6\r\n", 3, false, "1 1:2 2:3\n\n4 1:5 2:6\n", bad,
       mismatched(1, 3, 2)},
      {"\r\n", 3, false, "\n ", bad, endedInside(1, 1, 3)},
      {"0\r\n", 2, true, "0\n ", bad, endedInside(1, 1, 2)},
      {"0,7\r\n0\r,7\r\n", 2, true, "-1 1:7\n0\r 1:7\n", complete, ""},
  });
}

// The zero label is the field text "0" and nothing else.
TEST(CommaConversion, ZeroLabel) {
  const auto complete = conversionStop::complete;
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"0,7\n", 2, true, "-1 1:7\n", complete, ""},
      {"0,7\n", 2, false, "0 1:7\n", complete, ""},
      {"0,0,0\n0.0,1,2\n00,1,2\n 0,1,2\n0 ,1,2\n-0,1,2\n+0,1,2\n", 3, true,
       "-1 1:0 2:0\n0.0 1:1 2:2\n00 1:1 2:2\n 0 1:1 2:2\n0  1:1 2:2\n-0 1:1 2:2\n+0 1:1 2:2\n",
       complete, ""},
      {"1,0,0\n", 3, true, "1 1:0 2:0\n", complete, ""},
      {"0", 3, true, "-1 ", bad, endedInside(1, 1, 3)},
      {"1,2,3\n0,", 3, true, "1 1:2 2:3\n-1 1: ", bad,
       endedInside(2, 2, 3)},
      {"\"0\",1\n", 2, true, "\"0\" 1:1\n", complete, ""},
  });
}

// Lines that do not fit the row length convert by counting fields, and the
// stop message counts the complete rows that did not match their line.
TEST(CommaConversion, IrregularLines) {
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"1,2,3,4\n", 3, false, "1 1:2 2:3,4\n", bad, mismatched(1, 3, 1)},
      {"1,2\n3,4,5\n", 3, false, "1 1:2\n3 2:4,5\n", bad, mismatched(1, 3, 1)},
      {"1,2,3\n4,5\n6,7\n", 3, false, "1 1:2 2:3\n4 1:5\n6 2:7\n", bad, mismatched(1, 3, 2)},
      {"1,2,3,4\n5,6,7\n8,9\n10,11\n", 3, false, "1 1:2 2:3,4\n5 1:6 2:7\n8 1:9\n10 2:11\n", bad,
       mismatched(2, 3, 1)},
      {"1,2,3\n\n4,5,6\n", 3, false, "1 1:2 2:3\n\n4 1:5 2:6\n", bad, mismatched(1, 3, 2)},
      {"5,a,b\n", 1, false, "5 1:a,b\n", bad, mismatched(1, 2, 1)},
      {"5,a,b\n", -1, false, "5 1:a,b\n", bad, mismatched(1, 2, 1)},
      {"\"a,b\",c\n", 2, false, "\"a 1:b\",c\n", bad, mismatched(1, 2, 1)},
      // The input ends inside a row: the value that met the end is written
      // with its separator, and the row has no line end.
      {"1,2,3\n4", 3, false, "1 1:2 2:3\n4 ", bad, endedInside(2, 1, 3)},
      {"1,2,3\n4,", 3, false, "1 1:2 2:3\n4 1: ", bad, endedInside(2, 2, 3)},
      {"1,2,3\n4,5", 3, false, "1 1:2 2:3\n4 1:5 ", bad, endedInside(2, 2, 3)},
      {"1,2,3\n4,5,", 3, false, "1 1:2 2:3\n4 1:5 2:\n", conversionStop::complete, ""},
      // Only complete rows count: a row that took a line end and then met
      // the end of the input is not a mismatched row.
      {"1,2\n", 3, false, "1 1:2\n ", bad, endedInside(1, 2, 3)},
      {"1,2,3,4\n5", 3, false, "1 1:2 2:3,4\n5 ", bad,
       mismatched(1, 3, 1) + "\n" + endedInside(2, 1, 3)},
      {"1,2,3", INT32_MIN, false, "1 1:2 2:3 ", bad,
       endedInside(1, 3, 2147483648LL)},
      {"1,2,3\n4,5,6\n", INT32_MAX, false, "1 1:2 2:3\n4 3:5 4:6\n ", bad,
       endedInside(1, 5, 2147483647)},
      {"1,2,3\n4,5,6\n", -3, false, "1 1:2 2:3\n4 1:5 2:6\n", conversionStop::complete, ""},
  });
}

// NUL, 0xFF and every other byte are copied as they are.
TEST(CommaConversion, BytesCopiedUnchanged) {
  const auto complete = conversionStop::complete;
  expectTable(conversion, {
      {"\0,\xff\n"s, 2, false, "\0 1:\xff\n"s, complete, ""},
      {"1,\0\0,\x7f\x80\n"s, 3, false, "1 1:\0\0 2:\x7f\x80\n"s, complete, ""},
      {"\v\f,\x1b\n"s, 2, false, "\v\f 1:\x1b\n"s, complete, ""},
  });
}

// A UTF-8 byte order mark (a spreadsheet's "CSV UTF-8") is skipped at the
// very start of the input only: anywhere else, and a mark cut short, is
// text. The block sizes of 1 and 2 split the mark across loads.
TEST(CommaConversion, ByteOrderMark) {
  const auto complete = conversionStop::complete;
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {"\xef\xbb\xbf" "1,2\n0,4\n", 2, true, "1 1:2\n-1 1:4\n", complete, ""},
      {"\xef\xbb\xbf" "0,2\r\n", 2, true, "-1 1:2\n", complete, ""},
      {"\xef\xbb\xbf", 2, false, "", complete, ""},
      {"\xef\xbb\xbf\xef\xbb\xbf" "1,2\n", 2, false, "\xef\xbb\xbf" "1 1:2\n", complete, ""},
      {"1,2\n\xef\xbb\xbf" "3,4\n", 2, false, "1 1:2\n\xef\xbb\xbf" "3 1:4\n", complete, ""},
      {"1,\xef\xbb\xbf" "2\n", 2, false, "1 1:\xef\xbb\xbf" "2\n", complete, ""},
      {"\xef\xbb" "1,2\n", 2, false, "\xef\xbb" "1 1:2\n", complete, ""},
      {"\xef" "1,2\n", 2, false, "\xef" "1 1:2\n", complete, ""},
      {"\xef\xbb", 2, false, "\xef\xbb ", bad, endedInside(1, 1, 2)},
      {"\xbb\xbf" "1,2\n", 2, false, "\xbb\xbf" "1 1:2\n", complete, ""},
  });
}

TEST(CommaConversion, ProgressLines) {
  const auto complete = conversionStop::complete;
  expectProgressLines(conversion, ',');
  expectProgressBytes(conversion, ',');
  {
    const auto [input, output] = numberedRows(100, ',');
    // A last line without a line end still completes its row.
    expectConversion(conversion, input.substr(0, input.size() - 1), 3, false, output,
                     "Reading Row: 100..\n", {complete, ""});
    expectConversion(conversion, input + "101,1", 3, false, output + "101 1:1 ", "Reading Row: 100..\n",
                     {conversionStop::badInput,
                      endedInside(101, 2, 3)});
  }
  {
    // Mismatched rows count for progress like any other.
    std::string input;
    std::string output;
    for (int i = 1; i <= 200; ++i) {
      input += std::to_string(i) + ",x,y\r\n";
      output += std::to_string(i) + " 1:x,y\n";
    }
    expectConversion(conversion, input, -1, false, output, "Reading Row: 100..\nReading Row: 200..\n",
                     {conversionStop::badInput, mismatched(200, 2, 1)});
  }
}

// A 200 KB field, far longer than the program's row buffer, is copied whole
// at any position in its row.
TEST(CommaConversion, FieldLongerThan64KiB) {
  const std::string big(200000, 'a');
  std::string mixed;
  for (int i = 0; i < 40000; ++i) mixed += i % 7 == 0 ? "\r0 \t" : "0x\"1";
  const auto complete = conversionStop::complete;
  const auto bad = conversionStop::badInput;
  expectTable(conversion, {
      {big + ",2,3\n", 3, false, big + " 1:2 2:3\n", complete, ""},
      {std::string("1,") + big + ",3\n", 3, false, std::string("1 1:") + big + " 2:3\n", complete, ""},
      {std::string("1,2,") + big + "\r\n", 3, false, std::string("1 1:2 2:") + big + "\n", complete, ""},
      {std::string("1,2,") + big, 3, false, std::string("1 1:2 2:") + big + "\n", complete, ""},
      {mixed + "," + mixed + "\r\n", 2, true, mixed + " 1:" + mixed + "\n", complete, ""},
      // No comma at all: the whole input is the label.
      {big, 3, false, big + " ", bad, endedInside(1, 1, 3)},
      {std::string("0,") + big + "\r\n" + big + "," + big + "\n", 3, true,
       std::string("-1 1:") + big + "\n" + big + " 2:" + big + "\n",
       bad, mismatched(1, 3, 1)},
  });
}

// A row of many short or empty values, far longer than the program's row
// buffer once written with its indexes, arrives whole.
TEST(CommaConversion, RowOfManyValuesLongerThan64KiB) {
  const int values = 30000;
  std::string emptyInput = "0";
  std::string emptyOutput = "-1";
  std::string shortInput = "0";
  std::string shortOutput = "-1";
  for (int k = 1; k < values; ++k) {
    emptyInput += ',';
    emptyOutput += ' ';
    emptyOutput += std::to_string(k) + ":";
    shortInput += ",7";
    shortOutput += ' ';
    shortOutput += std::to_string(k) + ":7";
  }
  ASSERT_GT(emptyOutput.size(), std::size_t{1} << 17);
  const auto complete = conversionStop::complete;
  expectTable(conversion, {
      {shortInput + "\r\n", values, true, shortOutput + "\n", complete, ""},
      {emptyInput + "\r\n", values, true, emptyOutput + "\n", complete, ""},
      {emptyInput + "\n" + emptyInput, -values, true, emptyOutput + "\n" + emptyOutput + "\n",
       complete, ""},
      {emptyInput.substr(0, emptyInput.size() - 1), values, true,
       emptyOutput.substr(0, emptyOutput.rfind(' ') + 1), conversionStop::badInput,
       endedInside(1, values - 1, values)},
  });
}

// A field that ends just short of 64 KiB into its row, then a few empty
// values: they and their indexes must not run past a 64 KiB row buffer.
TEST(CommaConversion, EmptyValuesAfterAFieldOfNearly64KiB) {
  const std::string field(65515, 'a');
  expectConversion(conversion, std::string("1,") + field + ",,,,,,,\n", 9, false,
                   std::string("1 1:") + field + " 2: 3: 4: 5: 6: 7: 8:\n", "",
                   {conversionStop::complete, ""});
}

TEST(CommaConversion, WriteFailureStopsAtOnce) {
  const std::vector<std::tuple<std::string, std::int32_t>> cases = {
      {"1,2,3\n4,5,6\n", 3},
      {"1,2", 3},  // only a partial row to write
      {numberedRows(250, ',').first, 3},
      {std::string(200000, 'a') + ",1\n", 2},  // written in pieces before its end
  };
  expectWriteFailure(conversion, cases);
}

TEST(CommaConversion, ReadFailure) { expectReadFailure(conversion); }

// Small random inputs rich in commas, CRs and LFs, compared with the
// reference at every block size from 1 to 9.
// The conversion on each field scan, as the tests name it.
conversionResult onPortableScan(const inputReader& input, std::ostream& out, std::int32_t rowLength,
                                bool zeroLabel, const progressReport& progress,
                                std::size_t blockSize) {
  return formatCommaDelimitedOn(byteScan::portable, input, out, rowLength, zeroLabel, progress,
                                blockSize);
}
conversionResult onAvx2Scan(const inputReader& input, std::ostream& out, std::int32_t rowLength,
                            bool zeroLabel, const progressReport& progress, std::size_t blockSize) {
  return formatCommaDelimitedOn(byteScan::avx2, input, out, rowLength, zeroLabel, progress,
                                blockSize);
}

// Values and rows are taken 64 bytes a step, each value as its end comes,
// and left to the value-by-value way at a block's end, at a value longer
// than a short copy (32 bytes) and at any end but its own delimiter. So on
// every scan the processor has: a value of every length around those, a CR
// LF, a row's end, an empty value, a zero label and a comma or LF out of
// place, each at every offset from a step's start (and a block's, in blocks
// of 61 and 64 bytes), then random rows of up to 400 bytes, against the
// reference.
TEST(CommaConversion, EveryScanAtEveryStepOffset) {
  const std::pair<byteScan, conversionUnderTest> scans[] = {
      {byteScan::portable, {onPortableScan, referenceCommaDelimited}},
      {byteScan::avx2, {onAvx2Scan, referenceCommaDelimited}}};
  for (const auto& [scan, onScan] : scans) {
    if (!byteScanSupported(scan)) {
      std::cout << "  (" << byteScanName(scan) << " left out: this processor lacks it)\n";
      continue;
    }
    SCOPED_TRACE(byteScanName(scan));
    for (const std::size_t length : {0u, 1u, 2u, 31u, 32u, 33u, 63u, 64u, 65u}) {
      const std::string value(length, '7');
      const std::vector<std::string> rows = {
          "0," + value + ",x\n",      "1,\"q\"," + value + "\r\n", value + ",,\n",
          "0,2\r," + value + "\n",     "1,2\n" + value + "\n",      "1,2,3," + value + "\n",
          "0," + value + ",3\r\r\n"};
      for (std::size_t shift = 0; shift <= 70; ++shift) {
        std::string input = std::string(shift, 'a') + ",b,c\n";
        for (const std::string& row : rows) input += row;
        for (const bool zeroLabel : {false, true})
          for (const std::size_t blockSize : {std::size_t{0}, std::size_t{61}, std::size_t{64}})
            if (!agreesWithReference(onScan, input, 3, zeroLabel, blockSize)) return;
      }
    }
    std::mt19937 random(20261218);
    const std::string alphabet = "0123456789.-+eE ,\t\r\n x,,,\r\n0\n\"";
    for (int round = 0; round < 2000; ++round) {
      std::string input;
      const auto length = std::uniform_int_distribution<int>(0, 400)(random);
      for (int i = 0; i < length; ++i) {
        const bool often = std::uniform_int_distribution<int>(0, 3)(random) != 0;
        input += often ? "0123456789"[random() % 10]
                       : alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
      }
      const auto rowLength = std::uniform_int_distribution<std::int32_t>(1, 30)(random);
      if (!agreesWithReference(onScan, input, rowLength, round % 2 == 0, 0)) return;
    }
  }
}

TEST(CommaConversion, RandomAgainstReference) {
  expectRandomAgreement(conversion, 20240612, "0123456789.-+eE ,\t\r\n x,,\r\n0", "\0\xff\""s);
}

}  // namespace
