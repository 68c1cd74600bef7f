// Row output: the row being built in a buffer of fixed size, written in
// pieces when it outgrows it, and written and flushed whole at its end;
// the indexes of its pairs and the progress report's interval.
// Private to the conversion target: its wings include it, and tests,
// fuzzers and benchmarks may; front ends see io.h only.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <vector>

#include "block_input.h"

// Every 100th completed row is reported.
inline constexpr std::int64_t progressInterval = 100;

// Tells progress, when it is set, how far a run got once rows (the rows
// completed so far) is a whole multiple of progressInterval.
inline void reportProgress(const progressReport& progress, std::int64_t rows,
                           std::uint64_t bytesRead) {
  if (rows % progressInterval == 0 && progress) progress(rows, bytesRead);
}

// Room kept in the row buffer; a row longer than this is written in pieces,
// and only its last piece is flushed.
inline constexpr std::size_t rowBufferSize = std::size_t{1} << 16;

// An index is at most 10 digits (a column position below 2^31), then ":".
inline constexpr std::size_t maxIndexLength = 10;

// The row side: the row being built, [start, out), and how much of it has
// gone out already in pieces.
struct rowOutput {
  std::ostream& file;
  std::vector<char> buffer;
  char* out;
  std::uint64_t writtenOfRow;  // bytes of the current row written in pieces
  int writeError;              // the errno value of a failed write, else 0
};

// Writes size chars and, when flush is set, flushes the stream. Returns false
// and sets writeError (an errno value) when either fails.
bool writeOut(std::ostream& out, const char* data, std::size_t size, bool flush, int& writeError);

// Writes the row so far without a flush: what a row that outgrows the
// buffer does before it goes on. False when the write failed.
inline bool writePiece(rowOutput& row) {
  char* const start = row.buffer.data();
  const auto size = static_cast<std::size_t>(row.out - start);
  row.out = start;
  row.writtenOfRow += size;
  return writeOut(row.file, start, size, false, row.writeError);
}

// The one rule of the row buffer: before any append of n bytes (n at most
// rowBufferSize), room is made for them here, and nowhere else. False when
// the write that made room failed.
inline bool makeRoom(rowOutput& row, std::size_t n) {
  assert(n <= rowBufferSize);
  if (static_cast<std::size_t>(row.buffer.data() + rowBufferSize - row.out) >= n) [[likely]]
    return true;
  return writePiece(row);
}

// Appends size bytes of any length, in pieces when they outgrow the buffer.
inline bool appendBytes(rowOutput& row, const char* data, std::size_t size) {
  while (size != 0) {
    const std::size_t piece = size < rowBufferSize ? size : rowBufferSize;
    if (!makeRoom(row, piece)) return false;
    std::memcpy(row.out, data, piece);
    row.out += piece;
    data += piece;
    size -= piece;
  }
  return true;
}

// Appends size bytes that lie in the input block. A short run (nearly every
// field) is one fixed 32-byte copy, which may read up to 32 bytes past it:
// within the block and its padding, since the run ends by the block's end.
inline constexpr std::size_t shortCopy = 32;
static_assert(shortCopy <= blockPadding);
inline bool appendFromBlock(rowOutput& row, const char* data, std::size_t size) {
  if (size <= shortCopy) [[likely]] {
    if (!makeRoom(row, shortCopy)) return false;
    std::memcpy(row.out, data, shortCopy);
    row.out += size;
    return true;
  }
  return appendBytes(row, data, size);
}

// The position within the current row that the next byte will take.
inline std::uint64_t rowPosition(const rowOutput& row) {
  return row.writtenOfRow + static_cast<std::uint64_t>(row.out - row.buffer.data());
}

// The four digits of each number below 10,000, "0000" to "9999".
inline constexpr std::array<char, 40000> digitQuads = [] {
  std::array<char, 40000> quads{};
  for (std::size_t i = 0; i < 10000; ++i) {
    quads[4 * i] = static_cast<char>('0' + i / 1000);
    quads[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
    quads[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
    quads[4 * i + 3] = static_cast<char>('0' + i % 10);
  }
  return quads;
}();

// "index:" at out (at most maxIndexLength + 1 chars); returns the end. The
// indexes below 100, nearly all there are, without a division loop; those
// below 10^8 (the columns of a long line) as two looked-up groups of four
// digits, from one division, where std::to_chars divides by 100 again and
// again, each division waiting on the one before (on a line of 2 million
// values, those chains took 16 of its 52 ms).
inline char* writeIndex(char* out, std::int64_t index) {
  if (index < 10) {
    out[0] = static_cast<char>('0' + index);
    out[1] = ':';
    return out + 2;
  }
  if (index < 100) {
    out[0] = static_cast<char>('0' + index / 10);
    out[1] = static_cast<char>('0' + index % 10);
    out[2] = ':';
    return out + 3;
  }
  if (index < 100'000'000) {
    const auto number = static_cast<std::uint32_t>(index);
    const std::uint32_t high = number / 10000;
    const std::uint32_t low = number - high * 10000;
    const auto quad = [](std::uint32_t four) {
      std::uint32_t bytes = 0;
      std::memcpy(&bytes, digitQuads.data() + 4 * four, 4);
      return std::uint64_t{bytes};
    };
    // The eight digits in one register, the first in the lowest byte, so
    // that the leading zeros are shifted out and the rest stored at once
    // (eight bytes: within the room of an index).
    const std::uint64_t digits = quad(high) | quad(low) << 32;
    const std::size_t count = index < 1000       ? 3
                              : index < 10000    ? 4
                              : index < 100000   ? 5
                              : index < 1000000  ? 6
                              : index < 10000000 ? 7
                                                 : 8;
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint64_t shown = digits >> (8 * (8 - count));
      std::memcpy(out, &shown, 8);
    } else {
      char bytes[8];
      for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>(digits >> (8 * i));
      std::memcpy(out, bytes + 8 - count, count);
    }
    out[count] = ':';
    return out + count + 1;
  }
  out = std::to_chars(out, out + maxIndexLength, index).ptr;
  *out++ = ':';
  return out;
}


// The reason a failed read or write gives, as the system words it.
std::string errorReason(int error);
