// Both forms of the comma conversion's field scans (the SSE2 one, where the
// build has it, and the eight-bytes-at-a-time one; to the end of the input,
// and every one in a 64-byte window) against a plain loop:
// every start and end within seeded random buffers, delimiters at every
// distance, bytes that differ from a delimiter in one bit, and what lies
// past end never found.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

}  // namespace
