// Compares writeNumberText with referenceNumberText for all 2^32 floats
// widened to double (NaNs and infinities skipped), on every hardware thread.
//
//   exhaustive_number_text [start [count]]
//
// start and count are positions in the sweep order (default: all 2^32). The
// order visits bit pattern (position * 2654435761) mod 2^32: the multiplier
// is an odd prime, so every pattern comes once, and a slice from anywhere
// samples all exponents instead of one narrow band.
// Prints every mismatch as %a plus both texts; exits 1 when there was one.

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "numbers/number_text.h"
#include "reference.h"

namespace {

constexpr std::uint64_t patternCount = std::uint64_t{1} << 32;
constexpr std::uint32_t strideMultiplier = 2654435761u;
// Positions handed to a thread at a time.
constexpr std::uint64_t chunkSize = std::uint64_t{1} << 16;

bool parsePosition(const char* text, std::uint64_t& value) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc{} && ptr == end && value <= patternCount;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t start = 0;
  std::uint64_t count = patternCount;
  if (argc > 3 || (argc > 1 && !parsePosition(argv[1], start)) ||
      (argc > 2 && !parsePosition(argv[2], count))) {
    std::fprintf(stderr, "usage: %s [start [count]]   (positions 0 to 2^32)\n", argv[0]);
    return 2;
  }
  const std::uint64_t stop = std::min(patternCount, start + count);
  const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());

  std::atomic<std::uint64_t> next{start};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> skipped{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex outputLock;
  const auto began = std::chrono::steady_clock::now();

  auto sweep = [&] {
    for (;;) {
      const std::uint64_t from = next.fetch_add(chunkSize);
      if (from >= stop) return;
      const std::uint64_t to = std::min(from + chunkSize, stop);
      std::uint64_t chunkChecked = 0;
      for (std::uint64_t position = from; position < to; ++position) {
        const auto bits = static_cast<std::uint32_t>(position * strideMultiplier);
        const float single = std::bit_cast<float>(bits);
        if (!std::isfinite(single)) {
          skipped.fetch_add(1, std::memory_order_relaxed);
          continue;
        }
        const double value = single;
        char buffer[maxNumberTextLength + 16];
        const char* end = writeNumberText(buffer, value);
        const auto length = static_cast<std::size_t>(end - buffer);
        const std::string expected = referenceNumberText(value);
        ++chunkChecked;
        if (length > maxNumberTextLength || std::string_view(buffer, length) != expected) {
          mismatches.fetch_add(1, std::memory_order_relaxed);
          const std::lock_guard<std::mutex> lock(outputLock);
          std::printf("%a (float bits %08x): wrote \"%.*s\" (%zu chars), reference \"%s\"\n",
                      value, static_cast<unsigned>(bits),
                      static_cast<int>(std::min(length, sizeof buffer)), buffer, length,
                      expected.c_str());
          std::fflush(stdout);
        }
      }
      const std::uint64_t done = checked.fetch_add(chunkChecked) + chunkChecked;
      if ((from / chunkSize) % 1024 == 0) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
        const std::lock_guard<std::mutex> lock(outputLock);
        std::fprintf(stderr, "position %llu: %llu checked, %.0f s\n",
                     static_cast<unsigned long long>(from), static_cast<unsigned long long>(done),
                     elapsed.count());
      }
    }
  };

  std::vector<std::thread> threads;
  for (unsigned i = 0; i < threadCount; ++i) threads.emplace_back(sweep);
  for (std::thread& thread : threads) thread.join();

  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
  std::printf("positions %llu to %llu: %llu values checked, %llu NaN or infinite skipped, "
              "%llu mismatches, %.1f s on %u threads\n",
              static_cast<unsigned long long>(start), static_cast<unsigned long long>(stop),
              static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(skipped.load()),
              static_cast<unsigned long long>(mismatches.load()), elapsed.count(), threadCount);
  return mismatches.load() == 0 ? 0 : 1;
}
