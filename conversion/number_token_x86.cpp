// The vector deciders of number tokens, for x86-64 processors with AVX2 or
// AVX-512. Each function carries its own target attribute, so that nothing
// else in the program is compiled for these instruction sets: the program
// runs on any x86-64, and the conversion calls these only after checking
// the processor (bestNumberPath).
//
// A token is taken whole here when it is a run of at most 31 bytes up to the
// next white space of the form [sign] digits [. digits], at least one digit:
// every such run is a number that the exact path reads to the same end. Its
// digits are turned into an integer in one pass over a 32-byte vector that
// holds the token right-aligned, its point squeezed out:
//   offsets = bytes - '0'; the bytes before the point move one place on;
//   every place before the first digit is zeroed;
//   pairs (x10 + y), fours (x100 + y), eights (x10000 + y): four eight-digit
//   groups, the value of up to 32 digits.
// Up to 19 significant digits fit 64 bits; then decideFromDigits decides as
// the portable path does. Anything else (an exponent, a longer run, two
// points, a stray byte, the 0 byte after the block) returns nullptr, and the
// exact path reads the token.

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "number_paths.h"
#include "number_token.h"

namespace {

#define DELIM2SVM_AVX2 __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt")))
#define DELIM2SVM_AVX512 \
  __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt,avx512f,avx512bw,avx512vl")))

// The number of decimal digits of value, which is not 0.
[[gnu::always_inline]] inline int decimalDigits(std::uint64_t value) {
  // bit width * log10(2), at most one short of the count
  const int guess = (64 - std::countl_zero(value)) * 1233 >> 12;
  return guess + (value >= numberTokenDetail::powersOfTen[guess] ? 1 : 0);
}

// The integer that the 32 digit values (0 to 9, the first the most
// significant) spell, when it fits 19 digits; false when it does not.
[[gnu::always_inline]] DELIM2SVM_AVX2 inline bool digitsValue(__m256i values,
                                                            std::uint64_t& value) {
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x010A));
  const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
  const __m256i packed = _mm256_packus_epi32(fours, fours);
  const __m256i eights = _mm256_madd_epi16(packed, _mm256_set1_epi32(0x00012710));
  const auto high = static_cast<std::uint64_t>(_mm256_extract_epi64(eights, 0));
  const auto low = static_cast<std::uint64_t>(_mm256_extract_epi64(eights, 2));
  const std::uint64_t group0 = high & 0xFFFFFFFFu;  // the first eight digits
  const std::uint64_t group1 = high >> 32;
  const std::uint64_t group2 = low & 0xFFFFFFFFu;
  const std::uint64_t group3 = low >> 32;
  if (group0 != 0 || group1 >= 1000) return false;  // 20 digits or more
  value = (group1 * 100000000u + group2) * 100000000u + group3;
  return true;
}

// The vector with every byte moved one place on (byte i takes byte i - 1,
// byte 0 takes 0).
[[gnu::always_inline]] DELIM2SVM_AVX2 inline __m256i oneByteOn(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
}

// The rest of a decision once the token's digits are known.
[[gnu::always_inline]] inline bool finish(bool negative, std::uint64_t value, int fraction,
                                          char* out, char*& textEnd) {
  const int significant = value == 0 ? 0 : decimalDigits(value);
  return decideFromDigits(negative, value, significant, fraction, 0, out, textEnd);
}

}  // namespace

namespace {

// Decides the token [first, first + length), which is at most 31 bytes
// long, has tokenLookBehind readable bytes before it and is followed by
// white space. False when it is left to the other paths.
[[gnu::always_inline]] DELIM2SVM_AVX2 inline bool decideRunAvx2(const char* first, int length,
                                                               char* out, char*& textEnd) {
  const bool negative = *first == '-';
  const int signLength = *first == '-' || *first == '+' ? 1 : 0;
  // Where the token's digits begin in the right-aligned vector.
  const int from = 32 - length + signLength;
  if (from >= 32) return false;  // nothing, or a sign alone

  const char* const tokenEnd = first + length;
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tokenEnd - 32));
  const __m256i offsets = _mm256_sub_epi8(right, _mm256_set1_epi8('0'));
  const auto digits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_min_epu8(offsets, nine), offsets)));
  const auto points = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(right, _mm256_set1_epi8('.'))));
  const std::uint32_t body = ~std::uint32_t{0} << from;
  const std::uint32_t point = points & body;
  if (((digits | points) & body) != body || (digits & body) == 0 || (point & (point - 1)) != 0)
    return false;

  const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                         31);
  __m256i values = offsets;
  int fraction = 0;
  int firstDigit = from;
  if (point != 0) {
    const int at = std::countr_zero(point);
    fraction = 31 - at;
    const __m256i before = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(at + 1)), index);
    values = _mm256_blendv_epi8(offsets, oneByteOn(offsets), before);
    ++firstDigit;
  }
  values = _mm256_and_si256(
      values, _mm256_cmpgt_epi8(index, _mm256_set1_epi8(static_cast<char>(firstDigit - 1))));
  std::uint64_t value = 0;
  if (!digitsValue(values, value)) return false;
  return finish(negative, value, fraction, out, textEnd);
}

// The same with AVX-512's mask registers.
[[gnu::always_inline]] DELIM2SVM_AVX512 inline bool decideRunAvx512(const char* first,
                                                                   int length, char* out,
                                                                   char*& textEnd) {
  const bool negative = *first == '-';
  const int signLength = *first == '-' || *first == '+' ? 1 : 0;
  const int from = 32 - length + signLength;
  if (from >= 32) return false;  // nothing, or a sign alone

  const char* const tokenEnd = first + length;
  const std::uint32_t body = ~std::uint32_t{0} << from;
  // Only the token's own digits and point are loaded; the rest read as 0.
  const __m256i right = _mm256_maskz_loadu_epi8(body, tokenEnd - 32);
  const __m256i offsets = _mm256_sub_epi8(right, _mm256_set1_epi8('0'));
  const std::uint32_t digits = _mm256_mask_cmple_epu8_mask(body, offsets, _mm256_set1_epi8(9));
  const std::uint32_t point = _mm256_mask_cmpeq_epi8_mask(body, right, _mm256_set1_epi8('.'));
  if ((digits | point) != body || digits == 0 || (point & (point - 1)) != 0) return false;

  __m256i values = offsets;
  int fraction = 0;
  std::uint32_t kept = body;
  if (point != 0) {
    fraction = 31 - std::countr_zero(point);
    // Byte places up to the point's take the byte before them.
    values = _mm256_mask_blend_epi8(point | (point - 1), offsets, oneByteOn(offsets));
    kept <<= 1;
  }
  values = _mm256_maskz_mov_epi8(kept, values);
  std::uint64_t value = 0;
  if (!digitsValue(values, value)) return false;
  return finish(negative, value, fraction, out, textEnd);
}

// White space (' ', '\t'..'\r') in the 64 bytes at p, one bit a byte.
[[gnu::always_inline]] DELIM2SVM_AVX2 inline std::uint64_t spacesAvx2(const char* p) {
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m256i four = _mm256_set1_epi8(4);
  std::uint64_t mask = 0;
  for (int half = 0; half < 2; ++half) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
    const __m256i shifted = _mm256_sub_epi8(bytes, nine);  // '\t'..'\r' to 0..4
    const __m256i space =
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, blank),
                        _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, four), shifted));
    mask |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(space))} << (32 * half);
  }
  return mask;
}

[[gnu::always_inline]] DELIM2SVM_AVX512 inline std::uint64_t spacesAvx512(const char* p) {
  const __m512i bytes = _mm512_loadu_si512(p);
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
         _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(9)), _mm512_set1_epi8(4));
}

// The batch: 64 bytes at a time, every token that starts and ends (at white
// space) before end is found from the window's white-space mask, and then
// each is decided on its own; the decisions do not depend on each other, so
// the processor overlaps them. Stops when tokenBatchSize tokens are in, at a
// token that reaches end, or at one that fills a whole window.
template <typename Spaces, typename DecideRun>
[[gnu::always_inline]] inline int decideBatch(const char* first, const char* end,
                                              decidedToken* tokens, Spaces&& spaces,
                                              DecideRun&& decideRun) {
  int count = 0;
  const char* window = first;
  while (count < tokenBatchSize && window < end) {
    const auto available = static_cast<std::size_t>(end - window);
    const std::uint64_t inside = available >= 64 ? ~std::uint64_t{0}
                                                  : (std::uint64_t{1} << available) - 1;
    const std::uint64_t space = spaces(window) & inside;
    const std::uint64_t text = ~space & inside;
    std::uint64_t starts = text & ~(text << 1);
    std::uint64_t ends = space & (text << 1);  // the white space right after a token
    const char* next = window + (available >= 64 ? 64 : available);
    while (starts != 0) {
      const int at = std::countr_zero(starts);
      if (ends == 0 || count == tokenBatchSize) {  // the token goes on past the window
        next = window + at;
        break;
      }
      const int length = std::countr_zero(ends) - at;
      starts &= starts - 1;
      ends &= ends - 1;
      decidedToken& token = tokens[count++];
      token.start = window + at;
      token.end = token.start + length;
      char* textEnd = token.text;
      token.length = length < 32 && decideRun(token.start, length, token.text, textEnd)
                         ? static_cast<std::uint8_t>(textEnd - token.text)
                         : 0;
    }
    if (next == window) break;  // a token of 64 bytes or more
    window = next;
  }
  return count;
}

}  // namespace

DELIM2SVM_AVX2 int decideTokensAvx2(const char* first, const char* end,
                                    decidedToken* tokens) noexcept {
  return decideBatch(
      first, end, tokens, [](const char* p) DELIM2SVM_AVX2 { return spacesAvx2(p); },
      [](const char* p, int length, char* out, char*& textEnd) DELIM2SVM_AVX2 {
        return decideRunAvx2(p, length, out, textEnd);
      });
}

DELIM2SVM_AVX512 int decideTokensAvx512(const char* first, const char* end,
                                        decidedToken* tokens) noexcept {
  return decideBatch(
      first, end, tokens, [](const char* p) DELIM2SVM_AVX512 { return spacesAvx512(p); },
      [](const char* p, int length, char* out, char*& textEnd) DELIM2SVM_AVX512 {
        return decideRunAvx512(p, length, out, textEnd);
      });
}
