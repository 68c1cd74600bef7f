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
//   table      20 attributes a row, as a table of measurements is exported:
//              decimals of four places from -9.9999 to 9.9999, a header
//              line naming the columns, the label the last column (the
//              150 MB table is 1000000 rows; convert it with --header
//              --label last)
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
#include <algorithm>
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

// A measurement: a decimal of four places, trailing zeros kept, such as
// -0.0420 or 7.3105.
void fourPlaces(std::uint64_t& state, std::string& token, double& value) {
  const auto tenThousandths = static_cast<int>(nextRandom(state) % 199999) - 99999;
  const int magnitude = tenThousandths < 0 ? -tenThousandths : tenThousandths;
  char text[8];
  std::size_t length = 0;
  if (tenThousandths < 0) text[length++] = '-';
  text[length++] = static_cast<char>('0' + magnitude / 10000);
  text[length++] = '.';
  for (int unit = 1000; unit != 0; unit /= 10)
    text[length++] = static_cast<char>('0' + magnitude / unit % 10);
  token.assign(text, length);
  std::from_chars(text, text + length, value);
}

struct dataKind {
  std::string_view name;
  int attributeCount;
  attributeMaker make;
  bool table = false;  // a header line first, the label last
};

constexpr dataKind dataKinds[] = {
    {"mix", 20, attribute},          {"small", 20, smallInteger},
    {"long", 20, longNumber},        {"exponents", 20, exponentNumber},
    {"wide", 1000, attribute},       {"narrow", 1, attribute},
    {"table", 20, fourPlaces, true},
};

}  // namespace

int main(int argc, char** argv) {
  const dataKind* kind = nullptr;
  const std::string_view kindName = argc == 4 ? argv[3] : "mix";
  for (const dataKind& known : dataKinds) {
    if (known.name == kindName) kind = &known;
  }
  if ((argc != 3 && argc != 4) || kind == nullptr) {
    std::fprintf(stderr, "usage: make_data ROWS DIR [mix|small|long|exponents|wide|narrow|table]\n");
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
  if (kind->table) {
    std::string names;
    for (int k = 1; k <= attributeCount; ++k) names += "a" + std::to_string(k) + ' ';
    space << names << "label\n";
    std::replace(names.begin(), names.end(), ' ', ',');
    comma << names << "label\n";
  }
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
    if (kind->table) {
      // The label moves to the end of the line.
      spaceLine = spaceLine.substr(2) + ' ' + spaceLine[0];
      commaLine = commaLine.substr(2) + ',' + commaLine[0];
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
