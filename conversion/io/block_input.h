// Block input: the input of a conversion read in blocks, with room before
// and after them for vector scans, and the byte order mark at its start.
// Private to the conversion target: its wings (numbers/, io/, stream/,
// table/) include it, and tests, fuzzers and benchmarks may; front ends see
// io.h only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "io.h"

// Readable bytes kept after the end of the input in the block: a scan may
// look at a whole 64-byte vector that starts before the end. The first of
// them is always 0, which no number or field scan stops on silently.
inline constexpr std::size_t blockPadding = 64;

// Bytes kept in front of the block's first byte, so that a vector may end
// anywhere in the block (number_paths.h: tokenLookBehind).
inline constexpr std::size_t blockFrontRoom = 32;

// Buffers of at least this size are advised (memoryAdvice) before use, and
// aligned to the size of a huge page on x86-64 (2 MiB).
inline constexpr std::size_t advisedSize = std::size_t{4} << 20;
inline constexpr std::align_val_t advisedAlignment{std::size_t{2} << 20};

// The allocator of held bytes: its elements are left uninitialised (a read
// fills them: zero-filling a long line's block first cost a pass over
// it), and a large allocation is advised before anything touches it.
template <class T>
struct heldAllocator {
  using value_type = T;
  memoryAdvice advise = nullptr;

  heldAllocator() = default;
  explicit heldAllocator(memoryAdvice given) : advise(given) {}
  template <class U>
  heldAllocator(const heldAllocator<U>& other) : advise(other.advise) {}  // NOLINT

  // An advised allocation starts at a multiple of advisedAlignment, so that
  // huge pages can back it from its first byte.
  T* allocate(std::size_t n) {
    if (advise == nullptr || n * sizeof(T) < advisedSize) return std::allocator<T>{}.allocate(n);
    if (n > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>{}))
      throw std::bad_array_new_length();
    T* const p = static_cast<T*>(::operator new(n * sizeof(T), advisedAlignment));
    advise(p, n * sizeof(T));
    return p;
  }
  void deallocate(T* p, std::size_t n) {
    if (advise == nullptr || n * sizeof(T) < advisedSize) {
      std::allocator<T>{}.deallocate(p, n);
      return;
    }
    ::operator delete(p, advisedAlignment);
  }
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Arguments>
  void construct(U* p, Arguments&&... arguments) {
    ::new (static_cast<void*>(p)) U(std::forward<Arguments>(arguments)...);
  }
  template <class U>
  bool operator==(const heldAllocator<U>& other) const {
    return advise == other.advise;
  }
};

// The bytes of a block.
using heldBytes = std::vector<char, heldAllocator<char>>;

// The input side: the current block, its unread part [cur, end), and what
// the reads so far gave. *end is always 0 (see blockPadding).
struct blockInput {
  const inputReader& read;
  heldBytes block;
  std::size_t blockSize;
  const char* cur;
  const char* end;
  std::uint64_t bytesRead;
  int readError;  // the errno value of a failed read, else 0
  bool ended;     // the input ended or failed: it is not read again
};

// The UTF-8 byte order mark that spreadsheets put at the start of a file
// saved as "CSV UTF-8". It is not data: skipped at the very start of the
// input, and nowhere else.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Reads what one read gives, up to size bytes, into the block after the
// `kept` bytes already at its start, and makes them [cur, end) with the 0
// after them. Returns how many bytes the read gave: 0 at the end of the
// input or when the read failed (readError then set), and for good after
// either, since a terminal would wait for more input after its end.
inline std::size_t loadBlock(blockInput& input, std::size_t kept, std::size_t size) {
  char* const first = input.block.data() + blockFrontRoom;
  std::size_t n = 0;
  if (!input.ended) n = input.read(first + kept, size, input.readError);
  if (n == 0) input.ended = true;
  std::fill_n(first + kept + n, blockPadding, '\0');
  input.cur = first;
  input.end = first + kept + n;
  input.bytesRead += n;
  return n;
}

// Loads the next block. False at the end of the input or when the read
// failed; [cur, end) is then empty.
inline bool refill(blockInput& input) { return loadBlock(input, 0, input.blockSize) != 0; }

// The first load of the input: reads go on while what came is the start of
// a byte order mark (the block has room for its three bytes whatever the
// block size), so that a mark is seen whole, and past one that the input
// begins with.
inline void loadFirstBlock(blockInput& input) {
  const std::size_t largestLoad = std::max(input.blockSize, byteOrderMark.size());
  std::size_t loaded = loadBlock(input, 0, largestLoad);
  while (loaded != 0 && loaded < byteOrderMark.size() &&
         byteOrderMark.starts_with(std::string_view(input.cur, loaded))) {
    const std::size_t more = loadBlock(input, loaded, largestLoad - loaded);
    if (more == 0) break;
    loaded += more;
  }
  if (std::string_view(input.cur, static_cast<std::size_t>(input.end - input.cur))
          .starts_with(byteOrderMark))
    input.cur += byteOrderMark.size();
}


// The input of a run, its first block loaded: a block of blockSize bytes
// (at least a byte order mark's three) with the room kept before and after
// it.
inline blockInput startInput(const inputReader& read, std::size_t blockSize,
                             memoryAdvice advise = nullptr) {
  const std::size_t largestLoad = std::max(blockSize, byteOrderMark.size());
  blockInput input{read,
                   heldBytes(blockFrontRoom + largestLoad + blockPadding,
                             heldAllocator<char>(advise)),
                   blockSize, nullptr, nullptr, 0, 0, false};
  std::fill_n(input.block.data(), blockFrontRoom, '\0');
  loadFirstBlock(input);
  return input;
}
