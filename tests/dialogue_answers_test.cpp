// How the dialogue reads its answers, end to end (end_to_end.h): one
// character or one number at a time, the rest of the line left for the next
// prompt.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "end_to_end.h"

namespace {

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

}  // namespace
