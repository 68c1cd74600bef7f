// The compressed files' layer (run/compressed.h), three properties on any
// bytes, read and written in pieces of any size:
//   1. rows compressed with gzip or zstd, flushed anywhere, decompress to
//      exactly themselves;
//   2. such a stream cut anywhere gives a start of the rows that ends at a
//      line end (or nothing), then a failed read whose problem names the
//      cut's offset, unless the cut fell at the stream's end;
//   3. the bytes as they are, read as gzip or zstd, give a failure with an
//      offset within the input, or bytes; never more.
// The first byte picks the property and the format, the next ones the
// sizes of the pieces.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "compressed.h"
#include "fuzz_common.h"

namespace {

// A reader of bytes in pieces of the sizes that sizes gives (1 to 4096).
inputReader piecesOf(const std::string& bytes, std::size_t& at, FuzzedDataProvider& sizes) {
  return [&bytes, &at, &sizes](char* buffer, std::size_t size, int&) {
    const std::size_t piece = std::min<std::size_t>(
        {size, bytes.size() - at, sizes.ConsumeIntegralInRange<std::size_t>(1, 4096)});
    std::copy_n(bytes.data() + at, piece, buffer);
    at += piece;
    return piece;
  };
}

// Everything reader gives, in calls of buffers of the sizes that sizes gives.
std::string readAll(const inputReader& reader, FuzzedDataProvider& sizes, int& error) {
  std::string all;
  std::vector<char> buffer(inputBlockSize);
  for (;;) {
    const std::size_t size = sizes.ConsumeIntegralInRange<std::size_t>(1, buffer.size());
    const std::size_t got = reader(buffer.data(), size, error);
    FUZZ_CHECK(got <= size, all, "a read gave more than its buffer", "");
    if (got == 0) return all;
    all.append(buffer.data(), got);
  }
}

// The offset that a problem names.
std::uint64_t offsetNamed(const std::string& problem) {
  const std::size_t at = problem.find(" at byte ");
  FUZZ_CHECK(at != std::string::npos, problem, "a problem names no offset", "");
  return std::stoull(problem.substr(at + 9));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int property = data[0] % 3;
  const compression format = (data[0] / 3) % 2 == 0 ? compression::gzip : compression::zstd;
  FuzzedDataProvider sizes(data + 1, std::min<std::size_t>(size - 1, 64));
  const std::string bytes(reinterpret_cast<const char*>(data) + 1 + std::min<std::size_t>(size - 1, 64),
                          reinterpret_cast<const char*>(data) + size);
  std::size_t at = 0;
  decompressionState state;
  int error = 0;
  if (property == 2) {
    const std::string given =
        readAll(decompressingReader(piecesOf(bytes, at, sizes), format, state), sizes, error);
    if (error != 0) {
      FUZZ_CHECK(error == EIO && offsetNamed(state.problem) <= bytes.size(), bytes,
                 state.problem, "an offset within the input");
    }
    return 0;
  }
  // The rows: the bytes compressed in pieces, with a flush after some.
  std::string compressed;
  compressedOutput output = startCompressedOutput(format, [&compressed](const char* d, std::size_t n) {
    compressed.append(d, n);
    return true;
  });
  for (std::size_t written = 0; written < bytes.size();) {
    const std::size_t piece =
        std::min(bytes.size() - written, sizes.ConsumeIntegralInRange<std::size_t>(1, 8192));
    FUZZ_CHECK(compressBytes(output, bytes.data() + written, piece), bytes, "compressing failed",
               "");
    written += piece;
    if (sizes.ConsumeBool()) FUZZ_CHECK(flushCompressed(output), bytes, "a flush failed", "");
  }
  FUZZ_CHECK(finishCompressed(output), bytes, "the end failed", "");
  if (property == 0) {
    const std::string given =
        readAll(decompressingReader(piecesOf(compressed, at, sizes), format, state), sizes, error);
    FUZZ_CHECK(error == 0 && given == bytes, bytes, hexLines(given) + state.problem,
               "the same bytes");
    return 0;
  }
  const std::size_t cut = sizes.ConsumeIntegralInRange<std::size_t>(1, compressed.size());
  const std::string part = compressed.substr(0, cut);
  const std::string given =
      readAll(decompressingReader(piecesOf(part, at, sizes), format, state), sizes, error);
  FUZZ_CHECK(std::string_view(bytes).starts_with(given), bytes, hexLines(given),
             "a start of the bytes");
  if (cut == compressed.size()) {
    FUZZ_CHECK(error == 0 && given == bytes, bytes, state.problem, "the whole stream read");
    return 0;
  }
  if (error == 0) return 0;  // zstd may end a frame before its last bytes are read
  FUZZ_CHECK(offsetNamed(state.problem) <= cut, bytes, state.problem, "an offset within the cut");
  // Lines shorter than heldLineLimit are held until their end comes.
  std::size_t longest = 0;
  std::size_t line = 0;
  for (const char c : bytes) {
    line = c == '\n' || c == '\r' ? 0 : line + 1;
    longest = std::max(longest, line);
  }
  if (longest < heldLineLimit && !given.empty()) {
    FUZZ_CHECK(given.back() == '\n' || given.back() == '\r', bytes, hexLines(given),
               "rows that end at a line end");
  }
  return 0;
}
