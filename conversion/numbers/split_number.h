// Reading a number that runs across input blocks: the slow path of a stream
// reader, used when a token reaches the end of the block it started in.
//
// Private to the conversion target: its wings include it as
// "numbers/split_number.h"; tests, fuzzers and benchmarks may too.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "number_reading.h"

// The slow path of a stream reader: the number starting at cur runs to the
// end of the current block. Characters are consumed one by one across blocks;
// refill() loads the next block into [cur, end) and returns false at the end
// of the input. Memory stays bounded for a token of any length: at most
// maxKeptDigits significant digits are kept and the rest folded into one
// sticky nonzero digit. A double's halfway points have at most 768
// significant digits (DBL_MIN + 2^-1075 has that many), so digits past the
// 768th decide the rounding only through being nonzero; 800 leaves a margin.
// On return cur is at the first character that is not part of the number;
// the first maxShownTextLength characters consumed are appended to consumed
// (for messages).
inline constexpr int maxKeptDigits = 800;

// A stop message shows at most this many characters of the text that is not
// a number.
inline constexpr std::size_t maxShownTextLength = 20;

// Where a number read by readSplitNumber stands.
enum class splitPhase { start, integer, fraction, exponentStart, exponentSign, exponentDigits };

// What readSplitNumber has taken of a number so far.
struct splitNumber {
  splitPhase phase = splitPhase::start;
  bool negative = false;
  bool anyDigit = false;     // a mantissa digit, zero or not
  bool significant = false;  // the first nonzero mantissa digit has been seen
  char digits[maxKeptDigits + 1];
  int kept = 0;
  bool sticky = false;
  std::int64_t pointExponent = 0;  // value = 0.digits * 10^(pointExponent + exponent)
  bool exponentNegative = false;
  std::int64_t exponent = 0;
  bool invalid = false;
};

// What a byte does to the number: taken, looked at again in the next
// phase, or the end of the number.
enum class splitStep { take, again, stop };

// A byte of the mantissa (or its sign, at the start).
inline splitStep splitMantissaStep(splitNumber& number, char c) {
  const bool digit = c >= '0' && c <= '9';
  if (number.phase == splitPhase::start) {
    number.phase = splitPhase::integer;
    if (c != '+' && c != '-') return splitStep::again;
    number.negative = c == '-';
    return splitStep::take;
  }
  if (digit) {
    number.anyDigit = true;
    if (c != '0') number.significant = true;
    if (number.significant) {
      if (number.phase == splitPhase::integer) ++number.pointExponent;
      if (number.kept < maxKeptDigits) {
        number.digits[number.kept++] = c;
      } else if (c != '0') {
        number.sticky = true;
      }
    } else if (number.phase == splitPhase::fraction) {
      --number.pointExponent;
    }
    return splitStep::take;
  }
  if (c == '.' && number.phase == splitPhase::integer) {
    number.phase = splitPhase::fraction;
    return splitStep::take;
  }
  if ((c == 'e' || c == 'E') && number.anyDigit) {
    number.phase = splitPhase::exponentStart;
    return splitStep::take;
  }
  return splitStep::stop;
}

// A byte of the exponent: its sign, then its digits.
inline splitStep splitExponentStep(splitNumber& number, char c) {
  const bool digit = c >= '0' && c <= '9';
  if (number.phase == splitPhase::exponentStart) {
    number.phase = splitPhase::exponentSign;
    if (c == '+' || c == '-') {
      number.exponentNegative = c == '-';
      return splitStep::take;
    }
  }
  if (number.phase == splitPhase::exponentSign) {
    if (!digit) {
      number.invalid = true;
      return splitStep::stop;
    }
    number.phase = splitPhase::exponentDigits;
  }
  if (!digit) return splitStep::stop;
  // Saturate far beyond any double's range; the token stays out of range.
  if (number.exponent < 1'000'000'000) number.exponent = number.exponent * 10 + (c - '0');
  return splitStep::take;
}

// The value of a number that readSplitNumber has taken whole.
inline std::errc splitValue(const splitNumber& number, double& value) {
  if (number.invalid || !number.anyDigit || number.phase == splitPhase::exponentStart ||
      number.phase == splitPhase::exponentSign)
    return std::errc::invalid_argument;
  if (!number.significant) {
    value = number.negative ? -0.0 : 0.0;
    return {};
  }
  std::int64_t scale =
      number.pointExponent + (number.exponentNegative ? -number.exponent : number.exponent);
  if (scale > 100'000) scale = 100'000;  // far outside the doubles either way
  if (scale < -100'000) scale = -100'000;
  // "-0." + digits + sticky digit + "e-100000"
  char text[3 + maxKeptDigits + 1 + 8];
  char* out = text;
  if (number.negative) *out++ = '-';
  *out++ = '0';
  *out++ = '.';
  for (int i = 0; i < number.kept; ++i) *out++ = number.digits[i];
  if (number.sticky) *out++ = '1';
  *out++ = 'e';
  out = std::to_chars(out, text + sizeof text, scale).ptr;
  return convertNumberToken(text, out, value);
}

template <typename Refill>
std::errc readSplitNumber(const char*& cur, const char*& end, Refill&& refill, double& value,
                          std::string& consumed) {
  splitNumber number;
  for (;;) {
    if (cur == end && !refill()) break;
    const char c = *cur;
    const bool inMantissa = number.phase == splitPhase::start ||
                            number.phase == splitPhase::integer ||
                            number.phase == splitPhase::fraction;
    const splitStep step =
        inMantissa ? splitMantissaStep(number, c) : splitExponentStep(number, c);
    if (step == splitStep::stop) break;
    if (step == splitStep::again) continue;
    if (consumed.size() < maxShownTextLength) consumed.push_back(c);
    ++cur;
  }
  return splitValue(number, value);
}
