// Tab completion of file names at the dialogue's prompts, on a real
// pseudo-terminal (terminal_session.h).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "terminal_session.h"

namespace {

// Tab at a file-name prompt completes a unique beginning to the whole name,
// a folder's with its "/", names with blanks or letters outside ASCII as
// they are, and "~/" as the home folder; the run then converts that file.
TEST(Terminal, TabCompletesFileNames) {
  SKIP_WITHOUT_LINE_EDITOR();
  const std::vector<std::pair<std::string, std::string>> files = {
      {"sub/", ""}, {"sub/rows.txt", inputText}, {"my rows.txt", inputText},
      {"donn\xc3\xa9" "es.txt", inputText}, {".hidden.txt", inputText}};
  struct completionCase {
    std::string name;
    std::string keys;  // at the input prompt
    std::string shown;
    std::vector<std::pair<std::string, std::string>> environment;
  };
  const std::vector<completionCase> cases = {
      {"unique beginning", "i\t\r", "in.txt", {}},
      {"folder, then a name in it", "s\tr\t\r", "sub/rows.txt", {}},
      {"a name with a blank", "my\t\r", "my rows.txt", {}},
      {"a name outside ASCII, C locale", "do\t\r", "donn\xc3\xa9" "es.txt", {{"LC_ALL", "C"}}},
      {"typed outside ASCII, C locale", "donn\xc3\xa9" "es.txt\r", "donn\xc3\xa9" "es.txt",
       {{"LC_ALL", "C"}}},
      {"hidden only when asked for", ".h\t\r", ".hidden.txt", {}},
      {"home folder", "~/s\tr\t\r", "{dir}/sub/rows.txt", {{"HOME", "{dir}"}}},
  };
  for (const completionCase& one : cases) {
    SCOPED_TRACE(one.name);
    const terminalRun run = runWithInputKeys(files, {one.keys}, one.environment);
    std::string shown = one.shown;
    if (shown.starts_with("{dir}")) shown.replace(0, 5, run.dir.string());
    EXPECT_EQ(run.status, std::optional<int>(0));
    EXPECT_EQ(run.screen, plainScreen({shown}));
    EXPECT_EQ(run.output, convertedText);
    EXPECT_TRUE(run.settingsKept);
  }
}

// Tab with several names that match gives their common beginning; a second
// Tab lists them all, folders with their "/", and shows the prompt and the
// line again below the list. A Tab that can add nothing lists nothing.
TEST(Terminal, SecondTabListsTheChoices) {
  SKIP_WITHOUT_LINE_EDITOR();
  const terminalRun run =
      runWithInputKeys({{"data1.csv", inputText}, {"data2.csv", inputText}, {"dataset/", ""}},
                       {"da\t\t1\t\r"});
  EXPECT_EQ(run.status, std::optional<int>(0));
  std::string screen = plainScreen({"data1.csv"});
  const std::string prompt = "Enter the name of the input data file: ";
  screen.insert(screen.find(prompt), prompt + "data\ndata1.csv  data2.csv  dataset/\n");
  EXPECT_EQ(run.screen, screen);
  EXPECT_EQ(run.output, convertedText);

  const terminalRun once = runWithInputKeys({{"data1.csv", inputText}, {"data2.csv", inputText}},
                                            {"data\t1.csv\r"});
  EXPECT_EQ(once.status, std::optional<int>(0));
  EXPECT_EQ(once.screen, plainScreen({"data1.csv"}));
}

}  // namespace
