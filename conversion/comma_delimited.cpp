#include <cassert>
#include <charconv>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "conversion.h"
#include "streaming.h"

conversionResult formatCommaDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  assert(rowLength != 0 && blockSize > 0);
  std::vector<char> block(blockSize);
  const char* cur = block.data();
  const char* end = cur;
  int readError = 0;
  std::uint64_t bytesRead = 0;
  auto refill = blockRefill(inFile, block, cur, end, readError, bytesRead);

  // A row is built here and written with one write and one flush; a field
  // too long for it goes out in pieces, so memory never follows its length.
  std::vector<char> row(rowBufferSize);
  char* const rowStart = row.data();
  // Past rowLimit the row so far is written out: room is kept for an index
  // (10 digits and ":"), a byte copied on its own and the separator.
  char* const rowLimit = rowStart + rowBufferSize - 16;
  char* out = rowStart;
  int writeError = 0;
  auto writeRow = rowWriter(outFile, rowStart, out, writeError);

  const std::int64_t perRow = valuesPerRow(rowLength);
  std::int64_t column = 1;
  std::int64_t rowNumber = 1;
  std::int64_t mismatchedRows = 0;
  std::int64_t firstMismatch = 0;
  bool rowMismatched = false;
  bool inputEnded = false;
  while (!inputEnded) {
    if (column == 1 && cur == end && !refill()) break;  // nothing left where a row begins

    const bool lastValue = closesRow(column, rowLength);
    const char delimiter = lastValue ? '\n' : ',';
    const char otherDelimiter = lastValue ? ',' : '\n';
    // Below rowLimit here, a value's index, its one-byte pieces and its
    // separator always fit; the copy below keeps the field itself in bounds.
    if (out >= rowLimit && !writeRow(false)) return writeFailure(writeError);
    if (column >= 2) {
      out = std::to_chars(out, out + 10, column - 1).ptr;
      *out++ = ':';
    }
    std::int64_t fieldLength = 0;  // decides the zero label alone
    for (;;) {
      if (cur == end && !refill()) {
        inputEnded = true;
        break;
      }
      const char* stop = cur;
      while (stop != end && *stop != ',' && *stop != '\n' && *stop != '\r') ++stop;
      // Copy [cur, stop) in pieces that fit the row buffer.
      while (cur != stop) {
        if (out >= rowLimit && !writeRow(false)) return writeFailure(writeError);
        const auto room = static_cast<std::size_t>(rowLimit - out) + 1;
        const std::size_t n = std::min(room, static_cast<std::size_t>(stop - cur));
        std::memcpy(out, cur, n);
        out += n;
        cur += n;
        fieldLength += static_cast<std::int64_t>(n);
      }
      if (cur == end) continue;
      const char c = *cur++;
      if (c == delimiter) break;
      if (c == '\r') {
        // A CR right before a LF is part of the line end; any other is text.
        if (cur == end && !refill()) {
          inputEnded = true;
        } else if (*cur == '\n') {
          continue;
        }
      } else if (c == otherDelimiter) {
        rowMismatched = true;
      }
      if (out >= rowLimit && !writeRow(false)) return writeFailure(writeError);
      *out++ = c;
      ++fieldLength;
      if (inputEnded) break;
    }

    if (column == 1) {
      if (zeroLabel && fieldLength == 1 && out[-1] == '0') {
        out[-1] = '-';
        *out++ = '1';
      }
      *out++ = ' ';
      column = 2;
    } else if (!lastValue) {
      *out++ = ' ';
      ++column;
    } else {
      *out++ = '\n';
      if (!writeRow(true)) return writeFailure(writeError);
      if (rowMismatched && mismatchedRows++ == 0) firstMismatch = rowNumber;
      rowMismatched = false;
      column = 1;
      if (rowNumber % 100 == 0 && progress) progress(rowNumber, bytesRead);
      ++rowNumber;
    }
  }

  if (out != rowStart && !writeRow(true)) return writeFailure(writeError);
  if (readError != 0) return {conversionStop::readFailed, errorReason(readError)};
  std::string message;
  if (mismatchedRows != 0) {
    message = std::to_string(mismatchedRows) + " rows did not have exactly " +
              std::to_string(perRow) + " values on their line (first: row " +
              std::to_string(firstMismatch) + ").";
  }
  if (column != 1) {
    if (!message.empty()) message += '\n';
    message += endedInsideRow(rowNumber, column - 1, perRow);
  }
  if (message.empty()) return {conversionStop::complete, {}};
  return {conversionStop::badInput, message};
}
