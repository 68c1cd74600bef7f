// Every form of the comma conversions' field scans (the SSE2 one, where the
// build has it, the eight-bytes-at-a-time one and the AVX2 one, where the
// processor has it; to the end of the input, and every one in a 64-byte
// window, with the bits of a delimited line the table reads) against a
// plain loop:
// every start and end within seeded random buffers, delimiters at every
// distance, bytes that differ from a delimiter in one bit, and what lies
// past end never found.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "io.h"
#include "stream/field_scan.h"

namespace {

const char* plainScan(const char* cur, const char* end) {
  while (cur != end && *cur != ',' && *cur != '\n' && *cur != '\r') ++cur;
  return cur;
}

TEST(FieldScan, BothFormsMatchAPlainLoop) {
  std::mt19937 random(20240613);
  // Delimiters, their one-bit neighbours, the 0x80 bit, and ordinary text.
  const std::string alphabet = std::string(",\n\r-.\x0c\x0e\xac\x8a\x8d", 10) + "abc0123 \t";
  for (int round = 0; round < 2000; ++round) {
    const auto size = std::uniform_int_distribution<std::size_t>(0, 80)(random);
    const int density = std::uniform_int_distribution<int>(1, 40)(random);
    std::vector<char> buffer(size + 64);  // the padding a scan may read
    for (char& c : buffer) {
      const bool rare = std::uniform_int_distribution<int>(0, density)(random) == 0;
      c = rare ? alphabet[std::uniform_int_distribution<std::size_t>(0, 9)(random)]
               : alphabet[std::uniform_int_distribution<std::size_t>(3, alphabet.size() - 1)(random)];
    }
    const char* const data = buffer.data();
    for (std::size_t from = 0; from <= size; ++from) {
      const char* const expected = plainScan(data + from, data + size);
      ASSERT_EQ(findFieldEnd(data + from, data + size), expected) << "round " << round;
      ASSERT_EQ(findFieldEndByWords(data + from, data + size), expected) << "round " << round;
      // The 64-byte window looks at the padding too.
      std::uint64_t stops = 0;
      for (int i = 0; i < 64; ++i) {
        const char* const at = data + from + i;
        if (plainScan(at, at + 1) == at) stops |= std::uint64_t{1} << i;
      }
      ASSERT_EQ(fieldStopsIn64(data + from), stops) << "round " << round;
      ASSERT_EQ(fieldStopsIn64ByWords(data + from), stops) << "round " << round;
    }
  }
}

// The bits of 64 bytes of a delimited line, byte by byte.
lineBits plainLineBits(const char* p, char delimiter) {
  lineBits bits{0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    const bool stop = c == static_cast<unsigned char>(delimiter) || c == '\n' || c == '\r';
    if (stop) bits.stops |= bit;
    if (!stop && (c == '"' || c <= ' ')) bits.others |= bit;
    if (c < '0' || c > '9') bits.nonDigits |= bit;
    if (c == '.') bits.points |= bit;
    if (c == '\n') bits.lineFeeds |= bit;
    if (c == '\r') bits.returns |= bit;
    if (c == '+' || c == '-') bits.signs |= bit;
    if (c == 'e' || c == 'E') bits.exponents |= bit;
  }
  return bits;
}

// The bits up to the first LF (all when there is none): what a vector form
// must give; past them it may give 0.
void expectSameLineBits(const lineBits& found, const lineBits& expected, const std::string& form) {
  const std::uint64_t line = expected.lineFeeds ^ (expected.lineFeeds - 1);
  EXPECT_EQ(found.stops & line, expected.stops & line) << form;
  EXPECT_EQ(found.others & line, expected.others & line) << form;
  EXPECT_EQ(found.nonDigits & line, expected.nonDigits & line) << form;
  EXPECT_EQ(found.points & line, expected.points & line) << form;
  EXPECT_EQ(found.lineFeeds & line, expected.lineFeeds & line) << form;
  EXPECT_EQ(found.returns & line, expected.returns & line) << form;
  EXPECT_EQ(found.signs & line, expected.signs & line) << form;
  EXPECT_EQ(found.exponents & line, expected.exponents & line) << form;
}

TEST(FieldScan, LineBitsOfEveryFormMatchAPlainLoop) {
  std::mt19937 random(20261218);
  // Every byte class the bits tell apart, their one-bit neighbours, and
  // bytes of 0x80 and more.
  const std::string alphabet = std::string("\0,;\t\n\r \".+-eE0123456789/:dD\x0b\x1f!\x80\xae\xff", 34);
  for (int round = 0; round < 3000; ++round) {
    std::vector<char> buffer(64);
    const int lineFeedOdds = std::uniform_int_distribution<int>(2, 200)(random);
    for (char& c : buffer) {
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
      if (c == '\n' && std::uniform_int_distribution<int>(0, lineFeedOdds)(random) != 0) c = '7';
    }
    for (const char delimiter : {',', ';', '\t', '|'}) {
      const lineBits expected = plainLineBits(buffer.data(), delimiter);
      const lineBits words = lineBitsIn64ByWords(buffer.data(), delimiter);
      expectSameLineBits(words, expected, "words");
      EXPECT_EQ(words.others, expected.others) << "words, past the line";  // the whole 64 bytes
      expectSameLineBits(lineBitsIn64(buffer.data(), delimiter), expected, "portable");
      const lineBits stops = lineStopsIn64(buffer.data(), delimiter);
      EXPECT_EQ(stops.stops, expected.stops);
      EXPECT_EQ(stops.lineFeeds, expected.lineFeeds);
      EXPECT_EQ(stops.returns, expected.returns);
#if DELIM2SVM_X86_PATHS
      if (byteScanSupported(byteScan::avx2)) {
        expectSameLineBits(lineBitsIn64Avx2(buffer.data(), delimiter), expected, "AVX2");
        const lineBits avx2Stops = lineStopsIn64Avx2(buffer.data(), delimiter);
        EXPECT_EQ(avx2Stops.stops, expected.stops);
        EXPECT_EQ(avx2Stops.lineFeeds, expected.lineFeeds);
        EXPECT_EQ(avx2Stops.returns, expected.returns);
        EXPECT_EQ(fieldStopsIn64Avx2(buffer.data()), fieldStopsIn64ByWords(buffer.data()));
      }
#endif
    }
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
