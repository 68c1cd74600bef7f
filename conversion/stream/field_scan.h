// Finding the end of a comma-delimited field: the first ',', LF or CR.
//
// Private to the stream wing (stream/); tests may include it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Eight bytes per step, for processors without SSE2 (and for the tests,
// which run both forms): a byte of x is zero exactly where the word has the
// byte searched for, and (x - 0x01..) & ~x & 0x80.. is nonzero exactly when
// some byte is zero. Reads up to 7 bytes past end.
inline const char* findFieldEndByWords(const char* cur, const char* end) noexcept {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  auto zeroBytes = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
  for (; cur < end; cur += 8) {
    std::uint64_t word;
    std::memcpy(&word, cur, 8);
    const std::uint64_t found = zeroBytes(word ^ (ones * ',')) | zeroBytes(word ^ (ones * '\n')) |
                                zeroBytes(word ^ (ones * '\r'));
    if (found != 0) {
      for (const char* p = cur; p < cur + 8; ++p)  // byte order decides which bit comes first
        if (*p == ',' || *p == '\n' || *p == '\r') return p < end ? p : end;
    }
  }
  return end;
}

#if defined(__SSE2__)
// The ',', LF and CR among the 16 bytes at p, one bit a byte (bit i for
// p[i]). SSE2 is part of every x86-64.
inline unsigned fieldStopsIn16(const char* p) noexcept {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// The first ',', LF or CR in [cur, end), or end. Reads up to 15 bytes past
// end, which the conversion's block padding holds.
inline const char* findFieldEnd(const char* cur, const char* end) noexcept {
#if defined(__SSE2__)
  // 16 bytes per step, one branch per step.
  for (; cur < end; cur += 16) {
    const unsigned mask = fieldStopsIn16(cur);
    if (mask != 0) {
      const char* const hit = cur + std::countr_zero(mask);
      return hit < end ? hit : end;
    }
  }
  return end;
#else
  return findFieldEndByWords(cur, end);
#endif
}

// Every ',', LF and CR among the 64 bytes at p, one bit a byte (bit i for
// p[i]). The conversion's quick step scans a window once and finds the
// fields that start in it by shifting, instead of scanning again for each.
inline std::uint64_t fieldStopsIn64ByWords(const char* p) noexcept {
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Fu;
  constexpr std::uint64_t ones = 0x0101010101010101u;
  // The high bit of each byte that is zero, exactly (no borrow between bytes).
  auto zeroBytes = [](std::uint64_t x) { return ~(((x & lows) + lows) | x) & ~lows; };
  std::uint64_t stops = 0;
  for (int offset = 0; offset < 64; offset += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + offset, 8);
    const std::uint64_t found = zeroBytes(word ^ (ones * ',')) | zeroBytes(word ^ (ones * '\n')) |
                                zeroBytes(word ^ (ones * '\r'));
    for (int i = 0; i < 8; ++i) {  // each byte's flag to its bit, in memory order
      const int shift = std::endian::native == std::endian::little ? 8 * i + 7 : 8 * (7 - i) + 7;
      stops |= (found >> shift & 1) << (offset + i);
    }
  }
  return stops;
}

inline std::uint64_t fieldStopsIn64(const char* p) noexcept {
#if defined(__SSE2__)
  std::uint64_t stops = 0;
  for (int quarter = 0; quarter < 4; ++quarter)
    stops |= std::uint64_t{fieldStopsIn16(p + 16 * quarter)} << (16 * quarter);
  return stops;
#else
  return fieldStopsIn64ByWords(p);
#endif
}
