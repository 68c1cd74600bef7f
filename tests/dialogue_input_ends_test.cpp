// Standard input ending at any prompt of the dialogue, end to end
// (end_to_end.h): exit status 2, one line on standard error, nothing
// converted, no completion line and no pause.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "end_to_end.h"

namespace {

namespace fs = std::filesystem;

// Cuts the answers off at successive prompts and checks that the program stops at the one left
// unanswered. A table pairs each shortened set of answers with the console text and the output
// file it must leave, and one loop runs them all. The other test starts the program with no
// standard input and expects the same ending as for empty answers.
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
  // For example, "2 y c" on one line answers the count, zero-label and delimiter prompts, so the
  // input ends at the verification prompt and the console must stop there.
  for (const auto& [name, typed, console, file] : cases) {
    SCOPED_TRACE(name);
    std::string output;
    const programRun run = runOnInput("1 2 3\n", typed, output);
    expectRun(run, console, inputEndedLine, 2);
    // "<missing>" is expected while no output name has been accepted. After that the file exists
    // but stays empty, since it is created before the input name is asked for; a converted row
    // would show up here.
    EXPECT_EQ(output, asWritten(file));
  }
}

TEST(StandardInputEnds, NoStandardInputAtAll) {
  const auto folder = freshDirectory("delim2svm-e2e");
  // std::nullopt differs from the empty string in the table above, which is a standard input that
  // ends at once.
  const programRun run = runDelim2svm(*folder, std::nullopt);
  expectRun(run, join({banner, outputPrompt}), inputEndedLine, 2);
  // The test puts no file in the folder, so anything found here would come from the run.
  EXPECT_TRUE(fs::is_empty(*folder));
}

}  // namespace
