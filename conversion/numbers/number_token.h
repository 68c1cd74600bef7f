// Number text straight from a token's decimal digits: the fast path of the
// space/tab conversion, exact by the argument over decideNumberText. It takes
// the common tokens (at most 19 significant digits, an exponent of at most
// four digits, a value well inside the normal doubles, not within a hair of
// a seven-digit rounding midpoint); every other token, and every token that
// is not a number, is left to the exact path (readNumber, then
// writeNumberText), which gives the same text where both decide.
//
// Private to the conversion target: its wings include it as
// "numbers/number_token.h"; tests, fuzzers and benchmarks may too.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "number_text.h"

// Defined in the header, so that the conversion's loop takes it in whole.

namespace numberTokenDetail {

inline constexpr std::uint64_t powersOfTen[20] = {1u,
                                           10u,
                                           100u,
                                           1000u,
                                           10000u,
                                           100000u,
                                           1000000u,
                                           10000000u,
                                           100000000u,
                                           1000000000u,
                                           10000000000u,
                                           100000000000u,
                                           1000000000000u,
                                           10000000000000u,
                                           100000000000000u,
                                           1000000000000000u,
                                           10000000000000000u,
                                           100000000000000000u,
                                           1000000000000000000u,
                                           10000000000000000000u};

// The margins of the argument below, in units of the last of k digits after
// the sixth: 4 * 10^(k-10) from k = 10 on, 0 (any difference) before.
inline constexpr std::uint64_t midpointMargins[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 40, 400, 4000};

// Up to 19 significant digits fit an unsigned 64-bit integer.
inline constexpr int maxFastDigits = 19;
// Exponents of at most four digits keep every sum below in int range.
inline constexpr int maxExponentDigits = 4;
// Fraction digits beyond the significant ones are zeros after the point;
// more than this many take the exact path (and keep the sums in range).
inline constexpr int maxFastFraction = 400;

inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Division by 10^k as a multiplication. The fast path divides values below
// 10^19 by 10^k, 1 <= k <= 13; a 64-bit div is the slowest instruction on
// its path. v / 10^k = (v >> k) / 5^k, and for every n < N,
//   n / d = floor(n * m / 2^(64+s))
// with d = 5^k, m = ceil(2^(64+s) / d) and e = m * d - 2^(64+s), as long as
// N * e <= 2^(64+s): then n * m / 2^(64+s) = n / d + n * e / (d * 2^(64+s))
// exceeds n / d by less than 1 / d, and n / d lies at least 1 / d below the
// next integer. reciprocalOf finds the smallest such s with m below 2^64 at
// compile time, for N = the largest n plus one; the static_assert below
// fails the build if there is none.
__extension__ using wideProduct = unsigned __int128;

struct reciprocal {
  std::uint64_t multiplier;
  int shift;  // s; -1: none found
};

constexpr reciprocal reciprocalOf(int k) {
  std::uint64_t divisor = 1;  // 5^k
  for (int i = 0; i < k; ++i) divisor *= 5;
  const wideProduct bound = (10000000000000000000u - 1) / (std::uint64_t{1} << k) + 1;
  for (int shift = 0; shift < 64; ++shift) {
    const wideProduct power = wideProduct{1} << (64 + shift);
    const wideProduct multiplier = (power + divisor - 1) / divisor;
    if (multiplier >> 64 != 0) break;
    if (bound * (multiplier * divisor - power) <= power)
      return {static_cast<std::uint64_t>(multiplier), shift};
  }
  return {0, -1};
}

inline constexpr int maxDivisionDigits = 13;  // k = significant - 6 <= 19 - 6

constexpr std::array<reciprocal, maxDivisionDigits + 1> makeReciprocals() {
  std::array<reciprocal, maxDivisionDigits + 1> table{};
  for (int k = 1; k <= maxDivisionDigits; ++k) table[static_cast<std::size_t>(k)] = reciprocalOf(k);
  return table;
}
inline constexpr std::array<reciprocal, maxDivisionDigits + 1> reciprocals = makeReciprocals();
static_assert([] {
  for (int k = 1; k <= maxDivisionDigits; ++k)
    if (reciprocals[static_cast<std::size_t>(k)].shift < 0) return false;
  return true;
}());

// value / 10^k for value < 10^19 and 1 <= k <= 13, exactly (see above).
[[gnu::always_inline]] inline std::uint64_t divideByPowerOfTen(std::uint64_t value, int k) {
  assert(value < powersOfTen[maxFastDigits] && k >= 1 && k <= maxDivisionDigits);
  const reciprocal r = reciprocals[static_cast<std::size_t>(k)];
  const auto high =
      static_cast<std::uint64_t>((wideProduct{value >> k} * r.multiplier) >> 64);
  return high >> r.shift;
}

// The six ASCII digits of head (100000 <= head < 1000000 or a smaller value
// with its zeros) in the low six bytes of a word, as they lie in memory.
[[gnu::always_inline]] inline std::uint64_t sixDigitsWord(std::uint32_t head) {
  // 32-bit arithmetic: head < 10^6.
  const std::uint32_t high = head / 10000;
  const std::uint32_t rest = head - high * 10000;
  const std::uint32_t middle = rest / 100;
  const std::uint32_t low = rest - middle * 100;
  std::uint16_t pairs[3];
  std::memcpy(&pairs[0], digitPairs + 2 * high, 2);
  std::memcpy(&pairs[1], digitPairs + 2 * middle, 2);
  std::memcpy(&pairs[2], digitPairs + 2 * low, 2);
  if constexpr (std::endian::native == std::endian::big)
    return std::uint64_t{pairs[0]} << 48 | std::uint64_t{pairs[1]} << 32 |
           std::uint64_t{pairs[2]} << 16;
  return std::uint64_t{pairs[0]} | std::uint64_t{pairs[1]} << 16 | std::uint64_t{pairs[2]} << 32;
}

constexpr std::uint64_t eachByte(std::uint8_t byte) { return 0x0101010101010101u * byte; }

// The value of the eight digits in the bytes of x (each 0 to 9, the first
// digit in the lowest byte), in three multiplications (credit: Lemire,
// "Fast integer parsing": pairs, then fours, then the eight).
inline std::uint64_t eightDigitsValue(std::uint64_t x) {
  x = x * 10 + (x >> 8);
  x = (((x & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
       (((x >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
      32;
  return x;
}

// How many of the 8 bytes at p are digits before the first that is not
// (8: all of them), and each byte's value less '0' in offsets, the first
// byte lowest. Below the first byte that is not a digit no subtraction
// borrows, so that byte's flag is right; the flags above it do not matter.
[[gnu::always_inline]] inline int leadingDigits(const char* p, std::uint64_t& offsets) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  offsets = word - eachByte('0');
  const std::uint64_t notDigits = ((offsets + eachByte(0x76)) | offsets) & eachByte(0x80);
  return notDigits == 0 ? 8 : std::countr_zero(notDigits) / 8;
}

// Takes the run of digits at p into value, eight at a time, counting them
// in digits; stops early once digits passes maxFastDigits (the caller then
// gives the token up). Reads up to 8 bytes past the end of the run.
[[gnu::always_inline]] inline const char* takeDigits(const char* p, std::uint64_t& value,
                                                    int& digits) {
  for (;;) {
    std::uint64_t offsets;
    const int count = leadingDigits(p, offsets);
    if (count == 0) return p;
    // The digits into the top bytes, zeros below them: the same value.
    const std::uint64_t run = offsets << (8 * (8 - count)) % 64;
    value = value * powersOfTen[count] + eightDigitsValue(count == 8 ? offsets : run);
    digits += count;
    p += count;
    if (count < 8 || digits > maxFastDigits) return p;
  }
}

// The run of one to maxExponentDigits digits at p into exponent, from one
// 8-byte load rather than a byte at a time; returns its length, 0 when the
// run is empty or longer (the token then goes to the exact path). Reads 8
// bytes from p.
[[gnu::always_inline]] inline int exponentValue(const char* p, int& exponent) {
  static_assert(maxExponentDigits == 4);
  std::uint64_t offsets;
  const int count = leadingDigits(p, offsets);
  if (count == 0 || count > maxExponentDigits) return 0;
  // The digits into the top of the low four bytes, zeros below them, then
  // pairs and the four as one number.
  const auto four = static_cast<std::uint32_t>(offsets << 8 * (4 - count));
  const std::uint32_t pairs = (four & 0x00FF00FFu) * 10 + (four >> 8 & 0x00FF00FFu);
  exponent = static_cast<int>((pairs & 0xFFFFu) * 100 + (pairs >> 16));
  return count;
}

}  // namespace numberTokenDetail

// The second half of deciding a token (the vector paths make the same
// decision in number_token_x86.cpp): the token's digits spell the integer
// digitsValue, significant of
// them from the first nonzero one (at most maxFastDigits), fraction of all
// its digits after the point, and exponent its explicit exponent (at most
// four digits). Writes the number text at out and sets textEnd when the
// argument over decideNumberText decides the token; false otherwise.
[[gnu::always_inline]] inline bool decideFromDigits(bool negative, std::uint64_t digitsValue,
                                                    int significant, int fraction, int exponent,
                                                    char* out, char*& textEnd) noexcept {
  using namespace numberTokenDetail;
  if (significant == 0) {  // zero, whatever its sign and exponent
    *out = '0';
    textEnd = out + 1;
    return true;
  }
  if (fraction > maxFastFraction) return false;
  int decimalExponent = significant - 1 + exponent - fraction;
  if (decimalExponent < -307 || decimalExponent > 307) return false;

  std::uint64_t head = digitsValue;  // the first six significant digits
  if (significant <= 6) {
    head *= powersOfTen[6 - significant];
  } else {
    const int k = significant - 6;
    const std::uint64_t unit = powersOfTen[k];
    head = divideByPowerOfTen(digitsValue, k);
    const std::uint64_t tail = digitsValue - head * unit;
    const std::uint64_t twiceTail = 2 * tail;
    const std::uint64_t distance = twiceTail > unit ? twiceTail - unit : unit - twiceTail;
    if (distance <= midpointMargins[k]) return false;
    if (twiceTail > unit && ++head == 1000000) {
      head = 100000;
      ++decimalExponent;
    }
  }

  char* text = out;
  if (negative) *text++ = '-';
  textEnd = writeRoundedDigits(text, sixDigitsWord(static_cast<std::uint32_t>(head)),
                               decimalExponent);
  return true;
}

// Reads the number token at first, which must lie in a buffer that goes on
// past the token at least to a byte that cannot continue a number (the
// conversion's block ends in a 0 byte), and is readable for 8 bytes after
// that byte (digits are taken eight at a time). When the token is decided
// here, writes its number text (at most maxNumberTextLength chars, with
// scratch bytes after it: numberTextRoom bytes in all) at out,
// sets textEnd to the end of that text and returns the end of the token; the
// token is one the exact path reads to the same end. Otherwise returns
// nullptr; what it may have written at out means nothing.
//
// The token is [sign] mantissa [exponent] with mantissa digits m_1..m_N (a
// point among them), F of them after the point, and the explicit exponent X.
// Its value D = M * 10^(X - F), M the integer the digits spell. With
// s_1..s_n the digits of M from its first nonzero one (n <= 19 here) and
// E = n - 1 + X - F, 10^E <= D < 10^(E+1). Let H be s_1..s_6 (zeros appended
// when n < 6), L the integer s_7..s_n, k = n - 6 digits long, P = 10^k, and
// u = 10^(E-5), one unit of the sixth digit: D = (H + L/P) * u.
//
// The program's text of the token rounds R, the double x read from the token
// written to 17 significant digits, half up at the seventh digit. How far R
// can be from D, for -307 <= E <= 307 (so that D lies well inside the normal
// doubles, DBL_MIN ~ 2.2e-308, DBL_MAX ~ 1.8e308, and the token is read as a
// value):
//   |x - D| <= 2^-53 * D < 2^-53 * 10^(E+1) < 1.12 * 10^(E-15)  (x is D
//     correctly rounded: half a unit in the last place, 2^-53 relative);
//   |R - x| <= 0.5 * 10^(F'-16) with F' the exponent of x, at most E + 1, so
//     |R - x| <= 0.5 * 10^(E-15);
// together |R - D| < 1.62 * 10^(E-15) < 2 * 10^-10 * u.
//
// Rounding half up at the seventh digit is monotone and steps only at the
// midpoints (j + 1/2) * u of D's decade (and at those of the decades beside
// it, which lie at least u/20 from the decade's bounds). So when D is more
// than 2 * 10^-10 * u from the midpoint (H + 1/2) * u, that is when
//   |2L - P| > 4 * 10^-10 * P,
// R rounds as D does: to H when 2L < P, to H + 1 when 2L > P (and
// 999999 + 1 is 100000 one decade up). In integers, 4 * 10^-10 * P is
// 4 * 10^(k-10) for k >= 10 (midpointMargins) and below 1 for k < 10, where
// any nonzero |2L - P| passes. A token of six digits or fewer is exact, far
// from every midpoint (L = 0). What is left, D within a hair of a midpoint
// (1.234565, 999999.5, 1.2345649999999999) or out of the range above or
// longer, goes to the exact path.
[[gnu::always_inline]] inline const char* decideNumberText(const char* first, char* out,
                                                          char*& textEnd) noexcept {
  using namespace numberTokenDetail;
  const char* p = first;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;

  std::uint64_t digitsValue = 0;  // the integer the significant digits spell
  int significant = 0;            // digits from the first nonzero one
  const char* const integer = p;
  while (*p == '0') ++p;
  p = takeDigits(p, digitsValue, significant);
  bool anyDigit = p != integer;
  int fraction = 0;  // digits after the point
  const bool hasPoint = *p == '.';
  if (hasPoint) {
    const char* const point = ++p;
    if (significant == 0)
      while (*p == '0') ++p;
    p = takeDigits(p, digitsValue, significant);
    fraction = static_cast<int>(p - point);
    anyDigit = anyDigit || p != point;
  }
  if (!anyDigit || significant > maxFastDigits) return nullptr;

  // A token already in its number text is copied, one 8-byte move: at most
  // 8 bytes and six significant digits (so exact), no plus sign, no
  // exponent, and either a first digit that is not 0, or "0." and at most
  // three zeros before the digits (positional down to 0.0001), and a point
  // neither last nor followed by a last 0 (12, -500, 12.5, 0.0025; not 012,
  // 12.50, 5., .5, 0.00001, 1e5).
  if (static_cast<unsigned>(significant - 1) < 6 && (*p | 0x20) != 'e' && p - first <= 8 &&
      *first != '+' && p[-1] != '.' && !(hasPoint && p[-1] == '0') &&
      (*integer != '0' ? *integer != '.'
                       : integer[1] == '.' && fraction - significant <= 3)) {
    std::memcpy(out, first, 8);
    textEnd = out + (p - first);
    return p;
  }

  int exponent = 0;
  if (*p == 'e' || *p == 'E') [[unlikely]] {
    const char* q = p + 1;
    const bool exponentNegative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    const int count = exponentValue(q, exponent);
    if (count == 0) return nullptr;
    if (exponentNegative) exponent = -exponent;
    p = q + count;
  }

  if (!decideFromDigits(negative, digitsValue, significant, fraction, exponent, out, textEnd))
    return nullptr;
  return p;
}
