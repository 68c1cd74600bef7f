// Number text: the rules case by case, then a seeded comparison with the slow
// reference over about a million values.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numbers/number_reading.h"
#include "numbers/number_text.h"
#include "reference/reference.h"
#include "reference/shown.h"

namespace {

// Bytes past the bound that writeNumberText must leave alone.
constexpr std::size_t guardLength = 16;

// The text writeNumberText gives; fails the test when it goes past the bound.
std::string numberText(double value) {
  std::array<char, maxNumberTextLength + guardLength> buffer;
  buffer.fill('#');
  const char* end = writeNumberText(buffer.data(), value);
  const auto length = static_cast<std::size_t>(end - buffer.data());
  const bool guardIntact = std::all_of(buffer.begin() + maxNumberTextLength, buffer.end(),
                                       [](char c) { return c == '#'; });
  if (length > maxNumberTextLength || !guardIntact) {
    ADD_FAILURE() << describeDouble(value) << ": " << length << " chars written, bound "
                  << maxNumberTextLength;
    return std::string(buffer.data(), std::min(length, buffer.size()));
  }
  return std::string(buffer.data(), length);
}

void expectTable(const std::vector<std::pair<double, const char*>>& table) {
  for (const auto& [value, expected] : table) {
    EXPECT_EQ(numberText(value), expected) << describeDouble(value);
    EXPECT_EQ(referenceNumberText(value), expected) << "reference, " << describeDouble(value);
  }
}

TEST(NumberText, Zero) {
  expectTable({
      {0.0, "0"},
      {-0.0, "0"},
  });
}

// Exact binary halves at the seventh digit: the magnitude rounds up, so the
// result differs from printf's half to even ("%g" gives 1234.62 for 1234.625).
TEST(NumberText, RoundHalfAway) {
  expectTable({
      {100000.5, "100001"},
      {-100000.5, "-100001"},
      {1234.625, "1234.63"},
      {-1234.625, "-1234.63"},
      {512.3125, "512.313"},
      {12345.25, "12345.3"},
      {0.1015625, "0.101563"},  // 13/128
      {-0.1015625, "-0.101563"},
      {1234.6249999999998, "1234.62"},
  });
}

TEST(NumberText, Carrying) {
  expectTable({
      {99.99999, "100"},
      {999999.5, "1e+006"},
      {-999999.5, "-1e+006"},
      {9999995.0, "1e+007"},
      {9.999995, "10"},           // 9.99999500000000018...
      {0.00009999995, "0.0001"},  // the carry moves it back into positional form
      {0x1.fffffffffffffp+1023, "1.79769e+308"},
      {999999.4999999999, "999999"},
      {0.9999995, "1"},
  });
}

TEST(NumberText, NotationSwitch) {
  expectTable({
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.000099999949, "9.99999e-005"},
      {0.00001, "1e-005"},
      {0.001, "0.001"},
      {0.5, "0.5"},
      {123456, "123456"},
      {100000, "100000"},
      {999999, "999999"},
      {1000000, "1e+006"},
      {1234567, "1.23457e+006"},
      {-1234567, "-1.23457e+006"},
  });
}

TEST(NumberText, ThreeDigitExponent) {
  expectTable({
      {1e-7, "1e-007"},
      {1e-10, "1e-010"},
      {1e21, "1e+021"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
      {1.5e300, "1.5e+300"},
      {6.02e23, "6.02e+023"},
  });
}

// The seventeen-digit expansion is rounded half up on its eighteenth digit
// and only then rounded to six digits. 2^-25 ends in an exact ...125 at the
// eighteenth digit. The others (exact expansions in the comments) end in
// "4 9999999999 5": the seventeen-digit step carries into the seventh digit
// and the result rounds up, although the exact value is below the half; with
// a 4 at the eighteenth digit it does not.
TEST(NumberText, SeventeenDigitTie) {
  expectTable({
      {0x1p-25, "2.98023e-008"},                 // 2.98023223876953125e-8
      {0x1.92c51eb851eb8p+6, "100.693"},         // 100.69249999999999954525...
      {0x1.e88f18d034927p-24, "1.13752e-007"},   // 1.137514999999999978769...e-7
      {0x1.76b841e06201bp-45, "4.16023e-014"},   // 4.160224999999999951215...e-14
      {-0x1.11cba1cee306bp-32, "-2.49016e-010"}, // 2.490154999999999968947...e-10
      {0x1.328bd70a3d70ap+10, "1226.18"},        // 1226.184999999999945430...
      {0x1.b65b317efe0cep-1, "0.856164"},        // 0.8561644999999999949835...
      {0x1.4c595810624ddp+7, "166.174"},         // 166.1744999999999947704...
  });
}

// Every row of the table of examples, from the text read to the text written.
TEST(NumberText, ExampleTable) {
  const std::vector<std::pair<const char*, const char*>> table = {
      {"2.50", "2.5"},
      {"3", "3"},
      {"3.0", "3"},
      {"+3", "3"},
      {"3e0", "3"},
      {"-0.25", "-0.25"},
      {"-0", "0"},
      {"0.0001", "0.0001"},
      {"0.00001", "1e-005"},
      {"1e-7", "1e-007"},
      {"0.000123456789", "0.000123457"},
      {"3.14159265", "3.14159"},
      {"99.99999", "100"},
      {"123456", "123456"},
      {"100000.5", "100001"},
      {"999999.5", "1e+006"},
      {"1234567", "1.23457e+006"},
      {"6.02e23", "6.02e+023"},
      {"-1.5e-10", "-1.5e-010"},
      {"1e100", "1e+100"},
  };
  for (const auto& [read, expected] : table) {
    const std::string_view token = read;
    double value = 0;
    const auto [ptr, ec] = readNumber(token.data(), token.data() + token.size(), value);
    ASSERT_EQ(ec, std::errc{}) << read;
    ASSERT_EQ(ptr, token.data() + token.size()) << read;
    EXPECT_EQ(numberText(value), expected) << read;
    EXPECT_EQ(referenceNumberText(value), expected) << "reference, " << read;
  }
}

TEST(NumberText, Subnormals) {
  expectTable({
      {0x1p-1074, "4.94066e-324"},
      {-0x1p-1074, "-4.94066e-324"},  // as long as the bound: 13 chars
      {0x1p-1073, "9.88131e-324"},
      {0x0.fffffffffffffp-1022, "2.22507e-308"},
      {-0x0.fffffffffffffp-1022, "-2.22507e-308"},
      {0x1p-1050, "8.28905e-317"},
      {0x0.8p-1022, "1.11254e-308"},
  });
}

TEST(NumberText, Extremes) {
  expectTable({
      {DBL_MAX, "1.79769e+308"},
      {-DBL_MAX, "-1.79769e+308"},
      {DBL_MIN, "2.22507e-308"},
      {-DBL_MIN, "-2.22507e-308"},
      {-0x1.fffffffffffffp-1022, "-4.45015e-308"},
      {DBL_EPSILON, "2.22045e-016"},
      {0x1p+63, "9.22337e+018"},
  });
}

TEST(NumberText, NegativeValues) {
  expectTable({
      {-1, "-1"},
      {-0.5, "-0.5"},
      {-0.0001, "-0.0001"},
      {-0.00001, "-1e-005"},
      {-123456, "-123456"},
      {-99.99999, "-100"},
      {-3.14159265, "-3.14159"},
      {-1e-300, "-1e-300"},
  });
}

// Seeded values from four families, each compared with the reference:
// random bit patterns; the doubles at and next to seven-digit decimals ending
// in 5 and to decimals d.ddddd4999...; and values at and around every power
// of ten. Also checks the bound on every value.
TEST(NumberText, MatchesReference) {
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  values.reserve(1'050'000);

  for (int i = 0; i < 600'000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }

  // from_chars gives the nearest double to a decimal; text built here.
  auto nearest = [](const std::string& text, double& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && ptr == text.data() + text.size() && value != 0 &&
           std::isfinite(value);
  };
  auto pushWithNeighbours = [&](double value) {
    values.push_back(value);
    values.push_back(std::nextafter(value, 0.0));
    values.push_back(std::nextafter(value, 2 * value));
  };
  std::uniform_int_distribution<int> sixDigits(100000, 999999);
  std::uniform_int_distribution<int> exponents(-323, 308);
  std::uniform_int_distribution<int> nines(6, 14);
  for (int i = 0; i < 65'000; ++i) {
    const std::string six = std::to_string(sixDigits(random));
    const std::string exponent = std::string("e").append(std::to_string(exponents(random)));
    double value = 0;
    if (nearest(six.substr(0, 1) + "." + six.substr(1) + "5" + exponent, value))
      pushWithNeighbours(random() & 1 ? value : -value);
    const std::string belowHalf =
        six.substr(0, 1) + "." + six.substr(1) + "4" + std::string(static_cast<std::size_t>(nines(random)), '9');
    if (nearest(belowHalf + exponent, value)) pushWithNeighbours(value);
  }

  for (int decade = -323; decade <= 308; ++decade) {
    const std::string exponent = std::string("e").append(std::to_string(decade));
    for (const char* mantissa : {"1", "9.999995", "9.9999949999999999", "9.99999", "5",
                                 "1.000005", "9.999994999", "1.5", "2.5"}) {
      double value = 0;
      if (!nearest(std::string(mantissa).append(exponent), value)) continue;
      double below = value;
      double above = value;
      for (int step = 0; step < 4; ++step) {
        values.push_back(below);
        values.push_back(-above);
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, DBL_MAX);
      }
    }
  }
  ASSERT_GT(values.size(), 950'000u);

  int failures = 0;
  for (const double value : values) {
    const std::string expected = referenceNumberText(value);
    const std::string actual = numberText(value);
    if (actual != expected && ++failures <= 20) {
      ADD_FAILURE() << describeDouble(value) << ": wrote \"" << actual << "\", reference \"" << expected
                    << "\"";
    }
  }
  EXPECT_EQ(failures, 0) << "of " << values.size() << " values";
}

}  // namespace
