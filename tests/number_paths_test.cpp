// Every number path of the space/tab conversion against the in-memory
// reference, and so against each other: whole conversions of inputs that sit
// on the edges of the vector deciders (32-byte vectors, 64-byte windows,
// batches of tokenBatchSize tokens, input blocks), and of long seeded random
// inputs in which those edges fall everywhere. The vector paths' batch
// deciders are also checked on their own: the tokens they record and the
// text they give. A path this processor cannot run is skipped.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "batch_check.h"
#include "conversion.h"
#include "conversion_check.h"
#include "number_paths.h"
#include "stream.h"
#include "numbers/number_token.h"
#include "reference.h"

// A path by name in GoogleTest's messages.
void PrintTo(numberPath path, std::ostream* out) { *out << numberPathName(path); }

namespace {

using namespace std::string_literals;

template <numberPath path>
conversionResult convertOn(const inputReader& in, std::ostream& out, std::int32_t rowLength,
                           bool zeroLabel, const progressReport& progress,
                           std::size_t blockSize) {
  return formatSpaceDelimitedOn(path, in, out, rowLength, zeroLabel, progress, blockSize);
}

conversionUnderTest conversionOn(numberPath path) {
  switch (path) {
    case numberPath::portable:
      return {convertOn<numberPath::portable>, referenceSpaceDelimited};
    case numberPath::avx512:
      return {convertOn<numberPath::avx512>, referenceSpaceDelimited};
  }
  return {};
}

// The conversion on path at every block size of blockSizes gives exactly
// the reference's output bytes, console text and result; false (after
// reporting it) when it does not.
bool agreesOnPath(numberPath path, std::string_view input, std::int32_t rowLength,
                  bool zeroLabel) {
  std::string expectedOutput;
  std::string expectedConsole;
  const conversionResult expected =
      referenceSpaceDelimited(input, rowLength, zeroLabel, expectedOutput, expectedConsole);
  for (const std::size_t blockSize : blockSizes) {
    std::string output;
    std::string console;
    const conversionResult result =
        runProgram(conversionOn(path), input, rowLength, zeroLabel, blockSize, output, console);
    if (result == expected && output == expectedOutput && console == expectedConsole) continue;
    ADD_FAILURE() << numberPathName(path) << ", input of " << input.size() << " bytes "
                  << shownBytes(input) << ", row length " << rowLength << ", zero label "
                  << zeroLabel << ", block size " << blockSize
                  << "\n  output: " << difference(output, expectedOutput)
                  << "\n  console: " << difference(console, expectedConsole)
                  << "\n  result: " << describe(result) << ", reference " << describe(expected);
    return false;
  }
  return true;
}

using numberPathTest = testing::TestWithParam<numberPath>;

#define SKIP_UNSUPPORTED_PATH()                                                     \
  if (!numberPathSupported(GetParam()))                                             \
  GTEST_SKIP() << numberPathName(GetParam()) << " does not run on this processor"

// Digits 1234567890123... of the given length.
std::string digitRun(std::size_t length) {
  std::string digits;
  for (std::size_t i = 0; i < length; ++i) digits += static_cast<char>('0' + (i + 1) % 10);
  return digits;
}

// Tokens on the edges of the deciders: signs and points alone and with
// digits, rounding at the seventh digit, the switch to scientific form,
// 19 and 20 significant digits, exponents, text right after a number, NUL
// bytes, and runs of 30 to 65 bytes (around a vector and a window).
std::vector<std::string> edgeTokens() {
  std::vector<std::string> tokens = {
      "+", "-", "+5", "-5", ".5", "5.", "-.5", "+.5", "+0", "-0", "-0.0", "00012.50",
      "0.0001", "0.00001", "123456", "1234567", "999999.5", "9999995", "1.234565",
      "1.2345649999999999", "100000.5", "99.99999", "1234567890123456789",
      "12345678901234567890", "-9999999999999999999", "1.234567890123456789",
      "12345678.901234567891", "0.1234567890123456789", "1e5", "1E-5", "1e+400", "-2.5e-3",
      "1e", "1.5x", "12-3", "1..2", "1.2.3", "--1", ".", "-.", "e5", "x", "1,5", "\0"s,
      "1\0"s, "\0" "1"s, "1\0" "2"s,
      // 16 to 19 significant digits a hair below a midpoint, whose double
      // lies on it or above: only the exact path rounds them right.
      "9270364999999999.", "29586449999999.999", "367235499999999.99", "853902499.999999946",
      "82153949.99999999412", "999999.49999999999",
      // 16 digits (ten after the sixth) on either side of the margin around
      // the midpoint 1234565: within it the exact path decides, past it the
      // digits do.
      "1234565000000002", "1234565000000003", "1234564999999998", "1234564999999997",
      "-1.234565000000003", "0.0001234564999999997",
      // Rounding that carries into a seventh digit: one decade up.
      "999999.5", "-999999.6", "0.9999995", "9999996e-3", "99999951", "+999999.9999",
      // The sign and exponent forms each way.
      "-1.5E+07", "+2.5e-07", "-0e5", "1e0005", "1e00005", "12.5e-3", "-.5e1", "5.e1"};
  for (const std::size_t length : {30u, 31u, 32u, 33u, 63u, 64u, 65u}) {
    tokens.push_back(digitRun(length));
    tokens.push_back(digitRun(length - 2) + ".5");
    tokens.push_back(std::string(length - 4, '0') + "12.5");  // few significant digits
    // Appended: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary.
    tokens.push_back(std::string("-").append(length - 6, '0').append(".0625"));
    tokens.push_back(std::string("0.").append(length - 3, '0').append("7"));
    tokens.push_back(std::string(length - 1, '9') + "x");
  }
  return tokens;
}

// Each edge token in a few rows (alone at the end of the input with no
// white space after it, between values, twice in a row that closes
// mid-line, with every kind of white space around it), each moved along by
// 0, 1 or 16 tokens "1" in front and by white space runs of many lengths,
// so that it meets every place in a vector, a window and a batch.
std::vector<std::pair<std::string, bool>> edgeInputs() {
  std::vector<std::pair<std::string, bool>> inputs;  // input, zero label
  const std::string whiteSpace = " \t \n\v\f\r ";
  for (const std::string& token : edgeTokens()) {
    for (const std::string& row :
         {token, token + " 1 2\n", "7 " + token + "\t8\n9\v-1\f" + token,
          "\r\n" + token + "\r" + token + " " + token + "\n"}) {
      for (const int tokensBefore : {0, 1, 16}) {
        for (const std::size_t spaces :
             {0u, 1u, 2u, 3u, 5u, 8u, 13u, 21u, 30u, 31u, 32u, 33u, 47u, 62u, 63u}) {
          std::string input;
          for (int i = 0; i < tokensBefore; ++i) input += "1 ";
          for (std::size_t i = 0; i < spaces; ++i) input += whiteSpace[i % whiteSpace.size()];
          inputs.emplace_back(input + row, tokensBefore == 1);
        }
      }
    }
  }
  // Many tokens to a line, rows that close mid-line.
  std::string line;
  for (const std::string& token : edgeTokens())
    if (referenceReadNumber(token).has_value()) line += token + ' ';
  inputs.emplace_back(line + '\n' + line, false);
  return inputs;
}

TEST_P(numberPathTest, EdgeTokensAgreeWithReference) {
  SKIP_UNSUPPORTED_PATH();
  int failures = 0;
  for (const auto& [input, zeroLabel] : edgeInputs())
    for (const std::int32_t rowLength : {3, 7})
      if (!agreesOnPath(GetParam(), input, rowLength, zeroLabel) && ++failures == 10) return;
}

// A random token: shortest round-trip doubles of wide and narrow
// magnitudes, small integers, two-place decimals, tokens near a
// seven-digit rounding midpoint, zeros, exponents, long runs of zeros.
std::string randomToken(std::mt19937_64& random) {
  const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const auto shortest = [](double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  const std::string sign = pick(4) == 0 ? "-" : pick(8) == 0 ? "+" : "";
  switch (pick(9)) {
    case 0:
      return shortest(std::ldexp(std::uniform_real_distribution<double>(-2, 2)(random),
                                 pick(1990) - 995));
    case 1:
      return shortest(std::uniform_real_distribution<double>(-1000, 1000)(random));
    case 2:
      return shortest(std::uniform_real_distribution<double>(0, 1)(random));
    case 3:
      return sign + std::to_string(pick(pick(2) == 0 ? 100 : 100000));
    case 4:
      return sign + std::to_string(pick(100000)) + "." + std::to_string(10 + pick(90));
    case 5: {
      // Six digits, then a seventh and a tail that put the token on, just
      // off or far from a midpoint, or at a whole multiple of the power of
      // ten the deciders divide by, or just below one; up to 20 digits,
      // the point anywhere.
      const std::size_t tailLength = static_cast<std::size_t>(pick(13));
      std::string digits =
          std::to_string(100000 + pick(900000)) + "0459"[pick(4)] +
          std::array<std::string, 4>{
              std::string(tailLength, '0'), std::string(tailLength, '9'),
              std::string(tailLength, '0') + "1",
              std::string(tailLength, '4') + "9"}[static_cast<std::size_t>(pick(4))];
      const int point = pick(static_cast<int>(digits.size()) + 1);
      if (point == 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(pick(5)), '0') + digits;
      }
      return sign + digits.insert(static_cast<std::size_t>(point), ".");
    }
    case 6:
      return sign + std::array<const char*, 8>{"0", "0.0", "0.000", "00", ".0", "0.", "0e7",
                                               "0.0e-999"}[static_cast<std::size_t>(pick(8))];
    case 7:
      return sign + std::to_string(pick(100000)) + (pick(2) == 0 ? "." + std::to_string(pick(100)) : "") +
             (pick(2) == 0 ? "e" : "E") + std::to_string(pick(580) - 290);
    default: {
      const std::string tail =
          pick(2) == 0 ? "12.5" : "." + std::string(static_cast<std::size_t>(pick(5)), '0') + "3";
      return sign + std::string(static_cast<std::size_t>(pick(60)), '0') + tail;
    }
  }
}

// Random tokens between random white space runs (mostly one space, now and
// then a run longer than a window) up to size bytes; with garbage, one of
// the last tokens is text that is not a number.
std::string randomInput(std::mt19937_64& random, std::size_t size, bool garbage) {
  const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const std::string whiteSpace = " \t\n\v\f\r";
  std::string input;
  while (input.size() < size) {
    input += randomToken(random);
    const int kind = pick(50);
    const int length = kind == 0 ? 30 + pick(50) : kind < 35 ? 1 : 1 + pick(3);
    for (int i = 0; i < length; ++i)
      input += kind < 35 ? ' ' : whiteSpace[static_cast<std::size_t>(pick(6))];
  }
  if (garbage) {
    std::size_t at = input.size() - 1 - static_cast<std::size_t>(pick(300));
    while (at > 0 && input[at - 1] != ' ') --at;
    input.insert(at, std::array<const char*, 6>{"x ", "1.5x ", "12-3 ", "1..2 ", "1e ",
                                                "1e400 "}[static_cast<std::size_t>(pick(6))]);
  }
  return input;
}

TEST_P(numberPathTest, RandomInputsAgreeWithReference) {
  SKIP_UNSUPPORTED_PATH();
  std::mt19937_64 random(20261216);
  for (const bool garbage : {false, true}) {
    const std::string input = randomInput(random, 300000, garbage);
    for (const std::int32_t rowLength : {5, -31})
      for (const bool zeroLabel : {false, true})
        if (!agreesOnPath(GetParam(), input, rowLength, zeroLabel)) return;
  }
}

// Stretches of a few hundred tokens of one kind: small integers (which a
// vector path leaves to the portable step for a while), exponents (which its
// batches leave undecided), and random tokens, after a start that the
// vector path takes. The path switches between its
// batches and the token-by-token step at the stretches' borders, in the
// middle of rows and of batches.
TEST_P(numberPathTest, StretchesOfOneKindAgreeWithReference) {
  SKIP_UNSUPPORTED_PATH();
  std::mt19937_64 random(20261217);
  const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::string input;
  // Long decimals first, which batches decide whole: the run starts on the
  // vector path, and the stretches after them switch it inside the run.
  while (input.size() < 40000) {
    input += std::to_string(pick(1000000)) + "." + std::to_string(100000 + pick(900000));
    input += pick(20) == 0 ? '\n' : ' ';
  }
  while (input.size() < 240000) {
    const int kind = pick(3);
    for (int left = 100 + pick(600); left > 0; --left) {
      if (kind == 0) {
        input += std::to_string(pick(2000) - 500);
      } else if (kind == 1) {
        input += std::to_string(pick(1000)) + "." + std::to_string(pick(10)) + "e" +
                 std::to_string(pick(40) - 20);
      } else {
        input += randomToken(random);
      }
      input += pick(20) == 0 ? '\n' : ' ';
    }
  }
  for (const std::int32_t rowLength : {3, 21})
    if (!agreesOnPath(GetParam(), input, rowLength, true)) return;
}

// Short random inputs, mostly number bytes and white space, at every block
// size from 1 to 9.
TEST_P(numberPathTest, ShortRandomInputsAgreeWithReference) {
  SKIP_UNSUPPORTED_PATH();
  expectRandomAgreement(conversionOn(GetParam()), 20261216, "0123456789012345.-+e \t\n ",
                        "\v\f\r\0xE"s);
}

// The batch decider on its own: the edge inputs and a long random input,
// with digits, white space and a point around the text.
TEST_P(numberPathTest, BatchRecordsTheRunsWithTheExactText) {
  SKIP_UNSUPPORTED_PATH();
  const batchDecider decide = batchDeciderFor(GetParam());
  if (decide == nullptr) GTEST_SKIP() << "no batches on this path";
  std::mt19937_64 random(61216);
  std::vector<std::string> texts;
  for (const auto& [input, zeroLabel] : edgeInputs()) texts.push_back(input);
  texts.push_back(randomInput(random, 200000, true));
  int failures = 0;
  for (const std::string& text : texts)
    for (const char filler : {'7', ' ', '.'}) {
      const std::string fault = batchFault(decide, text, filler);
      EXPECT_EQ(fault, "") << "text " << shownBytes(text) << ", filler '" << filler << "'";
      if (!fault.empty() && ++failures == 10) return;
    }
}

// Ordinary tokens, which the portable path decides without the exact path,
// are decided in the batch too, wherever they sit in the window.
TEST_P(numberPathTest, BatchDecidesOrdinaryTokens) {
  SKIP_UNSUPPORTED_PATH();
  const batchDecider decide = batchDeciderFor(GetParam());
  if (decide == nullptr) GTEST_SKIP() << "no batches on this path";
  for (const std::string token :
       {"3", "-7", "12.50", "0.5", "-1.3575179281142946", "123456", "0.000123", "1000000",
        "99999.95"}) {
    const std::string padded = token + std::string(9, '\0');
    char portableText[numberTextRoom];
    char* portableEnd = nullptr;
    if (decideNumberText(padded.data(), portableText, portableEnd) == nullptr) continue;
    for (std::size_t spaces = 0; spaces < 64; ++spaces) {
      std::string text(spaces, ' ');
      for (int i = 0; i < tokenBatchSize + 2; ++i) text += token + ' ';
      const std::size_t size = tokenLookBehind + text.size() + 64;
      std::string block(size, ' ');
      text.copy(block.data() + tokenLookBehind, text.size());
      block[tokenLookBehind + text.size()] = '\0';
      decidedToken tokens[tokenBatchSize];
      const char* const first = block.data() + tokenLookBehind;
      const int count = decide(first, first + text.size(), tokens);
      ASSERT_EQ(count, tokenBatchSize) << token << " after " << spaces << " spaces";
      for (int i = 0; i < count; ++i)
        EXPECT_NE(tokens[i].length, 0) << token << " after " << spaces << " spaces, token " << i;
    }
  }
}

std::string pathTestName(const testing::TestParamInfo<numberPath>& info) {
  std::string name;
  for (const char c : numberPathName(info.param))
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) name += c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(NumberPaths, numberPathTest, testing::ValuesIn(allNumberPaths),
                         pathTestName);

}  // namespace
