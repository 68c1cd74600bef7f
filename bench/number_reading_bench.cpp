// Reading a value against its baselines: strtod and istream's operator>>
// (both locale-bound), and std::from_chars alone.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "numbers/number_reading.h"

namespace {

// Space separated tokens: short decimals like the ones of real data files,
// or 17-digit round-trip texts of random doubles.
std::string tokens(bool longDigits) {
  // A fixed seed gives each reader the same tokens, 65536 of them, each followed by one space.
  std::mt19937_64 random(2024);
  std::string text;
  char token[40];
  for (int i = 0; i < (1 << 16); ++i) {
    if (longDigits) {
      // The shifted draw is a 53-bit integer, which a double holds exactly; scaling by a power of
      // two from 2^0 down to 2^-59 keeps all its bits and varies the place of the decimal point.
      std::snprintf(token, sizeof token, "%.17g ",
                    std::ldexp(static_cast<double>(random() >> 11), -(int)(random() % 60)));
    } else {
      // Two digits with a leading zero: 1234 and 5 give "1234.05".
      std::snprintf(token, sizeof token, "%u.%02u ", static_cast<unsigned>(random() % 2000),
                    static_cast<unsigned>(random() % 100));
    }
    text += token;
  }
  return text;
}

// The reader must return the end of the number it read: one that returned p unmoved would loop
// forever. Spaces are skipped here because std::from_chars accepts no leading white space.
template <typename Read>
void run(benchmark::State& state, const std::string& text, Read read) {
  double sum = 0;
  for (auto _ : state) {
    const char* p = text.data();
    const char* const last = p + text.size();
    while (p != last) {
      double v = 0;
      p = read(p, last, v);
      sum += v;
      while (p != last && *p == ' ') ++p;
    }
  }
  // Uses the sum, so the compiler can't drop the reads as having no effect.
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const char* readNumberText(const char* p, const char* last, double& v) {
  return readNumber(p, last, v).ptr;
}
const char* fromChars(const char* p, const char* last, double& v) {
  return std::from_chars(p, last, v).ptr;
}
// strtod takes no end pointer and stops at the terminating null that std::string keeps after its
// text.
const char* strtodRead(const char* p, const char*, double& v) {
  char* end = nullptr;
  v = std::strtod(p, &end);
  return end;
}

void readNumberShort(benchmark::State& s) { run(s, tokens(false), readNumberText); }
void fromCharsShort(benchmark::State& s) { run(s, tokens(false), fromChars); }
void strtodShort(benchmark::State& s) { run(s, tokens(false), strtodRead); }
void readNumberLong(benchmark::State& s) { run(s, tokens(true), readNumberText); }
void strtodLong(benchmark::State& s) { run(s, tokens(true), strtodRead); }

// operator>> reads from a stream and not from a pointer, so it can't go through run. Building the
// stream, with its copy of the text, is part of the time.
void istreamShort(benchmark::State& state) {
  const std::string text = tokens(false);
  double sum = 0;
  for (auto _ : state) {
    std::istringstream in(text);
    double v;
    while (in >> v) sum += v;
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(readNumberShort);
BENCHMARK(fromCharsShort);
BENCHMARK(strtodShort);
BENCHMARK(istreamShort);
BENCHMARK(readNumberLong);
BENCHMARK(strtodLong);

BENCHMARK_MAIN();
