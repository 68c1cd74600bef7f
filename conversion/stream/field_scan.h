// Finding the end of a comma-delimited field: the first ',', LF or CR; and
// the bits of 64 bytes of a delimited line that the table's quick lines
// read (lineBitsIn64).
//
// Private to the stream wing (stream/); tests may include it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if DELIM2SVM_X86_PATHS
#include <immintrin.h>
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

#if DELIM2SVM_X86_PATHS
// The processor features the AVX2 forms below are compiled for: each
// function that uses them carries this target, and runs only where
// byteScanSupported(byteScan::avx2) holds.
#define DELIM2SVM_AVX2_TARGET gnu::target("avx2,bmi,bmi2")

// fieldStopsIn64 in two 32-byte steps.
[[DELIM2SVM_AVX2_TARGET, gnu::always_inline]] inline std::uint64_t fieldStopsIn32Avx2(
    const char* p) noexcept {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hits = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(',')),
                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))),
      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}
[[DELIM2SVM_AVX2_TARGET]] inline std::uint64_t fieldStopsIn64Avx2(
    const char* p) noexcept {
  return fieldStopsIn32Avx2(p) | fieldStopsIn32Avx2(p + 32) << 32;
}
#endif

// What the table's quick lines need to know of 64 bytes of a delimited
// line, one bit a byte (bit i for p[i]). A line ends at its LF: the vector
// forms may leave every bit past the 16 or 32 bytes that hold the first LF
// 0, and short lines take one vector step instead of two or four.
struct lineBits {
  std::uint64_t stops;      // the delimiter, LF and CR: where a field ends
  std::uint64_t others;     // a quote, a blank or another control byte that is not a stop
  std::uint64_t nonDigits;  // every byte but 0 to 9
  std::uint64_t points;     // '.'
  std::uint64_t lineFeeds;  // LF
  std::uint64_t returns;    // CR
  std::uint64_t signs;      // '+' and '-'
  std::uint64_t exponents;  // 'e' and 'E'
};

// lineBitsIn64 eight bytes at a time, for processors without SSE2 (and for
// the tests, which run every form). Each test gives the high bit of each
// byte, exactly, then the bits are gathered in memory order.
inline lineBits lineBitsIn64ByWords(const char* p, char delimiter) noexcept {
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Fu;
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  auto zeroBytes = [](std::uint64_t x) { return ~(((x & lows) + lows) | x) & highs; };
  // Bytes below n (n at most 0x80): no high bit, and no carry into it from
  // adding 0x80 - n to the low seven bits.
  auto below = [](std::uint64_t x, std::uint64_t n) {
    return ~(((x & lows) + ones * (0x80 - n)) | x) & highs;
  };
  lineBits bits{0, 0, 0, 0, 0, 0, 0, 0};
  for (int offset = 0; offset < 64; offset += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + offset, 8);
    const std::uint64_t stops = zeroBytes(word ^ (ones * static_cast<unsigned char>(delimiter))) |
                                zeroBytes(word ^ (ones * '\n')) | zeroBytes(word ^ (ones * '\r'));
    const std::uint64_t others =
        (zeroBytes(word ^ (ones * '"')) | below(word, ' ' + 1)) & ~stops;
    const std::uint64_t digits = below(word ^ (ones * '0'), 10);
    const std::uint64_t points = zeroBytes(word ^ (ones * '.'));
    const std::uint64_t lineFeeds = zeroBytes(word ^ (ones * '\n'));
    const std::uint64_t returns = zeroBytes(word ^ (ones * '\r'));
    const std::uint64_t signs = zeroBytes(word ^ (ones * '+')) | zeroBytes(word ^ (ones * '-'));
    const std::uint64_t exponents = zeroBytes((word | (ones * 0x20)) ^ (ones * 'e'));
    for (int i = 0; i < 8; ++i) {  // each byte's flag to its bit, in memory order
      const int shift = std::endian::native == std::endian::little ? 8 * i + 7 : 8 * (7 - i) + 7;
      const int bit = offset + i;
      bits.stops |= (stops >> shift & 1) << bit;
      bits.others |= (others >> shift & 1) << bit;
      bits.nonDigits |= (~digits >> shift & 1) << bit;
      bits.points |= (points >> shift & 1) << bit;
      bits.lineFeeds |= (lineFeeds >> shift & 1) << bit;
      bits.returns |= (returns >> shift & 1) << bit;
      bits.signs |= (signs >> shift & 1) << bit;
      bits.exponents |= (exponents >> shift & 1) << bit;
    }
  }
  return bits;
}

#if defined(__SSE2__)
// lineBitsIn64 in four 16-byte steps: SSE2 is part of every x86-64.
inline lineBits lineBitsIn64(const char* p, char delimiter) noexcept {
  lineBits bits{0, 0, 0, 0, 0, 0, 0, 0};
  for (int quarter = 0; quarter < 4 && bits.lineFeeds == 0; ++quarter) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * quarter));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(delimiter)),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    const __m128i controlOrSpace = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
    const __m128i others = _mm_andnot_si128(
        stops, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), controlOrSpace));
    const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
    const int shift = 16 * quarter;
    const auto bitsOf = [](__m128i v) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(v))};
    };
    bits.stops |= bitsOf(stops) << shift;
    bits.others |= bitsOf(others) << shift;
    bits.nonDigits |= (bitsOf(digits) ^ 0xFFFF) << shift;
    bits.points |= bitsOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))) << shift;
    bits.lineFeeds |= bitsOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))) << shift;
    bits.returns |= bitsOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))) << shift;
    bits.signs |= bitsOf(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))))
                  << shift;
    bits.exponents |= bitsOf(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)),
                                            _mm_set1_epi8('e')))
                      << shift;
  }
  return bits;
}
#else
inline lineBits lineBitsIn64(const char* p, char delimiter) noexcept {
  return lineBitsIn64ByWords(p, delimiter);
}
#endif

// The stops, LFs and CRs of lineBitsIn64 alone (its other bits 0): for a
// line already checked, whose fields are only to be found.
#if defined(__SSE2__)
inline lineBits lineStopsIn64(const char* p, char delimiter) noexcept {
  lineBits bits{0, 0, 0, 0, 0, 0, 0, 0};
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * quarter));
    const __m128i lineFeeds = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    const __m128i returns = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(delimiter)), lineFeeds), returns);
    const int shift = 16 * quarter;
    bits.stops |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(stops))} << shift;
    bits.lineFeeds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(lineFeeds))}
                      << shift;
    bits.returns |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(returns))} << shift;
  }
  return bits;
}
#else
inline lineBits lineStopsIn64(const char* p, char delimiter) noexcept {
  const lineBits all = lineBitsIn64ByWords(p, delimiter);
  return {all.stops, 0, 0, 0, all.lineFeeds, all.returns, 0, 0};
}
#endif

#if DELIM2SVM_X86_PATHS
// The delimiters, LFs and CRs of 32 bytes into bits from shift on; returns
// the stops (any of the three), which lineBitsIn32Avx2 needs again.
[[DELIM2SVM_AVX2_TARGET, gnu::always_inline]] inline __m256i stopsIn32Avx2(__m256i bytes,
                                                                         char delimiter,
                                                                         lineBits& bits,
                                                                         int shift) noexcept {
  const __m256i lineFeeds = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'));
  const __m256i returns = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'));
  const __m256i stops = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(delimiter)), lineFeeds), returns);
  bits.stops |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(stops))} << shift;
  bits.lineFeeds |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lineFeeds))}
                    << shift;
  bits.returns |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(returns))} << shift;
  return stops;
}

// lineBitsIn64 in two 32-byte steps.
[[DELIM2SVM_AVX2_TARGET, gnu::always_inline]] inline void lineBitsIn32Avx2(const char* p,
                                                                         char delimiter,
                                                                         lineBits& bits,
                                                                         int shift) noexcept {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i stops = stopsIn32Avx2(bytes, delimiter, bits, shift);
  const __m256i signs = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('+')),
                                        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('-')));
  const __m256i controlOrSpace =
      _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(' ')), bytes);
  const __m256i others = _mm256_andnot_si256(
      stops, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')), controlOrSpace));
  const __m256i offsets = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m256i digits = _mm256_cmpeq_epi8(_mm256_min_epu8(offsets, _mm256_set1_epi8(9)), offsets);
  const __m256i points = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('.'));
  bits.others |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(others))} << shift;
  bits.nonDigits |= std::uint64_t{~static_cast<std::uint32_t>(_mm256_movemask_epi8(digits))}
                    << shift;
  bits.points |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(points))} << shift;
  bits.signs |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(signs))} << shift;
  const __m256i exponents =
      _mm256_cmpeq_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('e'));
  bits.exponents |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(exponents))}
                    << shift;
}
[[DELIM2SVM_AVX2_TARGET]] inline lineBits lineBitsIn64Avx2(
    const char* p, char delimiter) noexcept {
  lineBits bits{0, 0, 0, 0, 0, 0, 0, 0};
  lineBitsIn32Avx2(p, delimiter, bits, 0);
  if (bits.lineFeeds == 0) lineBitsIn32Avx2(p + 32, delimiter, bits, 32);
  return bits;
}

// lineStopsIn64 in two 32-byte steps.
[[DELIM2SVM_AVX2_TARGET, gnu::always_inline]] inline void lineStopsIn32Avx2(const char* p,
                                                                          char delimiter,
                                                                          lineBits& bits,
                                                                          int shift) noexcept {
  stopsIn32Avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), delimiter, bits, shift);
}
[[DELIM2SVM_AVX2_TARGET]] inline lineBits lineStopsIn64Avx2(const char* p,
                                                           char delimiter) noexcept {
  lineBits bits{0, 0, 0, 0, 0, 0, 0, 0};
  lineStopsIn32Avx2(p, delimiter, bits, 0);
  lineStopsIn32Avx2(p + 32, delimiter, bits, 32);
  return bits;
}
#endif
