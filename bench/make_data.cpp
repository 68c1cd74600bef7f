// The data of bench/run: ROWS rows of a 0/1 label and attributes of one
// kind, the same bytes on every machine and every run.
//
//   make_data ROWS DIR [KIND]
//
// KIND, by default mix:
//   mix        20 attributes a row, the mix below
//   small      20 small integers a row, -500 to 1499
//   long       20 numbers with 17 significant digits a row, 0.12345678901234567
//   exponents  20 numbers with exponents a row, 1.5e-07, -2.75E+12, 3e5
//   wide       1000 attributes a row, the mix
//   narrow     1 attribute a row, the mix
//
// writes into DIR:
//   space.txt      the rows space delimited, one per line
//   comma.csv      the same values comma delimited
//   space.svm      what the program writes for space.txt with 0 labels to -1
//   comma.svm      what the program writes for comma.csv with 0 labels to -1
//
// An attribute of the mix is, by turns drawn at random, a shortest round-trip
// double such as -1.3575179281142946 (about half), a small integer such as 42
// (about a third) or a short decimal such as 12.50 (the rest), the mix of a
// typical measured data set (bench_data.h). The expected space output writes
// each value's double with writeNumberText, the number text the program uses;
// the value of every token is exactly that double (a round-trip text, an
// integer, or a decimal text read back to the nearest double).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench_data.h"
#include "numbers/number_text.h"

namespace {

using attributeMaker = void (*)(std::uint64_t&, std::string&, double&);

struct dataKind {
  std::string_view name;
  int attributeCount;
  attributeMaker make;
};

constexpr dataKind dataKinds[] = {
    {"mix", 20, attribute},          {"small", 20, smallInteger},
    {"long", 20, longNumber},        {"exponents", 20, exponentNumber},
    {"wide", 1000, attribute},       {"narrow", 1, attribute},
};

}  // namespace

int main(int argc, char** argv) {
  const dataKind* kind = nullptr;
  const std::string_view kindName = argc == 4 ? argv[3] : "mix";
  for (const dataKind& known : dataKinds) {
    if (known.name == kindName) kind = &known;
  }
  if ((argc != 3 && argc != 4) || kind == nullptr) {
    std::fprintf(stderr, "usage: make_data ROWS DIR [mix|small|long|exponents|wide|narrow]\n");
    return 2;
  }
  const int attributeCount = kind->attributeCount;
  const long rows = std::strtol(argv[1], nullptr, 10);
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  std::ofstream space(dir / "space.txt", std::ios::binary);
  std::ofstream comma(dir / "comma.csv", std::ios::binary);
  std::ofstream spaceOut(dir / "space.svm", std::ios::binary);
  std::ofstream commaOut(dir / "comma.svm", std::ios::binary);

  std::uint64_t state = 20240611;
  std::string token;
  std::string spaceLine;
  std::string commaLine;
  std::string spaceRow;
  std::string commaRow;
  char text[maxNumberTextLength];
  for (long row = 0; row < rows; ++row) {
    const bool label = nextRandom(state) % 2 == 1;
    spaceLine.assign(1, label ? '1' : '0');
    commaLine = spaceLine;
    spaceRow = label ? std::string_view("1") : std::string_view("-1");
    commaRow = spaceRow;
    for (int k = 1; k <= attributeCount; ++k) {
      double value = 0;
      kind->make(state, token, value);
      spaceLine += ' ';
      spaceLine += token;
      commaLine += ',';
      commaLine += token;
      const std::string index = ' ' + std::to_string(k) + ':';
      spaceRow += index;
      spaceRow.append(text, writeNumberText(text, value));
      commaRow += index;
      commaRow += token;
    }
    space << spaceLine << '\n';
    comma << commaLine << '\n';
    spaceOut << spaceRow << '\n';
    commaOut << commaRow << '\n';
  }
  space.close();
  comma.close();
  spaceOut.close();
  commaOut.close();
  if (!space || !comma || !spaceOut || !commaOut) {
    std::fprintf(stderr, "make_data: writing into %s failed\n", argv[2]);
    return 1;
  }
  return 0;
}
