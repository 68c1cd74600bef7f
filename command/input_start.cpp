/*
 * Reads only as much of the input as it takes to tell its format, then replays those bytes ahead
 * of the file's own reads, so that the conversion sees one unbroken stream.
 */
#include "input_start.h"

#include <algorithm>
#include <cstring>

#include "platform.h"

inputStart readInputStart(int file) {
  inputStart start;
  // As large as a block of the conversion, so that a regular file's first
  // block is what it was without the look.
  start.bytes.resize(inputBlockSize);
  std::size_t held = 0;
  do {
    const std::size_t got =
        readInput(file, start.bytes.data() + held, start.bytes.size() - held, start.error);
    if (got == 0) {
      start.ended = true;
      break;
    }
    held += got;
  } while (held < start.bytes.size() &&
           needsMoreToDecide(std::string_view(start.bytes.data(), held)));
  start.bytes.resize(held);
  start.format = compressionOfStart(start.bytes);
  return start;
}

inputReader readerAfterStart(int file, inputStart& start) {
  return [file, &start](char* buffer, std::size_t size, int& error) {
    if (!start.bytes.empty()) {
      const std::size_t n = std::min(size, start.bytes.size());
      std::memcpy(buffer, start.bytes.data(), n);
      start.bytes.erase(0, n);
      if (start.bytes.empty()) start.bytes.shrink_to_fit();
      return n;
    }
    // Reached only once the held bytes are given back, so a read that failed during the look is
    // reported after the data that came before it. No further read follows that end.
    if (start.ended) {
      error = start.error;
      return std::size_t{0};
    }
    return readInput(file, buffer, size, error);
  };
}
