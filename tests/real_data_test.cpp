// The Wine table (178 rows, the class first, 13 measurements) converted by
// the built program from its comma delimited and its space delimited copy,
// and the results handed to libsvm's own checker and trainer.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

fs::path dataFolder() { return DELIM2SVM_DATA_DIR; }
constexpr std::size_t wineRows = 178;

// The first row and row 172 as both conversions write them. Row 172 holds
// 9.899999, which the comma conversion copies and the space conversion writes
// in six significant digits.
constexpr std::string_view firstRow =
    "0 1:14.23 2:1.71 3:2.43 4:15.6 5:127 6:2.8 7:3.06 8:0.28 9:2.29 10:5.64 11:1.04 12:3.92 "
    "13:1065";
constexpr std::string_view row172Copied =
    "2 1:12.77 2:2.39 3:2.28 4:19.5 5:86 6:1.39 7:0.51 8:0.48 9:0.64 10:9.899999 11:0.57 12:1.63 "
    "13:470";
constexpr std::string_view row172Rounded =
    "2 1:12.77 2:2.39 3:2.28 4:19.5 5:86 6:1.39 7:0.51 8:0.48 9:0.64 10:9.9 11:0.57 12:1.63 "
    "13:470";

std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An input line rewritten as an SVMlight row by splitting it at every
// delimiter: what the conversions must give for a well-formed line whose
// values are already in their shortest form.
std::string rowOf(std::string_view line, char delimiter) {
  std::string row;
  int index = 0;
  for (;;) {
    const std::size_t cut = line.find(delimiter);
    if (index != 0) {
      row += ' ';
      row += std::to_string(index);
      row += ':';
    }
    row += line.substr(0, cut);
    ++index;
    if (cut == std::string_view::npos) return row;
    line.remove_prefix(cut + 1);
  }
}

// Converts the Wine file name (13 attributes, labels kept) with the given
// delimiter answer into wine.svm in folder; returns the output's lines.
std::vector<std::string> convertWine(const fs::path& folder, const char* name, char delimiter) {
  const std::string answers = "wine.svm\n" + (dataFolder() / name).string() + "\n13\nn\n" +
                              std::string(1, delimiter) + "\nn\n";
  const auto [out, err, status, peakKiB, timedOut] = runProgram(programCommand(), answers, folder);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");
  constexpr std::string_view ending =
      "Do you want to verify your selections? (y/n)Reading Row: 100..\n"
      "File formatting complete.\n"
      "Press any key to continue . . .\n";
  EXPECT_TRUE(out.ends_with(asWritten(ending))) << out;
  std::ifstream written(folder / "wine.svm", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(bytes.ends_with(asWritten("\n")));
  std::vector<std::string> rows = readLines(folder / "wine.svm");
  // A Windows build ends every line with CR LF.
  if (programIsWindows()) {
    for (std::string& row : rows) {
      EXPECT_TRUE(row.ends_with('\r')) << row;
      if (row.ends_with('\r')) row.pop_back();
    }
  }
  return rows;
}

TEST(WineData, CommaDelimitedCopiesEveryField) {
  const auto folder = freshDirectory("delim2svm-wine");
  const std::vector<std::string> rows = convertWine(*folder, "wine.csv", 'c');
  const std::vector<std::string> input = readLines(dataFolder() / "wine.csv");
  ASSERT_EQ(input.size(), wineRows);
  ASSERT_EQ(rows.size(), wineRows);
  EXPECT_EQ(rows[0], firstRow);
  EXPECT_EQ(rows[171], row172Copied);
  for (std::size_t i = 0; i < wineRows; ++i) EXPECT_EQ(rows[i], rowOf(input[i], ',')) << "row " << i + 1;
}

TEST(WineData, SpaceDelimitedRewritesNumbers) {
  const auto folder = freshDirectory("delim2svm-wine");
  const std::vector<std::string> rows = convertWine(*folder, "wine.txt", 's');
  const std::vector<std::string> input = readLines(dataFolder() / "wine.txt");
  ASSERT_EQ(input.size(), wineRows);
  ASSERT_EQ(rows.size(), wineRows);
  EXPECT_EQ(rows[0], firstRow);
  EXPECT_EQ(rows[171], row172Rounded);
  // Every other value of the table is already in its shortest form.
  for (std::size_t i = 0; i < wineRows; ++i) {
    if (i != 171) {
      EXPECT_EQ(rows[i], rowOf(input[i], ' ')) << "row " << i + 1;
    }
  }
}

TEST(WineData, BothConversionsAgree) {
  const auto folder = freshDirectory("delim2svm-wine");
  fs::create_directory(*folder / "comma");
  fs::create_directory(*folder / "space");
  const std::vector<std::string> comma = convertWine(*folder / "comma", "wine.csv", 'c');
  const std::vector<std::string> space = convertWine(*folder / "space", "wine.txt", 's');
  ASSERT_EQ(comma.size(), wineRows);
  ASSERT_EQ(space.size(), wineRows);
  for (std::size_t i = 0; i < wineRows; ++i) {
    if (i != 171) {
      EXPECT_EQ(comma[i], space[i]) << "row " << i + 1;
    }
  }
}

// libsvm's checker must find no error, and its trainer must read the file
// and report a five-fold cross-validation accuracy.
TEST(WineData, LibsvmAcceptsBoth) {
  const std::optional<fs::path> checkData = findOnPath("svm-checkdata");
  const std::optional<fs::path> train = findOnPath("svm-train");
  // svm-checkdata is a Python script that asks for "python" on its first
  // line, a name that Debian's python3 does not provide (and libsvm-tools
  // does not depend on Python), so it is run through python3.
  const std::optional<fs::path> python = findOnPath("python3");
  if (!checkData || !train || !python) {
    const std::string missing = "svm-checkdata, svm-train or python3 not found on PATH "
                                "(Debian packages libsvm-tools and python3)";
    if (std::getenv("CI") != nullptr) {
      FAIL() << missing;
    }
    GTEST_SKIP() << missing;
  }
  for (const auto& [name, delimiter] : {std::pair{"wine.csv", 'c'}, std::pair{"wine.txt", 's'}}) {
    SCOPED_TRACE(name);
    const auto folder = freshDirectory("delim2svm-wine");
    ASSERT_EQ(convertWine(*folder, name, delimiter).size(), wineRows);
    const std::string file = (*folder / "wine.svm").string();

    const auto [checkOut, checkErr, checkStatus, checkPeak, checkTimedOut] =
        runProgram({python->string(), checkData->string(), file}, std::string{}, *folder);
    EXPECT_FALSE(checkTimedOut);
    EXPECT_EQ(checkStatus, 0) << checkErr;
    EXPECT_EQ(checkOut, "No error.\n");

    const auto [trainOut, trainErr, trainStatus, trainPeak, trainTimedOut] =
        runProgram({train->string(), "-v", "5", file}, std::string{}, *folder);
    EXPECT_FALSE(trainTimedOut);
    EXPECT_EQ(trainStatus, 0) << trainErr;
    EXPECT_NE(trainOut.find("Cross Validation Accuracy = "), std::string::npos) << trainOut;
  }
}

}  // namespace
