// The text step of the vector decider (number_token_x86.cpp): the division
// by multiplication, the decimal digit count, the byte shuffles that write
// a decided token's number text, and the batch's decisions that they take.
// Compiled for AVX2 and AVX-512 by the function attributes below. Private:
// number_token_x86.cpp alone includes it, once, inside its translation unit
// (the helpers are internal to it); it stands apart for the length of the
// decider.
#pragma once

#include <immintrin.h>

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <type_traits>

#include "number_paths.h"
#include "numbers/number_token.h"

namespace {

#define DELIM2SVM_AVX2 __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt")))
#define DELIM2SVM_AVX512 \
  __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt,avx512f,avx512bw,avx512vl,avx512dq,avx512cd")))

// x / divisor as (x * multiplier) >> shift: the AVX-512 step divides each
// lane with one 32 x 32-bit multiplication (_mm512_mul_epu32) and a shift,
// the vector units having no integer division. The multiplier is
// 2^shift / divisor rounded up, as reciprocalOf (number_token.h) takes it;
// exactBelow checks where that is exact.
struct divisionByMultiplication {
  std::uint64_t divisor;
  int shift;
  std::uint32_t multiplier;
};

constexpr divisionByMultiplication divisionBy(std::uint64_t divisor, int shift) {
  const std::uint64_t multiplier = ((std::uint64_t{1} << shift) + divisor - 1) / divisor;
  // Cut to the 32 bits that _mm512_mul_epu32 takes; a multiplier that does
  // not fit them fails exactBelow.
  return {divisor, shift, static_cast<std::uint32_t>(multiplier)};
}

// Whether (x * multiplier) >> shift is x / divisor for every x below bound
// (at most 2^32, the operands of _mm512_mul_epu32). Both sides are
// nondecreasing in x, and x / divisor is one q on each run q * divisor to
// (q + 1) * divisor - 1: where the product gives q at both ends of a run, it
// gives q on the whole run. So the two ends of each run, 2 * bound / divisor
// values, cover every x below bound.
constexpr bool exactBelow(divisionByMultiplication division, std::uint64_t bound) {
  if (bound > std::uint64_t{1} << 32) return false;
  for (std::uint64_t first = 0; first < bound; first += division.divisor) {
    const std::uint64_t q = first / division.divisor;
    const std::uint64_t last =
        (bound - first < division.divisor ? bound : first + division.divisor) - 1;
    if ((first * division.multiplier) >> division.shift != q ||
        (last * division.multiplier) >> division.shift != q)
      return false;
  }
  return true;
}

// The six digits of a head (below 10^6) as three pairs, then the tens of
// each pair. 45 is the largest shift whose multiplier for 10^4 fits 32 bits.
constexpr divisionByMultiplication byTenThousand = divisionBy(10000, 45);  // 0xD1B71759
constexpr divisionByMultiplication byHundred = divisionBy(100, 19);        // 5243
constexpr divisionByMultiplication byTen = divisionBy(10, 10);             // 103
static_assert(exactBelow(byTenThousand, 1000000));  // the head
static_assert(exactBelow(byHundred, 10000));        // the head's last four digits
static_assert(exactBelow(byTen, 100));              // each pair

// bit width * log10(2) as (bit width * log10TwoMultiplier) >> log10TwoShift,
// the multiplier 2^12 * log10(2) rounded down (1233): the number of decimal
// digits of a value that wide, or one short.
constexpr int log10TwoShift = 12;
constexpr int log10TwoMultiplier =
    static_cast<int>((1 << log10TwoShift) * (std::numbers::ln2 / std::numbers::ln10));
// For each bit width, the guess is the digit count, or one short, of both
// the smallest value that wide (2^(bits - 1)) and the largest (2^bits - 1);
// every value between has a digit count between theirs, so the guess is its
// count or one short too, and one comparison with 10^guess (an index of
// powersOfTen) settles it.
static_assert([] {
  using numberTokenDetail::wideProduct;
  const auto digitCount = [](wideProduct x) {
    int count = 0;
    for (wideProduct power = 1; power <= x; power *= 10) ++count;
    return count;
  };
  for (int bits = 1; bits <= 64; ++bits) {
    const int guess = bits * log10TwoMultiplier >> log10TwoShift;
    const int fewest = digitCount(wideProduct{1} << (bits - 1));
    const int most = digitCount((wideProduct{1} << bits) - 1);
    if (guess < most - 1 || guess > fewest ||
        guess >= static_cast<int>(std::size(numberTokenDetail::powersOfTen)))
      return false;
  }
  return true;
}());

// The number of decimal digits of value; 0 for 0 (decideOneLane takes zero
// tokens too, and writeTexts drops what it decides for them).
[[gnu::always_inline]] inline int decimalDigits(std::uint64_t value) {
  const int guess = (64 - std::countl_zero(value)) * log10TwoMultiplier >> log10TwoShift;
  return guess + (value >= numberTokenDetail::powersOfTen[guess] ? 1 : 0);
}

// a when c is set, else b, in arithmetic: a conditional on the kind of a
// token (long or short, with a point or without, negative or not) is a coin
// toss on mixed data, and the compiler would make some of them branches.
template <typename T>
[[gnu::always_inline]] inline T pick(bool c, T a, T b) {
  using U = std::make_unsigned_t<T>;
  const U mask = U{0} - static_cast<U>(c);
  return static_cast<T>((static_cast<U>(a) & mask) | (static_cast<U>(b) & ~mask));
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

// Where each byte of the number text comes from, for the shuffle in
// writeText: the source holds the six digits in bytes 0 to 5,
// then '.', '0', 'e', the exponent's sign and its three digits (6 to 12);
// 0x80 gives a 0 byte. Rows 0 to 9 are the positional forms for decimal
// exponents -4 to 5, rows 10 to 15 the scientific form for 1 to 6 digits.
constexpr char Z = static_cast<char>(0x80);
alignas(16) constexpr char textShuffles[16][16] = {
    {7, 6, 7, 7, 7, 0, 1, 2, 3, 4, 5, Z, Z, Z, Z, Z},  // 0.000dddddd
    {7, 6, 7, 7, 0, 1, 2, 3, 4, 5, Z, Z, Z, Z, Z, Z},  // 0.00dddddd
    {7, 6, 7, 0, 1, 2, 3, 4, 5, Z, Z, Z, Z, Z, Z, Z},  // 0.0dddddd
    {7, 6, 0, 1, 2, 3, 4, 5, Z, Z, Z, Z, Z, Z, Z, Z},  // 0.dddddd
    {0, 6, 1, 2, 3, 4, 5, Z, Z, Z, Z, Z, Z, Z, Z, Z},  // d.ddddd
    {0, 1, 6, 2, 3, 4, 5, Z, Z, Z, Z, Z, Z, Z, Z, Z},  // dd.dddd
    {0, 1, 2, 6, 3, 4, 5, Z, Z, Z, Z, Z, Z, Z, Z, Z},  // ddd.ddd
    {0, 1, 2, 3, 6, 4, 5, Z, Z, Z, Z, Z, Z, Z, Z, Z},  // dddd.dd
    {0, 1, 2, 3, 4, 6, 5, Z, Z, Z, Z, Z, Z, Z, Z, Z},  // ddddd.d
    {0, 1, 2, 3, 4, 5, 6, Z, Z, Z, Z, Z, Z, Z, Z, Z},  // dddddd
    {0, 8, 9, 10, 11, 12, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z},   // de+XXX
    {0, 6, 1, 8, 9, 10, 11, 12, Z, Z, Z, Z, Z, Z, Z, Z},   // d.de+XXX
    {0, 6, 1, 2, 8, 9, 10, 11, 12, Z, Z, Z, Z, Z, Z, Z},   // d.dde+XXX
    {0, 6, 1, 2, 3, 8, 9, 10, 11, 12, Z, Z, Z, Z, Z, Z},   // d.ddde+XXX
    {0, 6, 1, 2, 3, 4, 8, 9, 10, 11, 12, Z, Z, Z, Z, Z},   // d.dddde+XXX
    {0, 6, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, Z, Z, Z, Z}};  // d.ddddde+XXX

// Whether sixDigits holds six digits in its low six bytes, the first not
// '0', digits of them (1 to 6) before the trailing zeros: as writeText
// takes them (for its assert only).
[[maybe_unused]] constexpr bool isSixDigitsWord(std::uint64_t sixDigits, int digits) {
  if (digits < 1 || digits > 6 || sixDigits >> 48 != 0) return false;
  for (int i = 0; i < 6; ++i) {
    const std::uint64_t byte = sixDigits >> 8 * i & 0xFF;
    const bool notZero = i == 0 || i == digits - 1;
    if (i < digits ? byte < (notZero ? '1' : '0') || byte > '9' : byte != '0') return false;
  }
  return true;
}

// The number text of a decided token: sixDigits holds its six digits in
// its low six bytes (the first not '0'), digits of them before the trailing
// zeros, and exponent is the decimal exponent of the first. One byte
// shuffle of the digits, the point, a '0' and the exponent's text, chosen by
// a table row, builds every form; only the scientific form, which ordinary
// data rarely take, computes its exponent's text. Stores 16 bytes at out or
// out + 1 (17 bytes of room) and returns the text's length.
[[gnu::always_inline]] DELIM2SVM_AVX2 inline int writeText(bool negative, std::uint64_t sixDigits,
                                                          int digits, int exponent, char* out) {
  assert(isSixDigitsWord(sixDigits, digits));
  assert(exponent > -1000 && exponent < 1000);  // three exponent digits
  const bool scientific = exponent < -4 || exponent >= 6;
  std::uint64_t exponentText = 0;
  if (scientific) [[unlikely]] {
    const auto magnitude = static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent);
    const std::uint32_t hundreds = magnitude / 100;
    const std::uint32_t tens = magnitude / 10 - hundreds * 10;
    const std::uint32_t ones = magnitude % 10;
    const std::uint32_t exponentSign = exponent < 0 ? '-' : '+';
    exponentText = std::uint64_t{'e'} | exponentSign << 8 | std::uint64_t{'0' + hundreds} << 16 |
                   std::uint64_t{'0' + tens} << 24 | std::uint64_t{'0' + ones} << 32;
  }
  const __m128i source = _mm_set_epi64x(
      static_cast<long long>(exponentText),
      static_cast<long long>(sixDigits | std::uint64_t{'.'} << 48 | std::uint64_t{'0'} << 56));
  const int row = scientific ? 9 + digits : exponent + 4;
  const __m128i text = _mm_shuffle_epi8(
      source, _mm_load_si128(reinterpret_cast<const __m128i*>(textShuffles[row])));
  const int sign = negative ? 1 : 0;
  const int integerLength = pick(digits > exponent + 1, digits + 1, exponent + 1);
  int length = pick(exponent >= 0, integerLength, 1 - exponent + digits);
  if (scientific) [[unlikely]] length = (digits > 1 ? digits + 1 : 1) + 5;
  out[0] = '-';
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + sign), text);
  return length + sign;
}

// What the decisions of a batch's tokens leave for the last step, which
// writes each token's text.
struct batchDecisions {
  alignas(64) std::uint64_t values[tokenBatchSize];   // the integers the digits spell
  alignas(64) std::int64_t fractions[tokenBatchSize];  // digits after the point
  alignas(64) std::uint64_t sixDigits[tokenBatchSize];
  alignas(64) std::int64_t digits[tokenBatchSize];    // of the six, before trailing zeros
  alignas(64) std::int64_t exponents[tokenBatchSize];
  // AVX-512: each token's digits as four eight-digit groups, the first the
  // most significant, before they become values eight tokens at a time.
  alignas(64) std::uint32_t groups[tokenBatchSize][4];
  std::uint32_t plain = 0;         // tokens that are plain numbers ([sign] digits [. digits])
  std::uint32_t negative = 0;      // and have a minus sign
  std::uint32_t nearMidpoint = 0;  // tokens left to the exact path
};

// The last step: each token's text, or its length 0 when it is left to the
// exact path.
[[gnu::always_inline]] DELIM2SVM_AVX2 inline void writeTexts(const batchDecisions& batch,
                                                            decidedToken* tokens, int count) {
  for (int i = 0; i < count; ++i) {
    decidedToken& token = tokens[i];
    if ((batch.plain >> i & 1) == 0 || (batch.nearMidpoint >> i & 1) != 0) [[unlikely]] {
      token.length = 0;
    } else if (batch.values[i] == 0) [[unlikely]] {  // zero, whatever its sign
      token.text[0] = '0';
      token.length = 1;
    } else {
      token.length = static_cast<std::uint8_t>(
          writeText((batch.negative >> i & 1) != 0, batch.sixDigits[i],
                    static_cast<int>(batch.digits[i]), static_cast<int>(batch.exponents[i]),
                    token.text));
    }
  }
}

}  // namespace
