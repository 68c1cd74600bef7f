// The category map and the feature map end to end: numbers kept across
// runs, maps refused before the output is touched, --fixed-maps, a stop
// that leaves the maps whole, runs that share the maps at once, and -j N
// against one thread. The category map is kept by the label map's store:
// what that store's own tests show (locks, a line written whole or not at
// all) holds here too.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "end_to_end.h"

namespace {

namespace fs = std::filesystem;

const std::string shop =
    "price,color,size,sold\n1.5,red,S,1\n2,blue,M,0\n3, red ,S,1\n0,green,L,0\n";

// The program on files in folder: output, errors, status.
std::tuple<std::string, std::string, int> runIn(const fs::path& folder,
                                                const std::vector<std::string>& options) {
  std::vector<std::string> command = programCommand();
  command.insert(command.end(), options.begin(), options.end());
  const auto run = runProgram(command, std::nullopt, folder);
  return {std::get<0>(run), std::get<1>(run), std::get<2>(run)};
}

std::vector<std::string> categorical(const std::string& input, const std::string& output,
                                     std::vector<std::string> more) {
  std::vector<std::string> options = {"-i",      input,   "-o",         output,
                                      "-d",      "c",     "--header",   "--label",
                                      "last",    "--categorical", "color,size",
                                      "--category-map", "cat.tsv"};
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

TEST(CategoryMap, KeptAcrossRunsAndFixed) {
  const auto folder = freshDirectory("delim2svm-category-map");
  writeFile(*folder / "train.csv", shop);
  writeFile(*folder / "test.csv", "price,color,size,sold\n4,blue,XL,1\n5,red,S,0\n");
  auto [rows, err, status] = runIn(*folder, categorical("train.csv", "-", {"--sparse"}));
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(rows, asWritten("1 1:1.5 2:1 3:1\n0 1:2 4:1 5:1\n1 1:3 2:1 3:1\n0 6:1 7:1\n"));
  const std::string trained =
      asWritten("2\tcolor\tred\n3\tsize\tS\n4\tcolor\tblue\n5\tsize\tM\n6\tcolor\tgreen\n"
                "7\tsize\tL\n");
  EXPECT_EQ(readFile(*folder / "cat.tsv"), trained);

  // A value the fixed map lacks stops, naming it; the map is not written.
  std::tie(rows, err, status) =
      runIn(*folder, categorical("test.csv", "-", {"--sparse", "--fixed-maps"}));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rows, "");
  EXPECT_EQ(err, asWritten("delim2svm: line 2: the value \"XL\" of column \"size\" is not in the "
                           "category map \"cat.tsv\", which --fixed-maps keeps as it is\n"));
  EXPECT_EQ(readFile(*folder / "cat.tsv"), trained);
  // Without --sparse a fixed map writes every indicator.
  writeFile(*folder / "known.csv", "price,color,size,sold\n5,red,M,0\n");
  std::tie(rows, err, status) = runIn(*folder, categorical("known.csv", "-", {"--fixed-maps"}));
  EXPECT_EQ(rows, asWritten("0 1:5 2:1 3:0 4:0 5:1 6:0 7:0\n"));
  // Extended with the new values, in the order they come.
  std::tie(rows, err, status) = runIn(*folder, categorical("test.csv", "-", {"--sparse"}));
  EXPECT_EQ(rows, asWritten("1 1:4 4:1 8:1\n0 1:5 2:1 3:1\n"));
  EXPECT_EQ(readFile(*folder / "cat.tsv"), trained + asWritten("8\tsize\tXL\n"));

  // A fixed map that does not exist is not created; a fixed label map too.
  std::tie(rows, err, status) = runIn(
      *folder, {"-i", "train.csv", "-o", "-", "-d", "c", "--header", "--label", "color",
                "--ignore", "size", "--label-map", "none.tsv", "--fixed-maps"});
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(fs::exists(*folder / "none.tsv"));
  writeFile(*folder / "colors.tsv", "1\tred\n2\tblue\n");
  std::tie(rows, err, status) = runIn(
      *folder, {"-i", "train.csv", "-o", "-", "-d", "c", "--header", "--label", "color",
                "--ignore", "size", "--label-map", "colors.tsv", "--fixed-maps"});
  EXPECT_EQ(rows, asWritten("1 1:1.5 2:1\n2 1:2 2:0\n1 1:3 2:1\n"));
  EXPECT_EQ(err, asWritten("delim2svm: The class name \"green\" is not in the label map "
                           "\"colors.tsv\", which --fixed-maps keeps as it is\n"));
  EXPECT_EQ(readFile(*folder / "colors.tsv"), "1\tred\n2\tblue\n");
}

TEST(CategoryMap, CodesKeptAcrossRuns) {
  const auto folder = freshDirectory("delim2svm-category-map");
  writeFile(*folder / "train.csv", shop);
  auto [rows, err, status] =
      runIn(*folder, categorical("train.csv", "-", {"--categorical-codes"}));
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(rows, asWritten("1 1:1.5 2:1 3:1\n0 1:2 2:2 3:2\n1 1:3 2:1 3:1\n0 1:0 2:3 3:3\n"));
  EXPECT_EQ(readFile(*folder / "cat.tsv"),
            asWritten("1\tcolor\tred\n1\tsize\tS\n2\tcolor\tblue\n2\tsize\tM\n3\tcolor\tgreen\n"
                      "3\tsize\tL\n"));
  // The same map read as attribute numbers is of the other kind.
  std::tie(rows, err, status) = runIn(*folder, categorical("train.csv", "out.svm", {"--sparse"}));
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(fs::exists(*folder / "out.svm"));
}

TEST(CategoryMap, RefusedBeforeTheOutput) {
  const auto folder = freshDirectory("delim2svm-category-map");
  writeFile(*folder / "train.csv", shop);
  const std::string before = "rows of an earlier run\n";
  // map, codes, message
  const std::vector<std::tuple<std::string, bool, std::string>> cases = {
      {"2\tcolor\n", false,
       "line 1 of the category map \"cat.tsv\" is not a number from 0 to 2147483646, a tab, a "
       "column, a tab and a value"},
      {"x\tcolor\tred\n", false,
       "line 1 of the category map \"cat.tsv\" is not a number from 0 to 2147483646, a tab, a "
       "column, a tab and a value"},
      {"-2\tcolor\tred\n", false,
       "line 1 of the category map \"cat.tsv\" is not a number from 0 to 2147483646, a tab, a "
       "column, a tab and a value"},
      {"2\tcolor\tred\n4\tcolor\tblue\n", false,
       "line 2 of the category map \"cat.tsv\" numbers its pair 4 where 3 comes next"},
      {"2\tcolor\tred\n3\tcolor\tred\n", false,
       "line 2 of the category map \"cat.tsv\" gives a column a value that an earlier line "
       "numbers"},
      {"2\tcolor\tred\n1\tsize\tS\n", false,
       "The category map \"cat.tsv\" holds codes, as --categorical-codes writes them, not the "
       "attribute numbers of one-hot attributes (line 2 of the category map \"cat.tsv\")"},
      {"2\tcolor\tred\n", true,
       "The category map \"cat.tsv\" holds attribute numbers, one for each value (one-hot), not "
       "the codes that --categorical-codes writes (line 1 of the category map \"cat.tsv\")"},
      {"1\tcolor\tred\n3\tcolor\tblue\n", true,
       "line 2 of the category map \"cat.tsv\" numbers its pair 3 where 2 comes next"},
  };
  for (const auto& [map, codes, message] : cases) {
    SCOPED_TRACE(map);
    writeFile(*folder / "cat.tsv", map);
    writeFile(*folder / "out.svm", before);
    const auto [rows, err, status] = runIn(
        *folder, categorical("train.csv", "out.svm",
                             {codes ? "--categorical-codes" : "--sparse"}));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, asWritten("delim2svm: " + message + "\n"));
    EXPECT_EQ(readFile(*folder / "out.svm"), before);
    EXPECT_EQ(readFile(*folder / "cat.tsv"), map);
  }
  // A map of another table: its first pair is not this table's first
  // indicator. Told at the first value, before any row.
  writeFile(*folder / "cat.tsv", "5\tcolor\tred\n");
  const auto [rows, err, status] = runIn(*folder, categorical("train.csv", "-", {"--sparse"}));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rows, "");
  EXPECT_EQ(err, asWritten("delim2svm: line 2: the category map \"cat.tsv\" numbers its first "
                           "pair 5, but this table's first category attribute is 2: a map of "
                           "another table, or of a run with --zero-based or without\n"));
}

TEST(CategoryMap, FilesThatMustDiffer) {
  const auto folder = freshDirectory("delim2svm-category-map");
  writeFile(*folder / "train.csv", shop);
  writeFile(*folder / "labels.tsv", "");
  // options, message
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {categorical("train.csv", "-", {"--sparse", "--feature-map", "train.csv"}),
       "The feature map \"train.csv\" is the input file"},
      {categorical("train.csv", "out.svm", {"--sparse", "--feature-map", "cat.tsv"}),
       "The feature map \"cat.tsv\" is the category map"},
      {categorical("train.csv", "-", {"--sparse", "--feature-map", "."}),
       "The feature map \".\" is not a regular file"},
      {categorical("train.csv", "-",
                   {"--sparse", "--ignore", "price", "--label-map", "labels.tsv", "--label",
                    "sold", "--category-map", "labels.tsv"}),
       "The category map \"labels.tsv\" is the label map"},
      {categorical("train.csv", "new.tsv", {"--sparse"}), ""},
  };
  writeFile(*folder / "cat.tsv", "");
  for (const auto& [options, message] : cases) {
    if (message.empty()) continue;
    SCOPED_TRACE(message);
    const auto [rows, err, status] = runIn(*folder, options);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, asWritten("delim2svm: " + message + "\n"));
  }
  EXPECT_EQ(readFile(*folder / "train.csv"), shop);
  // A feature map of one name with an output or a map that does not exist
  // yet: renamed at the end, it would take their place.
  for (const std::string other : {"-", "new.svm"}) {
    const auto [rows, err, status] = runIn(
        *folder, categorical("train.csv", other,
                             {"--sparse", "--category-map", "new.tsv", "--feature-map",
                              other == "-" ? "new.tsv" : "new.svm"}));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err,
              asWritten(other == "-"
                            ? "delim2svm: The feature map \"new.tsv\" is the category map\n"
                            : "delim2svm: The feature map \"new.svm\" is the output file\n"));
  }
  // A category map and an output of one name that does not exist yet.
  const auto [rows, err, status] = runIn(
      *folder, {"-i", "train.csv", "-o", "both.tsv", "-d", "c", "--header", "--label", "last",
                "--categorical", "color", "--sparse", "--category-map", "both.tsv"});
  EXPECT_EQ(err, asWritten("delim2svm: The category map \"both.tsv\" is the output file\n"));
  EXPECT_EQ(status, 1);
}

TEST(CategoryMap, FeatureMap) {
  const auto folder = freshDirectory("delim2svm-category-map");
  writeFile(*folder / "train.csv", shop);
  auto [rows, err, status] =
      runIn(*folder, categorical("train.csv", "-", {"--sparse", "--feature-map", "f.map"}));
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(readFile(*folder / "f.map"),
            "1\tprice\tq\n2\tcolor=red\ti\n3\tsize=S\ti\n4\tcolor=blue\ti\n5\tsize=M\ti\n"
            "6\tcolor=green\ti\n7\tsize=L\ti\n");
  std::tie(rows, err, status) =
      runIn(*folder, {"-i", "train.csv", "-o", "-", "-d", "c", "--header", "--label", "last",
                      "--categorical", "color,size", "--category-map", "codes.tsv",
                      "--categorical-codes", "--zero-based", "--feature-map", "f.map"});
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(readFile(*folder / "f.map"), "0\tprice\tq\n1\tcolor\tint\n2\tsize\tint\n");
  // Without a header, and without categories.
  writeFile(*folder / "plain.txt", "1 2 3\n0 4 5\n");
  std::tie(rows, err, status) =
      runIn(*folder, {"-i", "plain.txt", "-o", "-", "-d", "s", "--feature-map", "f.map"});
  EXPECT_EQ(readFile(*folder / "f.map"), "1\tcolumn 2\tq\n2\tcolumn 3\tq\n");
  // A run that stops still names the attributes of its rows, and leaves no
  // file beside the map.
  writeFile(*folder / "stops.txt", "1 2 3\n0 x 5\n");
  std::tie(rows, err, status) =
      runIn(*folder, {"-i", "stops.txt", "-o", "-", "-d", "s", "--feature-map", "g.map"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(readFile(*folder / "g.map"), "1\tcolumn 2\tq\n2\tcolumn 3\tq\n");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(*folder))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"train.csv", "cat.tsv", "codes.tsv", "f.map", "g.map",
                                          "plain.txt", "stops.txt"}));
}

// Runs that share a category map and a feature map at once: each value gets
// one number, the numbers follow the map's lines, every run's rows agree
// with the map, and the feature map is one run's whole map.
TEST(CategoryMap, RunsAtOnce) {
  const auto folder = freshDirectory("delim2svm-category-map");
  constexpr std::size_t runs = 4;
  std::vector<std::vector<std::string>> values(runs);
  std::string line;
  for (std::size_t run = 0; run < runs; ++run) {
    std::string table = "y,x,c\n";
    for (std::size_t row = 0; row < 400; ++row) {
      const std::string value =
          row % 2 == 0 ? "run" + std::to_string(run) + "-" + std::to_string(row)
                       : "shared" + std::to_string((row * (run + 1)) % 200);
      values[run].push_back(value);
      table += "1," + std::to_string(row) + "," + value + "\n";
    }
    const std::string suffix = std::to_string(run);
    writeFile(*folder / ("in" + suffix + ".csv"), table);
    std::vector<std::string> command = programCommand();
    const std::vector<std::string> options = {
        "-i", "in" + suffix + ".csv", "-o", "out" + suffix + ".svm", "-d", "c", "--header",
        "--categorical", "c", "--category-map", "m.tsv", "--sparse", "--feature-map", "f.map"};
    command.insert(command.end(), options.begin(), options.end());
    for (const std::string& word : command) line += "'" + word + "' ";
    line += "2>/dev/null & ";
  }
  line += "wait";
  const auto ran = runProgram({"/bin/sh", "-c", line}, std::nullopt, *folder,
                              std::chrono::seconds(300));
  ASSERT_EQ(std::get<2>(ran), 0);
  std::map<std::string, std::string> numbers;
  std::string features = "1\tx\tq\n";
  const std::string map = readFile(*folder / "m.tsv");
  std::istringstream lines(map);
  std::int64_t expected = 2;
  for (std::string number, column, value; std::getline(lines, number, '\t') &&
                                          std::getline(lines, column, '\t') &&
                                          std::getline(lines, value);) {
    if (value.ends_with('\r')) value.pop_back();  // a Windows build's line end
    EXPECT_EQ(number, std::to_string(expected++));
    EXPECT_EQ(column, "c");
    EXPECT_TRUE(numbers.emplace(value, number).second);
    features += number + "\tc=" + value + "\ti\n";
  }
  std::set<std::string> distinct;
  for (const std::vector<std::string>& ofRun : values) distinct.insert(ofRun.begin(), ofRun.end());
  EXPECT_EQ(numbers.size(), distinct.size());
  for (std::size_t run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string rows;
    for (std::size_t row = 0; row < values[run].size(); ++row) {
      rows += '1';
      if (row != 0) rows += " 1:" + std::to_string(row);
      rows += ' ';
      rows += numbers[values[run][row]];
      rows += ":1\n";
    }
    EXPECT_EQ(readFile(*folder / ("out" + std::to_string(run) + ".svm")), asWritten(rows));
  }
  // The last run to end wrote the map as it found it: whole, a prefix of
  // the category map's lines.
  const std::string written = readFile(*folder / "f.map");
  EXPECT_EQ(written, features.substr(0, written.size()));
  EXPECT_EQ(written.back(), '\n');
}

// -j N gives the bytes and the map of one thread.
TEST(CategoryMap, ThreadsGiveOneThreadsBytes) {
  const auto folder = freshDirectory("delim2svm-category-map");
  std::string table = "y,a,b,c\n";
  for (int row = 0; row < 40000; ++row)
    table += std::to_string(row % 2) + "," + std::to_string(row) + ",v" +
             std::to_string(row * 7 % 101) + ",w" + std::to_string(row % 13) + "\n";
  writeFile(*folder / "in.csv", table);
  for (const bool codes : {false, true}) {
    SCOPED_TRACE(codes ? "codes" : "one-hot");
    std::map<std::string, std::string> results;
    for (const std::string jobs : {"1", "4"}) {
      const std::string map = "m" + jobs + (codes ? "c" : "h") + ".tsv";
      const auto [rows, err, status] =
          runIn(*folder, {"-i", "in.csv", "-o", "-", "-d", "c", "--header", "-j", jobs,
                          "--categorical", "b,c", "--category-map", map,
                          codes ? "--categorical-codes" : "--sparse"});
      EXPECT_EQ(status, 0) << err;
      results[jobs] = rows + readFile(*folder / map);
    }
    EXPECT_EQ(results["1"], results["4"]);
  }
}

}  // namespace
