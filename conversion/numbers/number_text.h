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
//
// Private to the conversion target: its wings include it as
// "numbers/number_text.h"; tests, fuzzers and benchmarks may too.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Longest text: "-1.23457e-308" (sign, 6 digits, point, "e", sign, 3 digits).
// Subnormals give the same width ("-4.94066e-324").
inline constexpr std::size_t maxNumberTextLength = 13;

// Writes the number text of a finite value at first and returns the end.
// The caller provides at least maxNumberTextLength chars. Infinities and NaN,
// which the reader never yields, are written as "inf", "-inf" and "nan".
char* writeNumberText(char* first, double value) noexcept;

// "e", the exponent's sign and three digits at out; returns the end.
// The three digits of every magnitude below 1000, "000" to "999": a table
// in place of the two divisions, which cost an exponent text about 30
// instructions.
inline constexpr std::array<char, 3000> exponentTexts = [] {
  std::array<char, 3000> digits{};
  for (std::size_t magnitude = 0; magnitude < 1000; ++magnitude) {
    digits[3 * magnitude] = static_cast<char>('0' + magnitude / 100);
    digits[3 * magnitude + 1] = static_cast<char>('0' + magnitude / 10 % 10);
    digits[3 * magnitude + 2] = static_cast<char>('0' + magnitude % 10);
  }
  return digits;
}();

inline char* writeExponent3(char* out, int exponent) noexcept {
  // |exponent| <= 324 for every finite double (4.9e-324 .. 1.8e+308).
  assert(exponent > -1000 && exponent < 1000);
  out[0] = 'e';
  out[1] = exponent < 0 ? '-' : '+';
  const auto magnitude = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
  std::memcpy(out + 2, exponentTexts.data() + 3 * magnitude, 3);
  return out + 5;
}

// Bytes that writeRoundedDigits and the fast deciders may write at their
// out pointer: the text itself is at most maxNumberTextLength chars, and the
// bytes after it are scratch, written by whole 8-byte stores.
inline constexpr std::size_t numberTextRoom = 16;

// The bytes of word (as they lie in memory) from the n-th on, moved to the
// front, zeros after them.
inline std::uint64_t bytesFrom(std::uint64_t word, int n) noexcept {
  if constexpr (std::endian::native == std::endian::big) return word << (8 * n);
  return word >> (8 * n);
}

// The last steps of number text, for a value already rounded: the low six
// bytes of sixDigits, as they lie in memory, are its six significant digits
// (the first not '0', the two bytes after them 0) and exponent the decimal
// exponent of the first. Writes the positional or scientific form without a
// sign and returns the end; the text takes at most maxNumberTextLength - 1
// chars, and the stores at most numberTextRoom - 1 bytes from first. The
// digits stay in a register: the text is built by whole-word stores, not
// read back from memory. In the header so that the conversion's loop takes
// it in whole.
inline char* writeRoundedDigits(char* first, std::uint64_t sixDigits, int exponent) noexcept {
  const std::uint64_t word = sixDigits;
  std::uint64_t ordered = word;  // the first digit in the lowest byte
  if constexpr (std::endian::native == std::endian::big) ordered = __builtin_bswap64(word);
  // Nonzero bytes where a digit is not '0'; the last of them ends the digits.
  const std::uint64_t nonzero = (ordered ^ 0x303030303030u) & 0xFFFFFFFFFFFFu;
  assert((ordered & 0xFF) != '0' && nonzero != 0);
  const int digits = (63 - std::countl_zero(nonzero)) / 8 + 1;
  char* out = first;

  if (exponent < -4 || exponent >= 6) {
    out[0] = static_cast<char>(ordered & 0xFF);
    out[1] = '.';
    const std::uint64_t rest = bytesFrom(word, 1);
    std::memcpy(out + 2, &rest, 8);
    out += digits > 1 ? digits + 1 : 1;
    return writeExponent3(out, exponent);
  }
  if (exponent >= 0) {  // 0 <= exponent <= 5: all integer digits are among the six
    const int integerDigits = exponent + 1;
    std::memcpy(out, &word, 8);
    if (digits <= integerDigits) return out + integerDigits;
    out[integerDigits] = '.';  // integerDigits <= 5 here
    const std::uint64_t fraction = bytesFrom(word, integerDigits);
    std::memcpy(out + integerDigits + 1, &fraction, 8);
    return out + digits + 1;
  }
  // -4 <= exponent <= -1: "0." then the zeros before the first digit
  std::memcpy(out, "0.000", 5);
  out += 1 - exponent;
  std::memcpy(out, &word, 8);
  return out + digits;
}

// The same for digits in memory: six[0..5] are the six significant digits
// (six[0] not '0', six[6] and six[7] 0).
inline char* writeRoundedDigits(char* first, const char (&six)[16], int exponent) noexcept {
  std::uint64_t word;
  std::memcpy(&word, six, 8);
  return writeRoundedDigits(first, word, exponent);
}
