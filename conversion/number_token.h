// Number text straight from a token's decimal digits: the fast path of the
// space/tab conversion, exact by the argument over decideNumberText. It takes
// the common tokens (at most 19 significant digits, an exponent of at most
// four digits, a value well inside the normal doubles, not within a hair of
// a seven-digit rounding midpoint); every other token, and every token that
// is not a number, is left to the exact path (readNumber, then
// writeNumberText), which gives the same text where both decide.
#pragma once

#include <bit>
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

// Takes the run of digits at p into value, eight at a time, counting them
// in digits; stops early once digits passes maxFastDigits (the caller then
// gives the token up). Reads up to 8 bytes past the end of the run.
[[gnu::always_inline]] inline const char* takeDigits(const char* p, std::uint64_t& value,
                                                    int& digits) {
  for (;;) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // Below the first byte that is not a digit no subtraction borrows, so
    // that byte's flag is right; the flags above it do not matter.
    const std::uint64_t offsets = word - eachByte('0');
    const std::uint64_t notDigits = ((offsets + eachByte(0x76)) | offsets) & eachByte(0x80);
    const int count = notDigits == 0 ? 8 : std::countr_zero(notDigits) / 8;
    if (count == 0) return p;
    // The digits into the top bytes, zeros below them: the same value.
    const std::uint64_t run = offsets << (8 * (8 - count)) % 64;
    value = value * powersOfTen[count] + eightDigitsValue(count == 8 ? offsets : run);
    digits += count;
    p += count;
    if (count < 8 || digits > maxFastDigits) return p;
  }
}

}  // namespace numberTokenDetail

// Reads the number token at first, which must lie in a buffer that goes on
// past the token at least to a byte that cannot continue a number (the
// conversion's block ends in a 0 byte), and is readable for 8 bytes after
// that byte (digits are taken eight at a time). When the token is decided
// here, writes its number text (at most maxNumberTextLength chars) at out,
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
  if (*p == '.') {
    const char* const point = ++p;
    if (significant == 0)
      while (*p == '0') ++p;
    p = takeDigits(p, digitsValue, significant);
    fraction = static_cast<int>(p - point);
    anyDigit = anyDigit || p != point;
  }
  if (!anyDigit || significant > maxFastDigits) return nullptr;

  int exponent = 0;
  if (*p == 'e' || *p == 'E') [[unlikely]] {
    const char* q = p + 1;
    const bool exponentNegative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    const char* const digits = q;
    while (static_cast<unsigned char>(*q - '0') < 10 && q - digits <= maxExponentDigits)
      exponent = exponent * 10 + (*q++ - '0');
    if (q == digits || q - digits > maxExponentDigits) return nullptr;
    if (exponentNegative) exponent = -exponent;
    p = q;
  }

  if (significant == 0) {  // zero, whatever its sign and exponent
    *out = '0';
    textEnd = out + 1;
    return p;
  }
  if (fraction > maxFastFraction) return nullptr;
  int decimalExponent = significant - 1 + exponent - fraction;
  if (decimalExponent < -307 || decimalExponent > 307) return nullptr;

  std::uint64_t head = digitsValue;  // the first six significant digits
  if (significant <= 6) {
    head *= powersOfTen[6 - significant];
  } else {
    const int k = significant - 6;
    const std::uint64_t unit = powersOfTen[k];
    head = digitsValue / unit;  // one division: cheap on the processors this runs on
    const std::uint64_t tail = digitsValue % unit;
    const std::uint64_t twiceTail = 2 * tail;
    const std::uint64_t distance = twiceTail > unit ? twiceTail - unit : unit - twiceTail;
    if (distance <= midpointMargins[k]) return nullptr;
    if (twiceTail > unit && ++head == 1000000) {
      head = 100000;
      ++decimalExponent;
    }
  }

  char six[16] = {};
  // 32-bit arithmetic: head < 10^6.
  const auto head32 = static_cast<std::uint32_t>(head);
  const std::uint32_t high = head32 / 10000;
  const std::uint32_t rest = head32 - high * 10000;
  const std::uint32_t middle = rest / 100;
  const std::uint32_t low = rest - middle * 100;
  std::memcpy(six, digitPairs + 2 * high, 2);
  std::memcpy(six + 2, digitPairs + 2 * middle, 2);
  std::memcpy(six + 4, digitPairs + 2 * low, 2);
  char* text = out;
  if (negative) *text++ = '-';
  textEnd = writeRoundedDigits(text, six, decimalExponent);
  return p;
}
