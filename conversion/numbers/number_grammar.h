// The number grammar that a table's values and SVM tools share, as text:
// whether a field is a number, and whether that number is zero. Private to
// the conversion target (the table's rules and quick lines use it); tests,
// fuzzers and benchmarks may include it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// Whether a number's text (isNumberText) is zero however written: every
// digit of its mantissa 0.
inline bool isZeroNumber(std::string_view number) noexcept {
  for (const char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

// The first byte in [p, end) that is not a decimal digit, or end. Eight
// bytes a step where a word of them lies before end: a field of a table is
// mostly digits.
inline const char* skipDigits(const char* p, const char* end) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t highs = 0x8080808080808080u;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // A byte's high bit is set here when it is not a digit: below '0' the
      // subtraction borrows, above '9' the addition reaches 0x80, and a byte
      // of 0x80 or more has it already. A borrow or carry only moves up from
      // a non-digit, so the lowest flag is the first non-digit.
      const std::uint64_t flags =
          ((word - 0x3030303030303030u) | (word + 0x4646464646464646u) | word) & highs;
      if (flags != 0) return p + std::countr_zero(flags) / 8;
      p += 8;
    }
  }
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
  return p;
}

// The number grammar that SVM tools read, [+-]?(D+(.D*)?|.D+)([eE][+-]?D+)?:
// no inf, nan or hexadecimal. Inline: the quick way asks it of every value.
inline bool isNumberText(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p != end && (*p == '+' || *p == '-')) ++p;
  const char* const integer = p;
  p = skipDigits(p, end);
  bool anyDigit = p != integer;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    p = skipDigits(p, end);
    anyDigit = anyDigit || p != fraction;
  }
  if (!anyDigit) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* const exponent = p;
    p = skipDigits(p, end);
    if (p == exponent) return false;
  }
  return p == end;
}
