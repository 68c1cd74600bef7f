#include "number_text.h"

#include <bit>
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The significant digits and the exponent of std::to_chars' scientific text
// "d[.ddd]e[+-]dd[d]". Returns the number of digits (at most 17).
int splitScientific(const char* text, const char* end, char (&digits)[17], int& exponent) noexcept {
  int count = 0;
  digits[count++] = *text++;
  if (*text == '.') {
    for (++text; *text != 'e'; ++text) digits[count++] = *text;
  }
  const bool negative = text[1] == '-';
  exponent = 0;
  for (text += 2; text != end; ++text) exponent = exponent * 10 + (*text - '0');
  if (negative) exponent = -exponent;
  return count;
}

// Six significant digits and the decimal exponent of the first one, by the
// rule: the 17-digit expansion R of the value, rounded half up at its 7th
// digit. Let S be the shortest text that reads back as the value (Ryu, inside
// std::to_chars). Rounding at the 7th digit is a step function whose steps
// are the 7-digit midpoints M = dddddd5, so S gives the same six digits as R
// unless some M lies between them (or equals the larger). Such an M would be
// within the value's rounding interval: between S and the value, the
// interval holds it; between the value and R, it is within half a 17th-digit
// unit of the value, 0.5 * 10^(E-16) <= 2^e * 5e-17, which is less than the
// smallest half gap to a neighbour, 2^e * 2^-54 (about 2^e * 5.55e-17), for
// 2^e <= value. A 7-digit number in the interval makes S at most 7 digits
// long, and then the closest candidate, which is M itself unless S has six
// digits or fewer, impossible a mere ulp away from a midpoint. So S decides,
// except when S is exactly a midpoint: then the value may lie just below it,
// and the 17-digit expansion is taken after all. Subnormals have no such
// narrow interval (their shortest texts are a digit or two), so they always
// take the 17-digit expansion.
int roundToSixDigits(double magnitude, char (&six)[16]) noexcept {
  // "d.dddddddddddddddde-308": 1 + 1 + 16 + 1 + 1 + 3 = 23 chars at most.
  char text[24];
  char digits[17];
  int exponent = 0;
  std::to_chars_result written =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  assert(written.ec == std::errc{});
  int count = splitScientific(text, written.ptr, digits, exponent);
  if ((count == 7 && digits[6] == '5') || magnitude < DBL_MIN) [[unlikely]] {
    // Precision 16 gives the exact value rounded to 17 digits half to even
    // (Ryu printf). The rule rounds half up; the two differ only when the
    // 18th digit is an exact 5, and then only in the 17th digit unless that
    // digit is a 9 and the carry runs on towards the 7th. A 9 is odd, so half
    // to even rounds it up as well: the six digits never differ.
    written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16);
    assert(written.ec == std::errc{});
    count = splitScientific(text, written.ptr, digits, exponent);
    assert(count == 17);
  }
  for (int i = count; i < 7; ++i) digits[i] = '0';

  std::memcpy(six, digits, 6);
  if (digits[6] >= '5') {  // the seventh significant digit
    int i = 5;
    while (i >= 0 && six[i] == '9') six[i--] = '0';
    if (i >= 0) {
      ++six[i];
    } else {  // 999999|5 -> 100000, one decade up
      six[0] = '1';
      ++exponent;
    }
  }
  return exponent;
}


}  // namespace

char* writeNumberText(char* first, double value) noexcept {
  char* out = first;
  if (value == 0) {  // negative zero too
    *out++ = '0';
    return out;
  }
  if (std::signbit(value)) *out++ = '-';
  if (!std::isfinite(value)) {
    if (std::isnan(value)) {
      out = first;
      std::memcpy(out, "nan", 3);
    } else {
      std::memcpy(out, "inf", 3);
    }
    return out + 3;
  }

  char six[16] = {};
  const int exponent = roundToSixDigits(std::fabs(value), six);
  // Built in scratch room, so that only the text itself lands at first.
  char text[numberTextRoom];
  const auto length = static_cast<std::size_t>(writeRoundedDigits(text, six, exponent) - text);
  std::memcpy(out, text, length);
  return out + length;
}
