// The number path that DELIM2SVM_NUMBER_PATH forces, end to end
// (end_to_end.h): each path the processor has converts space input to the
// reference's rows through the whole dialogue, and a name that cannot be
// taken ends the run before the first prompt.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "end_to_end.h"
#include "number_paths.h"
#include "reference.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

programRun runOnPath(const fs::path& folder, const std::optional<std::string>& value,
                     const std::string& answers) {
  return runProgram(withVariable("DELIM2SVM_NUMBER_PATH", value, programCommand()), answers,
                    folder);
}

// Refused: nothing on standard output, no file made though the answers name
// one, exit status 64.
TEST(NumberPath, RefusedBeforeTheFirstPrompt) {
  const std::string listed = "': the number paths are portable and avx512\n";
  // value, message
  std::vector<std::pair<std::string, std::string>> cases = {
      {"avx9", "delim2svm: DELIM2SVM_NUMBER_PATH is 'avx9" + listed},
      {"Portable", "delim2svm: DELIM2SVM_NUMBER_PATH is 'Portable" + listed},
      {"avx512\n", "delim2svm: DELIM2SVM_NUMBER_PATH is 'avx512\\x0A" + listed},
      {"avx2", "delim2svm: DELIM2SVM_NUMBER_PATH is 'avx2" + listed},
  };
  for (const auto& [name, path] : {std::pair{"avx512", numberPath::avx512}}) {
    if (numberPathSupported(path)) continue;
    cases.emplace_back(name, "delim2svm: DELIM2SVM_NUMBER_PATH asks for "s + name +
                                 ", which this processor does not have\n");
  }
  for (const auto& [value, message] : cases) {
    SCOPED_TRACE(value);
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", "1 2 3\n");
    expectRun(runOnPath(*folder, value, answers("2", 'n', 's')), "", message, 64);
    EXPECT_FALSE(fs::exists(*folder / "out.txt"));
  }
}

// The Wine data and numbers on the edges of the vector deciders (seven-digit
// midpoints, 19 and 20 significant digits, a run longer than a vector,
// exponents), with zero labels to -1: every path, and the variable unset or
// empty, gives the reference's rows and console. A path the processor lacks
// is refused instead.
TEST(NumberPath, EveryPathConvertsAlike) {
  const std::string input = readFile(fs::path(DELIM2SVM_DATA_DIR) / "wine.txt") +
                            "1 9999995 1.234565 -0.0 12345678901234567890 0.00001 1e5 "
                            "-2.5e-3 999999.5 1234567 00012.50 .5 5. +5\n"
                            "0 1.2345649999999999 999999.49999999999 82153949.99999999412 "
                            "-9999999999999999999 0.1234567890123456789 1e+300 99.99999 "
                            "123456789012345678901234567890123 3 4 5 6 7\n";
  std::string rows;
  std::string progress;
  ASSERT_EQ(referenceSpaceDelimited(input, 14, true, rows, progress).stop,
            conversionStop::complete);
  // the variable's value (nullopt: unset), the path it names (nullopt: none)
  const std::vector<std::pair<std::optional<std::string>, std::optional<numberPath>>> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"portable", numberPath::portable},
      {"avx512", numberPath::avx512},
  };
  for (const auto& [value, path] : cases) {
    SCOPED_TRACE(value ? "'" + *value + "'" : "unset"s);
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", input);
    const programRun run = runOnPath(*folder, value, answers("13", 'y', 's'));
    if (!path || numberPathSupported(*path)) {
      expectCompleted(run, progress);
      EXPECT_TRUE(readFile(*folder / "out.txt") == asWritten(rows));
    } else {
      expectRun(run, "",
                "delim2svm: DELIM2SVM_NUMBER_PATH asks for " + *value +
                    ", which this processor does not have\n",
                64);
    }
  }
}

}  // namespace
