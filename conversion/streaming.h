// Pieces both conversions share: block input, row output, the progress line
// and the stop messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "conversion.h"

// Reads up to size chars. Returns how many; 0 at the end of the input or
// when the read failed, in which case readError holds the errno value.
std::size_t readBlock(std::istream& in, char* buffer, std::size_t size, int& readError);

// Writes size chars and, when flush is set, flushes the stream. Returns false
// and sets writeError (an errno value) when either fails.
bool writeOut(std::ostream& out, const char* data, std::size_t size, bool flush, int& writeError);

// The refill step of a block reader: loads the next block of in into
// [cur, end), adds its size to bytesRead and returns false at the end of the
// input or when the read failed (readError then set).
inline auto blockRefill(std::istream& in, std::vector<char>& block, const char*& cur,
                        const char*& end, int& readError, std::uint64_t& bytesRead) {
  return [&in, &block, &cur, &end, &readError, &bytesRead]() -> bool {
    const std::size_t n = readBlock(in, block.data(), block.size(), readError);
    cur = block.data();
    end = cur + n;
    bytesRead += n;
    return n != 0;
  };
}

// The writer of a row built in [rowStart, out): writes it (and flushes when
// asked), then starts the next piece at rowStart. False when the write failed
// (writeError then set).
inline auto rowWriter(std::ostream& outFile, char* rowStart, char*& out, int& writeError) {
  return [&outFile, rowStart, &out, &writeError](bool flush) {
    const bool written = writeOut(outFile, rowStart, static_cast<std::size_t>(out - rowStart),
                                  flush, writeError);
    out = rowStart;
    return written;
  };
}

// The number of values that a row holds: the label and the values up to the
// first column position that is a whole multiple of rowLength (at least 2).
std::int64_t valuesPerRow(std::int32_t rowLength);

// Whether the value at this column position (the label is 1) ends its row.
inline bool closesRow(std::int64_t column, std::int32_t rowLength) {
  return column >= 2 && column % rowLength == 0;
}

std::string endedInsideRow(std::int64_t row, std::int64_t written, std::int64_t perRow);

std::string errorReason(int error);

// The stop for a write that failed with this errno value.
inline conversionResult writeFailure(int error) {
  return {conversionStop::writeFailed, errorReason(error)};
}

// Room kept in the row buffer; a row longer than this is written in pieces,
// and only its last piece is flushed.
inline constexpr std::size_t rowBufferSize = std::size_t{1} << 16;
