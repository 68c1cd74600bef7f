// Number text, against the slow exact reference. The first 8 bytes are the
// bits of a double (fewer are padded with zero bytes; run with -max_len=8);
// NaN and the infinities are skipped, since the reader never yields them.
//   - writeNumberText gives exactly referenceNumberText, within
//     maxNumberTextLength chars (the buffer has exactly that many, so
//     AddressSanitizer sees a write past it);
//   - the text reads back (readNumber; subnormal texts, which it refuses,
//     through std::from_chars) to a value within half a unit of the sixth
//     digit, and writing that value again gives the same text;
//   - a negative value's text is "-" and the text of its magnitude.

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_common.h"
#include "numbers/number_reading.h"
#include "numbers/number_text.h"
#include "reference.h"

namespace {

std::string textOf(double value) {
  std::array<char, maxNumberTextLength> buffer;
  const char* const end = writeNumberText(buffer.data(), value);
  return std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

// The power of ten of the first significant digit of a nonzero number text:
// "1.5e-010" -> -10, "0.00123" -> -3, "123.4" -> 2.
int leadingExponent(std::string_view text) {
  if (text.front() == '-') text.remove_prefix(1);
  if (const std::size_t e = text.find('e'); e != std::string_view::npos) {
    std::size_t at = e + 1;
    if (text[at] == '+') ++at;  // from_chars takes only a minus sign
    int exponent = 0;
    std::from_chars(text.data() + at, text.data() + text.size(), exponent);
    return exponent;
  }
  if (text.starts_with("0.")) return -static_cast<int>(text.find_first_not_of('0', 2) - 1);
  return static_cast<int>(std::min(text.find('.'), text.size())) - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, std::min(size, sizeof bits));
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  if (!std::isfinite(value)) return 0;

  std::array<char, maxNumberTextLength> buffer;
  const char* const end = writeNumberText(buffer.data(), value);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const std::string program = describeDouble(value) + " -> " + asLiteral(text);
  FUZZ_CHECK(end > buffer.data() && text.size() <= maxNumberTextLength, input, program,
             "1 to " + std::to_string(maxNumberTextLength) + " chars");

  const std::string reference = referenceNumberText(value);
  FUZZ_CHECK(text == reference, input, program, asLiteral(reference));

  if (value < 0) {
    const std::string magnitude = textOf(-value);
    FUZZ_CHECK(text == "-" + magnitude, input, program, "\"-\" and " + asLiteral(magnitude));
  }
  if (value == 0) return 0;

  // Back to a double.
  double reread = 0;
  const auto [ptr, ec] = readNumber(text.data(), text.data() + text.size(), reread);
  FUZZ_CHECK(ptr == end && ec != std::errc::invalid_argument, input, program,
             "a text that reads as one number");
  if (ec == std::errc::result_out_of_range) {
    // Only a text below the smallest normal double is refused; read it anyway.
    const auto [subnormalEnd, subnormalEc] = std::from_chars(text.data(), end, reread);
    FUZZ_CHECK(subnormalEnd == end && subnormalEc == std::errc{} && std::fabs(reread) < DBL_MIN,
               input, program, "readNumber refused " + asLiteral(text) + ", from_chars gives " +
                                   describeDouble(reread));
  }

  // |value - reread| is exact: both are within a factor of two of each other.
  // The allowance is half a unit of the sixth digit, a hair more for the
  // 17-digit expansion's own rounding (under 1e-11 of it), and the spacing of
  // the subnormals that a reread below DBL_MIN lands on.
  const long double unit = std::pow(10.0L, leadingExponent(text) - 5);
  const long double allowed =
      unit / 2 * (1 + 1e-9L) + std::numeric_limits<double>::denorm_min();
  FUZZ_CHECK(static_cast<long double>(std::fabs(value - reread)) <= allowed, input, program,
             "reads back as " + describeDouble(reread) + ", more than half a unit of " +
                 "the sixth digit away");
  const std::string again = textOf(reread);
  FUZZ_CHECK(again == text, input, program,
             "reads back as " + describeDouble(reread) + ", which is written " + asLiteral(again));
  return 0;
}
