// Tables as pandas, R, a spreadsheet, numpy and a tab-separated export write
// them (tests/data, described in its README), converted by the built program
// with the options each needs, against the rows kept in tests/data/expected:
// rows that libsvm's checker and scikit-learn accept and that hold the
// table's own labels and values (tests/check_consumers checks them so).

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

fs::path dataFolder() { return DELIM2SVM_DATA_DIR; }

struct exportCase {
  const char* file;                  // in tests/data; the expected rows are expected/<name>.svm
  std::vector<std::string> options;  // besides -i and -o; a map file is classes.map
  bool classNames;                   // the run writes classes.map, kept as expected/<name>.map
};

const std::vector<exportCase> exportCases = {
    // pandas to_csv: the unnamed index column, a header, the label last.
    {"wine_pandas.csv",
     {"-d", "c", "--header", "--ignore", "1", "--label", "last", "--sparse"},
     false},
    // R write.csv: quoted names, quoted row names, class names, NA.
    {"wine_r.csv",
     {"-d", ",", "--header", "--ignore", "1", "--label", "Cultivar", "--label-map", "classes.map",
      "--missing=skip"},
     true},
    // A spreadsheet's ';' file: byte order mark, decimal commas, CR LF.
    {"wine_spreadsheet.csv", {"-d", ";", "--decimal-comma", "--header"}, false},
    // Tab separated with empty cells.
    {"wine_tab.tsv", {"-d", "tab", "--header", "--missing=skip", "--sparse"}, false},
    // Class names in the last column.
    {"iris_like.csv",
     {"-d", "c", "--header", "--label", "last", "--label-map", "classes.map"},
     true},
    // numpy savetxt: 19 significant digits, zeros written as 0.000000000000000000e+00.
    {"wine_savetxt.txt", {"-d", "s", "--exact", "--sparse"}, false},
    // pandas to_csv of a frame made from a numpy array: the columns' numbers as names.
    {"wine_numbered.csv", {"-d", "c", "--header", "--ignore", "1", "--label", "last"}, false},
    // sqlite3 with headers off, class names last, NULL cells.
    {"wine_sqlite.csv",
     {"-d", "c", "--label", "last", "--label-map", "classes.map", "--missing=skip",
      "--missing-words", "NULL"},
     true},
    // R write.table: blanks, quotes, a header one name short above the rows' names.
    {"wine_r_table.txt",
     {"-d", "s", "--header", "--label", "Cultivar", "--label-map", "classes.map"},
     true},
    // numpy savetxt with a header and a footer: lines that start with "# ".
    {"wine_savetxt_comments.txt", {"-d", "s", "--comment", "#", "--exact"}, false},
    // scikit-learn's own wine_data.csv: a line of counts and class names first.
    {"wine_data.csv", {"-d", "c", "--skip", "1", "--label", "last", "--sparse"}, false},
    // A German spreadsheet with the format #.##0: thousands points, an empty row.
    {"wine_german.csv", {"-d", ";", "--decimal-comma", "--thousands", ".", "--header"}, false},
    // Tab separated, a column empty on every line, no header.
    {"wine_tab_empty.tsv", {"-d", "tab", "--missing=skip"}, false},
    // Aligned with runs of tabs under a header.
    {"wine_aligned.txt", {"-d", "s", "--header", "-x"}, false},
    // R write.csv2: ';' between fields, decimal commas, quoted names.
    {"wine_r_csv2.csv",
     {"-d", ";", "--decimal-comma", "--header", "--ignore", "1", "--label", "Cultivar",
      "--label-map", "classes.map"},
     true},
};

// The program run in a fresh folder on a copy of the export file, into
// out.svm.
programRun convertExport(const fs::path& folder, const char* file,
                         const std::vector<std::string>& options) {
  fs::copy_file(dataFolder() / file, folder / file);
  std::vector<std::string> command = programCommand();
  command.insert(command.end(), {"-i", file, "-o", "out.svm"});
  command.insert(command.end(), options.begin(), options.end());
  return runProgram(command, std::string{}, folder);
}

// The ways of writing and of threads that give the same bytes: a row at a
// time, in blocks, on one thread and on several.
const std::vector<std::vector<std::string>> sameBytesWays = {
    {}, {"-u"}, {"-b"}, {"-j", "1"}, {"-j", "2"}, {"-j", "4", "-u"}};

TEST(TableExports, ConvertedAsExpected) {
  for (const exportCase& c : exportCases) {
    for (const std::vector<std::string>& way : sameBytesWays) {
      std::string shown;
      for (const std::string& word : way) shown += " " + word;
      SCOPED_TRACE(c.file + shown);
      const std::string name = fs::path(c.file).stem().string();
      const auto folder = freshDirectory("delim2svm-exports");
      std::vector<std::string> options = c.options;
      options.insert(options.end(), way.begin(), way.end());
      const auto [out, err, status, peakKiB, timedOut] = convertExport(*folder, c.file, options);
      EXPECT_FALSE(timedOut);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(out, "");
      EXPECT_EQ(err, "");
      const std::string expected = readFile(dataFolder() / "expected" / (name + ".svm"));
      ASSERT_NE(expected, "<missing>") << name;
      EXPECT_EQ(readFile(*folder / "out.svm"), asWritten(expected));
      if (c.classNames) {
        const std::string map = readFile(dataFolder() / "expected" / (name + ".map"));
        ASSERT_NE(map, "<missing>") << name;
        EXPECT_EQ(readFile(*folder / "classes.map"), asWritten(map));
      }
    }
  }
}

// The exports with the option a newcomer leaves out: the run stops with a
// message that names the line and the option to add, and the rows before the
// line stay in the output.
TEST(TableExports, StopsSayWhatToAdd) {
  struct stopCase {
    const char* file;
    std::vector<std::string> options;
    std::string err;
    std::size_t rows;  // the first rows of expected/<name>.svm written before the stop
  };
  const std::vector<stopCase> cases = {
      {"wine_pandas.csv",
       {"-d", "c"},
       "delim2svm: line 1 is not numbers; if it names the columns, add --header\n",
       0},
      {"wine_pandas.csv",
       {"-d", "c", "--header", "--label", "last"},
       "delim2svm: line 1: column 1 has no name, as the index column of a pandas export\n"
       "delim2svm: add --ignore 1 to leave it out\n",
       0},
      {"wine_r.csv",
       {"-d", ",", "--header", "--ignore", "1"},
       "delim2svm: line 2, column 2: \"Barolo\" is not a number\n"
       "delim2svm: if the labels are class names, add --label-map FILE\n",
       0},
      {"wine_r.csv",
       {"-d", ",", "--header", "--ignore", "1", "--label", "Cultivar", "--label-map",
        "classes.map"},
       "delim2svm: line 3, column 7: missing value \"NA\"; "
       "add --missing=skip to leave such values out\n",
       1},
      {"wine_tab.tsv",
       {"-d", "tab", "--header"},
       "delim2svm: line 2, column 2: empty value; add --missing=skip to leave such values out\n",
       0},
      {"wine_tab.tsv",
       {"-d", "t", "--header"},
       "delim2svm: line 2 has 13 values; expected 14 (a label and 13 attributes)\n"
       "delim2svm: if empty cells lie between tabs, use -d tab\n",
       0},
      {"iris_like.csv",
       {"-d", "c", "--header", "--label", "last"},
       "delim2svm: line 2, column 5: \"virginica\" is not a number\n"
       "delim2svm: if the labels are class names, add --label-map FILE\n",
       0},
      // A wrong option: the hint names the right one, and following it
      // converts the file (a hint must never lead to a wrong file).
      {"wine_spreadsheet.csv",
       {"-d", ";", "--header"},
       "delim2svm: line 2, column 2: \"13,56\" is not a number\n"
       "delim2svm: if the comma is a decimal point, add --decimal-comma\n",
       0},
      {"wine_spreadsheet.csv",
       {"-d", "c", "--header"},
       "delim2svm: line 1 has no attribute, only the label; give -n 0 if that is right\n"
       "delim2svm: if its values are separated by another character, give -d ';'\n",
       0},
      {"wine_spreadsheet.csv",
       {"-d", "s", "--header"},
       "delim2svm: line 2 has 1 value; expected 2 (a label and 1 attribute)\n"
       "delim2svm: the first line holds another delimiter: if it separates the values, give "
       "-d ';'\n",
       0},
      {"wine_savetxt.txt",
       {"-d", "c"},
       "delim2svm: line 1 has no attribute, only the label; give -n 0 if that is right\n"
       "delim2svm: if its values are separated by another character, give -d s\n",
       0},
      {"wine_tab.tsv",
       {"-d", "c", "--header"},
       "delim2svm: line 1 has no attribute, only the label; give -n 0 if that is right\n"
       "delim2svm: if its values are separated by another character, give -d tab\n",
       0},
      {"iris_like.csv",
       {"-d", "c", "--header"},
       "delim2svm: line 2, column 5: \"virginica\" is not a number\n"
       "delim2svm: if column 5 holds the class names, give --label last --label-map FILE; "
       "--ignore 5 leaves it out\n",
       0},
      {"wine.csv",
       {"-d", "c", "--header"},
       "delim2svm: line 1 is numbers, not names, and --header would leave it out; if it is a "
       "row, leave --header out\n"
       "delim2svm: if the line is a header (numbers as names), give --skip 1\n",
       0},
      // The header and the lines around the table: each hint leads on to
      // the options of ConvertedAsExpected.
      {"wine_numbered.csv",
       {"-d", "c"},
       "delim2svm: line 1 numbers the columns (0, 1, 2 ... or 1, 2, 3 ...), as pandas writes the "
       "header of a table without names\n"
       "delim2svm: add --header to leave it out, or --no-header if it is a row\n",
       0},
      {"wine_numbered.csv",
       {"-d", "c", "--header", "--ignore", "1", "--label", "13"},
       "delim2svm: --label 13 is column 13, named \"11\", but column 15 is named \"13\"\n"
       "delim2svm: give --skip 1 in place of --header, so that numbers name columns only\n",
       0},
      {"wine_sqlite.csv",
       {"-d", "c", "--header", "--label", "last", "--label-map", "classes.map"},
       "delim2svm: line 1 is numbers, not names, and --header would leave it out; if it is a "
       "row, leave --header out\n"
       "delim2svm: if the line is a header (numbers as names), give --skip 1\n",
       0},
      {"wine_sqlite.csv",
       {"-d", "c"},
       "delim2svm: line 1, column 14: \"Barbera\" is not a number\n"
       "delim2svm: if column 14 holds the class names, give --label last --label-map FILE; "
       "--ignore 14 leaves it out\n",
       0},
      {"wine_r_table.txt",
       {"-d", "s", "--header"},
       "delim2svm: line 2, column 2: \"Barbera\" is not a number\n"
       "delim2svm: if the labels are class names, add --label-map FILE\n",
       0},
      {"wine_savetxt_comments.txt",
       {"-d", "s", "--exact"},
       "delim2svm: line 1 is not numbers; if it names the columns, add --header\n"
       "delim2svm: if the lines that start with '#' are comments, give --comment '#'\n",
       0},
      {"wine_savetxt_comments.txt",
       {"-d", "s", "--exact", "--skip", "1"},
       "delim2svm: line 17 has 7 values; expected 14 (a label and 13 attributes)\n"
       "delim2svm: if empty cells lie between tabs, use -d tab\n"
       "delim2svm: if the lines that start with '#' are comments, give --comment '#'\n",
       15},
      {"wine_data.csv",
       {"-d", "c", "--header", "--label", "last", "--sparse"},
       "delim2svm: line 2 has 14 values; expected 5 (a label and 4 attributes)\n"
       "delim2svm: the count comes from the first line; a field that holds the delimiter must "
       "be in double quotes\n"
       "delim2svm: if line 1 is not part of the table, give --skip 1 (and --header only if the "
       "names follow it)\n",
       0},
      {"wine_data.csv",
       {"-d", "c", "--header", "-n", "13", "--label", "last", "--sparse"},
       "delim2svm: line 1 has 5 values; expected 14 (a label and 13 attributes)\n"
       "delim2svm: leave -n out to take the count from the first line\n"
       "delim2svm: if line 1 is not part of the table, give --skip 1 (and --header only if the "
       "names follow it)\n",
       0},
      // Exports that gave a wrong file or a wrong hint: the stop names the fix.
      {"wine_mac.csv",
       {"-d", ",", "--header"},
       "delim2svm: line 1 ends in a CR with no LF after it, as lines of old Mac files do\n"
       "delim2svm: give the file LF line ends first, for example with tr '\\r' '\\n'\n",
       0},
      {"wine_german.csv",
       {"-d", ";", "--decimal-comma", "--header"},
       "delim2svm: line 6, column 14: \"1.045\" holds a point, which --decimal-comma does not "
       "read\n"
       "delim2svm: if the point separates thousands, add --thousands .\n",
       4},
      {"wine_tab_empty.tsv",
       {"-d", "s"},
       "delim2svm: line 2 has two tabs in a row where line 1 has them: an empty cell of a "
       "tab-separated file, which -d s and -d t skip\n"
       "delim2svm: if single tabs separate the values, give -d tab; if the tabs only line the "
       "values up, squeeze them first, for example with tr -s '\\t'\n",
       0},
      {"wine_utf16.txt",
       {"-d", "tab", "--header"},
       "delim2svm: line 1: the input is UTF-16 text (it begins with a UTF-16 byte order mark), "
       "which is not read\n"
       "delim2svm: give the file UTF-8 first, for example with iconv -f UTF-16 -t UTF-8\n",
       0},
      {"wine_r_csv2.csv",
       {"-d", ",", "--header"},
       "delim2svm: line 1, column 1: text after the closing double quote\n"
       "delim2svm: if the values are separated by another character, give -d ';' "
       "--decimal-comma\n",
       0},
      {"wine_subnormal.csv",
       {"-d", ",", "--header"},
       "delim2svm: line 2, column 3: \"4.9e-324\" is too small for SVM readers, which refuse "
       "a number other than 0 nearer to 0 than 2.2250738585072014e-308\n",
       0},
  };
  for (const stopCase& c : cases) {
    for (const std::vector<std::string>& way : sameBytesWays) {
      std::vector<std::string> options = c.options;
      options.insert(options.end(), way.begin(), way.end());
      std::string command;
      for (const std::string& word : options) command += " " + word;
      SCOPED_TRACE(c.file + command);
      const auto folder = freshDirectory("delim2svm-exports");
      const auto [out, err, status, peakKiB, timedOut] = convertExport(*folder, c.file, options);
      EXPECT_FALSE(timedOut);
      EXPECT_EQ(status, 1);
      EXPECT_EQ(out, "");
      EXPECT_EQ(err, asWritten(c.err));
      std::istringstream expected(
          readFile(dataFolder() / "expected" / (fs::path(c.file).stem().string() + ".svm")));
      std::string rows;
      std::string row;
      for (std::size_t i = 0; i < c.rows && std::getline(expected, row); ++i) rows += row + "\n";
      EXPECT_EQ(readFile(*folder / "out.svm"), asWritten(rows));
    }
  }
}

}  // namespace
