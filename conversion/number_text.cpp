#include "number_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Six significant digits and the decimal exponent of the first one.
// std::to_chars with precision 16 gives the exact value rounded to 17 digits
// (half to even, exactly: it is Ryu printf inside). The rule rounds the
// 17-digit expansion half up; the two can only differ when the 18th digit
// is an exact 5, and then only in the 17th digit, unless that digit is a 9
// and the carry runs on towards the 7th. A 9 is odd, so half to even rounds
// it up as well: the six digits below never differ between the two.
int roundToSixDigits(double magnitude, char (&six)[6]) noexcept {
  // "d.dddddddddddddddde-308": 1 + 1 + 16 + 1 + 1 + 3 = 23 chars at most.
  char expansion[24];
  const auto [end, ec] = std::to_chars(expansion, expansion + sizeof expansion, magnitude,
                                       std::chars_format::scientific, 16);
  assert(ec == std::errc{} && expansion[1] == '.' && expansion[18] == 'e');
  (void)ec;

  int exponent = 0;
  for (const char* p = expansion + 20; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (expansion[19] == '-') exponent = -exponent;

  six[0] = expansion[0];
  std::memcpy(six + 1, expansion + 2, 5);
  if (expansion[7] >= '5') {  // the seventh significant digit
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

char* writeExponent3(char* out, int exponent) noexcept {
  // |exponent| <= 324 for every finite double (4.9e-324 .. 1.8e+308).
  assert(exponent > -1000 && exponent < 1000);
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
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

  char six[6];
  const int exponent = roundToSixDigits(std::fabs(value), six);
  int digits = 6;
  while (digits > 1 && six[digits - 1] == '0') --digits;

  if (exponent < -4 || exponent >= 6) {
    *out++ = six[0];
    if (digits > 1) {
      *out++ = '.';
      std::memcpy(out, six + 1, static_cast<std::size_t>(digits - 1));
      out += digits - 1;
    }
    return writeExponent3(out, exponent);
  }
  if (exponent >= 0) {  // 0 <= exponent <= 5: all integer digits are among the six
    const int integerDigits = exponent + 1;
    std::memcpy(out, six, static_cast<std::size_t>(integerDigits));
    out += integerDigits;
    if (digits > integerDigits) {
      *out++ = '.';
      std::memcpy(out, six + integerDigits, static_cast<std::size_t>(digits - integerDigits));
      out += digits - integerDigits;
    }
    return out;
  }
  // -4 <= exponent <= -1: "0." then the zeros before the first digit
  *out++ = '0';
  *out++ = '.';
  for (int i = -1; i > exponent; --i) *out++ = '0';
  std::memcpy(out, six, static_cast<std::size_t>(digits));
  return out + digits;
}
