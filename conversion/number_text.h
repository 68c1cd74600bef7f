// Number text: the form in which the space/tab conversion writes every value.
//
// General notation with six significant digits, always with "." as the point,
// no fill, no locale:
//   1. Take the value's decimal expansion to 17 significant digits, then round
//      it to six digits looking only at the seventh digit: 5 to 9 round the
//      magnitude up, 0 to 4 round it down (so an exact half goes away from
//      zero: 100000.5 -> 100001).
//   2. X is the decimal exponent of the rounded value (rounding may raise it:
//      999999.5 -> 1e+006).
//   3. X < -4 or X >= 6: scientific form d.ddddde+XXX with a sign and exactly
//      three exponent digits; otherwise positional form.
//   4. Trailing zeros of the fraction are dropped, and the point with them.
//   5. Zero, negative zero included, is "0".
#pragma once

#include <cstddef>

// Longest text: "-1.23457e-308" (sign, 6 digits, point, "e", sign, 3 digits).
// Subnormals give the same width ("-4.94066e-324").
inline constexpr std::size_t maxNumberTextLength = 13;

// Writes the number text of a finite value at first and returns the end.
// The caller provides at least maxNumberTextLength chars. Infinities and NaN,
// which the reader never yields, are written as "inf", "-inf" and "nan".
char* writeNumberText(char* first, double value) noexcept;

// The last steps of number text, for a value already rounded: six[0..5] are
// its six significant digits (six[0] not '0'; six[6] and six[7] are only
// there to be read past) and exponent the decimal exponent of the first.
// Writes the positional or scientific form without a sign and returns the
// end; uses at most maxNumberTextLength - 1 chars at first.
char* writeRoundedDigits(char* first, const char (&six)[8], int exponent) noexcept;
