// The pauses of the dialogue on a real pseudo-terminal (terminal_session.h):
// each waits for one key, takes it unseen and leaves the terminal as it
// was; on a pipe neither waits.

#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// After "y" at the verification prompt: the summary and a pause before
// anything is converted, then the completion line and a pause with the file
// complete. Each pause holds until one key (no Enter) is pressed, the key is
// not echoed, and the terminal ends as it began. Ctrl-D is a key like any
// other there.
TEST(Terminal, PausesWaitForOneKeyAndRestoreTheTerminal) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      // verification answer, key at the summary's pause, key at the last pause
      {"y", "x", "x"},
      {"Y", "\x04", "q"},
      {"y", " ", "\x04"},
  };
  for (const auto& [verify, summaryKey, lastKey] : cases) {
    SCOPED_TRACE("verify \"" + verify + "\", keys " + std::to_string(summaryKey[0]) + " then " +
                 std::to_string(lastKey[0]));
    const auto [child, master, slave, dir, guard] = startOnTerminal();
    ASSERT_GT(child, 0);

    std::string seen;
    std::size_t from = 0;
    std::size_t firstPrompt = 0;
    ASSERT_TRUE(readUntil(master, seen, firstPrompt, "new formatted text file: ")) << seen;
    const termios before = freshSettings();
    ASSERT_TRUE(before.c_lflag & ICANON);
    ASSERT_TRUE(before.c_lflag & ECHO);

    ASSERT_TRUE(answerPrompts(master, seen, from, verify));
    ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", ""));
    std::string screen = dialogueText(verify, true, "\r\n") + summaryText("\r\n") +
                         pausePrompt + "\r\n";
    EXPECT_EQ(seen, screen);

    type(master, summaryKey);
    ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", convertedText));
    screen += endText("\r\n");
    EXPECT_EQ(seen, screen);

    type(master, lastKey);
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    readFor(master, seen, 100ms);
    EXPECT_EQ(seen, screen);
    EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);

    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ISIG);
    EXPECT_TRUE(sameSettings(before, after));
    EXPECT_EQ(leftoverKeys(slave), "");
  }
}

// A key that sends several bytes (an arrow key, a function key, a letter
// outside ASCII) is still one key press: it ends the summary's pause alone,
// the last pause waits for a key of its own, and nothing of the key is left
// for whatever reads the terminal after the program.
TEST(Terminal, KeyOfSeveralBytesIsOnePress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"arrow up", "\x1b[A"},
      {"F1", "\x1bOP"},
      {"e acute", "\xc3\xa9"},
  };
  for (const auto& [name, key] : cases) {
    SCOPED_TRACE(name);
    const auto [child, master, slave, dir, guard] = startOnTerminal();
    ASSERT_GT(child, 0);

    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(answerPrompts(master, seen, from, "y"));
    ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", ""));
    type(master, key);
    EXPECT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", convertedText));
    type(master, key);
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    EXPECT_EQ(leftoverKeys(slave), "");
  }
}

// Any answer but "y" or "Y" at the verification prompt: no summary and no
// pause before the conversion; the first pause is the last one, with the
// file already complete.
TEST(Terminal, NoSummaryAndNoPauseAfterNo) {
  const auto [child, master, slave, dir, guard] = startOnTerminal();
  ASSERT_GT(child, 0);

  std::string seen;
  std::size_t from = 0;
  ASSERT_TRUE(answerPrompts(master, seen, from, "n"));
  ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", convertedText));
  EXPECT_EQ(seen, dialogueText("n", true, "\r\n") + endText("\r\n"));
  type(master, "x");
  EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
}

// The same answers on a pipe: nobody can press a key, so neither pause
// waits, even with standard input still open, and both pause lines are
// printed.
TEST(Terminal, PipeNeverWaits) {
  const fs::path dir = makeRunDirectory();
  ASSERT_FALSE(dir.empty());
  std::array<int, 2> toProgram{};
  std::array<int, 2> fromProgram{};
  ASSERT_EQ(pipe(toProgram.data()), 0);
  ASSERT_EQ(pipe(fromProgram.data()), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(toProgram[0], STDIN_FILENO);
    dup2(fromProgram[1], STDOUT_FILENO);
    for (const int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]}) close(fd);
    if (chdir(dir.c_str()) == 0) execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, nullptr);
    _exit(127);
  }
  close(toProgram[0]);
  close(fromProgram[1]);
  const auto guard = cleanUp(child, {toProgram[1], fromProgram[0]}, dir);

  std::string typed;
  for (const auto& [prompt, answer] : answers("y")) typed += answer + "\n";
  type(toProgram[1], typed);

  std::string seen;
  const auto until = steadyClock::now() + deadline;
  while (readSome(fromProgram[0], seen, until)) {
  }
  EXPECT_EQ(exitStatusWithin(child, 1s), std::optional<int>(0));
  EXPECT_EQ(seen, dialogueText("y", false, "\n") + summaryText("\n") + pausePrompt + "\n" +
                      endText("\n"));
  EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);
}

}  // namespace
