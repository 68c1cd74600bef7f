// The sanitizer and fuzz builds keep assert on: there the conversions'
// preconditions are checked, not left to fail some other way.

#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "conversion.h"

#if defined(__SANITIZE_ADDRESS__)
#define DELIM2SVM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DELIM2SVM_SANITIZED 1
#endif
#endif

#if defined(DELIM2SVM_SANITIZED) && defined(NDEBUG)
#error "a sanitizer build must keep assert on (NDEBUG is defined)"
#endif

namespace {

#ifndef NDEBUG
// A row length of 0 would divide by zero; the assertion names it first.
TEST(Assertions, RowLengthZeroIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using streamConversion = conversionResult (*)(std::istream&, std::ostream&, std::int32_t, bool,
                                                const progressReport&, std::size_t);
  const std::array<streamConversion, 2> conversions{formatSpaceDelimited, formatCommaDelimited};
  for (const streamConversion conversion : conversions) {
    EXPECT_DEATH(
        {
          std::istringstream in("1 2 3\n");
          std::ostringstream out;
          conversion(in, out, 0, false, {}, inputBlockSize);
        },
        "rowLength != 0");
  }
}
#endif

}  // namespace
