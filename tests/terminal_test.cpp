// The whole program on a real pseudo-terminal, answered the way a person
// types: each answer only once its prompt is on the screen, each line ended
// by the Enter key (a carriage return, which the terminal hands on as a line
// feed). The terminal echoes what is typed and writes "\n" as "\r\n", so the
// expected screens below are written that way.
//
// Every wait has a deadline: a program that hangs fails the test and is
// killed when the test ends.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "terminal_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using steadyClock = std::chrono::steady_clock;

// Long enough for a slow, shared machine; only a hang ever waits this long.
constexpr auto deadline = 5s;
// How long a pause must hold before it counts as waiting.
constexpr auto holdTime = 300ms;

const std::string pausePrompt = "Press any key to continue . . .";
const std::string stars(66, '*');

const std::string inputText = "0 1 2\n3 4 5\n";
const std::string convertedText = "-1 1:1 2:2\n3 1:4 2:5\n";

// The answers of every run here, each after the prompt text that asks for
// it: an output name, an input name that fails, one that opens, two
// attributes, 0 labels to -1, space delimited, then the verification answer.
std::vector<std::pair<std::string, std::string>> answers(const std::string& verify) {
  return {{"Enter a file name for the new formatted text file: ", "out.txt"},
          {"Enter the name of the input data file: ", "missing.txt"},
          {"Enter the name of the input data file: ", "in.txt"},
          {"How many attributes (exlcuding the classifier) are in the input file? ", "2"},
          {"Would you like to convert the 0 classifications to -1? (y/n): ", "y"},
          {"c: Comma delimited\n", "s"},
          {"Do you want to verify your selections? (y/n)", verify}};
}

// The console up to the verification answer, with the typed answers shown
// when the terminal echoes them, and the line end the console writes.
std::string dialogueText(const std::string& verify, bool echoed, const std::string& lineEnd) {
  const auto typed = [&](const std::string& answer) {
    return echoed ? answer + lineEnd : std::string{};
  };
  return "This program will take either space, tab or comma delimited" + lineEnd +
         "files and put them into the required formatting for SVMlight." + lineEnd + lineEnd +
         "Enter a file name for the new formatted text file: " + typed("out.txt") +
         "Enter the name of the input data file: " + typed("missing.txt") +
         "Unable to open file named missing.txt" + lineEnd + "Please try again." + lineEnd +
         "Enter the name of the input data file: " + typed("in.txt") +
         "How many attributes (exlcuding the classifier) are in the input file? " + typed("2") +
         "Would you like to convert the 0 classifications to -1? (y/n): " + typed("y") +
         lineEnd + "How is the current input file delimited: " + lineEnd +
         "s: Space or Tab delimited" + lineEnd + "c: Comma delimited" + lineEnd + typed("s") +
         "Do you want to verify your selections? (y/n)" + typed(verify);
}

std::string summaryText(const std::string& lineEnd) {
  return lineEnd + "Here is a summary of your Selections: " + lineEnd + stars + lineEnd +
         "Output: out.txt  Input: missing.txt  Input: in.txt" + lineEnd +
         "Number of Attributes (not including response): 2" + lineEnd +
         "Converting 0 values to -1 for classification: Yes" + lineEnd + stars + lineEnd;
}

std::string endText(const std::string& lineEnd) {
  return "File formatting complete." + lineEnd + pausePrompt + lineEnd;
}

fs::path makeRunDirectory() {
  std::string pattern = (fs::temp_directory_path() / "delim2svm-tty-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  std::ofstream(fs::path(pattern) / "in.txt", std::ios::binary) << inputText;
  return pattern;
}

std::string readWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The terminal writes "\n" as "\r\n".
std::string onScreen(std::string_view text) {
  std::string screen;
  for (const char c : text) {
    if (c == '\n') screen += '\r';
    screen += c;
  }
  return screen;
}

// Appends what fd delivers before `until`; false when nothing came by then
// or the other side has gone.
bool readSome(int fd, std::string& seen, steadyClock::time_point until) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - steadyClock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int count = poll(&ready, 1, static_cast<int>(left));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    std::array<char, 4096> buffer{};
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) return false;
    seen.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
  }
}

// Reads until `text` shows up in `seen` at or after `from`; `from` then
// moves past it.
bool readUntil(int fd, std::string& seen, std::size_t& from, std::string_view text) {
  const auto until = steadyClock::now() + deadline;
  for (;;) {
    if (const auto at = seen.find(text, from); at != std::string::npos) {
      from = at + text.size();
      return true;
    }
    if (!readSome(fd, seen, until)) return false;
  }
}

// Everything fd delivers for `period`.
void readFor(int fd, std::string& seen, steadyClock::duration period) {
  const auto until = steadyClock::now() + period;
  while (steadyClock::now() < until) {
    if (!readSome(fd, seen, until)) std::this_thread::sleep_for(5ms);
  }
}

void type(int fd, std::string_view keys) {
  ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// The child's exit status once it has exited, without reaping it (so its pid
// cannot be reused before the guard below reaps it); nothing if it is still
// running after `period`.
std::optional<int> exitStatusWithin(pid_t child, steadyClock::duration period) {
  const auto until = steadyClock::now() + period;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    }
    if (steadyClock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

// Kills and reaps the child, closes its ends and removes its directory when
// the test is over, however it ended.
std::shared_ptr<void> cleanUp(pid_t child, std::vector<int> fds, fs::path dir) {
  return {nullptr, [child, fds, dir](void*) {
            if (child > 0) {
              kill(child, SIGKILL);
              waitpid(child, nullptr, 0);
            }
            for (const int fd : fds) close(fd);
            std::error_code ignored;
            fs::remove_all(dir, ignored);
          }};
}

// Starts the program on a new pseudo-terminal of 80 columns, an xterm, in a
// directory of its own that holds in.txt, with `environment` added to its
// own ("{dir}" as a value stands for that directory). Returns the child (-1
// when it could not start), the master side (the keyboard and the screen), a
// slave side held open here, so that the terminal and its settings outlive
// the program and any key it left unread can be counted, the directory, and
// the guard that cleans up.
std::tuple<pid_t, int, int, fs::path, std::shared_ptr<void>> startOnTerminal(
    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  const fs::path dir = makeRunDirectory();
  if (dir.empty()) return {-1, -1, -1, dir, nullptr};
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm", 1);
    for (const auto& [name, value] : environment) {
      setenv(name.c_str(), value == "{dir}" ? dir.c_str() : value.c_str(), 1);
    }
    if (chdir(dir.c_str()) == 0) execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, nullptr);
    _exit(127);
  }
  if (child < 0) return {-1, -1, -1, dir, cleanUp(-1, {}, dir)};
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  return {child, master, slave, dir, cleanUp(child, {master, slave}, dir)};
}

// As startOnTerminal, but under a small job-control shell, as a user's
// shell runs it: the session's leader puts the program in a process group of
// its own, makes that the terminal's foreground group and waits for it to
// end, leaving it stopped when it stops. (Where the program led its session
// itself, a stop from the keyboard would be dropped by the system, its
// process group having no parent in the session to resume it.) The child
// returned is the leader, whose exit status is the program's; the program's
// own process is the terminal's foreground group.
std::tuple<pid_t, int, int, fs::path, std::shared_ptr<void>> startUnderJobControl() {
  const fs::path dir = makeRunDirectory();
  if (dir.empty()) return {-1, -1, -1, dir, nullptr};
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm", 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      // Reading the terminal before it is in the foreground would stop it.
      while (tcgetpgrp(STDIN_FILENO) != getpid()) usleep(1000);
      execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, nullptr);
      _exit(127);
    }
    if (program < 0) _exit(127);
    setpgid(program, program);
    tcsetpgrp(STDIN_FILENO, program);
    int status = 0;
    while (waitpid(program, &status, 0) < 0) {
      if (errno != EINTR) _exit(127);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  if (child < 0) return {-1, -1, -1, dir, cleanUp(-1, {}, dir)};
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  // When the leader is killed at the end, the system hangs up the program.
  return {child, master, slave, dir, cleanUp(child, {master, slave}, dir)};
}

// Whether process pid is stopped (state T in /proc/<pid>/stat) within the
// deadline.
bool stoppedWithin(pid_t pid) {
  const auto until = steadyClock::now() + deadline;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') return true;
    if (steadyClock::now() >= until) return false;
    std::this_thread::sleep_for(2ms);
  }
}

bool singleKeys(int fd) {
  termios settings{};
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
}

// Types each step's keys once its text has appeared and the line editor
// reads single keys: keys that arrive while the terminal still reads whole
// lines are echoed by the terminal and then once more by the editor. The
// editor shows its prompt only once it reads single keys, and the program
// writes a menu only after the editor has read the line before it.
testing::AssertionResult typeAtPrompts(
    int master, std::string& seen, std::size_t& from,
    const std::vector<std::pair<std::string, std::string>>& steps) {
  for (const auto& [prompt, keys] : steps) {
    if (!readUntil(master, seen, from, onScreen(prompt))) {
      return testing::AssertionFailure() << "no \"" << prompt << "\"; the screen:\n" << seen;
    }
    const auto until = steadyClock::now() + deadline;
    while (!singleKeys(master)) {
      if (steadyClock::now() >= until) {
        return testing::AssertionFailure() << "the editor never read keys after \"" << prompt
                                           << "\"; the screen:\n" << seen;
      }
      std::this_thread::sleep_for(1ms);
    }
    if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      return testing::AssertionFailure() << "could not type " << keys;
    }
  }
  return testing::AssertionSuccess();
}

// Types each answer and Enter once its prompt has appeared.
testing::AssertionResult answerPrompts(int master, std::string& seen, std::size_t& from,
                                       const std::string& verify) {
  std::vector<std::pair<std::string, std::string>> steps;
  for (const auto& [prompt, answer] : answers(verify)) steps.emplace_back(prompt, answer + "\r");
  return typeAtPrompts(master, seen, from, steps);
}

// The settings every new pseudo-terminal starts with: the program's
// terminal had them before it started.
termios freshSettings() {
  termios settings{};
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &settings);
    close(master);
    close(slave);
  }
  return settings;
}

// At a pause: the prompt is on the screen, the terminal takes single keys,
// and for a while the program stays put, prints nothing more and leaves the
// output file as it is.
testing::AssertionResult waitsAtPause(pid_t child, int master, std::string& seen,
                                      std::size_t& from, const fs::path& outFile,
                                      const std::string& outText) {
  if (!readUntil(master, seen, from, onScreen(pausePrompt + "\n"))) {
    return testing::AssertionFailure() << "no pause; the screen:\n" << seen;
  }
  const auto until = steadyClock::now() + deadline;
  while (!singleKeys(master)) {
    if (exitStatusWithin(child, 0s) || steadyClock::now() >= until) {
      return testing::AssertionFailure() << "the terminal never took single keys; the screen:\n"
                                         << seen;
    }
    std::this_thread::sleep_for(2ms);
  }
  const std::size_t shown = seen.size();
  readFor(master, seen, holdTime);
  if (seen.size() != shown) {
    return testing::AssertionFailure() << "printed during the pause: \"" << seen.substr(shown)
                                       << "\"";
  }
  if (const auto status = exitStatusWithin(child, 0s)) {
    return testing::AssertionFailure() << "did not wait; exit status " << *status;
  }
  if (readWholeFile(outFile) != outText) {
    return testing::AssertionFailure() << "output file during the pause: \""
                                       << readWholeFile(outFile) << "\"";
  }
  return testing::AssertionSuccess();
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The typed bytes that nobody read, and that whatever reads the terminal
// after the program (a shell) would get. The terminal is switched to single
// keys to fetch them, so a half-typed line counts too.
std::string leftoverKeys(int slave) {
  termios settings{};
  if (tcgetattr(slave, &settings) != 0) return "(no settings)";
  settings.c_lflag &= static_cast<tcflag_t>(~ICANON);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(slave, TCSANOW, &settings) != 0) return "(settings not taken)";
  std::string left;
  while (readSome(slave, left, steadyClock::now() + 50ms)) {
  }
  return left;
}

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
    const pid_t program = tcgetpgrp(master);
    ASSERT_GT(program, 0);

    if (fromKeyboard) {
      type(master, "\x1a");
    } else {
      kill(program, SIGTSTP);
    }
    ASSERT_TRUE(stoppedWithin(program));
    termios stopped{};
    ASSERT_EQ(tcgetattr(master, &stopped), 0);
    EXPECT_TRUE(sameSettings(before, stopped));
    EXPECT_EQ(readWholeFile(dir / "out.txt"), "");

    kill(program, SIGCONT);
    // Waiting again: single keys, nothing printed, nothing converted.
    const auto until = steadyClock::now() + deadline;
    while (!singleKeys(master) && steadyClock::now() < until) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(singleKeys(master));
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

// The screen of a run on a terminal that names out.txt, then each of
// `names` at the input prompt (all but the last failing to open), answers 2,
// y, s and n, and ends at the last pause.
std::string plainScreen(const std::vector<std::string>& names) {
  std::string screen =
      "This program will take either space, tab or comma delimited\n"
      "files and put them into the required formatting for SVMlight.\n\n"
      "Enter a file name for the new formatted text file: out.txt\n";
  for (std::size_t at = 0; at < names.size(); ++at) {
    screen += "Enter the name of the input data file: " + names[at] + "\n";
    if (at + 1 < names.size()) {
      screen += "Unable to open file named " + names[at] + "\nPlease try again.\n";
    }
  }
  return screen +
         "How many attributes (exlcuding the classifier) are in the input file? 2\n"
         "Would you like to convert the 0 classifications to -1? (y/n): y\n\n"
         "How is the current input file delimited:\n"
         "s: Space or Tab delimited\n"
         "c: Comma delimited\n"
         "s\n"
         "Do you want to verify your selections? (y/n)n\n"
         "File formatting complete.\n" +
         pausePrompt + "\n";
}

struct terminalRun {
  std::optional<int> status;
  std::string screen;  // as rendered
  std::string output;  // out.txt afterwards
  bool settingsKept;   // the terminal ended with the settings it began with
  fs::path dir;        // where it ran (removed by now)
};

// Runs the program on a terminal in a folder that also holds `files` (a
// name ending in "/" is a folder), with `environment`: types out.txt, then
// each of `inputKeys` at one input prompt, then 2, y, s, n and a key at the
// pause.
terminalRun runWithInputKeys(const std::vector<std::pair<std::string, std::string>>& files,
                             const std::vector<std::string>& inputKeys,
                             const std::vector<std::pair<std::string, std::string>>& environment =
                                 {}) {
  const auto [child, master, slave, dir, guard] = startOnTerminal(environment);
  if (child <= 0) return {};
  for (const auto& [name, text] : files) {
    if (name.ends_with('/')) {
      fs::create_directories(dir / name);
    } else {
      std::ofstream(dir / name, std::ios::binary) << text;
    }
  }
  std::vector<std::pair<std::string, std::string>> steps = {
      {"Enter a file name for the new formatted text file: ", "out.txt\r"}};
  for (const std::string& keys : inputKeys) {
    steps.emplace_back("Enter the name of the input data file: ", keys);
  }
  steps.insert(steps.end(),
               {{"How many attributes (exlcuding the classifier) are in the input file? ", "2\r"},
                {"Would you like to convert the 0 classifications to -1? (y/n): ", "y\r"},
                {"c: Comma delimited\n", "s\r"},
                {"Do you want to verify your selections? (y/n)", "n\r"},
                {pausePrompt + "\n", "x"}});
  std::string seen;
  std::size_t from = 0;
  terminalRun run;
  run.dir = dir;
  const auto typed = typeAtPrompts(master, seen, from, steps);
  run.status = exitStatusWithin(child, deadline);
  readFor(master, seen, 50ms);
  run.screen = typed ? renderedScreen(seen) : "not all typed: " + std::string(typed.message());
  run.output = readWholeFile(dir / "out.txt");
  termios after{};
  run.settingsKept = tcgetattr(slave, &after) == 0 && sameSettings(after, freshSettings());
  return run;
}

// Tab at a file-name prompt completes a unique beginning to the whole name,
// a folder's with its "/", names with blanks or letters outside ASCII as
// they are, and "~/" as the home folder; the run then converts that file.
TEST(Terminal, TabCompletesFileNames) {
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

// The editing keys, in the forms terminals send them, correct a name
// before Enter: the screen shows only the corrected name and that file
// converts.
TEST(Terminal, EditingKeysCorrectTheName) {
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

// Ctrl-C, Ctrl-\ and the terminate and hangup signals while a line is
// edited end the program as the signal does, leave the terminal's settings
// as they were, and show the key as the terminal does without the editor
// ("^C", "^\").
TEST(Terminal, SignalsWhileEditingEndTheRunAndRestoreTheTerminal) {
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

// Ctrl-Z (or SIGTSTP) while a name is typed suspends the program with the
// terminal's settings as they were; once continued, the editor takes keys
// again and the name goes on from what was typed.
TEST(Terminal, StopWhileEditingSuspendsAndGoesOn) {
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
    const pid_t program = tcgetpgrp(master);
    ASSERT_GT(program, 0);
    if (fromKeyboard) {
      type(master, "\x1a");
    } else {
      kill(program, SIGTSTP);
    }
    ASSERT_TRUE(stoppedWithin(program));
    termios stopped{};
    ASSERT_EQ(tcgetattr(master, &stopped), 0);
    EXPECT_TRUE(sameSettings(stopped, freshSettings()));

    kill(program, SIGCONT);
    const auto until = steadyClock::now() + deadline;
    while (!singleKeys(master) && steadyClock::now() < until) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(singleKeys(master));
    type(master, ".txt\r");
    ASSERT_TRUE(typeAtPrompts(
        master, seen, from,
        {{"How many attributes (exlcuding the classifier) are in the input file? ", "2\r"},
         {"Would you like to convert the 0 classifications to -1? (y/n): ", "y\r"},
         {"c: Comma delimited\n", "s\r"},
         {"Do you want to verify your selections? (y/n)", "n\r"},
         {pausePrompt + "\n", "x"}}));
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(0));
    EXPECT_EQ(readWholeFile(dir / "out.txt"), convertedText);
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(sameSettings(after, freshSettings()));
  }
}

// One-answer prompts take their answers from the line typed as formatted
// extraction does: a blank line is passed over without the prompt again,
// the rest of a line answers the next prompts at once (each prompt is still
// written), and a count that cannot be read throws the rest of its line
// away. The screen is the one a terminal shows without the editor.
TEST(Terminal, RestOfALineAnswersTheNextPrompts) {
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
