// The floor of bench/run: what any converter that writes each completed row
// at once must at least do, and nothing more.
//
//   floor INPUT EXPECTED OUTPUT
//
// reads INPUT in 64 KiB blocks and writes the known result EXPECTED to
// OUTPUT one row per write(2), keeping pace with the input (after each block
// the rows up to the same fraction of EXPECTED go out), as a streaming
// converter would. Nothing is parsed, formatted or checked.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 16;

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor INPUT EXPECTED OUTPUT\n");
    return 2;
  }
  const int input = open(argv[1], O_RDONLY);
  const int expected = open(argv[2], O_RDONLY);
  const int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  struct stat inputStat {};
  struct stat expectedStat {};
  if (input < 0 || expected < 0 || output < 0 || fstat(input, &inputStat) != 0 ||
      fstat(expected, &expectedStat) != 0) {
    std::perror("floor");
    return 1;
  }
  const auto inputSize = static_cast<double>(inputStat.st_size);
  const auto expectedSize = static_cast<double>(expectedStat.st_size);

  std::vector<char> block(blockSize);
  // The known rows, read in blocks as well: [rowsBegin, rowsEnd) is what is
  // held; a row that crosses a block moves to the front before the next.
  std::vector<char> rows(2 * blockSize);
  std::size_t rowsBegin = 0;
  std::size_t rowsEnd = 0;
  bool expectedEnded = false;
  double inputRead = 0;
  double written = 0;
  for (;;) {
    const ssize_t n = read(input, block.data(), block.size());
    if (n < 0) {
      std::perror("floor: read");
      return 1;
    }
    inputRead += static_cast<double>(n);
    const double target = n == 0 ? expectedSize : expectedSize * inputRead / inputSize;
    while (written < target) {
      const char* const held = rows.data() + rowsBegin;
      const auto* lineEnd =
          static_cast<const char*>(std::memchr(held, '\n', rowsEnd - rowsBegin));
      std::size_t rowSize = lineEnd == nullptr ? 0 : static_cast<std::size_t>(lineEnd + 1 - held);
      if (lineEnd == nullptr) {
        if (expectedEnded) {
          rowSize = rowsEnd - rowsBegin;  // a last row without a line end
          if (rowSize == 0) break;
        } else {
          std::memmove(rows.data(), held, rowsEnd - rowsBegin);
          rowsEnd -= rowsBegin;
          rowsBegin = 0;
          if (rowsEnd + blockSize > rows.size()) rows.resize(rowsEnd + blockSize);
          const ssize_t got = read(expected, rows.data() + rowsEnd, blockSize);
          if (got < 0) {
            std::perror("floor: read");
            return 1;
          }
          expectedEnded = got == 0;
          rowsEnd += static_cast<std::size_t>(got);
          continue;
        }
      }
      if (!writeAll(output, held, rowSize)) {
        std::perror("floor: write");
        return 1;
      }
      written += static_cast<double>(rowSize);
      rowsBegin += rowSize;
    }
    if (n == 0) break;
  }
  return close(output) == 0 ? 0 : 1;
}
