#include "row_blocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Writes the first size bytes held and moves the rest to the front.
bool writeHeld(rowBlocks& blocks, std::size_t size) {
  if (blocks.error != 0) {
    errno = blocks.error;
    return false;
  }
  if (size == 0) return true;
  errno = 0;
  if (!blocks.write(blocks.held.data(), size)) {
    blocks.error = errno != 0 ? errno : EIO;
    errno = blocks.error;
    return false;
  }
  // What is written is whole rows, up to the complete ones held, and then
  // at most the start of a row in progress.
  if (blocks.complete != 0) blocks.wholeRows = blocks.written + blocks.complete;
  blocks.written += size;
  std::memmove(blocks.held.data(), blocks.held.data() + size, blocks.size - size);
  blocks.size -= size;
  blocks.complete = blocks.complete > size ? blocks.complete - size : 0;
  return true;
}

}  // namespace

rowBlocks blocksWritingWith(blockWriter write) {
  rowBlocks blocks;
  blocks.write = std::move(write);
  blocks.held.resize(blockCapacity);
  return blocks;
}

bool appendToBlock(rowBlocks& blocks, const char* data, std::size_t size) {
  if (blocks.error != 0) {
    errno = blocks.error;
    return false;
  }
  if (blocks.size == 0 && size > blockMinimum && size <= blockCapacity) {
    // Nothing held and a block's worth at once (a long line's piece, a
    // long row whole): the bytes go out straight from where they are, as
    // the block they would fill, not copied into it first (on a line of 2
    // million values, a copy of its 35 MB row). The streaming core's pieces
    // (rowBufferSize, no more than blockMinimum) are held as before.
    errno = 0;
    if (!blocks.write(data, size)) {
      blocks.error = errno != 0 ? errno : EIO;
      errno = blocks.error;
      return false;
    }
    blocks.written += size;
    return true;
  }
  while (size != 0) {
    if (blocks.size == blocks.held.size() && !writeHeld(blocks, blocks.size)) return false;
    const std::size_t part = std::min(size, blocks.held.size() - blocks.size);
    std::memcpy(blocks.held.data() + blocks.size, data, part);
    blocks.size += part;
    data += part;
    size -= part;
  }
  return true;
}

bool markRowsComplete(rowBlocks& blocks) {
  // Nothing held: every byte written is of whole rows, those written
  // straight (appendToBlock) too.
  if (blocks.size == 0 && blocks.error == 0) blocks.wholeRows = blocks.written;
  blocks.complete = blocks.size;
  if (blocks.complete >= blockMinimum) return writeHeld(blocks, blocks.complete);
  return writeHeld(blocks, 0);
}

bool writeCompleteRows(rowBlocks& blocks) { return writeHeld(blocks, blocks.complete); }

bool writeAllHeld(rowBlocks& blocks) { return writeHeld(blocks, blocks.size); }

std::streamsize rowBlockBuffer::xsputn(const char* data, std::streamsize size) {
  if (size <= 0) return 0;
  return appendToBlock(blocks, data, static_cast<std::size_t>(size)) ? size : 0;
}

rowBlockBuffer::int_type rowBlockBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return appendToBlock(blocks, &byte, 1) ? c : traits_type::eof();
}

int rowBlockBuffer::sync() { return markRowsComplete(blocks) ? 0 : -1; }
