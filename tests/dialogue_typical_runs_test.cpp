// Typical runs of the dialogue, end to end (end_to_end.h): the console
// spelled out in full, the progress lines, rows cut by count, zero labels.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "end_to_end.h"

namespace {

// Both conversions, each with every answer on a line of its own.
TEST(TypicalRun, SpaceAndCommaDelimited) {
  // One text serves both cases, because neither the delimiter nor the count changes what the
  // console shows. Prompts run together since answers arriving on a pipe are not echoed.
  const std::string console =
      "This program will take either space, tab or comma delimited\n"
      "files and put them into the required formatting for SVMlight.\n"
      "\n"
      "Enter a file name for the new formatted text file: "
      "Enter the name of the input data file: "
      "How many attributes (exlcuding the classifier) are in the input file? "
      "Would you like to convert the 0 classifications to -1? (y/n): \n"
      "How is the current input file delimited: \n"
      "s: Space or Tab delimited\n"
      "c: Comma delimited\n"
      "Do you want to verify your selections? (y/n)"
      "File formatting complete.\n"
      "Press any key to continue . . .\n";
  // input file, answers, output file
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"1 2.50 +3 0.00001 1e-7\n0 0.0 -0.25 6.02e23 1234567\n", "out.txt\nin.txt\n4\ny\ns\nn\n",
       "1 1:2.5 2:3 3:1e-005 4:1e-007\n"
       "-1 1:0 2:-0.25 3:6.02e+023 4:1.23457e+006\n"},
      {"1,2.50,abc,0\n0,x y, 7 ,\n0.0,+3,\"a\",-0\n", "out.txt\nin.txt\n3\ny\nc\nn\n",
       "1 1:2.50 2:abc 3:0\n"
       "-1 1:x y 2: 7  3:\n"
       "0.0 1:+3 2:\"a\" 3:-0\n"},
  };
  // The space conversion rewrites numbers to six significant digits, so 2.50 becomes 2.5 and
  // 1234567 becomes 1.23457e+006. The comma conversion copies field text: 2.50 and the blanks
  // around 7 stay, and an empty last field gives "3:".
  for (const auto& [input, typed, file] : cases) {
    SCOPED_TRACE(typed);
    std::string output;
    // runOnInput fills output while this call's arguments are evaluated, so the file can only be
    // compared afterwards.
    expectRun(runOnInput(input, typed, output), console, "", 0);
    EXPECT_EQ(output, asWritten(file));
  }
}

// The empty line among the answers is not skipped: at the file name prompt it counts as an attempt
// with an empty name, and fails like missing.txt. The output name is asked for only once.
TEST(TypicalRun, FailedInputAttemptsThenSuccess) {
  std::string output;
  const programRun run =
      runOnInput("1 2 3\n4 5 6\n", "out.txt\nmissing.txt\n\nin.txt\n2\nn\ns\nn\n", output);
  expectRun(run,
            "This program will take either space, tab or comma delimited\n"
            "files and put them into the required formatting for SVMlight.\n"
            "\n"
            "Enter a file name for the new formatted text file: "
            "Enter the name of the input data file: "
            "Unable to open file named missing.txt\n"
            "Please try again.\n"
            "Enter the name of the input data file: "
            "Unable to open file named \n"
            "Please try again.\n"
            "Enter the name of the input data file: "
            "How many attributes (exlcuding the classifier) are in the input file? "
            "Would you like to convert the 0 classifications to -1? (y/n): \n"
            "How is the current input file delimited: \n"
            "s: Space or Tab delimited\n"
            "c: Comma delimited\n"
            "Do you want to verify your selections? (y/n)"
            "File formatting complete.\n"
            "Press any key to continue . . .\n",
            "", 0);
  EXPECT_EQ(output, asWritten("1 1:2 2:3\n4 1:5 2:6\n"));
}

// On a pipe the summary's pause writes its line and goes on at once.
TEST(TypicalRun, SummaryAfterYes) {
  std::string output;
  const programRun run =
      runOnInput("0 1 2 3 4\n", "out.txt\nmissing.txt\nin.txt\n4\ny\ns\ny\n", output);
  // The summary lists every input name tried, in order, including the one that failed. The pause
  // line appears twice, once closing the summary and once at the end of the run.
  expectRun(run,
            "This program will take either space, tab or comma delimited\n"
            "files and put them into the required formatting for SVMlight.\n"
            "\n"
            "Enter a file name for the new formatted text file: "
            "Enter the name of the input data file: "
            "Unable to open file named missing.txt\n"
            "Please try again.\n"
            "Enter the name of the input data file: "
            "How many attributes (exlcuding the classifier) are in the input file? "
            "Would you like to convert the 0 classifications to -1? (y/n): \n"
            "How is the current input file delimited: \n"
            "s: Space or Tab delimited\n"
            "c: Comma delimited\n"
            "Do you want to verify your selections? (y/n)\n"
            "Here is a summary of your Selections: \n"
            "******************************************************************\n"
            "Output: out.txt  Input: missing.txt  Input: in.txt\n"
            "Number of Attributes (not including response): 4\n"
            "Converting 0 values to -1 for classification: Yes\n"
            "******************************************************************\n"
            "Press any key to continue . . .\n"
            "File formatting complete.\n"
            "Press any key to continue . . .\n",
            "", 0);
  // Four attributes plus the label use up all five values, and the "y" at the zero-label prompt
  // turns the leading 0 into -1.
  EXPECT_EQ(output, asWritten("-1 1:1 2:2 3:3 4:4\n"));
}

// "Reading Row: N.." after every 100th complete row, in both conversions.
TEST(TypicalRun, ProgressLines) {
  // delimiter, complete rows, what follows them, its rows in the output
  // file, progress lines, stop message
  const std::vector<std::tuple<char, int, std::string, std::string, std::string, std::string>>
      cases = {
          {'s', 250, "", "", "Reading Row: 100..\nReading Row: 200..\n", ""},
          {'c', 250, "", "", "Reading Row: 100..\nReading Row: 200..\n", ""},
          {'s', 99, "", "", "", ""},
          {'c', 99, "", "", "", ""},
          {'s', 99, "7 8 9", "7 1:8 2:9\n", "Reading Row: 100..\n", ""},
          {'c', 99, "7,8,9", "7 1:8 2:9\n", "Reading Row: 100..\n", ""},
          {'s', 100, "7 8", "7 1:8 ", "Reading Row: 100..\n",
           "The input ended inside row 101, after 2 of 3 values."},
          {'c', 100, "7,8", "7 1:8 ", "Reading Row: 100..\n",
           "The input ended inside row 101, after 2 of 3 values."},
      };
  // The cases sit on both sides of the 100-row mark. With 99 generated rows, "7 8 9" completes the
  // 100th even without a line end, so progress is printed. With 100 rows, the unfinished row 101
  // adds no progress line of its own.
  for (const auto& [delimiter, rows, rest, restRows, progress, message] : cases) {
    // The delimiter is made a string first, because adding a char to a literal would be pointer
    // arithmetic.
    SCOPED_TRACE(std::string(1, delimiter) + " " + std::to_string(rows) + " rows, then " + rest);
    std::string input;
    std::string file;
    // Row 3, for example, is "3 21\t-3" in the space input and must come out as "3 1:21 2:-3". The
    // largest value is 250 * 7 = 1750, short enough for the space conversion's six digits to leave
    // it unchanged, so one expected text fits both delimiters.
    for (int row = 1; row <= rows; ++row) {
      const std::string a = std::to_string(row);
      const std::string b = std::to_string(row * 7);
      const std::string c = std::to_string(-row);
      // The space rows mix a blank and a tab, so both separators are exercised in every row.
      input += delimiter == 's' ? a + " " + b + "\t" + c + "\n" : a + "," + b + "," + c + "\n";
      file += a + " 1:" + b + " 2:" + c + "\n";
    }
    std::string output;
    // The rest is appended without a line end, so the end of the input has to close the last row
    // or cut it short.
    const programRun run = runOnInput(input + rest, answers("2", 'n', delimiter), output);
    if (message.empty()) {
      expectCompleted(run, progress);
    } else {
      // expectStopped has no place for progress lines, so the console is put together here:
      // progress comes between the dialogue and the pause, with no completion line.
      expectRun(run, join({dialogue(), progress, pauseLine}), join({message, "\n"}), 1);
    }
    // For a stopped run, restRows is an unfinished row such as "7 1:8 ", which keeps its trailing
    // blank and gets no line end.
    EXPECT_EQ(output, asWritten(file + restRows));
  }
}

// Rows are cut by counting values, wherever the line ends fall.
TEST(TypicalRun, RowsCutByCount) {
  // With a count of 2, every third value closes a row, so six values give two rows whether they
  // stand on one line or six. A count of 0 still writes one pair: "5 6 7 8" is cut into two rows
  // of two values.
  checkConversions({
      {"one line", "1 2 3 4 5 6\n", "2", 'n', 's', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"one value a line", "1\n2\n3\n4\n5\n6\n", "2", 'n', 's', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"tabs and other white space", "1\t2\v3\f4\r5  \n\n6", "2", 'n', 's',
       "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"count 0", "5 6 7 8", "0", 'n', 's', "5 1:6\n7 1:8\n", ""},
  });
}

// The zero label: a value equal to zero in the space conversion, the field
// text "0" alone in the comma conversion.
TEST(TypicalRun, ZeroLabels) {
  // Only the label is converted; the 0 attribute in the last row of both "on" cases stays 0. In
  // the comma conversion "00", " 0" and "-0" are kept as they are, and "0 " comes out followed by
  // two blanks, its own and the separator. With conversion off, the space conversion still writes
  // -0 as 0.
  checkConversions({
      {"space, on", "0 1\n0.0 2\n-0 3\n0e3 4\n+0.000 5\n0.0001 6\n1 0\n", "1", 'y', 's',
       "-1 1:1\n-1 1:2\n-1 1:3\n-1 1:4\n-1 1:5\n0.0001 1:6\n1 1:0\n", ""},
      {"space, off", "0 1\n-0 2\n", "1", 'n', 's', "0 1:1\n0 1:2\n", ""},
      {"comma, on", "0,1\n0.0,2\n00,3\n 0,4\n0 ,5\n-0,6\n1,0\n", "1", 'y', 'c',
       "-1 1:1\n0.0 1:2\n00 1:3\n 0 1:4\n0  1:5\n-0 1:6\n1 1:0\n", ""},
      {"comma, off", "0,1\n", "1", 'n', 'c', "0 1:1\n", ""},
  });
}

}  // namespace
