// The built program as a user meets it: started in a fresh folder with its
// answers on a pipe, its standard output, standard error, output file and
// exit status compared byte for byte.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "run_program.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Whether the program (built with the same flags as this test) runs under
// AddressSanitizer, whose shadow memory shows in the peak resident size.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

// The console texts, as the program writes them.
constexpr std::string_view banner =
    "This program will take either space, tab or comma delimited\n"
    "files and put them into the required formatting for SVMlight.\n"
    "\n";
constexpr std::string_view outputPrompt = "Enter a file name for the new formatted text file: ";
constexpr std::string_view inputPrompt = "Enter the name of the input data file: ";
constexpr std::string_view countPrompt =
    "How many attributes (exlcuding the classifier) are in the input file? ";
constexpr std::string_view refusedCount = "Please enter a whole number from 0 to 2147483646.\n";
constexpr std::string_view zeroPrompt =
    "Would you like to convert the 0 classifications to -1? (y/n): ";
constexpr std::string_view delimiterMenu =
    "\n"
    "How is the current input file delimited: \n"
    "s: Space or Tab delimited\n"
    "c: Comma delimited\n";
constexpr std::string_view refusedDelimiter = "Incorrect entry, please choose s, t or c\n";
constexpr std::string_view verifyPrompt = "Do you want to verify your selections? (y/n)";
constexpr std::string_view completeLine = "File formatting complete.\n";
constexpr std::string_view pauseLine = "Press any key to continue . . .\n";
constexpr std::string_view inputEndedLine =
    "Standard input ended before all answers were given; nothing was converted.\n";
constexpr std::string_view stars =
    "******************************************************************";

std::string join(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined += piece;
  return joined;
}

// The console of a dialogue with no refused answer, up to the verification
// answer.
std::string dialogue() {
  return join({banner, outputPrompt, inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
               verifyPrompt});
}

// The summary shown after "y" at the verification prompt, with its pause.
std::string summary(std::string_view files, std::string_view count, std::string_view change) {
  return join({"\nHere is a summary of your Selections: \n", stars, "\n", files, "\n",
               "Number of Attributes (not including response): ", count, "\n",
               "Converting 0 values to -1 for classification: ", change, "\n", stars, "\n",
               pauseLine});
}

programRun runDelim2svm(const fs::path& folder, const std::optional<std::string>& answers) {
  return runProgram(programCommand(), answers, folder);
}

// The program run in a fresh folder that holds in.txt with these bytes;
// output gets what it left in out.txt ("<missing>" when there is none).
programRun runOnInput(std::string_view input, const std::string& typed, std::string& output) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", input);
  const programRun run = runDelim2svm(*folder, typed);
  output = readFile(*folder / "out.txt");
  return run;
}

void expectRun(const programRun& run, std::string_view out, std::string_view err, int status) {
  const auto& [runOut, runErr, runStatus, peakKiB, timedOut] = run;
  EXPECT_FALSE(timedOut) << "the program did not end in time";
  EXPECT_EQ(runOut, asWritten(out));
  EXPECT_EQ(runErr, asWritten(err));
  EXPECT_EQ(runStatus, status);
}

// Answers for in.txt converted into out.txt, "n" at the verification prompt.
std::string answers(std::string_view count, char zero, char delimiter) {
  return join({"out.txt\nin.txt\n", count, "\n", std::string(1, zero), "\n",
               std::string(1, delimiter), "\nn\n"});
}

// The run converted the whole input.
void expectCompleted(const programRun& run, std::string_view progress = {}) {
  expectRun(run, join({dialogue(), progress, completeLine, pauseLine}), "", 0);
}

// The run stopped with message on standard error: the pause, no completion.
void expectStopped(const programRun& run, std::string_view message) {
  expectRun(run, join({dialogue(), pauseLine}), join({message, "\n"}), 1);
}

// name, input file, attribute count, zero-label answer, delimiter answer,
// output file, stop message (empty: the whole input converted)
using conversionCase =
    std::tuple<const char*, std::string, const char*, char, char, std::string, std::string>;

void checkConversions(const std::vector<conversionCase>& cases) {
  for (const auto& [name, input, count, zero, delimiter, file, message] : cases) {
    SCOPED_TRACE(name);
    std::string output;
    const programRun run = runOnInput(input, answers(count, zero, delimiter), output);
    if (message.empty()) {
      expectCompleted(run);
    } else {
      expectStopped(run, message);
    }
    EXPECT_EQ(output, asWritten(file));
  }
}

// ---------------------------------------------------------------------------
// The harness itself: a hang must fail a test, not block it.

TEST(Harness, TimeoutKillsAHangingChild) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/sleep", "30"}, ""s, *folder, std::chrono::milliseconds(200));
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(status, 128 + SIGKILL);
}

// A process that the child leaves behind with its output pipes open, as
// Wine's services are, does not hold the run once the child has ended.
TEST(Harness, ChildLeavesAProcessBehind) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto start = std::chrono::steady_clock::now();
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/sh", "-c", "sleep 5 & echo started"}, ""s, *folder,
                 std::chrono::seconds(20));
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(out, "started\n");
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(Harness, ChildThatReadsNoInput) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/true"}, std::string(1 << 20, 'x'), *folder);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------------------
// Typical runs, console spelled out in full.

// Both conversions, each with every answer on a line of its own.
TEST(TypicalRun, SpaceAndCommaDelimited) {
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
  for (const auto& [input, typed, file] : cases) {
    SCOPED_TRACE(typed);
    std::string output;
    expectRun(runOnInput(input, typed, output), console, "", 0);
    EXPECT_EQ(output, asWritten(file));
  }
}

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
  for (const auto& [delimiter, rows, rest, restRows, progress, message] : cases) {
    SCOPED_TRACE(std::string(1, delimiter) + " " + std::to_string(rows) + " rows, then " + rest);
    std::string input;
    std::string file;
    for (int row = 1; row <= rows; ++row) {
      const std::string a = std::to_string(row);
      const std::string b = std::to_string(row * 7);
      const std::string c = std::to_string(-row);
      input += delimiter == 's' ? a + " " + b + "\t" + c + "\n" : a + "," + b + "," + c + "\n";
      file += a + " 1:" + b + " 2:" + c + "\n";
    }
    std::string output;
    const programRun run = runOnInput(input + rest, answers("2", 'n', delimiter), output);
    if (message.empty()) {
      expectCompleted(run, progress);
    } else {
      expectRun(run, join({dialogue(), progress, pauseLine}), join({message, "\n"}), 1);
    }
    EXPECT_EQ(output, asWritten(file + restRows));
  }
}

// Rows are cut by counting values, wherever the line ends fall.
TEST(TypicalRun, RowsCutByCount) {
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
  checkConversions({
      {"space, on", "0 1\n0.0 2\n-0 3\n0e3 4\n+0.000 5\n0.0001 6\n1 0\n", "1", 'y', 's',
       "-1 1:1\n-1 1:2\n-1 1:3\n-1 1:4\n-1 1:5\n0.0001 1:6\n1 1:0\n", ""},
      {"space, off", "0 1\n-0 2\n", "1", 'n', 's', "0 1:1\n0 1:2\n", ""},
      {"comma, on", "0,1\n0.0,2\n00,3\n 0,4\n0 ,5\n-0,6\n1,0\n", "1", 'y', 'c',
       "-1 1:1\n0.0 1:2\n00 1:3\n 0 1:4\n0  1:5\n-0 1:6\n1 1:0\n", ""},
      {"comma, off", "0,1\n", "1", 'n', 'c', "0 1:1\n", ""},
  });
}

// ---------------------------------------------------------------------------
// How answers are read: one character or one number at a time, the rest of
// the line left for the next prompt.

TEST(Answers, AllFourOnOneLine) {
  std::string output;
  const programRun run = runOnInput("0 1 2 3 4\n", "out.txt\nin.txt\n4 y s n\n", output);
  expectCompleted(run);
  EXPECT_EQ(output, asWritten("-1 1:1 2:2 3:3 4:4\n"));
}

// Letters left on a line answer the next prompts: with "4abc" the count is
// 4, "a" answers the zero-label prompt (no), "b" is refused and "c" is taken
// as comma delimited; with "yes" at the zero-label prompt, "y" answers it,
// "e" is refused and "s" is taken. Only the verification prompt waits for a
// new line.
TEST(Answers, LettersLeftForLaterPrompts) {
  // input file, answers, output file
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"0,1,2,3,4\n", "out.txt\nin.txt\n4abc\nn\n", "0 1:1 2:2 3:3 4:4\n"},
      {"0 1 2 3 4\n", "out.txt\nin.txt\n4\nyes\nn\n", "-1 1:1 2:2 3:3 4:4\n"},
  };
  for (const auto& [input, typed, file] : cases) {
    SCOPED_TRACE(typed);
    std::string output;
    expectRun(runOnInput(input, typed, output),
              join({banner, outputPrompt, inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
                    refusedDelimiter, delimiterMenu, verifyPrompt, completeLine, pauseLine}),
              "", 0);
    EXPECT_EQ(output, asWritten(file));
  }
}

TEST(Answers, BlankLinesAreSkipped) {
  std::string output;
  const programRun run =
      runOnInput("0 1 2\n", "out.txt\nin.txt\n\n \t\n2\n\n\ty\n  \ns\n\nn\n", output);
  expectCompleted(run);
  EXPECT_EQ(output, asWritten("-1 1:1 2:2\n"));
}

// "s y" at the delimiter prompt: the "y" answers the verification prompt.
TEST(Answers, TwoLettersAtTheDelimiterPrompt) {
  std::string output;
  const programRun run = runOnInput("1 2 3\n", "out.txt\nin.txt\n2\nn\ns y\n", output);
  expectRun(run,
            join({dialogue(), summary("Output: out.txt  Input: in.txt", "2", "No"), completeLine,
                  pauseLine}),
            "", 0);
  EXPECT_EQ(output, asWritten("1 1:2 2:3\n"));
}

// Only "y" and "Y" show the summary; whatever follows the answer is not read.
TEST(Answers, VerificationAnswers) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"y", true}, {"Y", true}, {"n", false}, {"N", false}, {"x", false}, {"nyes", false},
      {"y n", true}};
  for (const auto& [answer, shown] : cases) {
    SCOPED_TRACE(answer);
    std::string output;
    const programRun run =
        runOnInput("0,1\n", join({"out.txt\nin.txt\n0\nn\nc\n", answer, "\n"}), output);
    expectRun(run,
              join({dialogue(), shown ? summary("Output: out.txt  Input: in.txt", "0", "No") : "",
                    completeLine, pauseLine}),
              "", 0);
    EXPECT_EQ(output, asWritten("0 1:1\n"));
  }
}

// "t" and "T" are taken as "s"; "S" and "C" as "s" and "c". The input reads
// cleanly only as comma delimited.
TEST(Answers, DelimiterLetters) {
  const std::string notANumber =
      R"(Row 1, value 2: ",2" is not a number; the rest of the input was not converted.)";
  std::vector<conversionCase> cases;
  for (const char letter : {'s', 'S', 't', 'T'}) {
    cases.emplace_back("space", "1,2\n", "1", 'n', letter, "1 ", notANumber);
  }
  for (const char letter : {'c', 'C'}) {
    cases.emplace_back("comma", "1,2\n", "1", 'n', letter, "1 1:2\n", "");
  }
  checkConversions(cases);
}

// A refused letter gets the message and the whole menu again.
TEST(Answers, RefusedDelimiter) {
  // answers at the delimiter prompt, refusals, delimiter taken
  const std::vector<std::tuple<const char*, int, char>> cases = {
      {"x\ns", 1, 's'}, {"xs", 1, 's'}, {"1\n?\nC", 2, 'c'}, {"e\nd\nq\nt", 3, 's'}};
  for (const auto& [typed, refusals, taken] : cases) {
    SCOPED_TRACE(typed);
    std::string output;
    const programRun run =
        runOnInput("1,2\n", join({"out.txt\nin.txt\n1\nn\n", typed, "\nn\n"}), output);
    std::string menus(delimiterMenu);
    for (int i = 0; i < refusals; ++i) menus += join({refusedDelimiter, delimiterMenu});
    const std::string head = join({banner, outputPrompt, inputPrompt, countPrompt, zeroPrompt,
                                   menus, verifyPrompt});
    if (taken == 'c') {
      expectRun(run, join({head, completeLine, pauseLine}), "", 0);
      EXPECT_EQ(output, asWritten("1 1:2\n"));
    } else {
      expectRun(run, join({head, pauseLine}),
                "Row 1, value 2: \",2\" is not a number; the rest of the input was not "
                "converted.\n",
                1);
      EXPECT_EQ(output, asWritten("1 "));
    }
  }
}

// A count outside 0 to 2147483646, or no number at all: the message, the
// rest of the line dropped, and the prompt again; the next count is taken.
TEST(Answers, RefusedCounts) {
  for (const char* typed :
       {"-1", "-5", "2147483647", "99999999999", "-2147483649", "abc", "abc 4", "-1 4", "x1"}) {
    SCOPED_TRACE(typed);
    std::string output;
    const programRun run =
        runOnInput("1 2 3\n", join({"out.txt\nin.txt\n", typed, "\n2\nn\ns\nn\n"}), output);
    expectRun(run,
              join({banner, outputPrompt, inputPrompt, countPrompt, refusedCount, countPrompt,
                    zeroPrompt, delimiterMenu, verifyPrompt, completeLine, pauseLine}),
              "", 0);
    EXPECT_EQ(output, asWritten("1 1:2 2:3\n"));
  }
}

TEST(Answers, AcceptedCounts) {
  checkConversions({
      {"0: one pair per row", "5 6 7 8\n", "0", 'n', 's', "5 1:6\n7 1:8\n", ""},
      {"0, comma", "5,a\n", "0", 'n', 'c', "5 1:a\n", ""},
      {"+2", "1 2 3\n", "+2", 'n', 's', "1 1:2 2:3\n", ""},
      {"002", "1 2 3\n", "002", 'n', 's', "1 1:2 2:3\n", ""},
      {"the largest", "1 2 3\n", "2147483646", 'n', 's', "1 1:2 2:3 ",
       "The input ended inside row 1, after 3 of 2147483647 values."},
      {"the largest, comma", "1,2,3", "2147483646", 'n', 'c', "1 1:2 2:3 ",
       "The input ended inside row 1, after 3 of 2147483647 values."},
  });
}

// ---------------------------------------------------------------------------
// Standard input ending at any prompt: exit status 2, one line on standard
// error, nothing converted, no completion line and no pause.

TEST(StandardInputEnds, AtEachPrompt) {
  const std::string countAsked = join({banner, outputPrompt, inputPrompt, countPrompt});
  // name, answers, console, output file afterwards
  const std::vector<std::tuple<const char*, std::string, std::string, std::string>> cases = {
      {"output name", "", join({banner, outputPrompt}), "<missing>"},
      {"output name, after a failed one", "missing/out.txt\n",
       join({banner, outputPrompt, "Unable to create file named missing/out.txt\n",
             "Please try again.\n", outputPrompt}),
       "<missing>"},
      {"input name", "out.txt\n", join({banner, outputPrompt, inputPrompt}), ""},
      {"input name, output name without line end", "out.txt",
       join({banner, outputPrompt, inputPrompt}), ""},
      {"input name, after a failed one", "out.txt\nmissing.txt\n",
       join({banner, outputPrompt, inputPrompt, "Unable to open file named missing.txt\n",
             "Please try again.\n", inputPrompt}),
       ""},
      {"count", "out.txt\nin.txt\n", countAsked, ""},
      {"count, input name without line end", "out.txt\nin.txt", countAsked, ""},
      {"count, blank lines", "out.txt\nin.txt\n\n  \n", countAsked, ""},
      {"count, after a refused one", "out.txt\nin.txt\nabc\n",
       join({countAsked, refusedCount, countPrompt}), ""},
      {"count, refused without line end", "out.txt\nin.txt\nabc",
       join({countAsked, refusedCount, countPrompt}), ""},
      {"zero label", "out.txt\nin.txt\n2\n", join({countAsked, zeroPrompt}), ""},
      {"zero label, count without line end", "out.txt\nin.txt\n2",
       join({countAsked, zeroPrompt}), ""},
      {"delimiter", "out.txt\nin.txt\n2\ny\n", join({countAsked, zeroPrompt, delimiterMenu}), ""},
      {"delimiter, after a refused one", "out.txt\nin.txt\n2\ny\nx\n",
       join({countAsked, zeroPrompt, delimiterMenu, refusedDelimiter, delimiterMenu}), ""},
      {"verification", "out.txt\nin.txt\n2\ny\ns\n",
       join({countAsked, zeroPrompt, delimiterMenu, verifyPrompt}), ""},
      {"verification, one line", "out.txt\nin.txt\n2 y c",
       join({countAsked, zeroPrompt, delimiterMenu, verifyPrompt}), ""},
  };
  for (const auto& [name, typed, console, file] : cases) {
    SCOPED_TRACE(name);
    std::string output;
    const programRun run = runOnInput("1 2 3\n", typed, output);
    expectRun(run, console, inputEndedLine, 2);
    EXPECT_EQ(output, asWritten(file));
  }
}

TEST(StandardInputEnds, NoStandardInputAtAll) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const programRun run = runDelim2svm(*folder, std::nullopt);
  expectRun(run, join({banner, outputPrompt}), inputEndedLine, 2);
  EXPECT_TRUE(fs::is_empty(*folder));
}

// ---------------------------------------------------------------------------
// The output file.

// A name that cannot be created: the message, and the output prompt again.
TEST(OutputFile, CannotBeCreated) {
  const auto folder = freshDirectory("delim2svm-e2e");
  fs::create_directory(*folder / "sub");
  writeFile(*folder / "in.txt", "1 2 3\n");
  const programRun run =
      runDelim2svm(*folder, "missing/out.txt\nsub\n\nout.txt\nin.txt\n2\nn\ns\ny\n");
  expectRun(run,
            join({banner, outputPrompt, "Unable to create file named missing/out.txt\n",
                  "Please try again.\n", outputPrompt, "Unable to create file named sub\n",
                  "Please try again.\n", outputPrompt, "Unable to create file named \n",
                  "Please try again.\n", outputPrompt, inputPrompt, countPrompt, zeroPrompt,
                  delimiterMenu, verifyPrompt,
                  summary("Output: out.txt  Input: in.txt", "2", "No"), completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
  EXPECT_FALSE(fs::exists(*folder / "missing"));
}

// A NUL byte in a name would make the open use only the part before it and
// empty or read some other file: such names are refused like any other that
// cannot be opened.
TEST(FileNames, NulByteIsRefused) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1 2 3\n");
  writeFile(*folder / "out", "must stay\n");
  const std::string out0 = std::string("out\0.txt", 8);
  const std::string in0 = std::string("in.txt\0x", 8);
  const programRun run =
      runDelim2svm(*folder, out0 + "\nout.txt\n" + in0 + "\nin.txt\n2\nn\ns\ny\n");
  expectRun(run,
            join({banner, outputPrompt, "Unable to create file named ", out0, "\n",
                  "Please try again.\n", outputPrompt, inputPrompt, "Unable to open file named ",
                  in0, "\n", "Please try again.\n", inputPrompt, countPrompt, zeroPrompt,
                  delimiterMenu, verifyPrompt,
                  summary("Output: out.txt  Input: " + in0 + "  Input: in.txt", "2", "No"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out"), "must stay\n");
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
}

// An existing output file keeps its contents through the dialogue and is
// emptied when the conversion begins: a dialogue cut short leaves it as it
// was, and so does naming it by mistake, then again as the input.
TEST(OutputFile, OldContentsKeptUntilTheConversion) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const std::string old = "old rows that must go\n1 1:2\n";
  writeFile(*folder / "in.txt", "");
  writeFile(*folder / "out.txt", old);
  expectCompleted(runDelim2svm(*folder, answers("2", 'n', 's')));
  EXPECT_EQ(readFile(*folder / "out.txt"), "");

  writeFile(*folder / "out.txt", old);
  expectRun(runDelim2svm(*folder, "out.txt\n"), join({banner, outputPrompt, inputPrompt}),
            inputEndedLine, 2);
  EXPECT_EQ(readFile(*folder / "out.txt"), old);

  const std::string data = "1,2,3\n4,5,6\n";
  writeFile(*folder / "data.csv", data);
  expectRun(runDelim2svm(*folder, "data.csv\ndata.csv\n"),
            join({banner, outputPrompt, inputPrompt, "File named data.csv is the output file\n",
                  "Please try again.\n", inputPrompt}),
            inputEndedLine, 2);
  EXPECT_EQ(readFile(*folder / "data.csv"), data);
}

// A write that fails: the reason on standard error, the pause, exit status 1.
TEST(OutputFile, DeviceFull) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  for (const auto& [delimiter, input] :
       std::vector<std::pair<char, std::string>>{{'s', "1 2 3\n4 5 6\n"}, {'c', "1,2,3\n4,5,6\n"}}) {
    SCOPED_TRACE(delimiter);
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", input);
    const programRun run = runDelim2svm(
        *folder, join({"/dev/full\nin.txt\n2\nn\n", std::string(1, delimiter), "\nn\n"}));
    expectRun(run, join({dialogue(), pauseLine}),
              "Unable to write to file named /dev/full: No space left on device\n", 1);
  }
}

// ---------------------------------------------------------------------------
// The input file.

// The output file, however spelled, is refused as the input: a failed
// attempt, kept in the record of names.
TEST(InputFile, NamedAsTheOutput) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1 2 3\n");
  writeFile(*folder / "out.txt", "old\n");
  fs::create_hard_link(*folder / "out.txt", *folder / "hard.txt");
  fs::create_symlink("out.txt", *folder / "soft.txt");
  const std::string absolute = (*folder / "out.txt").string();
  const programRun run = runDelim2svm(
      *folder, join({"out.txt\nout.txt\n./out.txt\n", absolute, "\nhard.txt\nsoft.txt\nin.txt\n",
                     "2\nn\ns\ny\n"}));
  std::string console = join({banner, outputPrompt});
  for (const std::string& name : {"out.txt"s, "./out.txt"s, absolute, "hard.txt"s, "soft.txt"s}) {
    console += join({inputPrompt, "File named ", name, " is the output file\n", "Please try again.\n"});
  }
  console += join({inputPrompt, countPrompt, zeroPrompt, delimiterMenu, verifyPrompt,
                   summary(join({"Output: out.txt  Input: out.txt  Input: ./out.txt  Input: ",
                                 absolute, "  Input: hard.txt  Input: soft.txt  Input: in.txt"}),
                           "2", "No"),
                   completeLine, pauseLine});
  expectRun(run, console, "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
}

// A folder opens but cannot be read: an ordinary failed attempt.
TEST(InputFile, Directory) {
  const auto folder = freshDirectory("delim2svm-e2e");
  fs::create_directory(*folder / "sub");
  writeFile(*folder / "in.txt", "1 2 3\n");
  const programRun run = runDelim2svm(*folder, "out.txt\nsub\nsub/\n.\n/\nin.txt\n2\nn\ns\nn\n");
  std::string console = join({banner, outputPrompt});
  for (const char* name : {"sub", "sub/", ".", "/"}) {
    console += join({inputPrompt, "Unable to open file named ", name, "\n", "Please try again.\n"});
  }
  console += join({inputPrompt, countPrompt, zeroPrompt, delimiterMenu, verifyPrompt,
                   completeLine, pauseLine});
  expectRun(run, console, "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
}

// A read of the input that fails: the reason on standard error, the pause,
// exit status 1. Reading the program's own memory from address 0 fails.
TEST(InputFile, ReadFails) {
  if (!fs::exists("/proc/self/mem")) {
    GTEST_SKIP() << "no /proc/self/mem on this system";
  }
  // Wine reports the failed read of its own memory as an invalid argument.
  const std::string reason = programIsWindows() ? "Invalid argument" : "Input/output error";
  for (const char delimiter : {'s', 'c'}) {
    SCOPED_TRACE(delimiter);
    const auto folder = freshDirectory("delim2svm-e2e");
    const programRun run = runDelim2svm(
        *folder, join({"out.txt\n/proc/self/mem\n2\nn\n", std::string(1, delimiter), "\nn\n"}));
    expectRun(run, join({dialogue(), pauseLine}),
              "Unable to read file named /proc/self/mem: " + reason + "\n", 1);
    EXPECT_EQ(readFile(*folder / "out.txt"), "");
  }
}

// Names are taken whole: blanks at either end and inside stay.
TEST(InputFile, NamesKeptWhole) {
  if (programIsWindows()) {
    GTEST_SKIP() << "Windows file names can neither end in a blank nor hold a tab";
  }
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / " my data.txt\t", "1 2 3\n");
  const programRun run =
      runDelim2svm(*folder, "my out.txt \nmy data.txt\n my data.txt\t\n2\nn\ns\ny\n");
  expectRun(run,
            join({banner, outputPrompt, inputPrompt, "Unable to open file named my data.txt\n",
                  "Please try again.\n", inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
                  verifyPrompt,
                  summary("Output: my out.txt   Input: my data.txt  Input:  my data.txt\t", "2",
                          "No"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "my out.txt "), asWritten("1 1:2 2:3\n"));
}

// ---------------------------------------------------------------------------
// Conversions that stop: exit status 1, the message on standard error, the
// output file as far as the rows go.

TEST(Stops, NotANumber) {
  const std::string rest = " is not a number; the rest of the input was not converted.";
  checkConversions({
      {"letter", "1 2 x 4 5 6", "2", 'n', 's', "1 1:2 ", R"(Row 1, value 3: "x")" + rest},
      {"exponent without digits", "1 2 3e 4", "2", 'n', 's', "1 1:2 ",
       R"(Row 1, value 3: "3e")" + rest},
      {"letter after a number", "1 2 3x 4", "2", 'n', 's', "1 1:2 2:3\n",
       R"(Row 2, value 1: "x")" + rest},
      {"commas", "1,2,3\n", "2", 'n', 's', "1 ", R"(Row 1, value 2: ",2,3")" + rest},
      {"inf", "1 2 3\n4 inf 6\n", "2", 'n', 's', "1 1:2 2:3\n4 ",
       R"(Row 2, value 2: "inf")" + rest},
      {"too large", "1 1e400 3\n", "2", 'n', 's', "1 ", R"(Row 1, value 2: "1e400")" + rest},
      {"subnormal", "1 2 1e-310\n", "2", 'n', 's', "1 1:2 ",
       R"(Row 1, value 3: "1e-310")" + rest},
      {"long text cut at 20 bytes", "1 2 3\n4 \x01\xff" "abcdefghijklmnopqrstuvwxyz 5\n", "2",
       'n', 's', "1 1:2 2:3\n4 ", R"(Row 2, value 2: "\x01\xFFabcdefghijklmnopqr")" + rest},
  });
}

TEST(Stops, EndedInsideRow) {
  checkConversions({
      {"space, two values", "1 2 3 4 5", "2", 'n', 's', "1 1:2 2:3\n4 1:5 ",
       "The input ended inside row 2, after 2 of 3 values."},
      {"space, label only", "1 2 3\n4\n", "2", 'n', 's', "1 1:2 2:3\n4 ",
       "The input ended inside row 2, after 1 of 3 values."},
      {"comma, after a comma", "1,2,3\n4,", "2", 'n', 'c', "1 1:2 2:3\n4 1: ",
       "The input ended inside row 2, after 2 of 3 values."},
      {"comma, in the label", "abc", "2", 'n', 'c', "abc ",
       "The input ended inside row 1, after 1 of 3 values."},
      {"comma, label 0 zero label", "1,2,3\n0", "2", 'y', 'c', "1 1:2 2:3\n-1 ",
       "The input ended inside row 2, after 1 of 3 values."},
      {"comma, blank line at the end", "1,2,3\n\n", "2", 'n', 'c', "1 1:2 2:3\n\n ",
       "The input ended inside row 2, after 1 of 3 values."},
  });
}

// Lines that do not hold exactly one row are converted by counting, and
// reported at the end.
TEST(Stops, CommaMismatchedRows) {
  checkConversions({
      {"short line", "1,2\n3,4,5\n6,7,8\n", "2", 'n', 'c', "1 1:2\n3 2:4,5\n6 1:7 2:8\n",
       "1 rows did not have exactly 3 values on their line (first: row 1)."},
      {"long line", "1,2,3\n4,5,6,7\n8,9,10,11\n", "2", 'n', 'c',
       "1 1:2 2:3\n4 1:5 2:6,7\n8 1:9 2:10,11\n",
       "2 rows did not have exactly 3 values on their line (first: row 2)."},
      {"blank line where a label is expected", "1,2,3\n\n4,5,6\n", "2", 'n', 'c',
       "1 1:2 2:3\n\n4 1:5 2:6\n",
       "1 rows did not have exactly 3 values on their line (first: row 2)."},
      {"mismatch, then ended inside a row", "1,2\n3,4,5\n6,", "2", 'n', 'c', "1 1:2\n3 2:4,5\n6 1: ",
       "1 rows did not have exactly 3 values on their line (first: row 1).\n"
       "The input ended inside row 2, after 2 of 3 values."},
      {"row length 1, more fields", "5,a,b\n6,c\n", "0", 'n', 'c', "5 1:a,b\n6 1:c\n",
       "1 rows did not have exactly 2 values on their line (first: row 1)."},
  });
}

// ---------------------------------------------------------------------------
// Bytes and line ends.

TEST(Bytes, NulAndFF) {
  const std::string rest = " is not a number; the rest of the input was not converted.";
  checkConversions({
      {"comma, every field", "\xff,a\0b,\0\n0,\xff\xfe,x\0\n\0,\0,\0\n"s, "2", 'y', 'c',
       "\xff 1:a\0b 2:\0\n-1 1:\xff\xfe 2:x\0\n\0 1:\0 2:\0\n"s, ""},
      {"comma, a long field of them", "1," + std::string(100000, '\0') + "\xff\n", "1", 'n', 'c',
       "1 1:" + std::string(100000, '\0') + "\xff\n", ""},
      {"space, NUL", "1 2 3\n\0 5 6"s, "2", 'n', 's', "1 1:2 2:3\n",
       R"(Row 2, value 1: "\x00")" + rest},
      {"space, 0xFF", "1 2 \xff" "3 4", "2", 'n', 's', "1 1:2 ", R"(Row 1, value 3: "\xFF3")" + rest},
      {"space, NUL after a number", "1 2 3\0"s, "2", 'n', 's', "1 1:2 2:3\n",
       R"(Row 2, value 1: "\x00")" + rest},
  });
}

// A spreadsheet's "CSV UTF-8" begins with the byte order mark EF BB BF: it
// is skipped there, in both conversions, and nowhere else.
TEST(Bytes, ByteOrderMark) {
  const std::string mark = "\xef\xbb\xbf";
  checkConversions({
      {"comma", mark + "0,1,2\r\n3,4,5\r\n", "2", 'y', 'c', "-1 1:1 2:2\n3 1:4 2:5\n", ""},
      {"space", mark + "0 1 2\n3 4 5\n", "2", 'y', 's', "-1 1:1 2:2\n3 1:4 2:5\n", ""},
      {"comma, a second mark is text", mark + "1,2\n" + mark + "3,4\n", "1", 'n', 'c',
       "1 1:2\n" + mark + "3 1:4\n", ""},
  });
}

TEST(LineEnds, NoLineEndAtAll) {
  checkConversions({
      {"space", "1 2 3", "2", 'n', 's', "1 1:2 2:3\n", ""},
      {"space, two rows", "1 2 3 4 5 6", "2", 'n', 's', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma", "1,2,3", "2", 'n', 'c', "1 1:2 2:3\n", ""},
      {"comma, last line", "1,2,3\n4,5,6", "2", 'n', 'c', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma, no comma either", "12345", "0", 'n', 'c', "12345 ",
       "The input ended inside row 1, after 1 of 2 values."},
      {"empty, space", "", "2", 'n', 's', "", ""},
      {"empty, comma", "", "2", 'n', 'c', "", ""},
      {"white space only", " \t\r\n\v\f ", "2", 'n', 's', "", ""},
  });
}

TEST(LineEnds, CrLfData) {
  checkConversions({
      {"space", "1 2 3\r\n4 5 6\r\n", "2", 'n', 's', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma", "1,2,3\r\n4,5,6\r\n", "2", 'n', 'c', "1 1:2 2:3\n4 1:5 2:6\n", ""},
      {"comma, lone CR is text", "1,a\rb,3\r\n", "2", 'n', 'c', "1 1:a\rb 2:3\n", ""},
      {"comma, CR at the very end", "1,2,3\r", "2", 'n', 'c', "1 1:2 2:3\r\n", ""},
      {"comma, CR LF inside a field", "1,2\r\n3,4\r\n", "2", 'n', 'c', "1 1:2\n3 2:4\n",
       "1 rows did not have exactly 3 values on their line (first: row 1)."},
      {"comma, zero label and CR LF", "0,5\r\n0\r,6\r\n", "1", 'y', 'c', "-1 1:5\n0\r 1:6\n",
       ""},
  });
}

// Ctrl-Z is a byte like any other on Linux; on Windows it ends a text file,
// as it did in DOS, and nothing after it is read.
TEST(LineEnds, CtrlZ) {
  const bool windows = programIsWindows();
  checkConversions({
      {"comma", "1,2\n\x1a" "3,4\n", "1", 'n', 'c', windows ? "1 1:2\n" : "1 1:2\n\x1a" "3 1:4\n",
       ""},
      {"space, at the end", "1 2\n\x1a", "1", 'n', 's', "1 1:2\n",
       windows ? "" : R"(Row 2, value 1: "\x1A" is not a number; the rest of the input was not converted.)"},
  });
}

// Answers typed on a CR LF console: the names lose the CR.
TEST(LineEnds, CrLfAnswers) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "0,1,2\r\n3,4,5\r\n");
  const programRun run = runDelim2svm(*folder, "out.txt\r\nin.txt\r\n2\r\ny\r\nc\r\ny\r\n");
  expectRun(run,
            join({dialogue(), summary("Output: out.txt  Input: in.txt", "2", "Yes"), completeLine,
                  pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("-1 1:1 2:2\n3 1:4 2:5\n"));
  EXPECT_FALSE(fs::exists(*folder / "out.txt\r"));
}

// ---------------------------------------------------------------------------
// Large inputs: memory does not follow the length of a field or a number.

constexpr std::size_t hundredMegabytes = 100'000'000;

// Every byte but ',', '\n' and '\r', so that a field of it runs on; 253
// values, a period that no power-of-two block size divides. For a Windows
// build Ctrl-Z is left out too (252 values), as it ends a text file there.
std::string fieldBytes() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) {
    if (value == ',' || value == '\n' || value == '\r') continue;
    if (value == '\x1a' && programIsWindows()) continue;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// A chunk of whole periods of fieldBytes, about 1 MB.
std::string fieldChunk() {
  std::string chunk;
  const std::string period = fieldBytes();
  while (chunk.size() < (std::size_t{1} << 20)) chunk += period;
  return chunk;
}

// Writes prefix, then length bytes repeating chunk, then suffix.
void writeLongFile(const fs::path& file, std::string_view prefix, const std::string& chunk,
                   std::size_t length, std::string_view suffix) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(prefix.data(), static_cast<std::streamsize>(prefix.size()));
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(chunk.size(), length - done);
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    done += n;
  }
  out.write(suffix.data(), static_cast<std::streamsize>(suffix.size()));
  ASSERT_TRUE(out.good()) << file;
}

// Whether file holds exactly prefix, then length bytes repeating chunk, then
// suffix; read a chunk at a time.
::testing::AssertionResult holdsLongFile(const fs::path& file, std::string_view prefix,
                                         const std::string& chunk, std::size_t length,
                                         std::string_view suffix) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return ::testing::AssertionFailure() << file << ": " << error.message();
  if (size != prefix.size() + length + suffix.size()) {
    return ::testing::AssertionFailure() << "size " << size << ", expected "
                                         << prefix.size() + length + suffix.size();
  }
  std::ifstream in(file, std::ios::binary);
  std::string buffer(std::max({chunk.size(), prefix.size(), suffix.size()}), '\0');
  auto matches = [&](std::string_view expected, std::size_t offset) {
    in.read(buffer.data(), static_cast<std::streamsize>(expected.size()));
    if (std::string_view(buffer.data(), expected.size()) == expected) return true;
    std::size_t at = 0;
    while (buffer[at] == expected[at]) ++at;
    ADD_FAILURE() << "first difference at byte " << offset + at;
    return false;
  };
  if (!matches(prefix, 0)) return ::testing::AssertionFailure() << "prefix differs";
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(chunk.size(), length - done);
    if (!matches(std::string_view(chunk).substr(0, n), prefix.size() + done)) {
      return ::testing::AssertionFailure() << "body differs";
    }
    done += n;
  }
  if (!matches(suffix, prefix.size() + length)) return ::testing::AssertionFailure() << "end differs";
  return ::testing::AssertionSuccess();
}

// The peak memory of a small conversion, to compare a large one with.
long smallRunPeakKiB(char delimiter) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1,2\n");
  const programRun run = runDelim2svm(*folder, answers("1", 'n', delimiter));
  return std::get<3>(run);
}

void expectSmallPeak(long peakKiB, char delimiter) {
  const long baseKiB = smallRunPeakKiB(delimiter);
  EXPECT_LT(peakKiB, baseKiB + 16 * 1024) << "peak " << peakKiB << " KiB, small run " << baseKiB;
  if (!addressSanitized) {
    EXPECT_LT(peakKiB, 40 * 1024) << "peak KiB";
  }
}

TEST(LargeInput, HundredMegabyteCommaField) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const std::string chunk = fieldChunk();
  writeLongFile(*folder / "in.txt", "7,", chunk, hundredMegabytes, "\n0,x\n");
  const programRun run = runDelim2svm(*folder, answers("1", 'y', 'c'));
  expectCompleted(run);
  EXPECT_TRUE(holdsLongFile(*folder / "out.txt", "7 1:", chunk, hundredMegabytes,
                            asWritten("\n-1 1:x\n")));
  expectSmallPeak(std::get<3>(run), 'c');
}

// One number of 100 MB of digits; a second row shows the reading went on
// after it.
TEST(LargeInput, HundredMegabyteNumber) {
  const auto folder = freshDirectory("delim2svm-e2e");
  std::string digits;
  while (digits.size() < (std::size_t{1} << 20)) digits += "14159265358979323846";
  writeLongFile(*folder / "in.txt", "3.", digits, hundredMegabytes, " 7\n0 8\n");
  const programRun run = runDelim2svm(*folder, answers("1", 'y', 's'));
  expectCompleted(run);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("3.14159 1:7\n-1 1:8\n"));
  expectSmallPeak(std::get<3>(run), 's');
}

// ---------------------------------------------------------------------------
// Set-ups a shell makes: the program started by /bin/sh running script, in
// which "$@" is the command that starts the program.

programRun runThroughShell(const fs::path& folder, const std::string& script,
                           const std::optional<std::string>& typed,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  std::vector<std::string> command = {"/bin/sh", "-c", script, "sh"};
  for (const std::string& word : programCommand()) command.push_back(word);
  return runProgram(command, typed, folder, timeout);
}

void makeFifo(const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << file; }

// count rows "i,2i,3i" (or with blanks), each written "i 1:2i 2:3i", and the
// progress lines of that many rows.
std::tuple<std::string, std::string, std::string> manyRows(int count, char delimiter) {
  std::string input;
  std::string file;
  std::string progress;
  for (int i = 1; i <= count; ++i) {
    const std::string a = std::to_string(i);
    const std::string b = std::to_string(2 * i);
    const std::string c = std::to_string(3 * i);
    input += delimiter == 'c' ? a + "," + b + "," + c + "\n" : a + " " + b + "\t" + c + "\n";
    file += a + " 1:" + b + " 2:" + c + "\n";
    if (i % 100 == 0) progress += "Reading Row: " + a + "..\n";
  }
  return {input, file, progress};
}

// Standard input named as the input file: the rows follow the answers on
// standard input, after the line of the last answer, and every row is
// converted, by whatever name standard input is reached and whatever it is.
// 1000 rows are far more than what reading the answers takes ahead.
TEST(StandardInputAsInput, EveryRowConverted) {
  // Windows has no names for standard input that a pipe could be opened by;
  // and Wine cannot tell which file a standard input handed over from Linux
  // is, so the program under it cannot know a file named as the input for
  // its standard input either.
  if (programIsWindows()) GTEST_SKIP() << "no /dev/stdin, and Wine cannot tell which file "
                                          "standard input is";
  // name, delimiter, the verification answer's line
  const std::vector<std::tuple<std::string, char, std::string>> cases = {
      {"/dev/stdin", 'c', "n"},
      {"/dev/stdin", 's', "n"},
      {"/dev/fd/0", 'c', "n"},
      {"/dev/fd/0", 's', "n and the rest of this line"},
  };
  for (const auto& [name, delimiter, verify] : cases) {
    SCOPED_TRACE(name + " " + delimiter);
    const auto [input, file, progress] = manyRows(1000, delimiter);
    const auto folder = freshDirectory("delim2svm-e2e");
    const programRun run = runDelim2svm(
        *folder, join({"out.svm\n", name, "\n2\nn\n", std::string(1, delimiter), "\n", verify,
                       "\n", input}));
    expectCompleted(run, progress);
    EXPECT_EQ(readFile(*folder / "out.svm"), file);
  }

  // Standard input a regular file, named by its own name; the rows after the
  // answers begin with a byte order mark, which is skipped.
  const auto [input, file, progress] = manyRows(1000, 'c');
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "script.txt", "out.svm\nscript.txt\n2\nn\nc\nn\n\xef\xbb\xbf" + input);
  expectCompleted(runThroughShell(*folder, "exec \"$@\" < script.txt", std::nullopt), progress);
  EXPECT_EQ(readFile(*folder / "out.svm"), file);
}

// The output file named again as the input, where there is no ordinary path
// to compare: a FIFO (a reader is there, so that the output opens) and
// standard output (a pipe here). Read while it is written, either would wait
// for ever; each is refused as the output file, and the run goes on.
TEST(InputFile, OutputOfAnyKindIsRefused) {
  if (programIsWindows()) GTEST_SKIP() << "Windows has neither FIFOs nor /dev/stdout";
  const std::string afterRefusal = join({inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
                                         verifyPrompt});
  {
    const auto folder = freshDirectory("delim2svm-e2e");
    makeFifo(*folder / "rows");
    writeFile(*folder / "in.txt", "1 2 3\n");
    const programRun run = runThroughShell(
        *folder, "cat rows > got.txt & exec \"$@\"", "rows\nrows\nin.txt\n2\nn\ns\nn\n",
        std::chrono::seconds(20));
    expectRun(run,
              join({banner, outputPrompt, inputPrompt, "File named rows is the output file\n",
                    "Please try again.\n", afterRefusal, completeLine, pauseLine}),
              "", 0);
    EXPECT_EQ(readFile(*folder / "got.txt"), "1 1:2 2:3\n");
  }
  {
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", "1 2 3\n");
    const programRun run =
        runProgram({DELIM2SVM_BINARY}, "/dev/stdout\n/dev/stdout\nin.txt\n2\nn\ns\nn\n",
                   *folder, std::chrono::seconds(20));
    expectRun(run,
              join({banner, outputPrompt, inputPrompt,
                    "File named /dev/stdout is the output file\n", "Please try again.\n",
                    afterRefusal, "1 1:2 2:3\n", completeLine, pauseLine}),
              "", 0);
  }
}

// Writes that fail where the system would send a signal (SIGPIPE: the
// output a FIFO whose reader has left; SIGXFSZ: past the file-size limit)
// are reported like any failed write: the message, the pause, exit status 1.
TEST(OutputFile, WritesFailWithAMessageNotASignal) {
  if (programIsWindows()) GTEST_SKIP() << "Windows has neither FIFOs nor file-size limits";
  const auto [input, file, progress] = manyRows(20000, 's');
  {
    // The reader leaves after 10 bytes; the rows are far more than a pipe
    // holds.
    const auto folder = freshDirectory("delim2svm-e2e");
    makeFifo(*folder / "rows");
    writeFile(*folder / "in.txt", input);
    const auto [out, err, status, peakKiB, timedOut] =
        runThroughShell(*folder, "head -c 10 rows > /dev/null & exec \"$@\"",
                        "rows\nin.txt\n2\nn\ns\nn\n", std::chrono::seconds(20));
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(err, "Unable to write to file named rows: Broken pipe\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.starts_with(dialogue()) && out.ends_with(pauseLine)) << out;
  }
  {
    // ulimit -f 1: the file may hold 512 or 1024 bytes, whichever unit the
    // shell counts in.
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", input);
    const auto [out, err, status, peakKiB, timedOut] = runThroughShell(
        *folder, "ulimit -f 1 && exec \"$@\"", "out.txt\nin.txt\n2\nn\ns\nn\n");
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(err, "Unable to write to file named out.txt: File too large\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.starts_with(dialogue()) && out.ends_with(pauseLine)) << out;
    const std::string written = readFile(*folder / "out.txt");
    EXPECT_TRUE(written.size() == 512 || written.size() == 1024) << written.size();
    EXPECT_TRUE(file.starts_with(written));
  }
}

// A console that cannot be written to (standard output closed, or a pipe
// whose reader has left) does not stop the conversion: the rows still reach
// the file, and the run ends as it would have.
TEST(OutputFile, ConsoleWriteFailuresDoNotStopTheConversion) {
  const auto [input, file, progress] = manyRows(250, 'c');
  for (const std::string script : {
           "exec \"$@\" >&-",
           // The console is a FIFO whose only reader closes before the
           // program starts.
           "mkfifo console && exec 3<>console && exec >console 3<&- && exec \"$@\"",
       }) {
    SCOPED_TRACE(script);
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", input);
    expectRun(runThroughShell(*folder, script, answers("2", 'n', 'c'), std::chrono::seconds(20)),
              "", "", 0);
    EXPECT_EQ(readFile(*folder / "out.txt"), asWritten(file));
  }
}

// A name longer than the system's path limit (4096 bytes; 32767 on Windows)
// cannot be opened: a failed attempt that shows the name up to the limit and
// "...", the rest of its line dropped. Memory does not follow the length of
// the line.
TEST(FileNames, LongerThanThePathLimit) {
  const std::string limit(programIsWindows() ? 32767 : 4096, 'n');
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1 2 3\n");
  // The answers come from a file: a test that held them in memory would
  // lend the program its own size, since the peak counts from the fork.
  const std::string chunk(std::size_t{1} << 20, 'n');
  writeLongFile(*folder / "answers.txt", join({chunk, "\nout.txt\n"}), chunk, hundredMegabytes,
                join({"\n", limit, "\n", limit, "x\n", "in.txt\n2\nn\ns\ny\n"}));
  const programRun run = runThroughShell(*folder, "exec \"$@\" < answers.txt", std::nullopt);
  expectRun(run,
            join({banner, outputPrompt, "Unable to create file named ", limit, "...\n",
                  "Please try again.\n", outputPrompt,
                  inputPrompt, "Unable to open file named ", limit, "...\n", "Please try again.\n",
                  inputPrompt, "Unable to open file named ", limit, "\n", "Please try again.\n",
                  inputPrompt, "Unable to open file named ", limit, "...\n", "Please try again.\n",
                  inputPrompt, countPrompt, zeroPrompt, delimiterMenu, verifyPrompt,
                  summary(join({"Output: out.txt  Input: ", limit, "...  Input: ", limit,
                                "  Input: ", limit, "...  Input: in.txt"}),
                          "2", "No"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
  expectSmallPeak(std::get<3>(run), 's');
}

// An answer line that never ends (/dev/zero as standard input): the program
// reads on, but its memory stays as small as a short run's.
TEST(FileNames, EndlessLine) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] = runThroughShell(
      *folder, "exec \"$@\" < /dev/zero", std::nullopt, std::chrono::seconds(3));
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(out, asWritten(join({banner, outputPrompt})));
  expectSmallPeak(peakKiB, 's');
}

}  // namespace
