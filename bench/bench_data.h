// The generator of the benchmark data, shared by bench/make_data (the files
// bench/run times) and the benchmarks that time the same mix in memory.
//
// An attribute is, by turns drawn at random, a shortest round-trip double
// such as -1.3575179281142946 (about half), a small integer such as 42 (about
// a third) or a short decimal such as 12.50 (the rest), the mix of a typical
// measured data set.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

// SplitMix64: a fixed generator, so that the data are the same everywhere
// (the standard distributions are not).
inline std::uint64_t nextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A double in [0, 1) from the top 53 bits.
inline double unitInterval(std::uint64_t& state) {
  return static_cast<double>(nextRandom(state) >> 11) * 0x1p-53;
}

// One attribute: its token text and its double.
inline void attribute(std::uint64_t& state, std::string& token, double& value) {
  const std::uint64_t kind = nextRandom(state) % 6;
  char text[32];
  if (kind < 3) {  // a shortest round-trip double, with magnitudes around 1
    const double magnitude = unitInterval(state) * 4 - 2;
    const int scale = static_cast<int>(nextRandom(state) % 5) - 2;
    value = magnitude * (scale < 0 ? 1.0 / static_cast<double>(1 << -scale * 3)
                                   : static_cast<double>(1 << scale * 3));
    token.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
  } else if (kind < 5) {  // a small integer
    const auto integer = static_cast<int>(nextRandom(state) % 2000) - 500;
    value = integer;
    token = std::to_string(integer);
  } else {  // a decimal of two places, trailing zero kept
    const auto hundredths = static_cast<int>(nextRandom(state) % 100000);
    token = std::to_string(hundredths / 100) + '.';
    token += static_cast<char>('0' + hundredths / 10 % 10);
    token += static_cast<char>('0' + hundredths % 10);
    std::from_chars(token.data(), token.data() + token.size(), value);
  }
}

