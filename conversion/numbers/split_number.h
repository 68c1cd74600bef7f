// Reading a number that runs across input blocks: the slow path of a stream
// reader, used when a token reaches the end of the block it started in.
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

template <typename Refill>
std::errc readSplitNumber(const char*& cur, const char*& end, Refill&& refill, double& value,
                          std::string& consumed) {
  enum { start, integer, fraction, exponentStart, exponentSign, exponentDigits } phase = start;
  bool negative = false;
  bool anyDigit = false;    // a mantissa digit, zero or not
  bool significant = false; // the first nonzero mantissa digit has been seen
  char digits[maxKeptDigits + 1];
  int kept = 0;
  bool sticky = false;
  std::int64_t pointExponent = 0;  // value = 0.digits * 10^(pointExponent + exponent)
  bool exponentNegative = false;
  std::int64_t exponent = 0;

  auto keep = [&](char c) {
    if (kept < maxKeptDigits) {
      digits[kept++] = c;
    } else if (c != '0') {
      sticky = true;
    }
  };
  auto take = [&] {
    if (consumed.size() < maxShownTextLength) consumed.push_back(*cur);
    ++cur;
  };

  bool invalid = false;
  for (bool going = true; going;) {
    if (cur == end && !refill()) break;
    const char c = *cur;
    const bool digit = c >= '0' && c <= '9';
    switch (phase) {
      case start:
        phase = integer;
        if (c == '+' || c == '-') {
          negative = c == '-';
          take();
        }
        break;
      case integer:
      case fraction:
        if (digit) {
          anyDigit = true;
          if (c != '0') significant = true;
          if (significant) {
            if (phase == integer) ++pointExponent;
            keep(c);
          } else if (phase == fraction) {
            --pointExponent;
          }
          take();
        } else if (c == '.' && phase == integer) {
          phase = fraction;
          take();
        } else if ((c == 'e' || c == 'E') && anyDigit) {
          phase = exponentStart;
          take();
        } else {
          going = false;
        }
        break;
      case exponentStart:
        if (c == '+' || c == '-') {
          exponentNegative = c == '-';
          phase = exponentSign;
          take();
          break;
        }
        [[fallthrough]];
      case exponentSign:
        if (!digit) {
          invalid = true;
          going = false;
          break;
        }
        phase = exponentDigits;
        [[fallthrough]];
      case exponentDigits:
        if (!digit) {
          going = false;
          break;
        }
        // Saturate far beyond any double's range; the token stays out of range.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        take();
        break;
    }
  }
  if (invalid || !anyDigit || phase == exponentStart || phase == exponentSign)
    return std::errc::invalid_argument;
  if (!significant) {
    value = negative ? -0.0 : 0.0;
    return {};
  }

  std::int64_t scale = pointExponent + (exponentNegative ? -exponent : exponent);
  if (scale > 100'000) scale = 100'000;  // far outside the doubles either way
  if (scale < -100'000) scale = -100'000;
  // "-0." + digits + sticky digit + "e-100000"
  char text[3 + maxKeptDigits + 1 + 8];
  char* out = text;
  if (negative) *out++ = '-';
  *out++ = '0';
  *out++ = '.';
  for (int i = 0; i < kept; ++i) *out++ = digits[i];
  if (sticky) *out++ = '1';
  *out++ = 'e';
  out = std::to_chars(out, text + sizeof text, scale).ptr;
  return convertNumberToken(text, out, value);
}
