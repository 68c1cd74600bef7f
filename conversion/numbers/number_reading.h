// Reading a value: the grammar of the space/tab delimited input.
//
//   number   = [sign] mantissa [exponent]
//   sign     = "+" | "-"
//   mantissa = digits ["." [digits]] | "." digits
//   exponent = ("e" | "E") [sign] digits
//
// An "e" or "E" after the mantissa that is not followed by a digit (after its
// optional sign) makes the whole read yield no value: "3e" and "3e+x" are not
// numbers. Nothing else ("inf", "nan", hexadecimal, thousands separators) is a
// number. The value is the number correctly rounded to a double; a number
// whose double is infinite, subnormal, or zero although a digit is not, is out
// of range and yields no value either. White space is not skipped here.
//
// Private to the conversion target: its wings include it as
// "numbers/number_reading.h"; tests, fuzzers and benchmarks may too.
#pragma once

#include <charconv>
#include <system_error>

inline constexpr bool isNumberSpace(char c) noexcept {
  // One test of a bit mask: ' ', '\t', '\n', '\v', '\f' and '\r'.
  constexpr unsigned long long spaces = 1ull << ' ' | 1ull << '\t' | 1ull << '\n' |
                                        1ull << '\v' | 1ull << '\f' | 1ull << '\r';
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (spaces >> byte & 1) != 0;
}

// Reads the number that starts at first.
//   ec == {}                   value set; ptr is past the number.
//   ec == invalid_argument     no number; ptr is where the grammar failed.
//   ec == result_out_of_range  a number outside the normal doubles; ptr past it.
// When ptr == last the outcome may change if more characters follow: a
// reader of a stream that has more input must read on (readSplitNumber, in
// split_number.h).
std::from_chars_result readNumber(const char* first, const char* last, double& value) noexcept;

// Converts a token that is known to match the grammar (a leading "+" allowed).
std::errc convertNumberToken(const char* first, const char* last, double& value) noexcept;
