// Signals and stops on a real pseudo-terminal (terminal_session.h), at a
// pause and while a name is typed: the program ends or stops as the signal
// has it, and the terminal keeps the settings it began with.

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "terminal_screen.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;

// Whether process pid is still running after `period`: it exists and has
// not ended (a process that ended is a zombie until it is reaped).
bool runningAfter(pid_t pid, steadyClock::duration period) {
  std::this_thread::sleep_for(period);
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
         text[close + 2] != 'X';
}

// Ctrl-C, Ctrl-\\ and the hangup and terminate signals at a pause end the
// program as they would anywhere else, so that a shell sees 128 plus the
// signal's number, and the terminal ends with the settings it began with. At
// the summary's pause nothing has been converted; the output file, new, is
// still empty.
TEST(Terminal, SignalsAtAPauseEndTheProgram) {
  // keys typed, or else the signal sent; exit status
  const std::vector<std::tuple<std::string, int, int>> cases = {
      {"\x03", 0, 128 + SIGINT},
      {"\x1c", 0, 128 + SIGQUIT},
      {"", SIGTERM, 128 + SIGTERM},
      {"", SIGHUP, 128 + SIGHUP},
  };
  for (const bool lastPause : {false, true}) {
    for (const auto& [keys, signal, status] : cases) {
      SCOPED_TRACE(std::string(lastPause ? "last pause, " : "summary's pause, ") +
                   (keys.empty() ? "signal " + std::to_string(signal)
                                 : "key " + std::to_string(keys[0])));
      const auto [child, master, slave, dir, guard] = startOnTerminal();
      ASSERT_GT(child, 0);
      std::string seen;
      std::size_t from = 0;
      ASSERT_TRUE(readUntil(master, seen, from, "new formatted text file: ")) << seen;
      const termios before = freshSettings();
      from = 0;
      ASSERT_TRUE(answerPrompts(master, seen, from, lastPause ? "n" : "y"));
      const std::string output = lastPause ? convertedText : "";
      ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", output));
      if (keys.empty()) {
        kill(child, signal);
      } else {
        type(master, keys);
      }
      EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(status));
      EXPECT_EQ(readWholeFile(dir / "out.txt"), output);
      termios after{};
      ASSERT_EQ(tcgetattr(master, &after), 0);
      EXPECT_TRUE(sameSettings(before, after));
    }
  }
}

// Ctrl-Z (or SIGTSTP) at a pause suspends the program with the terminal's
// settings as they were before the pause; once continued, the pause waits
// again for a single key, and then the run goes on as usual.
TEST(Terminal, StopAtAPauseSuspendsAndWaitsAgain) {
  for (const bool fromKeyboard : {true, false}) {
    SCOPED_TRACE(fromKeyboard ? "Ctrl-Z" : "SIGTSTP");
    const auto [child, master, slave, dir, guard] = startUnderJobControl();
    ASSERT_GT(child, 0);
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(readUntil(master, seen, from, "new formatted text file: ")) << seen;
    const termios before = freshSettings();
    from = 0;
    ASSERT_TRUE(answerPrompts(master, seen, from, "y"));
    ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", ""));
    ASSERT_NO_FATAL_FAILURE(suspendAndContinue(
        master, fromKeyboard, before,
        [outFile = dir / "out.txt"] { EXPECT_EQ(readWholeFile(outFile), ""); }));
    // Waiting again: nothing printed, nothing converted.
    const std::size_t shown = seen.size();
    readFor(master, seen, holdTime);
    EXPECT_EQ(seen.substr(shown), "");
    EXPECT_EQ(readWholeFile(dir / "out.txt"), "");

    type(master, "x");
    ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", convertedText));
    type(master, "x");
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(sameSettings(before, after));
  }
}

// Closing the terminal's window at a pause hangs the terminal up: its input
// ends, and nobody can press a key any more. At the summary's pause that
// ends the run as ended input does (exit status 2), or by the hangup signal
// where that comes first, and the output file keeps its old contents byte
// for byte: nothing is converted. A program that leads its session gets the
// signal at once; under nohup it never comes, and the pause itself sees the
// input end; a program suspended at the pause when the window closes finds,
// once continued, a terminal it can no longer set up. At the last pause the
// file is complete: the run ends by the hangup signal (status 129), or under
// nohup keeps its status.
TEST(Terminal, HangUpAtAPauseConvertsNothing) {
  struct hangUpCase {
    const char* name;
    bool nohup;         // the program ignores the hangup signal
    bool suspendFirst;  // Ctrl-Z at the pause, then the hangup, then continued
    bool lastPause;
  };
  const std::vector<hangUpCase> cases = {
      {"leads its session", false, false, false},
      {"under nohup", true, false, false},
      {"under nohup, suspended at the pause", true, true, false},
      {"under nohup, at the last pause", true, false, true},
      {"leads its session, at the last pause", false, false, true},
  };
  const std::string oldText = "old contents\n1 2 3\n";
  for (const hangUpCase& run : cases) {
    SCOPED_TRACE(run.name);
    const auto [child, master, slave, dir, guard] =
        run.nohup ? startUnderJobControl(true) : startOnTerminal();
    ASSERT_GT(child, 0);
    std::ofstream(dir / "out.txt", std::ios::binary) << oldText;
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(answerPrompts(master, seen, from, run.lastPause ? "n" : "y"));
    const std::string output = run.lastPause ? convertedText : oldText;
    ASSERT_TRUE(waitsAtPause(child, master, seen, from, dir / "out.txt", output));
    const pid_t program = tcgetpgrp(master);
    if (run.suspendFirst) {
      type(master, "\x1a");
      ASSERT_TRUE(stoppedWithin(program));
    }

    // The master side closed, as a terminal emulator does when its window
    // closes.
    ASSERT_TRUE(closeInPlace(master));
    if (run.suspendFirst) kill(program, SIGCONT);

    const std::optional<int> status = exitStatusWithin(child, deadline);
    ASSERT_TRUE(status.has_value());
    if (run.lastPause && !run.nohup) {
      EXPECT_EQ(*status, 128 + SIGHUP);
    } else {
      EXPECT_TRUE(*status == (run.lastPause ? 0 : 2) || *status == 128 + SIGHUP) << *status;
    }
    EXPECT_EQ(readWholeFile(dir / "out.txt"), output);
  }
}

// Ctrl-C, Ctrl-\ and the terminate and hangup signals while a line is
// edited end the program as the signal does, leave the terminal's settings
// as they were, and show the key as the terminal does without the editor
// ("^C", "^\").
TEST(Terminal, SignalsWhileEditingEndTheRunAndRestoreTheTerminal) {
  SKIP_WITHOUT_LINE_EDITOR();
  // keys typed, or else the signal sent; exit status; the end of the screen
  const std::vector<std::tuple<std::string, int, int, std::string>> cases = {
      {"\x03", 0, 128 + SIGINT, "in^C\n"},
      {"\x1c", 0, 128 + SIGQUIT, "in^\\\n"},
      {"", SIGTERM, 128 + SIGTERM, "in\n"},
      {"", SIGHUP, 128 + SIGHUP, "in\n"},
  };
  for (const auto& [keys, signal, status, shown] : cases) {
    SCOPED_TRACE(shown);
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"Enter a file name for the new formatted text file: ", "out.txt\r"},
        {"Enter the name of the input data file: ", "in"},
        {"in", keys}};
    const auto [child, master, slave, dir, guard] = startOnTerminal();
    ASSERT_GT(child, 0);
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(typeAtPrompts(master, seen, from, steps));
    if (keys.empty()) kill(child, signal);
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(status));
    readFor(master, seen, 50ms);
    EXPECT_EQ(renderedScreen(seen),
              "This program will take either space, tab or comma delimited\n"
              "files and put them into the required formatting for SVMlight.\n\n"
              "Enter a file name for the new formatted text file: out.txt\n"
              "Enter the name of the input data file: " +
                  shown);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(sameSettings(after, freshSettings()));
    EXPECT_EQ(leftoverKeys(slave), "");
  }
}

// A signal sent to the program alone while a name is typed ends the program
// alone: another process of its process group (the script or the make that
// started it) goes on. The program ends by that signal, with the terminal's
// settings back: echo and whole lines, as they began.
TEST(Terminal, SignalsWhileEditingReachTheProgramAlone) {
  SKIP_WITHOUT_LINE_EDITOR();
  for (const int signal : {SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    // The program shares its process group with a sibling that waits; the
    // program's directory gets the sibling's process id. Both take the
    // signal's default action, whatever the tests were started with.
    const auto [child, master, slave, dir, guard] =
        startOnNewTerminal([signal](const std::filesystem::path&) {
          ::signal(signal, SIG_DFL);
          // The sibling says through a pipe once it ignores SIGHUP: a
          // program that ended before then (a loaded machine) hung it up.
          int ready[2];
          if (pipe(ready) != 0) _exit(126);
          const pid_t sibling = fork();
          if (sibling == 0) {
            // The hang-up that the program's end sends its group (it leads
            // the session) is not what is tested here.
            ::signal(SIGHUP, SIG_IGN);
            close(ready[0]);
            if (write(ready[1], "r", 1) != 1) _exit(126);
            close(ready[1]);
            for (;;) pause();
          }
          close(ready[1]);
          char said = 0;
          while (read(ready[0], &said, 1) < 0 && errno == EINTR) {
          }
          close(ready[0]);
          std::ofstream("sibling") << sibling;
          execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, nullptr);
        });
    ASSERT_GT(child, 0);
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(typeAtPrompts(master, seen, from,
                              {{"Enter a file name for the new formatted text file: ", "out.txt\r"},
                               {"Enter the name of the input data file: ", "in"}}));
    ASSERT_TRUE(readUntil(master, seen, from, "in"));
    pid_t sibling = 0;
    std::ifstream(dir / "sibling") >> sibling;
    ASSERT_GT(sibling, 1);
    const std::shared_ptr<void> siblingGuard(nullptr,
                                             [sibling](void*) { kill(sibling, SIGKILL); });
    ASSERT_EQ(getpgid(sibling), child);

    kill(child, signal);
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(128 + signal));
    EXPECT_TRUE(runningAfter(sibling, holdTime));
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(sameSettings(after, freshSettings()));
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON));
  }
}

// A signal that the program was started with ignored (as nohup, or a shell
// without job control for a program in the background, start it) stays
// ignored while a name is typed: the name goes on and the run converts.
TEST(Terminal, SignalsIgnoredAtTheStartStayIgnoredWhileEditing) {
  SKIP_WITHOUT_LINE_EDITOR();
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const auto [child, master, slave, dir, guard] =
        startOnNewTerminal([signal](const std::filesystem::path&) {
          ::signal(signal, SIG_IGN);
          execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, nullptr);
        });
    ASSERT_GT(child, 0);
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(typeAtPrompts(master, seen, from,
                              {{"Enter a file name for the new formatted text file: ", "out.txt\r"},
                               {"Enter the name of the input data file: ", "in"}}));
    ASSERT_TRUE(readUntil(master, seen, from, "in"));
    kill(child, signal);
    EXPECT_FALSE(exitStatusWithin(child, holdTime));
    type(master, ".txt\r");
    ASSERT_TRUE(typeAtPrompts(master, seen, from, typedAnswersAfterTheNames()));
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);
  }
}

// Ctrl-Z (or SIGTSTP) while a name is typed suspends the program with the
// terminal's settings as they were; once continued, the prompt and the name
// typed so far are drawn again, the editor takes keys again and the name
// goes on from what was typed.
TEST(Terminal, StopWhileEditingSuspendsAndGoesOn) {
  SKIP_WITHOUT_LINE_EDITOR();
  for (const bool fromKeyboard : {true, false}) {
    SCOPED_TRACE(fromKeyboard ? "Ctrl-Z" : "SIGTSTP");
    const auto [child, master, slave, dir, guard] = startUnderJobControl();
    ASSERT_GT(child, 0);
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(typeAtPrompts(master, seen, from,
                              {{"Enter a file name for the new formatted text file: ", "out.txt\r"},
                               {"Enter the name of the input data file: ", "in"}}));
    ASSERT_TRUE(readUntil(master, seen, from, "in"));
    ASSERT_NO_FATAL_FAILURE(suspendAndContinue(master, fromKeyboard, freshSettings()));
    EXPECT_TRUE(readUntil(master, seen, from, "Enter the name of the input data file: in"))
        << "not drawn again: " << seen;
    type(master, ".txt\r");
    ASSERT_TRUE(typeAtPrompts(master, seen, from, typedAnswersAfterTheNames()));
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);
    readFor(master, seen, 50ms);
    EXPECT_EQ(renderedScreen(seen), plainScreen({"in.txt"}));
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(sameSettings(after, freshSettings()));
  }
}

// Ctrl-Z stops a script that runs the program at once, and the user's shell
// may take the terminal back before the program has put its settings back:
// then the program, now in the background, must still put them back and
// stop once, so that one `fg` continues it. (It used to be stopped halfway
// by the terminal, spend fg's continue on that, and stop for good.) Both
// while a name is typed and at the summary's pause.
TEST(Terminal, StopWhenTheShellTakesTheTerminalFirst) {
  for (const bool atThePause : {true, false}) {
    SCOPED_TRACE(atThePause ? "at the summary's pause" : "while a name is typed");
    if (!atThePause && !hasLineEditor) continue;
    const auto [child, master, slave, dir, guard] = startUnderQuickShell();
    ASSERT_GT(child, 0);
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(typeAtPrompts(master, seen, from,
                              {{"Enter a file name for the new formatted text file: ", "out.txt\r"},
                               {"Enter the name of the input data file: ", "in"}}));
    ASSERT_TRUE(readUntil(master, seen, from, "in"));
    if (atThePause) {
      type(master, ".txt\r");
      std::vector<std::pair<std::string, std::string>> toTheSummary = typedAnswersAfterTheNames();
      toTheSummary.resize(3);
      toTheSummary.emplace_back("Do you want to verify your selections? (y/n)", "y\r");
      ASSERT_TRUE(typeAtPrompts(master, seen, from, toTheSummary));
      ASSERT_TRUE(readUntil(master, seen, from, pausePrompt));
      const auto until = steadyClock::now() + deadline;
      while (!singleKeys(master) && steadyClock::now() < until) std::this_thread::sleep_for(1ms);
    }
    kill(child, SIGUSR1);
    if (atThePause) {
      // Continued, the pause takes single keys again.
      std::this_thread::sleep_for(50ms);
      const auto until = steadyClock::now() + deadline;
      while (!singleKeys(master) && steadyClock::now() < until) std::this_thread::sleep_for(1ms);
      EXPECT_TRUE(singleKeys(master)) << "the pause never went on: " << seen;
      type(master, "x");
      ASSERT_TRUE(readUntil(master, seen, from, pausePrompt)) << seen;
      type(master, "x");
    } else {
      EXPECT_TRUE(readUntil(master, seen, from, "Enter the name of the input data file: in"))
          << "not drawn again: " << seen;
      type(master, ".txt\r");
      ASSERT_TRUE(typeAtPrompts(master, seen, from, typedAnswersAfterTheNames()));
    }
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);
  }
}

// A window resized while a long name is typed: the prompt and the name are
// drawn again for the new width in place of the old rows, and what is typed
// afterwards goes where it belongs, so that from the prompt on the screen
// ends as if the window had had the new width all along (the rows above keep
// what they showed, cut to a narrower width).
TEST(Terminal, ResizeWhileEditingRedrawsTheLine) {
  SKIP_WITHOUT_LINE_EDITOR();
  const std::string prompt = "Enter the name of the input data file: ";
  const std::string name = "a_rather_long_name_for_the_input_data_file_0123.txt";
  // letters typed before the resize (the prompt takes 39 columns); the new width
  const std::vector<std::pair<std::size_t, unsigned short>> cases = {
      {45, 120},  // two rows become one
      {45, 70},   // two rows stay two
      {45, 41},   // two rows become three
      {25, 60},   // one row becomes two
  };
  for (const auto& [typed, width] : cases) {
    SCOPED_TRACE(std::to_string(typed) + " letters, then " + std::to_string(width) + " columns");
    const auto [child, master, slave, dir, guard] = startOnTerminal();
    ASSERT_GT(child, 0);
    std::ofstream(dir / name, std::ios::binary) << inputText;
    std::string seen;
    std::size_t from = 0;
    ASSERT_TRUE(typeAtPrompts(master, seen, from,
                              {{"Enter a file name for the new formatted text file: ", "out.txt\r"},
                               {prompt, name.substr(0, typed)}}));
    ASSERT_TRUE(readUntil(master, seen, from, name.substr(typed - 2, 2)));
    readFor(master, seen, 50ms);
    const std::size_t resizedAt = seen.size();
    winsize size{};
    size.ws_row = 24;
    size.ws_col = width;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    readFor(master, seen, 100ms);
    // The prompts' beginnings: the editor writes a prompt that wraps as
    // the terminal needs it.
    ASSERT_TRUE(typeAtPrompts(master, seen, from,
                              {{"", name.substr(typed) + "\r"},
                               {"How many attributes", "2\r"},
                               {"Would you like", "y\r"},
                               {"c: Comma delimited\n", "s\r"},
                               {"Do you want to verify", "n\r"},
                               {pausePrompt + "\n", "x"}}));
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);
    readFor(master, seen, 50ms);
    const std::string screen = renderedScreen(seen, 80, {{resizedAt, width}});
    const std::string expected = renderedScreen(onScreen(plainScreen({name})), width);
    ASSERT_NE(screen.find(prompt), std::string::npos) << screen;
    EXPECT_EQ(screen.substr(screen.find(prompt)), expected.substr(expected.find(prompt)));
  }
}

}  // namespace
