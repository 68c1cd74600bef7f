#include <cassert>
#include <charconv>
#include <istream>
#include <ostream>
#include <vector>

#include "conversion.h"
#include "streaming.h"

namespace {

// The text of a value that did not read as a number, for the stop message:
// up to the next white space, at most 20 chars, bytes outside printable
// ASCII as \xNN. consumed holds what a split read already took.
template <typename Refill>
std::string badText(std::string consumed, const char*& cur, const char*& end, Refill&& refill) {
  while (consumed.size() < 20) {
    if (cur == end && !refill()) break;
    if (isNumberSpace(*cur)) break;
    consumed.push_back(*cur++);
  }
  std::string shown;
  for (const char c : consumed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown.push_back(c);
    } else {
      const char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown.push_back(hex[byte >> 4]);
      shown.push_back(hex[byte & 15]);
    }
  }
  return shown;
}

}  // namespace

conversionResult formatSpaceDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  assert(rowLength != 0 && blockSize > 0);
  std::vector<char> block(blockSize);
  const char* cur = block.data();
  const char* end = cur;
  int readError = 0;
  std::uint64_t bytesRead = 0;
  auto refill = blockRefill(inFile, block, cur, end, readError, bytesRead);

  // A whole row is built here and written with one write and one flush.
  std::vector<char> row(rowBufferSize);
  char* const rowStart = row.data();
  char* out = rowStart;
  // label or pair: index (10 digits), ":", number text, separator
  constexpr std::size_t maxValueLength = 10 + 1 + maxNumberTextLength + 1;
  int writeError = 0;
  auto writeRow = rowWriter(outFile, rowStart, out, writeError);

  const std::int64_t perRow = valuesPerRow(rowLength);
  std::int64_t column = 1;
  std::int64_t rowNumber = 1;
  std::string consumed;
  for (;;) {
    while (true) {
      while (cur != end && isNumberSpace(*cur)) ++cur;
      if (cur != end || !refill()) break;
    }
    if (cur == end) break;  // end of the input

    double value = 0;
    auto [ptr, ec] = readNumber(cur, end, value);
    consumed.clear();
    if (ptr == end) [[unlikely]] {
      // The number may go on in the next block.
      ec = readSplitNumber(cur, end, refill, value, consumed);
      if (readError != 0) break;
    } else if (ec == std::errc{}) {
      cur = ptr;
    }
    if (ec != std::errc{}) [[unlikely]] {
      const std::string text = badText(consumed, cur, end, refill);
      if (!writeRow(true)) return writeFailure(writeError);
      return {conversionStop::badInput, "Row " + std::to_string(rowNumber) + ", value " +
                                            std::to_string(column) + ": \"" + text +
                                            "\" is not a number; the rest of the input was "
                                            "not converted."};
    }

    if (column == 1) {
      if (zeroLabel && value == 0) {
        *out++ = '-';
        *out++ = '1';
      } else {
        out = writeNumberText(out, value);
      }
      *out++ = ' ';
      column = 2;
      continue;
    }
    out = std::to_chars(out, out + 10, column - 1).ptr;
    *out++ = ':';
    out = writeNumberText(out, value);
    if (!closesRow(column, rowLength)) {
      *out++ = ' ';
      ++column;
      if (static_cast<std::size_t>(rowStart + rowBufferSize - out) < maxValueLength) [[unlikely]] {
        if (!writeRow(false)) return writeFailure(writeError);
      }
      continue;
    }
    *out++ = '\n';
    if (!writeRow(true)) return writeFailure(writeError);
    column = 1;
    if (rowNumber % 100 == 0 && progress) progress(rowNumber, bytesRead);
    ++rowNumber;
  }

  if (out != rowStart && !writeRow(true)) return writeFailure(writeError);
  if (readError != 0) return {conversionStop::readFailed, errorReason(readError)};
  if (column != 1) return {conversionStop::badInput, endedInsideRow(rowNumber, column - 1, perRow)};
  return {conversionStop::complete, {}};
}
