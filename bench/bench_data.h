// The generator of the benchmark data, shared by bench/make_data (the files
// bench/run times) and the benchmarks that time the same mix in memory.
//
// An attribute of the mix is, by turns drawn at random, a shortest round-trip
// double such as -1.3575179281142946 (about half), a small integer such as 42
// (about a third) or a short decimal such as 12.50 (the rest), the mix of a
// typical measured data set. The other kinds each take one sort of number
// alone: small integers, 17-digit numbers, numbers with exponents.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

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


// A small integer from -500 to 1499, as in the mix.
inline void smallInteger(std::uint64_t& state, std::string& token, double& value) {
  const auto integer = static_cast<int>(nextRandom(state) % 2000) - 500;
  value = integer;
  token = std::to_string(integer);
}

// A number written with 17 significant digits, such as 0.12345678901234567
// or -3.1415926535897931: the most a double needs, so every digit counts and
// the text reads back to the double it was written from. Magnitudes as in the
// mix; a double whose 17-digit text ends in zeros (shorter) is drawn again.
inline void longNumber(std::uint64_t& state, std::string& token, double& value) {
  char text[40];
  for (;;) {
    const double magnitude = unitInterval(state) * 4 - 2;
    const int scale = static_cast<int>(nextRandom(state) % 5) - 2;
    value = magnitude * (scale < 0 ? 1.0 / static_cast<double>(1 << -scale * 3)
                                   : static_cast<double>(1 << scale * 3));
    char* const end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
    int digits = 0;
    for (const char* c = text; c != end; ++c) {
      if (*c >= '1' && *c <= '9') ++digits;
      else if (*c == '0' && digits != 0) ++digits;
    }
    if (digits == 17) {
      token.assign(text, end);
      return;
    }
  }
}

// A number with an exponent, such as 1.5e-07, -2.75E+12 or 3e5: one to five
// significant digits, a lower or upper case e, the exponent from -30 to 30
// with or without its sign and a leading zero. Its double is the text read
// back to the nearest.
inline void exponentNumber(std::uint64_t& state, std::string& token, double& value) {
  token.clear();
  if (nextRandom(state) % 2 == 0) token += '-';
  token += static_cast<char>('1' + nextRandom(state) % 9);
  const auto fraction = static_cast<int>(nextRandom(state) % 5);
  if (fraction != 0) token += '.';
  for (int k = 0; k < fraction; ++k) token += static_cast<char>('0' + nextRandom(state) % 10);
  const std::uint64_t form = nextRandom(state);
  token += form % 2 == 0 ? 'e' : 'E';
  const int exponent = static_cast<int>(nextRandom(state) % 61) - 30;
  if (exponent < 0) token += '-';
  else if (form / 2 % 2 == 0) token += '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10 && form / 4 % 2 == 0) token += '0';
  token += std::to_string(magnitude);
  std::from_chars(token.data(), token.data() + token.size(), value);
}
