#include "number_reading.h"

#include <cfloat>
#include <cmath>

std::errc convertNumberToken(const char* first, const char* last, double& value) noexcept {
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  // std::from_chars rounds correctly for any number of digits with bounded
  // memory; only its grammar is wider than ours, and the token is checked.
  double result = 0;
  const auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
  if (ec != std::errc{} || ptr != last) return std::errc::result_out_of_range;
  if (!std::isfinite(result) || (result != 0 && std::fabs(result) < DBL_MIN))
    return std::errc::result_out_of_range;
  if (result == 0) {
    // from_chars reports a nonzero number that rounds to zero as out of
    // range; this keeps that true whatever the library does.
    for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '1' && *p <= '9') return std::errc::result_out_of_range;
  }
  value = result;
  return {};
}

std::from_chars_result readNumber(const char* first, const char* last, double& value) noexcept {
  const char* p = first;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (p != last && (*p == '+' || *p == '-')) ++p;
  const char* mantissa = p;
  while (p != last && isDigit(*p)) ++p;
  bool anyDigit = p != mantissa;
  if (p != last && *p == '.') {
    ++p;
    const char* fraction = p;
    while (p != last && isDigit(*p)) ++p;
    anyDigit = anyDigit || p != fraction;
  }
  if (!anyDigit) return {p, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (p == last || !isDigit(*p)) return {p, std::errc::invalid_argument};
    while (p != last && isDigit(*p)) ++p;
  }
  return {p, convertNumberToken(first, p, value)};
}
