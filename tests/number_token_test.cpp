// The fast path of number text (decideNumberText) against the exact path
// (readNumber, then writeNumberText) and the slow reference: wherever the
// fast path decides, the text and the token's end are the same; it leaves
// the tokens near a seven-digit midpoint and out of its range alone.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numbers/number_reading.h"
#include "numbers/number_text.h"
#include "numbers/number_token.h"
#include "reference.h"

namespace {

struct decided {
  bool fast;         // the fast path decided
  std::string text;  // its text when it did
  std::size_t end;   // where it ended when it did
};

decided fastPath(const std::string& token) {
  const std::string padded = token + std::string(9, '\0');  // as the conversion's block ends
  char text[numberTextRoom];
  char* textEnd = nullptr;
  const char* const end = decideNumberText(padded.data(), text, textEnd);
  if (end == nullptr) return {false, "", 0};
  EXPECT_LE(textEnd - text, static_cast<std::ptrdiff_t>(maxNumberTextLength)) << token;
  return {true, std::string(text, textEnd), static_cast<std::size_t>(end - padded.data())};
}

// The exact path's text and end for a token that reads as a number.
std::string exactText(const std::string& token, std::size_t& end) {
  double value = 0;
  const auto [ptr, ec] = readNumber(token.data(), token.data() + token.size(), value);
  end = static_cast<std::size_t>(ptr - token.data());
  if (ec != std::errc{}) return "(not a number)";
  char text[maxNumberTextLength];
  return std::string(text, writeNumberText(text, value));
}

// Where the fast path decides, it agrees with the exact path; returns
// whether it decided.
bool agrees(const std::string& token) {
  const decided fast = fastPath(token);
  if (!fast.fast) return false;
  std::size_t end = 0;
  EXPECT_EQ(fast.text, exactText(token, end)) << "token " << token;
  EXPECT_EQ(fast.end, end) << "token " << token;
  return true;
}

// Tokens within a hair of a seven-digit midpoint go to the exact path: the
// double read from them may lie on either side.
TEST(NumberToken, NearMidpointsTakeTheExactPath) {
  for (const std::string token :
       {"1.234565", "1.2345650", "-1.234565", "1.2345649999999999", "1.2345650000000001",
        "9.999995", "999999.5", "100000.5", "0.0001234565", "1234565e-6", "12345650000000000000",
        "1.0000050000000001"}) {
    EXPECT_FALSE(fastPath(token).fast) << token;
  }
  // A little farther from the midpoint the fast path decides, and rightly.
  for (const std::string token :
       {"1.2345651", "1.234564", "1.23456499", "1.2345649999", "1.23456500001", "9.999994",
        "9.999996", "999999.4", "999999.6", "1.2345649999999", "1.2345650000001"}) {
    EXPECT_TRUE(agrees(token)) << token;
  }
}

// Every power of ten inside the range decides and reads right; the ends of
// the normal doubles and beyond are the exact path's.
TEST(NumberToken, PowersOfTen) {
  for (int e = -307; e <= 307; ++e) {
    const std::string token = "1e" + std::to_string(e);
    EXPECT_TRUE(agrees(token)) << token;
    EXPECT_TRUE(agrees("-" + token)) << token;
    EXPECT_EQ(fastPath(token).text, referenceNumberText(std::stod(token))) << token;
  }
  for (const std::string token : {"1e308", "1e-308", "9.9e-308", "1e-400", "1e400",
                                  "1.7976931348623157e308", "2.2250738585072014e-308"}) {
    EXPECT_FALSE(fastPath(token).fast) << token;
  }
}

// The forms of the grammar, zero in every form, and where a token ends.
TEST(NumberToken, GrammarAndEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2.50", "2.5"},     {"+3", "3"},          {"-0", "0"},          {"0.000", "0"},
      {"0e3", "0"},        {"-0.0e-12", "0"},    {"5.", "5"},          {".5", "0.5"},
      {"-.5", "-0.5"},     {"1E2", "100"},       {"1e+2", "100"},      {"007", "7"},
      {"0.0001", "0.0001"}, {"0.00001", "1e-005"}, {"123456", "123456"}, {"1234567", "1.23457e+006"},
      {"99.99999", "100"}, {"-1.3575179281142946", "-1.35752"}, {"12.50", "12.5"},
      {"1e5e3", "100000"}, {"3x", "3"},          {"1,000", "1"},       {"0x1p3", "0"},
  };
  for (const auto& [token, text] : cases) {
    EXPECT_TRUE(agrees(token)) << token;
    EXPECT_EQ(fastPath(token).text, text) << token;
  }
  // Not numbers, or not whole ones: the exact path reports them.
  const std::string longZeros(70, '0');
  for (const std::string& token : std::vector<std::string>{"", "-", "+", ".", "+.", "e1", ".e1", "3e", "3e+", "3e+x", "3E-",
                                  "inf", "nan", "1e12345", "12345678901234567890",
                                  "1." + longZeros, "1e-5" + longZeros}) {
    EXPECT_FALSE(fastPath(token).fast) << token;
  }
  // Leading zeros are not significant digits, however many.
  for (const std::string& token : {"0." + longZeros + "1", longZeros + "1", longZeros + ".25"}) {
    EXPECT_TRUE(agrees(token)) << token;
  }
}

// Seeded random tokens of every shape the fast path takes, many of them
// built next to a midpoint: wherever it decides it agrees with the exact
// path, and it decides most of the ordinary ones.
TEST(NumberToken, RandomAgainstExactPath) {
  std::mt19937_64 random(20240612);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + pick(0, 9));
    return text;
  };
  int decidedOrdinary = 0;
  constexpr int rounds = 200000;
  for (int round = 0; round < rounds; ++round) {
    std::string mantissa;
    const int shape = pick(0, 3);
    if (shape == 0) {  // ordinary: up to 19 digits
      mantissa = std::to_string(pick(1, 9)) + digits(pick(0, 18));
    } else if (shape == 1) {  // six digits, then 5, then a run of 0s or 9s, then a little
      mantissa = std::to_string(pick(1, 9)) + digits(5) + "5" +
                 std::string(static_cast<std::size_t>(pick(0, 12)), pick(0, 1) ? '0' : '9') +
                 digits(pick(0, 3));
    } else if (shape == 2) {  // six digits, then 4 and 9s: just below a midpoint
      mantissa = std::to_string(pick(1, 9)) + digits(5) + "4" +
                 std::string(static_cast<std::size_t>(pick(0, 12)), '9') + digits(pick(0, 2));
    } else {  // 999999 and carries
      mantissa = std::string(static_cast<std::size_t>(pick(1, 8)), '9') + digits(pick(0, 10));
    }
    const auto point = static_cast<std::size_t>(pick(0, static_cast<int>(mantissa.size())));
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on chains of +.
    std::string token = pick(0, 1) ? "-" : "";
    token += mantissa.substr(0, point);
    token += '.';
    token += mantissa.substr(point);
    if (pick(0, 1)) {
      token += 'e';
      token += std::to_string(pick(-320, 320));
    }
    const bool decidedHere = agrees(token);
    if (shape == 0 && decidedHere) ++decidedOrdinary;
    if (::testing::Test::HasFailure()) break;
  }
  // About a quarter of the rounds are ordinary and nearly all of those in
  // range; a fast path that gave up on them would go unnoticed otherwise.
  EXPECT_GT(decidedOrdinary, rounds / 8);
}

}  // namespace
