// The buffered mode's output (-b): the rows that a conversion writes go out
// in blocks of whole rows instead of one write each. A conversion flushes
// its stream exactly when a row is complete (conversion.h), so a flush here
// marks the end of the rows that may go out; the bytes after it, a row in
// progress that the conversion wrote in pieces, wait for the next flush.
//
// Once the complete rows held reach blockMinimum bytes they go out with one
// write. The bytes held never pass blockCapacity: a row in progress that
// would outgrow it goes out with the rows before it, filling the block, and
// then in pieces (such a row is longer than blockMinimum), so memory stays
// the same for any row length. When nothing is held, more than blockMinimum
// bytes given at once (up to blockCapacity: a long line's piece, a long
// row) go out straight as one block, not copied into the held bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <streambuf>
#include <vector>

inline constexpr std::size_t blockMinimum = std::size_t{1} << 16;
inline constexpr std::size_t blockCapacity = 2 * blockMinimum;

// Writes one block, all of it: true, or false with errno telling why.
using blockWriter = std::function<bool(const char* data, std::size_t size)>;

// Made by blocksWritingWith.
struct rowBlocks {
  blockWriter write;
  std::vector<char> held;    // blockCapacity bytes
  std::size_t size = 0;      // bytes held
  std::size_t complete = 0;  // of them, the complete rows: up to the last flush
  int error = 0;             // the errno value of a failed write; every later call fails
  std::uint64_t written = 0;    // bytes written so far
  std::uint64_t wholeRows = 0;  // of them, those up to the end of the last complete row
};

// Blocks that go out through write, with their room made.
rowBlocks blocksWritingWith(blockWriter write);

// Appends size bytes of the row in progress. False after a failed write,
// with errno set to its value.
bool appendToBlock(rowBlocks& blocks, const char* data, std::size_t size);

// The rows held so far are complete; they go out once they reach
// blockMinimum bytes. False after a failed write, with errno set.
bool markRowsComplete(rowBlocks& blocks);

// Writes the complete rows held, whatever their size (the input is about to
// wait, or the program is about to end by a signal); a row in progress stays
// held. False after a failed write, with errno set.
bool writeCompleteRows(rowBlocks& blocks);

// Writes everything held, at the end of the run. False after a failed
// write, with errno set.
bool writeAllHeld(rowBlocks& blocks);

// The stream buffer that a conversion writes to in the buffered mode. A
// std::streambuf subclass is the standard library's one way to learn of a
// stream's flush; it keeps no state of its own and hands each call to the
// functions above.
struct rowBlockBuffer : std::streambuf {
  explicit rowBlockBuffer(rowBlocks& into) : blocks(into) {}
  rowBlocks& blocks;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;
  int sync() override;
};
