// Number text against its baselines: printf "%.6g" (a different rounding
// rule, so only a speed baseline) and std::to_chars at precision 16 alone.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "numbers/number_text.h"

namespace {

// The values are read from text such as "1234.05", so each is the double nearest to a two-place
// decimal from 0.00 to 1999.99, as it would be if read from a data file.
std::vector<double> shortDecimals() {
  std::mt19937_64 random(12345);
  std::vector<double> values(1 << 16);
  for (double& v : values) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%02u", static_cast<unsigned>(random() % 2000),
                  static_cast<unsigned>(random() % 100));
    std::from_chars(text, text + std::strlen(text), v);
  }
  return values;
}

// Random bit patterns spread the values over the whole exponent range and both signs. Infinities
// and NaNs are dropped, so the loop runs until 65536 finite values are held.
std::vector<double> randomBits() {
  std::mt19937_64 random(54321);
  std::vector<double> values;
  while (values.size() < (1u << 16)) {
    const std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

std::vector<double> integers() {
  std::mt19937_64 random(999);
  std::vector<double> values(1 << 16);
  for (double& v : values) v = static_cast<double>(random() % 100000);
  return values;
}

// Each number overwrites the last at the start of the buffer; write returns the end of its text,
// which must fit in 64 characters.
template <typename Write>
void run(benchmark::State& state, const std::vector<double>& values, Write write) {
  char buffer[64];
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const double v : values) {
      const char* end = write(buffer, v);
      bytes += static_cast<std::size_t>(end - buffer);
      // Makes the compiler treat the buffer as read, so the writes aren't removed.
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
  // The byte count already adds up over all iterations, so unlike the items it isn't multiplied by
  // them.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

char* numberText(char* out, double v) { return writeNumberText(out, v); }
char* printfG(char* out, double v) { return out + std::snprintf(out, 64, "%.6g", v); }
char* toChars17(char* out, double v) {
  // Scientific form with 16 places after the point has 17 significant digits.
  return std::to_chars(out, out + 64, v, std::chars_format::scientific, 16).ptr;
}

// The generator and the writer are template arguments, so each pair is its own function; the
// values are made before timing starts.
template <std::vector<double> (*make)(), char* (*write)(char*, double)>
void bench(benchmark::State& state) {
  static_assert(make != nullptr);
  const std::vector<double> values = make();
  run(state, values, write);
}

}  // namespace

// Name replaces the template expression in the report with a writer/data label.
BENCHMARK(bench<shortDecimals, numberText>)->Name("numberText/shortDecimals");
BENCHMARK(bench<shortDecimals, printfG>)->Name("printf%.6g/shortDecimals");
BENCHMARK(bench<shortDecimals, toChars17>)->Name("to_chars17/shortDecimals");
BENCHMARK(bench<randomBits, numberText>)->Name("numberText/randomBits");
BENCHMARK(bench<randomBits, printfG>)->Name("printf%.6g/randomBits");
BENCHMARK(bench<integers, numberText>)->Name("numberText/integers");
BENCHMARK(bench<integers, printfG>)->Name("printf%.6g/integers");

BENCHMARK_MAIN();
