// Tab completion of file names at the dialogue's prompts, on a real
// pseudo-terminal (terminal_session.h).

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "terminal_screen.h"
#include "terminal_session.h"

namespace {

// Tab at a file-name prompt completes a unique beginning to the whole name,
// a folder's with its "/", names with blanks or letters outside ASCII as
// they are, and "~/" as the home folder; the run then converts that file.
TEST(Terminal, TabCompletesFileNames) {
  SKIP_WITHOUT_LINE_EDITOR();
  const std::vector<std::pair<std::string, std::string>> files = {
      {"sub/", ""}, {"sub/rows.txt", inputText}, {"my rows.txt", inputText},
      {"donn\xc3\xa9" "es.txt", inputText}, {".hidden.txt", inputText},
      {"caf\xe9.csv", inputText}};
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
      // Shown as the editor shows a byte that is not text, and entered as
      // the byte itself.
      {"a name that is not text", "ca\t\r", "caf\\U+DCE9.csv", {}},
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
// line again below the list, a line of several rows too. A Tab that can add
// nothing lists nothing.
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

  // A line of two rows: the whole list stays, the line comes below it.
  const std::string common = "a_rather_long_name_for_the_input_data_file_";
  const terminalRun wrapped = runWithInputKeys(
      {{common + "1.csv", inputText}, {common + "2.csv", inputText}}, {"a\t\t1.csv\r"});
  EXPECT_EQ(wrapped.status, std::optional<int>(0));
  screen = plainScreen({common + "1.csv"});
  screen.insert(screen.find(prompt),
                prompt + common + "\n" + common + "1.csv\n" + common + "2.csv\n");
  EXPECT_EQ(wrapped.screen, renderedScreen(onScreen(screen)));
  EXPECT_EQ(wrapped.output, convertedText);
}

// A name that is not text in the user's character set (here a Latin-1
// letter where UTF-8 is expected) completes with that byte in it, shown as
// the editor shows such a byte, and opens that very file: after a common
// beginning, from the list, and recalled with the up arrow. Names whose
// common beginning ends inside a letter complete only up to that letter.
TEST(Terminal, NamesThatAreNotTextComplete) {
  SKIP_WITHOUT_LINE_EDITOR();
  const std::string prompt = "Enter the name of the input data file: ";

  const terminalRun listed = runWithInputKeys(
      {{"caf\xe9-1.csv", inputText}, {"caf\xe9-2.csv", inputText}}, {"c\t\t1\t\r"});
  EXPECT_EQ(listed.status, std::optional<int>(0));
  std::string screen = plainScreen({"caf\\U+DCE9-1.csv"});
  screen.insert(screen.find(prompt),
                prompt + "caf\\U+DCE9-\ncaf\\U+DCE9-1.csv  caf\\U+DCE9-2.csv\n");
  EXPECT_EQ(listed.screen, screen);
  EXPECT_EQ(listed.output, convertedText);

  const terminalRun recalled =
      runWithInputKeys({{"caf\xe9.csv", inputText}}, {"c\tx\r", "\x1b[A\x7f\r"});
  EXPECT_EQ(recalled.status, std::optional<int>(0));
  screen = plainScreen({"caf\\U+DCE9.csvx", "caf\\U+DCE9.csv"});
  const std::string refused = "Unable to open file named caf\\U+DCE9.csvx";
  screen.replace(screen.find(refused), refused.size(), "Unable to open file named caf\xe9.csvx");
  EXPECT_EQ(recalled.screen, screen);
  EXPECT_EQ(recalled.output, convertedText);

  const terminalRun cut = runWithInputKeys(
      {{"caf\xc3\xa9" "1.csv", inputText}, {"caf\xc3\xa8" "2.csv", inputText}},
      {"c\t\t\xc3\xa9" "1.csv\r"});
  EXPECT_EQ(cut.status, std::optional<int>(0));
  screen = plainScreen({"caf\xc3\xa9" "1.csv"});
  screen.insert(screen.find(prompt),
                prompt + "caf\ncaf\xc3\xa8" "2.csv  caf\xc3\xa9" "1.csv\n");
  EXPECT_EQ(cut.screen, screen);
  EXPECT_EQ(cut.output, convertedText);
}

// Tab Tab where the list would take more rows than the terminal has asks
// first, as shells do, and reads one key: "y" lists the names, "n" or any
// other key (an arrow key included) goes back to the line as it was.
TEST(Terminal, ManyChoicesAskFirst) {
  SKIP_WITHOUT_LINE_EDITOR();
  std::vector<std::pair<std::string, std::string>> files;
  for (int number = 0; number < 3000; ++number) {
    char name[24];  // room for any int, which -Wformat-truncation asks at -O1
    std::snprintf(name, sizeof name, "data%04d.csv", number);
    files.emplace_back(name, number == 42 ? inputText : "");
  }
  const std::string prompt = "Enter the name of the input data file: ";
  const std::string asked = prompt + "data\nDisplay all 3000 possibilities? (y or n)\n";
  // Down then across, five names to a row of 80 columns.
  std::string list;
  for (int row = 0; row < 600; ++row) {
    for (int column = 0; column < 5; ++column) {
      char name[16];
      std::snprintf(name, sizeof name, "data%04d.csv", column * 600 + row);
      list += (column > 0 ? "  " : "") + std::string(name);
    }
    list += "\n";
  }
  // the answer; whether the list is shown
  const std::vector<std::pair<std::string, bool>> cases = {
      {"y", true}, {"n", false}, {"x", false}, {"\x1b[A", false}};
  for (const auto& [answer, shown] : cases) {
    SCOPED_TRACE(answer);
    const terminalRun run = runWithInputKeys(files, {"da\t\t" + answer + "0042.csv\r"});
    EXPECT_EQ(run.status, std::optional<int>(0));
    std::string screen = plainScreen({"data0042.csv"});
    screen.insert(screen.find(prompt), asked + (shown ? list : ""));
    EXPECT_EQ(run.screen, screen);
    EXPECT_EQ(run.output, convertedText);
  }
}

}  // namespace
