#include "number_token.h"

#include <cstdint>

#include "number_text.h"

namespace {

constexpr bool isDigit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

constexpr std::uint64_t powersOfTen[14] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000};

// The margins of the argument below, in units of the last of k digits after
// the sixth: 4 * 10^(k-10) from k = 10 on, 0 (any difference) before.
constexpr std::uint64_t midpointMargins[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 40, 400, 4000};

// Up to 19 significant digits fit an unsigned 64-bit integer; the six kept
// and the at most 13 after them are held apart.
constexpr int maxFastDigits = 19;
// Exponents of at most four digits keep every sum below in int range.
constexpr int maxExponentDigits = 4;
// A token longer than this (leading or trailing zeros) takes the exact path.
constexpr long maxFastMantissaChars = 64;

}  // namespace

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
const char* decideNumberText(const char* first, char* out, char*& textEnd) noexcept {
  const char* p = first;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const mantissa = p;

  std::uint32_t head = 0;    // the first six significant digits
  std::uint64_t tail = 0;    // the ones after them
  int significant = 0;       // digits from the first nonzero one
  int fraction = 0;          // digits after the point
  auto take = [&](char c) {
    const auto digit = static_cast<std::uint32_t>(c - '0');
    if (significant == 0 && digit == 0) return;
    if (significant < 6) {
      head = head * 10 + digit;
    } else {
      tail = tail * 10 + digit;
    }
    ++significant;
  };
  while (isDigit(*p)) take(*p++);
  const bool integerDigits = p != mantissa;
  bool fractionDigits = false;
  if (*p == '.') {
    const char* const point = ++p;
    while (isDigit(*p)) take(*p++);
    fraction = static_cast<int>(p - point);
    fractionDigits = p != point;
  }
  if (!integerDigits && !fractionDigits) return nullptr;
  if (significant > maxFastDigits || p - mantissa > maxFastMantissaChars) return nullptr;

  int exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    const bool exponentNegative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    const char* const digits = q;
    while (isDigit(*q)) exponent = exponent * 10 + (*q++ - '0');
    if (q == digits || q - digits > maxExponentDigits) return nullptr;
    if (exponentNegative) exponent = -exponent;
    p = q;
  }

  if (significant == 0) {  // zero, whatever its sign and exponent
    *out = '0';
    textEnd = out + 1;
    return p;
  }
  int decimalExponent = significant - 1 + exponent - fraction;
  if (decimalExponent < -307 || decimalExponent > 307) return nullptr;

  if (significant < 6) {
    head *= static_cast<std::uint32_t>(powersOfTen[6 - significant]);
  } else if (significant > 6) {
    const int k = significant - 6;
    const std::uint64_t twiceTail = 2 * tail;
    const std::uint64_t unit = powersOfTen[k];
    const std::uint64_t distance = twiceTail > unit ? twiceTail - unit : unit - twiceTail;
    if (distance <= midpointMargins[k]) return nullptr;
    if (twiceTail > unit && ++head == 1000000) {
      head = 100000;
      ++decimalExponent;
    }
  }

  char six[6];
  for (int i = 5; i >= 0; --i) {
    six[i] = static_cast<char>('0' + head % 10);
    head /= 10;
  }
  char* text = out;
  if (negative) *text++ = '-';
  textEnd = writeRoundedDigits(text, six, decimalExponent);
  return p;
}
