// The number references: each rule applied on its own, on characters, in the
// order the rules are stated. Slow on purpose; nothing here is shared with
// conversion/.

#include <locale.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "reference.h"

namespace {

// Adds one to the last digit of a string of decimal digits. Returns true when
// the carry ran out of the front ("999" -> "000"), the caller then owes a "1".
bool incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

// Keeps the first count digits of a significand, rounding up when the next
// digit is 5 to 9; digits after that one are not looked at. A carry out of
// the front gives "100..." and one decade more.
void roundAtDigit(std::string& digits, int& exponent, std::size_t count) {
  assert(digits.size() > count);
  const char next = digits[count];
  digits.resize(count);
  if (next >= '5' && incrementDigits(digits)) {
    digits.front() = '1';  // every digit is now "0"
    ++exponent;
  }
}

}  // namespace

std::string referenceNumberText(double value) {
  if (value == 0) return "0";  // negative zero too
  if (std::isnan(value)) return "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";

  // The exact decimal expansion: a double is m * 2^e, and 2^-1074 has 1074
  // fraction digits; every finite double's expansion fits in 767 significant
  // digits, so precision 766 leaves the text exact (padded with zeros).
  char expansion[1 + 1 + 766 + 1 + 1 + 3 + 16];
  const auto [end, ec] = std::to_chars(expansion, expansion + sizeof expansion, std::fabs(value),
                                       std::chars_format::scientific, 766);
  if (ec != std::errc{}) std::abort();
  const std::string text(expansion, end);
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);  // 767 digits
  int exponent = std::stoi(text.substr(e + 1));
  if (digits.size() != 767) std::abort();

  // Seventeen significant digits, half up on the eighteenth.
  roundAtDigit(digits, exponent, 17);
  // Six significant digits, half up on the seventh of those seventeen.
  roundAtDigit(digits, exponent, 6);

  // Trailing zeros go, but the first digit stays.
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string body;
  if (exponent < -4 || exponent >= 6) {
    body.push_back(digits[0]);
    if (digits.size() > 1) body.append(".").append(digits, 1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const std::string exponentDigits = std::to_string(magnitude);
    body.append(exponent < 0 ? "e-" : "e+");
    body.append(3 - std::min<std::size_t>(3, exponentDigits.size()), '0');
    body.append(exponentDigits);
  } else if (exponent >= 0) {
    const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    while (digits.size() < integerDigits) digits.push_back('0');
    body.append(digits, 0, integerDigits);
    if (digits.size() > integerDigits) body.append(".").append(digits, integerDigits);
  } else {
    body.append("0.");
    body.append(static_cast<std::size_t>(-exponent - 1), '0');
    body.append(digits);
  }
  return sign + body;
}

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of decimal digits starting at i; returns how many there were.
std::size_t skipDigits(std::string_view token, std::size_t& i) {
  const std::size_t from = i;
  while (i < token.size() && isDecimalDigit(token[i])) ++i;
  return i - from;
}

// [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits], the whole token.
bool matchesNumberGrammar(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t mantissaDigits = skipDigits(token, i);
  if (i < token.size() && token[i] == '.') {
    ++i;
    mantissaDigits += skipDigits(token, i);
  }
  if (mantissaDigits == 0) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (skipDigits(token, i) == 0) return false;
  }
  return i == token.size();
}

bool hasNonzeroMantissaDigit(std::string_view token) {
  for (const char c : token.substr(0, token.find_first_of("eE"))) {
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

}  // namespace

std::optional<double> referenceReadNumber(std::string_view token) {
  if (!matchesNumberGrammar(token)) return std::nullopt;

  // glibc hands out its built-in "C" locale object here: no allocation, and
  // freeing it is a no-op, so one per call costs nothing.
  const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (cLocale == locale_t{}) std::abort();
  const std::string text(token);  // strtod_l needs a terminator
  char* stop = nullptr;
  const double value = strtod_l(text.c_str(), &stop, cLocale);
  freelocale(cLocale);
  // The grammar is a subset of strtod's, so it must read the whole token.
  if (stop != text.c_str() + text.size()) std::abort();

  if (std::isinf(value)) return std::nullopt;
  if (value != 0 && std::fabs(value) < DBL_MIN) return std::nullopt;
  if (value == 0 && hasNonzeroMantissaDigit(token)) return std::nullopt;
  return value;
}
