// Typing the answers into the line editor on a real pseudo-terminal
// (terminal_session.h): the editing keys, the names typed before, Ctrl-D
// on an empty line, and the rest of a line left for the next prompts.

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "terminal_screen.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;

// The editing keys, in the forms terminals send them, correct a name
// before Enter: the screen shows only the corrected name and that file
// converts.
TEST(Terminal, EditingKeysCorrectTheName) {
  SKIP_WITHOUT_LINE_EDITOR();
  const std::string left = "\x1b[D";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"left arrow and Backspace", "inx.txt" + left + left + left + left + "\x7f\r"},
      {"left arrow and Ctrl-H", "inx.txt" + left + left + left + left + "\b\r"},
      {"right arrow", "nx.txt" + left + left + left + left + left + left + "i\x1b[C\x1b[3~\r"},
      {"Home and End, xterm", "n.tx\x1b[Hi\x1b[Ft\r"},
      {"Home and End, application keypad", "n.tx\x1bOHi\x1bOFt\r"},
      {"Home and End, VT220", "n.tx\x1b[1~i\x1b[4~t\r"},
      {"Ctrl-A and Ctrl-E", "n.tx\x01i\x05t\r"},
      {"Ctrl-W", "wrong/name\x17\x17in.txt\r"},
      {"Ctrl-D inside the line deletes", "inx.txt" + left + left + left + left + left + "\x04\r"},
  };
  for (const auto& [name, keys] : cases) {
    SCOPED_TRACE(name);
    const terminalRun run = runWithInputKeys({}, {keys});
    EXPECT_EQ(run.status, std::optional<int>(0));
    EXPECT_EQ(run.screen, plainScreen({"in.txt"}));
    EXPECT_EQ(run.output, convertedText);
  }
}

// Up and down recall the names typed before in this run, so a mistyped name
// is mended instead of typed again.
TEST(Terminal, UpArrowRecallsEarlierNames) {
  SKIP_WITHOUT_LINE_EDITOR();
  const std::string up = "\x1b[A";
  const std::string down = "\x1b[B";
  const std::string left = "\x1b[D";
  const terminalRun run = runWithInputKeys(
      {}, {"inn.txt\r", up + up + down + left + left + left + left + "\x7f\r"});
  EXPECT_EQ(run.status, std::optional<int>(0));
  EXPECT_EQ(run.screen, plainScreen({"inn.txt", "in.txt"}));
  EXPECT_EQ(run.output, convertedText);

  // The output's name is there too (and refused as the input).
  const terminalRun outName = runWithInputKeys({}, {"missing\r", up + up + "\r", "in.txt\r"});
  EXPECT_EQ(outName.status, std::optional<int>(0));
  EXPECT_NE(outName.screen.find("Please try again.\nEnter the name of the input data file: "
                                "out.txt\nFile named out.txt is the output file\n"),
            std::string::npos)
      << outName.screen;
}

// Ctrl-D on an empty line at any prompt is the end of the input: the run
// ends with status 2 and its message, shown right after the prompt as
// without the editor, and the terminal is as it was.
TEST(Terminal, CtrlDOnAnEmptyLineEndsTheInput) {
  SKIP_WITHOUT_LINE_EDITOR();
  // Each prompt's whole text, the end of it that is waited for, the answer.
  const std::vector<std::tuple<std::string, std::string, std::string>> prompts = {
      {"Enter a file name for the new formatted text file: ", "", "out.txt"},
      {"Enter the name of the input data file: ", "", "in.txt"},
      {"How many attributes (exlcuding the classifier) are in the input file? ", "", "2"},
      {"Would you like to convert the 0 classifications to -1? (y/n): ", "", "y"},
      {"\nHow is the current input file delimited: \ns: Space or Tab delimited\n"
       "c: Comma delimited\n",
       "c: Comma delimited\n", "s"},
      {"Do you want to verify your selections? (y/n)", "", "y"}};
  for (std::size_t answered = 0; answered < prompts.size(); ++answered) {
    SCOPED_TRACE(std::get<0>(prompts[answered]));
    const auto [child, master, slave, dir, guard] = startOnTerminal();
    ASSERT_GT(child, 0);
    std::vector<std::pair<std::string, std::string>> steps;
    // What a terminal without the editor shows for the same keys.
    std::string screen =
        "This program will take either space, tab or comma delimited\n"
        "files and put them into the required formatting for SVMlight.\n\n";
    for (std::size_t at = 0; at <= answered; ++at) {
      const auto& [text, end, answer] = prompts[at];
      steps.emplace_back(end.empty() ? text : end, at < answered ? answer + "\r" : "\x04");
      screen += text + (at < answered ? answer + "\n" : "");
    }
    screen += "Standard input ended before all answers were given; nothing was converted.\n";
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(typeAtPrompts(master, seen, from, steps));
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(2));
    readFor(master, seen, 50ms);
    EXPECT_EQ(renderedScreen(seen), renderedScreen(onScreen(screen)));
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(sameSettings(after, freshSettings()));
  }
}

// One-answer prompts take their answers from the line typed as formatted
// extraction does: a blank line is passed over without the prompt again,
// the rest of a line answers the next prompts at once (each prompt is still
// written), and a count that cannot be read throws the rest of its line
// away. The screen is the one a terminal shows without the editor.
TEST(Terminal, RestOfALineAnswersTheNextPrompts) {
  SKIP_WITHOUT_LINE_EDITOR();
  const auto [child, master, slave, dir, guard] = startOnTerminal();
  ASSERT_GT(child, 0);
  const std::string count =
      "How many attributes (exlcuding the classifier) are in the input file? ";
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"Enter a file name for the new formatted text file: ", "out.txt\r"},
      {"Enter the name of the input data file: ", "in.txt\r"},
      {count, "\r  \rabc 3\r"},
      {count, "2 yes\r"},
      {"Do you want to verify your selections? (y/n)", "n\r"},
      {pausePrompt + "\n", "x"}};
  std::string seen;
  std::size_t from = 0;
  ASSERT_TRUE(typeAtPrompts(master, seen, from, steps));
  EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
  readFor(master, seen, 50ms);
  EXPECT_EQ(renderedScreen(seen),
            "This program will take either space, tab or comma delimited\n"
            "files and put them into the required formatting for SVMlight.\n\n"
            "Enter a file name for the new formatted text file: out.txt\n"
            "Enter the name of the input data file: in.txt\n" +
                count.substr(0, count.size() - 1) + "\n\nabc 3\n"
                "Please enter a whole number from 0 to 2147483646.\n" +
                count + "2 yes\n"
                "Would you like to convert the 0 classifications to -1? (y/n):\n"
                "How is the current input file delimited:\n"
                "s: Space or Tab delimited\n"
                "c: Comma delimited\n"
                "Incorrect entry, please choose s, t or c\n\n"
                "How is the current input file delimited:\n"
                "s: Space or Tab delimited\n"
                "c: Comma delimited\n"
                "Do you want to verify your selections? (y/n)n\n"
                "File formatting complete.\n" +
                pausePrompt + "\n");
  EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);
}

}  // namespace
