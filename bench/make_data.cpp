// The data of bench/run: ROWS rows of a 0/1 label and 20 attributes, the same
// bytes on every machine and every run.
//
//   make_data ROWS DIR
//
// writes into DIR:
//   space.txt      the rows space delimited, one per line
//   comma.csv      the same values comma delimited
//   space.svm      what the program writes for space.txt with 0 labels to -1
//   comma.svm      what the program writes for comma.csv with 0 labels to -1
//
// An attribute is, by turns drawn at random, a shortest round-trip double
// such as -1.3575179281142946 (about half), a small integer such as 42 (about
// a third) or a short decimal such as 12.50 (the rest), the mix of a typical
// measured data set. The expected space output writes each value's double
// with writeNumberText, the number text the program uses; the value of
// every token is exactly that double (a round-trip text, an integer, or a
// decimal of two places read back to the nearest double).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_data.h"
#include "number_text.h"

namespace {

constexpr int attributeCount = 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_data ROWS DIR\n");
    return 2;
  }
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
    spaceLine = label ? "1" : "0";
    commaLine = spaceLine;
    spaceRow = label ? "1" : "-1";
    commaRow = spaceRow;
    for (int k = 1; k <= attributeCount; ++k) {
      double value = 0;
      attribute(state, token, value);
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
