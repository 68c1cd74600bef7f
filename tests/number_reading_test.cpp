// Reading a value: the grammar, where the reader stops, the range, reads split
// over blocks, million-digit tokens, and a seeded comparison with C-locale
// strtod_l through the reference.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "numbers/number_reading.h"
#include "numbers/split_number.h"
#include "reference/reference.h"
#include "reference/shown.h"

namespace {

// What the reader made of a text: the outcome, where it stopped (an offset
// into the text) and the value (0 unless the outcome is success).
using readOutcome = std::tuple<std::errc, std::size_t, double>;

std::string describe(const readOutcome& outcome) {
  const auto& [ec, stop, value] = outcome;
  const char* name = ec == std::errc{}                       ? "ok"
                     : ec == std::errc::invalid_argument   ? "invalid_argument"
                     : ec == std::errc::result_out_of_range ? "result_out_of_range"
                                                            : "other";
  return std::string(name) + " stop " + std::to_string(stop) + " value " + describeDouble(value);
}

readOutcome readWhole(std::string_view text) {
  double value = 0;
  const auto [ptr, ec] = readNumber(text.data(), text.data() + text.size(), value);
  return {ec, static_cast<std::size_t>(ptr - text.data()), ec == std::errc{} ? value : 0.0};
}

// Reads text through readSplitNumber: the first block holds firstBlock chars,
// every later one blockSize. Each block gets a fresh allocation and the old
// one is freed, so a pointer kept into an old block shows under ASan. The
// chars the reader reports as consumed must be the text's first ones.
readOutcome readInBlocks(std::string_view text, std::size_t firstBlock, std::size_t blockSize) {
  std::size_t loaded = std::min(firstBlock, text.size());
  std::size_t blockStart = 0;
  std::vector<char> block(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(loaded));
  const char* cur = block.data();
  const char* end = block.data() + block.size();
  auto refill = [&] {
    if (loaded == text.size()) return false;
    const std::size_t size = std::min(blockSize, text.size() - loaded);
    const auto from = text.begin() + static_cast<std::ptrdiff_t>(loaded);
    block = std::vector<char>(from, from + static_cast<std::ptrdiff_t>(size));
    blockStart = loaded;
    loaded += size;
    cur = block.data();
    end = cur + size;
    return true;
  };
  double value = 0;
  std::string consumed;
  const std::errc ec = readSplitNumber(cur, end, refill, value, consumed);
  const std::size_t stop = blockStart + static_cast<std::size_t>(cur - block.data());
  EXPECT_EQ(consumed, text.substr(0, std::min<std::size_t>(stop, 20)))
      << "\"" << text << "\" in blocks of " << firstBlock << ", " << blockSize;
  return {ec, stop, ec == std::errc{} ? value : 0.0};
}

// Accepted as a whole, with the value correctly rounded.
TEST(NumberReading, AcceptedTokens) {
  const std::vector<std::pair<const char*, double>> table = {
      {"0", 0.0},
      {"-0", -0.0},
      {"+0", 0.0},
      {"0.", 0.0},
      {"-0.000", -0.0},
      {"+.0", 0.0},
      {"3", 3},
      {"+3", 3},
      {"-3", -3},
      {"3.", 3},
      {"3.0", 3},
      {"3e0", 3},
      {"3E0", 3},
      {"3e+0", 3},
      {"3e-0", 3},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+.5e1", 5},
      {"5.e-1", 0.5},
      {"2.50", 2.5},
      {"00012", 12},
      {"0012.500e001", 125},
      {"1e5", 100000},
      {"1E-5", 0x1.4f8b588e368f1p-17},
      {"-1.5e-10", -0x1.49da7e361ce4cp-33},
      {"0.1", 0x1.999999999999ap-4},
      {"1e23", 0x1.52d02c7e14af6p+76},
      {"9007199254740993", 0x1p+53},                 // 2^53 + 1: a tie, to even
      {"9007199254740995", 0x1.0000000000002p+53},   // 2^53 + 3: a tie, to even
      {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
      {"0e99999", 0.0},
      {"0e-99999", 0.0},
      {"-0e5", -0.0},
      {"0.000e99999999999999999999", 0.0},
      {"2.2250738585072014e-308", DBL_MIN},
      {"2.2250738585072012e-308", DBL_MIN},  // above the midpoint to the largest subnormal
      {"-2.2250738585072014e-308", -DBL_MIN},
      {"1.7976931348623157e308", DBL_MAX},
      {"1.7976931348623158e308", DBL_MAX},  // below the midpoint to 2^1024
      {"-1.7976931348623157e+308", -DBL_MAX},
      {"0.000000000000000000000000000000000000001e39", 1},
  };
  for (const auto& [token, expected] : table) {
    const std::string_view text = token;
    const auto [ec, stop, value] = readWhole(text);
    EXPECT_EQ(ec, std::errc{}) << token;
    EXPECT_EQ(stop, text.size()) << token;
    EXPECT_TRUE(sameBits(value, expected)) << token << ": " << describeDouble(value);
    const auto reference = referenceReadNumber(text);
    EXPECT_TRUE(reference && sameBits(*reference, expected)) << "reference, " << token;
  }
}

// Not a number as a whole. The reader either finds no number (and says where
// the grammar failed) or reads the number that the text begins with; a stop
// at the end of the text means more text could still change the outcome.
TEST(NumberReading, RejectedTokens) {
  constexpr std::errc invalid = std::errc::invalid_argument;
  const std::vector<std::tuple<const char*, std::errc, std::size_t, double>> table = {
      {"inf", invalid, 0, 0},
      {"-inf", invalid, 1, 0},
      {"nan", invalid, 0, 0},
      {"NAN", invalid, 0, 0},
      {"0x10", {}, 1, 0},
      {"1,000", {}, 1, 1},
      {"1 000", {}, 1, 1},
      {"1_000", {}, 1, 1},
      {"+", invalid, 1, 0},
      {"-", invalid, 1, 0},
      {".", invalid, 1, 0},
      {"", invalid, 0, 0},
      {"e5", invalid, 0, 0},
      {"E5", invalid, 0, 0},
      {"3e", invalid, 2, 0},
      {"3e+", invalid, 3, 0},
      {"3E-x", invalid, 3, 0},
      {"3ex", invalid, 2, 0},
      {"3e 5", invalid, 2, 0},
      {"1e+-5", invalid, 3, 0},
      {"--1", invalid, 1, 0},
      {"+-1", invalid, 1, 0},
      {"+.e1", invalid, 2, 0},
      {"..5", invalid, 1, 0},
      {" 1", invalid, 0, 0},  // white space is the caller's to skip
      {"\xef\xbc\x91", invalid, 0, 0},  // a full-width 1
      {"1..2", {}, 2, 1},
      {"1.2.3", {}, 3, 1.2},
      {"1e5e5", {}, 3, 100000},
      {"1.5f", {}, 3, 1.5},
      {"1d5", {}, 1, 1},
  };
  for (const auto& [token, ec, stop, value] : table) {
    const readOutcome expected{ec, stop, value};
    const readOutcome actual = readWhole(token);
    EXPECT_EQ(describe(actual), describe(expected)) << "\"" << token << "\"";
    EXPECT_FALSE(referenceReadNumber(token)) << "reference, \"" << token << "\"";
  }
}

// Numbers outside the normal doubles: the whole number is taken, and it
// yields no value.
TEST(NumberReading, OutOfRange) {
  const std::vector<const char*> table = {
      "1e309",
      "-1e309",
      "1.7976931348623159e308",  // above the midpoint to 2^1024
      "1e99999999999999999999",
      "1e-400",
      "-1e-400",
      "1e-330",
      "4e-320",                   // subnormal
      "2.2250738585072011e-308",  // rounds to the largest subnormal
      "4.9406564584124654e-324",  // the smallest subnormal
      "2.4703282292062328e-324",  // just above half of it: rounds up to it
      "2.4703282292062327e-324",  // just below: rounds to zero, with digits
      "0.0000001e-317",
      "1e-99999999999999999999",
      "000.0001e-99999",
  };
  for (const std::string_view token : table) {
    const auto [ec, stop, value] = readWhole(token);
    EXPECT_EQ(ec, std::errc::result_out_of_range) << token << ": " << describeDouble(value);
    EXPECT_EQ(stop, token.size()) << token;
    EXPECT_FALSE(referenceReadNumber(token)) << "reference, " << token;
  }
}

// A reader that stopped before the end of what it was given has decided: no
// text after that point changes the outcome. Checked on every prefix of
// texts whose tail would change a read that stopped at the end.
TEST(NumberReading, StopBeforeTheEndIsFinal) {
  const std::vector<std::string_view> texts = {
      "-12.5e+3 ", "3e x",  "3e+x",   ".5.",     "1e309,",  "0x10",      "1,000",
      "+.e1",      "4e-320\t", "--1", "1.5e3x",  "00.00e-0 ", "2.50\n",  "e5",
  };
  for (const std::string_view text : texts) {
    const readOutcome whole = readWhole(text);
    for (std::size_t length = 0; length <= text.size(); ++length) {
      const readOutcome prefix = readWhole(text.substr(0, length));
      if (std::get<1>(prefix) != length) {
        EXPECT_EQ(describe(prefix), describe(whole))
            << "\"" << text << "\" cut to " << length << " chars";
      }
    }
  }
  // Stops at the end although more text could follow.
  EXPECT_EQ(describe(readWhole("3e")), describe({std::errc::invalid_argument, 2, 0}));
  EXPECT_EQ(describe(readWhole("3e5")), describe({std::errc{}, 3, 300000}));
  EXPECT_EQ(describe(readWhole("1e30")), describe({std::errc{}, 4, 1e30}));
  EXPECT_EQ(describe(readWhole("1e309")), describe({std::errc::result_out_of_range, 5, 0}));
}

// The texts of the tables above and more, with and without something after.
std::vector<std::string> splitTexts() {
  std::vector<std::string> texts = {
      "0", "-0", "3.", ".5", "-.5e-1", "2.50", "1e5", "1E-5", "0e99999",
      "2.2250738585072014e-308", "1.7976931348623157e308", "123456789012345678901234567890",
      "9007199254740993", "0.000000000000000000000000000000000000001e39",
      "inf", "nan", "0x10", "1,000", "+", "-", ".", "e5", "3e", "3e+", "3E-x", "--1",
      "+.e1", "1..2", "1e+-5", "1e309", "1e-400", "4e-320", "2.2250738585072011e-308",
      "1e99999999999999999999", "1e-99999999999999999999", "000.0001e-99999",
  };
  const std::size_t plain = texts.size();
  for (std::size_t i = 0; i < plain; ++i) {
    texts.push_back(texts[i] + " 7");
    texts.push_back(texts[i] + "x");
  }
  return texts;
}

// The stream reader's slow path gives what the whole text gives, wherever
// the blocks are cut.
TEST(NumberReading, SplitReadsMatchWholeReads) {
  for (const std::string& text : splitTexts()) {
    const std::string expected = describe(readWhole(text));
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      EXPECT_EQ(describe(readInBlocks(text, cut, text.size())), expected)
          << "\"" << text << "\" cut after " << cut;
    }
    for (const std::size_t blockSize : {1u, 2u, 3u, 7u}) {
      EXPECT_EQ(describe(readInBlocks(text, blockSize, blockSize)), expected)
          << "\"" << text << "\" in blocks of " << blockSize;
    }
  }
}

// A text given as runs (each piece repeated count times), so that a million
// digits never have to be held at once.
using runs = std::vector<std::pair<std::string, std::size_t>>;

std::string expand(const runs& text) {
  std::string whole;
  for (const auto& [piece, count] : text) {
    for (std::size_t i = 0; i < count; ++i) whole += piece;
  }
  return whole;
}

// Reads the runs through readSplitNumber from one reused block, produced as
// it goes. Also fails when the heap in use grows by more than a block's
// worth during the read (mallinfo2 reads 0 under ASan: no check there).
readOutcome readRunsInBlocks(const runs& text, std::size_t blockSize) {
  std::vector<char> block(blockSize);
  std::size_t piece = 0;
  std::size_t repeat = 0;
  std::size_t offset = 0;
  std::size_t handedOut = 0;
  const char* cur = block.data();
  const char* end = cur;
  const std::size_t heapBefore = mallinfo2().uordblks;
  std::size_t heapGrowth = 0;
  auto refill = [&] {
    std::size_t size = 0;
    while (size < blockSize && piece < text.size()) {
      const auto& [chars, count] = text[piece];
      block[size++] = chars[offset];
      if (++offset == chars.size()) {
        offset = 0;
        if (++repeat == count) {
          repeat = 0;
          ++piece;
        }
      }
    }
    const std::size_t heapNow = mallinfo2().uordblks;
    heapGrowth = std::max(heapGrowth, heapNow > heapBefore ? heapNow - heapBefore : 0);
    handedOut += size;
    cur = block.data();
    end = cur + size;
    return size != 0;
  };
  double value = 0;
  std::string consumed;
  const std::errc ec = readSplitNumber(cur, end, refill, value, consumed);
  EXPECT_LE(heapGrowth, std::size_t{4096}) << "heap grew while reading";
  EXPECT_LE(consumed.size(), 20u);
  const std::size_t stop = handedOut - static_cast<std::size_t>(end - cur);
  return {ec, stop, ec == std::errc{} ? value : 0.0};
}

// The exact decimal of the midpoint between below and the next double up.
// A long double holds it exactly where it has at least 54 significand bits;
// a double's midpoints have at most 768 significant digits.
std::string exactMidpoint(double below) {
  static_assert(LDBL_MANT_DIG >= 54, "the midpoints need a wider long double");
  const long double low = below;
  const long double high = std::nextafter(below, DBL_MAX);
  char buffer[800];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, low + (high - low) / 2,
                                       std::chars_format::scientific, 780);
  EXPECT_EQ(ec, std::errc{});
  std::string text(buffer, end);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  while (mantissa.back() == '0') mantissa.pop_back();
  return mantissa + text.substr(e);
}

// Million-digit tokens, both through the whole-text reader and through the
// stream reader's slow path in blocks of 4096 and of 7 chars.
TEST(NumberReading, MillionDigitTokens) {
  const std::size_t million = 1'000'000;
  const std::string one = exactMidpoint(1.0);  // 1 + 2^-53, 54 digits
  ASSERT_EQ(one, "1.00000000000000011102230246251565404236316680908203125e+00");
  const std::string oneMantissa = one.substr(0, one.find('e'));
  const std::string dblMin = exactMidpoint(DBL_MIN);  // 768 digits
  const std::string dblMinMantissa = dblMin.substr(0, dblMin.find('e'));
  ASSERT_EQ(dblMinMantissa.size(), 769u);
  const double aboveOne = std::nextafter(1.0, 2.0);
  const double aboveDblMin = std::nextafter(DBL_MIN, 1.0);

  constexpr std::errc ok{};
  const std::vector<std::tuple<runs, std::errc, double>> table = {
      {{{"1", 1}, {"0", million}, {"e-1000000", 1}}, ok, 1},
      {{{"0.", 1}, {"0", million}, {"1e1000001", 1}}, ok, 1},
      {{{"0", million}, {"1", 1}}, ok, 1},
      {{{"-", 1}, {"0", million}, {".25", 1}}, ok, -0.25},
      {{{"0", million}, {".", 1}, {"0", million}}, ok, 0},
      {{{"1", 1}, {"0", million}, {"e-1000001", 1}}, ok, 0.1},
      {{{"1", million}}, std::errc::result_out_of_range, 0},  // about 1.1e999999
      {{{"0.", 1}, {"0", million}, {"1", 1}}, std::errc::result_out_of_range, 0},
      // Halfway, then a nonzero digit a million places on: rounds up.
      {{{oneMantissa, 1}, {"0", million}, {"1", 1}}, ok, aboveOne},
      {{{"-", 1}, {oneMantissa, 1}, {"0", million}, {"1", 1}}, ok, -aboveOne},
      // Exactly halfway: to even.
      {{{oneMantissa, 1}, {"0", million}}, ok, 1},
      {{{"-", 1}, {oneMantissa, 1}, {"0", million}, {"e0", 1}}, ok, -1},
      // The same with a 768-digit halfway point.
      {{{dblMinMantissa, 1}, {"0", million}, {"1e-308", 1}}, ok, aboveDblMin},
      {{{dblMinMantissa, 1}, {"0", million}, {"e-308", 1}}, ok, DBL_MIN},
      {{{dblMinMantissa, 1}, {"e-308", 1}}, ok, DBL_MIN},
  };
  for (const auto& [text, ec, value] : table) {
    const std::string whole = expand(text);
    const std::string name =
        whole.substr(0, 30).append("... (").append(std::to_string(whole.size())).append(" chars)");
    const std::string expected = describe({ec, whole.size(), value});
    EXPECT_EQ(describe(readWhole(whole)), expected) << name;
    for (const std::size_t blockSize : {4096u, 7u}) {
      EXPECT_EQ(describe(readRunsInBlocks(text, blockSize)), expected)
          << name << " in blocks of " << blockSize;
    }
  }
}

// Seeded texts compared with the reference (grammar check, then strtod_l in
// the "C" locale): random doubles written with 1 to 17 digits; the exact
// midpoints between neighbouring doubles, and texts just above and just
// below them; short decimals with a random exponent; and short strings over
// the characters of numbers. Every eighth text is also read in random blocks.
TEST(NumberReading, MatchesReference) {
  std::mt19937_64 random(77031);
  std::vector<std::string> texts;
  auto finiteDouble = [&] {
    for (;;) {
      const double value = std::bit_cast<double>(random());
      if (std::isfinite(value)) return value;
    }
  };

  std::uniform_int_distribution<int> precisions(1, 17);
  for (int i = 0; i < 150'000; ++i) {
    const double value = finiteDouble();
    char buffer[64];
    const auto end =
        i % 2 == 0
            ? std::to_chars(buffer, buffer + sizeof buffer, value).ptr
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                            precisions(random))
                  .ptr;
    texts.emplace_back(buffer, end);
  }

  for (int i = 0; i < 6'000; ++i) {
    const double below = std::fabs(finiteDouble());
    if (below == DBL_MAX) continue;
    const std::string midpoint = exactMidpoint(below);
    const std::size_t e = midpoint.find('e');
    std::string mantissa = midpoint.substr(0, e);
    if (mantissa.find('.') == std::string::npos) mantissa += '.';
    const std::string exponent = midpoint.substr(e);
    texts.push_back(midpoint);
    texts.push_back(mantissa + "00000000000000000001" + exponent);
    std::string under = mantissa;  // its last digit is not 0: d -> (d-1)999...
    if (under.back() == '.') under.pop_back();
    ASSERT_NE(under.back(), '0') << midpoint;
    --under.back();
    if (under.find('.') == std::string::npos) under += '.';
    texts.push_back(under + "9999999999" + exponent);
    texts.push_back(std::string("-").append(mantissa, 0, 19 + random() % 8).append(exponent));
  }

  std::uniform_int_distribution<int> exponents(-340, 340);
  for (int i = 0; i < 150'000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
    const std::string digits = std::to_string(random() % 10'000'000);
    const std::size_t point = random() % (digits.size() + 2);
    text += point <= digits.size() ? digits.substr(0, point) + "." + digits.substr(point) : digits;
    if (random() % 4 != 0) {
      text += random() % 2 ? "e" : "E";
      text += std::to_string(exponents(random));
    }
    texts.push_back(text);
  }

  const std::string_view alphabet = "0123456789+-.eE0123456789.e x";
  for (int i = 0; i < 150'000; ++i) {
    std::string text;
    for (std::size_t length = 1 + random() % 8; length > 0; --length)
      text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }

  int failures = 0;
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const auto reference = referenceReadNumber(text);
    const readOutcome whole = readWhole(text);
    const auto& [ec, stop, value] = whole;
    const bool isNumber = ec == std::errc{} && stop == text.size();
    accepted += isNumber;
    if ((isNumber != reference.has_value() || (isNumber && !sameBits(value, *reference))) &&
        ++failures <= 20) {
      ADD_FAILURE() << "\"" << text.substr(0, 200) << "\": " << describe(whole) << ", reference "
                    << (reference ? describeDouble(*reference) : std::string("no value"));
    }
    if (i % 8 == 0) {
      const std::size_t firstBlock = random() % (text.size() + 1);
      const std::size_t blockSize = 1 + random() % 9;
      const readOutcome split = readInBlocks(text, firstBlock, blockSize);
      if (describe(split) != describe(whole) && ++failures <= 20) {
        ADD_FAILURE() << "\"" << text.substr(0, 200) << "\" in blocks " << firstBlock << ", "
                      << blockSize << ": " << describe(split) << ", whole " << describe(whole);
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << texts.size() << " texts";
  // Both sides must see plenty of numbers and of non-numbers.
  EXPECT_GT(accepted, texts.size() / 2);
  EXPECT_LT(accepted, texts.size() - 50'000);
}

}  // namespace
