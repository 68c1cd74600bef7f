// Checks shared by the two conversions' tests: a case runs through the
// reference and through the program at several input block sizes, and every
// run must give the same output bytes, console lines and result.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "conversion.h"
#include "reference.h"
#include "shown.h"

// A conversion of the program and its reference.
using conversionUnderTest =
    std::pair<conversionResult (*)(const inputReader&, std::ostream&, std::int32_t, bool,
                                   const progressReport&, std::size_t),
              conversionResult (*)(std::string_view, std::int32_t, bool, std::string&,
                                   std::string&)>;

// 0 stands for the defaulted block size.
inline constexpr std::array<std::size_t, 7> blockSizes{1, 2, 3, 7, 61, 4096, 0};

// A reader of input that gives each read a different part of what is asked
// for, as a pipe or a terminal gives what has arrived: the sizes follow
// pattern round and round, never more than the read asks for. pattern must
// not hold 0 (a read of 0 bytes is the end of the input).
inline inputReader unevenReader(std::string_view input, std::vector<std::size_t> pattern) {
  return [input, pattern = std::move(pattern), at = std::size_t{0}, turn = std::size_t{0}](
             char* buffer, std::size_t size, int&) mutable {
    const std::size_t n = std::min({size, pattern[turn++ % pattern.size()], input.size() - at});
    std::copy_n(input.data() + at, n, buffer);
    at += n;
    return n;
  };
}

// Read sizes of a pipe: the first read shorter than a byte order mark, the
// others of every length around a 64-byte vector.
inline const std::vector<std::size_t> unevenReads{1, 2, 5, 1, 64, 3, 33, 1, 17, 65, 2, 127, 8};

// input, row length, zero-label choice, output bytes, stop, stop detail
using conversionCase =
    std::tuple<std::string, std::int32_t, bool, std::string, conversionStop, std::string>;

// Input and output bytes in a form a failure message can show: the first 400.
inline std::string shownBytes(std::string_view bytes) {
  return asLiteral(bytes.substr(0, 400)) + (bytes.size() > 400 ? "..." : "");
}

// "" when the bytes are equal; else where they first differ, with the
// bytes from a little before that point in both.
inline std::string difference(std::string_view actual, std::string_view expected) {
  if (actual == expected) return "";
  const std::size_t at = firstDifference(actual, expected);
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(at) + ": actual " +
         shownBytes(actual.substr(from, 80)) + ", expected " +
         shownBytes(expected.substr(from, 80));
}

// The program on input at one block size (0: the default), or, when
// pattern is not empty, with reads of the sizes it gives (unevenReader).
inline conversionResult runProgram(const conversionUnderTest& conversion, std::string_view input,
                                   std::int32_t rowLength, bool zeroLabel, std::size_t blockSize,
                                   std::string& output, std::string& console,
                                   const std::vector<std::size_t>& pattern = {}) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream consoleOut;
  const conversionResult result = conversion.first(
      pattern.empty() ? readerOfStream(in) : unevenReader(input, pattern), out, rowLength,
      zeroLabel, referenceProgress(consoleOut), blockSize == 0 ? inputBlockSize : blockSize);
  output = out.str();
  console = consoleOut.str();
  return result;
}

// The reference and the program at every block size give exactly the
// expected output bytes, console lines and result.
inline void expectConversion(const conversionUnderTest& conversion, std::string_view input,
                             std::int32_t rowLength, bool zeroLabel,
                             std::string_view expectedOutput, std::string_view expectedConsole,
                             const conversionResult& expected) {
  const std::string context = "input " + shownBytes(input) + ", row length " +
                              std::to_string(rowLength) + ", zero label " +
                              (zeroLabel ? "on" : "off");
  std::string output;
  std::string console;
  const conversionResult referenceResult =
      conversion.second(input, rowLength, zeroLabel, output, console);
  EXPECT_EQ(difference(output, expectedOutput), "") << "reference, " << context;
  EXPECT_EQ(console, expectedConsole) << "reference, " << context;
  EXPECT_EQ(describe(referenceResult), describe(expected)) << "reference, " << context;
  for (const std::size_t blockSize : blockSizes) {
    const conversionResult result =
        runProgram(conversion, input, rowLength, zeroLabel, blockSize, output, console);
    const std::string where = "block size " + std::to_string(blockSize) + ", " + context;
    EXPECT_EQ(difference(output, expectedOutput), "") << where;
    EXPECT_EQ(console, expectedConsole) << where;
    EXPECT_EQ(describe(result), describe(expected)) << where;
  }
  const conversionResult result =
      runProgram(conversion, input, rowLength, zeroLabel, 0, output, console, unevenReads);
  EXPECT_EQ(difference(output, expectedOutput), "") << "uneven reads, " << context;
  EXPECT_EQ(console, expectedConsole) << "uneven reads, " << context;
  EXPECT_EQ(describe(result), describe(expected)) << "uneven reads, " << context;
}

inline void expectTable(const conversionUnderTest& conversion,
                        const std::vector<conversionCase>& cases) {
  for (const auto& [input, rowLength, zeroLabel, output, stop, detail] : cases)
    expectConversion(conversion, input, rowLength, zeroLabel, output, "", {stop, detail});
}

// The program at one block size (or with the reads of pattern) gives what
// the reference gives.
inline bool agreesWithReference(const conversionUnderTest& conversion, std::string_view input,
                                std::int32_t rowLength, bool zeroLabel, std::size_t blockSize,
                                const std::vector<std::size_t>& pattern = {}) {
  std::string expectedOutput;
  std::string expectedConsole;
  const conversionResult expected =
      conversion.second(input, rowLength, zeroLabel, expectedOutput, expectedConsole);
  std::string output;
  std::string console;
  const conversionResult result =
      runProgram(conversion, input, rowLength, zeroLabel, blockSize, output, console, pattern);
  const bool same = output == expectedOutput && console == expectedConsole && result == expected;
  EXPECT_TRUE(same) << "input " << shownBytes(input) << ", row length " << rowLength
                    << ", zero label " << zeroLabel << ", block size " << blockSize
                    << (pattern.empty() ? "" : ", uneven reads")
                    << "\n  program:   " << shownBytes(output) << " " << describe(result)
                    << " console " << shownBytes(console)
                    << "\n  reference: " << shownBytes(expectedOutput) << " " << describe(expected)
                    << " console " << shownBytes(expectedConsole);
  return same;
}

inline std::string endedInside(int row, int written, long long perRow) {
  return "The input ended inside row " + std::to_string(row) + ", after " +
         std::to_string(written) + " of " + std::to_string(perRow) + " values.";
}

// Each input, at every block size, written to a full disk: the conversion
// reports the failed write and shows no progress line after it.
inline void expectWriteFailure(const conversionUnderTest& conversion,
                               const std::vector<std::tuple<std::string, std::int32_t>>& cases) {
  for (const auto& [input, rowLength] : cases) {
    for (const std::size_t blockSize : blockSizes) {
      std::ofstream out("/dev/full");
      ASSERT_TRUE(out.is_open());
      std::istringstream in(input);
      std::ostringstream console;
      const conversionResult result =
          conversion.first(readerOfStream(in), out, rowLength, false, referenceProgress(console),
                           blockSize == 0 ? inputBlockSize : blockSize);
      EXPECT_EQ(describe(result),
                describe({conversionStop::writeFailed, "No space left on device"}))
          << "input " << shownBytes(input) << ", block size " << blockSize;
      EXPECT_EQ(console.str(), "") << "input " << shownBytes(input);
    }
  }
}

// Rows 1..count, each "i 1 2" with the delimiter between the values;
// written "i 1:1 2:2".
inline std::pair<std::string, std::string> numberedRows(int count, char delimiter) {
  std::string input;
  std::string output;
  for (int i = 1; i <= count; ++i) {
    input += std::to_string(i) + delimiter + '1' + delimiter + "2\n";
    output += std::to_string(i) + " 1:1 2:2\n";
  }
  return {input, output};
}

// "Reading Row: N.." after every 100th complete row: none for 99 rows, one
// for 100 and two for 250.
inline void expectProgressLines(const conversionUnderTest& conversion, char delimiter) {
  const conversionResult complete{conversionStop::complete, ""};
  for (const auto& [rows, progress] : std::vector<std::pair<int, std::string>>{
           {99, ""},
           {100, "Reading Row: 100..\n"},
           {250, "Reading Row: 100..\nReading Row: 200..\n"}}) {
    const auto [input, output] = numberedRows(rows, delimiter);
    expectConversion(conversion, input, 3, false, output, progress, complete);
  }
}

// The progress report gets the rows completed and the bytes read so far: at
// least the bytes of those rows, never more than the input, at every block
// size (a command's percent of the input is worked out from them).
inline void expectProgressBytes(const conversionUnderTest& conversion, char delimiter) {
  const auto [input, output] = numberedRows(250, delimiter);
  const auto [first100, ignored] = numberedRows(100, delimiter);
  const auto [first200, ignored2] = numberedRows(200, delimiter);
  const std::vector<std::pair<std::int64_t, std::uint64_t>> leastBytes{{100, first100.size()},
                                                                        {200, first200.size()}};
  for (const std::size_t blockSize : blockSizes) {
    std::istringstream in(input);
    std::ostringstream out;
    std::vector<std::pair<std::int64_t, std::uint64_t>> reports;
    const progressReport progress = [&reports](std::int64_t rows, std::uint64_t bytesRead) {
      reports.emplace_back(rows, bytesRead);
    };
    conversion.first(readerOfStream(in), out, 3, false, progress, blockSize == 0 ? inputBlockSize : blockSize);
    ASSERT_EQ(reports.size(), 2u) << "block size " << blockSize;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].first, leastBytes[i].first) << "block size " << blockSize;
      EXPECT_GE(reports[i].second, leastBytes[i].second) << "block size " << blockSize;
      EXPECT_LE(reports[i].second, input.size()) << "block size " << blockSize;
    }
    if (blockSize == 1) {
      // Read a byte at a time, nothing past a row's line end has been read.
      EXPECT_EQ(reports[0].second, first100.size());
      EXPECT_EQ(reports[1].second, first200.size());
    }
  }
}

// A directory opens for reading, but its first read fails.
inline void expectReadFailure(const conversionUnderTest& conversion) {
  for (const std::size_t blockSize : blockSizes) {
    std::ifstream in("/tmp");
    ASSERT_TRUE(in.is_open()) << "a directory opens for reading on this system";
    std::ostringstream out;
    std::ostringstream console;
    const conversionResult result =
        conversion.first(readerOfStream(in), out, 3, false, referenceProgress(console),
                         blockSize == 0 ? inputBlockSize : blockSize);
    EXPECT_EQ(describe(result), describe({conversionStop::readFailed, "Is a directory"}))
        << "block size " << blockSize;
    EXPECT_EQ(out.str(), "");
  }
}

// 20000 seeded random inputs of up to 40 bytes, mostly from alphabet and now
// and then from rare, with row lengths from -6 to 6 (not 0) and both
// zero-label choices: the program at every block size from 1 to 9, and with
// reads of random sizes, gives what the reference gives.
inline void expectRandomAgreement(const conversionUnderTest& conversion, unsigned seed,
                                  const std::string& alphabet, const std::string& rare) {
  std::mt19937 random(seed);
  int failures = 0;
  for (int round = 0; round < 20000 && failures < 10; ++round) {
    std::string input;
    const auto length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      const auto pick = std::uniform_int_distribution<std::size_t>(0, 99)(random);
      if (pick == 0)
        input += rare[std::uniform_int_distribution<std::size_t>(0, rare.size() - 1)(random)];
      else
        input += alphabet[pick % alphabet.size()];
    }
    auto rowLength = std::uniform_int_distribution<std::int32_t>(1, 6)(random);
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) rowLength = -rowLength;
    const bool zeroLabel = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    std::vector<std::size_t> pattern(std::uniform_int_distribution<std::size_t>(1, 5)(random));
    for (std::size_t& size : pattern) size = std::uniform_int_distribution<std::size_t>(1, 9)(random);
    bool same = agreesWithReference(conversion, input, rowLength, zeroLabel, 0, pattern);
    for (std::size_t blockSize = 1; same && blockSize <= 9; ++blockSize)
      same = agreesWithReference(conversion, input, rowLength, zeroLabel, blockSize);
    if (!same) ++failures;
  }
}
