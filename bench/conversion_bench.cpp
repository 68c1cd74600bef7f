// Whole conversions into a real file (each row written and flushed, as the
// program does), against the naive form: operator>> per value and
// operator<< with std::endl per row. The real data file is repeated to a
// few megabytes; the synthetic one has short rows of small integers, where
// the per-row write dominates.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <streambuf>
#include <cstring>
#include <algorithm>
#include <sstream>
#include <string>

#include "bench_data.h"
#include "conversion.h"
#include "dialogue.h"
#include "number_paths.h"
#include "stream.h"
#include "table.h"

#ifndef DELIM2SVM_DATA_DIR
// This fallback is a relative path, so it resolves against the working directory. It must stay a
// string literal, because the wine benchmarks join it to the file names by literal concatenation.
#define DELIM2SVM_DATA_DIR "tests/data"
#endif

namespace {

// A file that can't be opened yields an empty string rather than an error; repeated passes that on
// and convert turns it into a skipped benchmark.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string repeated(const std::string& path, std::size_t size) {
  const std::string once = readFile(path);
  // Without this return an empty file would keep the loop below running forever, as appending
  // nothing never reaches size.
  if (once.empty()) return {};
  // Whole copies only, so no row is cut: the result may exceed size by less than one copy.
  std::string text;
  while (text.size() < size) text += once;
  return text;
}

// Rows such as "1 42 907" with a fixed seed, added until the text holds at least 8 MiB (8388608
// bytes).
std::string shortRows() {
  std::mt19937 random(7);
  std::string text;
  while (text.size() < (8u << 20)) {
    text += std::to_string(random() % 2) + ' ' + std::to_string(random() % 100) + ' ' +
            std::to_string(random() % 1000) + '\n';
  }
  return text;
}

// One path serves both convert and naive, which open it with trunc, so each iteration starts from
// an empty file and overwrites the previous output.
std::string outputPath() {
  return (std::filesystem::temp_directory_path() / "delim2svm_bench_out.txt").string();
}

// rowLength counts the label too: 14 means a label and 13 attributes. The template parameter picks
// the conversion when compiling, so the timed loop carries no choice between them.
template <bool comma>
void convert(benchmark::State& state, const std::string& input, std::int32_t rowLength) {
  if (input.empty()) {
    state.SkipWithError("input data not found");
    return;
  }
  std::ostringstream console;
  const progressReport progress = rowCountLines(console);
  for (auto _ : state) {
    // Both streams are built and destroyed inside the timed loop, so copying the input, opening
    // the file and closing it count towards the time, here as in naive.
    std::istringstream in(input);
    std::ofstream out(outputPath(), std::ios::trunc);
    const conversionResult result =
        comma ? formatCommaDelimited(in, out, rowLength, true, progress)
              : formatSpaceDelimited(in, out, rowLength, true, progress);
    if (result.stop != conversionStop::complete) state.SkipWithError(result.detail.c_str());
    // Empties the console text after each iteration; otherwise it could grow with the number of
    // iterations and burden the later ones.
    console.str({});
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Column counts from 1 and the label is column 1, so an attribute's index is column - 1. With
// rowLength 3, the values 0 42 7 come out as "-1 1:42 2:7". Rows are told apart by counting alone;
// line ends in the input are just white space to operator>>.
void naive(benchmark::State& state, const std::string& input, int rowLength) {
  for (auto _ : state) {
    std::istringstream in(input);
    std::ofstream out(outputPath(), std::ios::trunc);
    double data;
    int column = 1;
    while (in >> data) {
      if (column == 1) {
        out << (data == 0 ? -1.0 : data) << ' ';
      } else if (column % rowLength != 0) {
        out << column - 1 << ':' << data << ' ';
      } else {
        out << column - 1 << ':' << data << std::endl;
        // Zero, because the increment below makes it 1 again for the next row's label.
        column = 0;
      }
      ++column;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Rows of bench/run's data (bench_data.h), about 8 MB: a 0/1 label and
// 20 attributes each, space delimited, the comma form when comma is set.
std::string benchRows(bool comma) {
  // The seed and the order of draws (label, then 20 attributes) match make_data's mix, so these
  // are the first rows of its files. The separator uses no draw and is one character either way,
  // so both forms hold the same values and stop at the same row.
  std::uint64_t state = 20240611;
  std::string text;
  std::string token;
  while (text.size() < (8u << 20)) {
    text += nextRandom(state) % 2 == 1 ? '1' : '0';
    for (int k = 1; k <= 20; ++k) {
      double value = 0;
      attribute(state, token, value);
      text += comma ? ',' : ' ';
      text += token;
    }
    text += '\n';
  }
  return text;
}


// The space/tab conversion of bench/run's rows on each path the processor
// has, and the comma conversion of the same rows, into memory: the
// conversion's own work, without the system's writes.
void spacePath(benchmark::State& state, numberPath path, const std::string& input) {
  if (!numberPathSupported(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  // What is timed must be right: the path's rows are the portable path's.
  std::ostringstream expected;
  std::ostringstream actual;
  std::istringstream first(input);
  std::istringstream second(input);
  // Both conversions run once before the timed loop, so the check costs no measured time. The row
  // length 21 is the label and the 20 attributes of benchRows.
  formatSpaceDelimitedOn(numberPath::portable, first, expected, 21, true);
  formatSpaceDelimitedOn(path, second, actual, 21, true);
  if (actual.str() != expected.str()) {
    state.SkipWithError("the path's output differs from the portable path's");
    return;
  }
  for (auto _ : state) {
    std::istringstream in(input);
    std::ostringstream out;
    const conversionResult result = formatSpaceDelimitedOn(path, in, out, 21, true);
    if (result.stop != conversionStop::complete) state.SkipWithError(result.detail.c_str());
  }
  // The product is formed before the division by 100, so the remainder is lost once in total and
  // not once per iteration.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size() / 100));
}

void commaInMemory(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    std::istringstream in(input);
    std::ostringstream out;
    const conversionResult result = formatCommaDelimited(in, out, 21, true);
    if (result.stop != conversionStop::complete) state.SkipWithError(result.detail.c_str());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size() / 100));
}

// The kinds of data of bench/run, about 2 M values each, in memory: the
// conversions' own work per value (items are values), without the system's
// reads and writes. The output goes to a stream buffer that drops it.
enum class dataKind { mix, small, longNumbers, exponents, wide, narrow };

// Reports success for everything, or the stream would go bad and the conversion could see a failed
// write. There is no put area, so single characters arrive through overflow, where a result other
// than end-of-file means success.
struct droppedOutput : std::streambuf {
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int overflow(int c) override { return c; }
};

struct kindData {
  std::string space;
  std::string comma;
  std::int64_t values = 0;
  std::int32_t attributes = 0;
};

// Builds a kind's data on first use and keeps it for the whole run, so every path and conversion
// of that kind is timed on identical values. The references stay valid when other kinds are added,
// since std::map doesn't move its elements.
const kindData& dataOf(dataKind kind) {
  static std::map<dataKind, kindData> made;
  kindData& data = made[kind];
  // A nonzero count marks an entry as already built; operator[] above creates a missing one with
  // zero values.
  if (data.values != 0) return data;
  data.attributes = kind == dataKind::wide ? 1000 : kind == dataKind::narrow ? 1 : 20;
  std::uint64_t state = 20261216;
  std::string token;
  // The attribute total is held at 2000000 whatever the row width: 100000 rows of 20, 2000 of 1000
  // or 2000000 of 1.
  for (std::int64_t rows = 2000000 / data.attributes; rows > 0; --rows) {
    const char* label = nextRandom(state) % 2 == 1 ? "1" : "0";
    data.space += label;
    data.comma += label;
    for (std::int32_t k = 0; k < data.attributes; ++k) {
      double value = 0;
      switch (kind) {
        case dataKind::small: smallInteger(state, token, value); break;
        case dataKind::longNumbers: longNumber(state, token, value); break;
        case dataKind::exponents: exponentNumber(state, token, value); break;
        // Mix, wide and narrow share this generator and differ only in attributes per row.
        default: attribute(state, token, value); break;
      }
      data.space += ' ' + token;
      data.comma += ',' + token;
    }
    data.space += '\n';
    data.comma += '\n';
    // The label counts as a value, so a row of 20 attributes adds 21.
    data.values += data.attributes + 1;
  }
  return data;
}

// What is converted: the dialogue's conversions (space on a path, comma) or
// the command's defaults (a table, checked; white space on a path).
enum class conversionKind { space, comma, spaceTable, commaTable };

// The path matters to the space conversion and, through the table choices, to both table
// conversions; the plain comma conversion takes none.
void kindInMemory(benchmark::State& state, dataKind kind, conversionKind conversion,
                  numberPath path) {
  if (!numberPathSupported(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  const kindData& data = dataOf(kind);
  const bool comma = conversion == conversionKind::comma || conversion == conversionKind::commaTable;
  const std::string& input = comma ? data.comma : data.space;
  tableChoices table;
  table.separator = comma ? fieldSeparator::character : fieldSeparator::whiteSpace;
  table.zeroLabel = true;
  table.path = path;
  for (auto _ : state) {
    std::size_t at = 0;
    // Hands out the input in pieces of at most the size asked for and returns 0 once it is used
    // up. The position is declared inside the loop, so each iteration reads from the start.
    const inputReader reader = [&input, &at](char* buffer, std::size_t size, int&) {
      const std::size_t n = std::min(size, input.size() - at);
      std::memcpy(buffer, input.data() + at, n);
      at += n;
      return n;
    };
    droppedOutput dropped;
    std::ostream out(&dropped);
    conversionResult result;
    switch (conversion) {
      case conversionKind::space:
        result = formatSpaceDelimitedOn(path, reader, out, data.attributes + 1, true);
        break;
      case conversionKind::comma:
        result = formatCommaDelimited(reader, out, data.attributes + 1, true);
        break;
      // Covers both table kinds; the separator chosen above tells them apart, and no row length is
      // passed.
      default:
        result = formatTable(reader, out, table);
        break;
    }
    if (result.stop != conversionStop::complete) state.SkipWithError(result.detail.c_str());
  }
  state.SetItemsProcessed(state.iterations() * data.values);
}

// Registering only stores the arguments: dataOf runs when a benchmark does, so kinds filtered out
// on the command line are never generated. Paths the processor lacks are registered too and report
// themselves as skipped.
void registerKinds() {
  const std::pair<const char*, dataKind> kinds[] = {
      {"mix", dataKind::mix},       {"small", dataKind::small}, {"long", dataKind::longNumbers},
      {"exponents", dataKind::exponents}, {"wide", dataKind::wide}, {"narrow", dataKind::narrow}};
  for (const auto& [kindName, kind] : kinds) {
    for (const numberPath path : allNumberPaths) {
      const std::string pathName(numberPathName(path));
      benchmark::RegisterBenchmark(("kind/" + std::string(kindName) + "/space/" + pathName).c_str(),
                                   kindInMemory, kind, conversionKind::space, path);
      benchmark::RegisterBenchmark(
          ("kind/" + std::string(kindName) + "/space-table/" + pathName).c_str(), kindInMemory, kind,
          conversionKind::spaceTable, path);
    }
    // The comma forms are registered once per kind, outside the loop over the paths, with the
    // portable path as their argument.
    benchmark::RegisterBenchmark(("kind/" + std::string(kindName) + "/comma").c_str(), kindInMemory,
                                 kind, conversionKind::comma, numberPath::portable);
    benchmark::RegisterBenchmark(("kind/" + std::string(kindName) + "/comma-table").c_str(),
                                 kindInMemory, kind, conversionKind::commaTable,
                                 numberPath::portable);
  }
}

// The input is built before convert enters its timed loop. At least 4 MiB of repeated file is
// converted in each iteration.
void spaceWine(benchmark::State& s) {
  convert<false>(s, repeated(DELIM2SVM_DATA_DIR "/wine.txt", 4u << 20), 14);
}
void commaWine(benchmark::State& s) {
  convert<true>(s, repeated(DELIM2SVM_DATA_DIR "/wine.csv", 4u << 20), 14);
}
void naiveWine(benchmark::State& s) { naive(s, repeated(DELIM2SVM_DATA_DIR "/wine.txt", 4u << 20), 14); }
void spaceShortRows(benchmark::State& s) { convert<false>(s, shortRows(), 3); }
void naiveShortRows(benchmark::State& s) { naive(s, shortRows(), 3); }

}  // namespace

BENCHMARK(spaceWine)->Unit(benchmark::kMillisecond);
BENCHMARK(commaWine)->Unit(benchmark::kMillisecond);
BENCHMARK(naiveWine)->Unit(benchmark::kMillisecond);
BENCHMARK(spaceShortRows)->Unit(benchmark::kMillisecond);
BENCHMARK(naiveShortRows)->Unit(benchmark::kMillisecond);

// Items are hundreds of input bytes: about 21 values.
BENCHMARK_CAPTURE(spacePath, portable, numberPath::portable, benchRows(false));
// The macro wraps the call in a lambda that evaluates its arguments at each call, so benchRows is
// run then, ahead of the timed loop, and not at program start.
BENCHMARK_CAPTURE(spacePath, avx512, numberPath::avx512, benchRows(false));
BENCHMARK_CAPTURE(commaInMemory, rows, benchRows(true));

// Written out instead of BENCHMARK_MAIN because the kinds are registered at run time, which must
// happen before RunSpecifiedBenchmarks. Initialize takes its own flags out of argv; whatever is
// left over ends the program with 1.
int main(int argc, char** argv) {
  registerKinds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
