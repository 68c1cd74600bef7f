#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "conversion.h"
#include "streaming.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first ',', LF or CR in [cur, end), or end. Reads up to 15 bytes past
// end, which the block's padding holds.
const char* findFieldEnd(const char* cur, const char* end) noexcept {
#if defined(__SSE2__)
  // SSE2 is part of every x86-64: 16 bytes per step, one branch per step.
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (; cur < end; cur += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, lineFeed)),
                     _mm_cmpeq_epi8(bytes, carriageReturn));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) {
      const char* const hit = cur + __builtin_ctz(mask);
      return hit < end ? hit : end;
    }
  }
  return end;
#else
  // Eight bytes per step elsewhere: a byte of x is zero exactly where the
  // word has the byte searched for, and (x - 0x01..) & ~x & 0x80.. marks the
  // lowest such byte (and maybe ones above it, which do not matter).
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  auto zeroBytes = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
  for (; cur < end; cur += 8) {
    std::uint64_t word;
    std::memcpy(&word, cur, 8);
    const std::uint64_t found =
        zeroBytes(word ^ (ones * ',')) | zeroBytes(word ^ (ones * '\n')) |
        zeroBytes(word ^ (ones * '\r'));
    if (found != 0) {
      for (const char* p = cur; p < cur + 8; ++p)  // byte order decides which bit comes first
        if (*p == ',' || *p == '\n' || *p == '\r') return p < end ? p : end;
    }
  }
  return end;
#endif
}

// One field, copied as text up to its delimiter: the comma for every value
// but a row's last, the line end for the last. A CR directly before a LF is
// part of the line end; any other CR is text.
valueOutcome readField(blockInput& input, rowOutput& row, valuePlace place) {
  valueOutcome outcome;
  if (place == valuePlace::label && input.cur == input.end && !refill(input)) {
    outcome.read = valueRead::noValue;  // nothing left where a row begins
    return outcome;
  }
  const char delimiter = place == valuePlace::last ? '\n' : ',';
  const char otherDelimiter = place == valuePlace::last ? ',' : '\n';
  for (;;) {
    if (input.cur == input.end && !refill(input)) {
      outcome.inputEnded = true;
      return outcome;
    }
    const char* const stop = findFieldEnd(input.cur, input.end);
    if (!appendBytes(row, input.cur, static_cast<std::size_t>(stop - input.cur))) return outcome;
    input.cur = stop;
    if (stop == input.end) continue;
    const char c = *input.cur++;
    if (c == delimiter) return outcome;
    if (c == '\r') {
      if (input.cur == input.end && !refill(input)) {
        outcome.inputEnded = true;
      } else if (*input.cur == '\n') {
        continue;
      }
    } else if (c == otherDelimiter) {
      outcome.offLine = true;
    }
    if (!makeRoom(row, 1)) return outcome;
    *row.out++ = c;
    if (outcome.inputEnded) return outcome;
  }
}

}  // namespace

conversionResult formatCommaDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  return streamRows(inFile, outFile, rowLength, zeroLabel, progress, blockSize, 0,
                    [](blockInput& input, rowOutput& row, valuePlace place, std::string&) {
                      return readField(input, row, place);
                    });
}
