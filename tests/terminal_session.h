// What the pseudo-terminal tests of the dialogue share: the whole program
// on a real pseudo-terminal, answered the way a person types: each answer
// only once its prompt is on the screen, each line ended by the Enter key (a
// carriage return, which the terminal hands on as a line feed). The terminal
// echoes what is typed and writes "\n" as "\r\n", so the expected screens
// are written that way.
//
// Every wait has a deadline: a program that hangs fails the test and is
// killed when the test ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// Whether the program was built with its line editor (libedit found at
// configure time). The build says so in DELIM2SVM_HAS_LINE_EDITOR; a build
// that does not say has it. Without it the prompts read whole lines as the
// terminal gives them, and the tests of the editor's keys are skipped.
#if defined(DELIM2SVM_HAS_LINE_EDITOR) && DELIM2SVM_HAS_LINE_EDITOR == 0
inline constexpr bool hasLineEditor = false;
#else
inline constexpr bool hasLineEditor = true;
#endif

// The first statement of a test that needs the line editor.
#define SKIP_WITHOUT_LINE_EDITOR()                                             \
  if (!hasLineEditor)                                                          \
  GTEST_SKIP() << "built without the line editor (libedit not found at configure time)"

using steadyClock = std::chrono::steady_clock;

// Long enough for a slow, shared machine, the sanitizer build loaded by
// other work included; only a hang ever waits this long.
inline constexpr std::chrono::seconds deadline{30};
// How long a pause must hold before it counts as waiting.
inline constexpr std::chrono::milliseconds holdTime{300};

inline const std::string pausePrompt = "Press any key to continue . . .";
inline const std::string stars(66, '*');

inline const std::string inputText = "0 1 2\n3 4 5\n";
inline const std::string convertedText = "-1 1:1 2:2\n3 1:4 2:5\n";

// The answers after the input name, as answers() gives them, each typed
// with Enter at its prompt; at the pause after them a key ends the run.
inline std::vector<std::pair<std::string, std::string>> typedAnswersAfterTheNames() {
  return {{"How many attributes (exlcuding the classifier) are in the input file? ", "2\r"},
          {"Would you like to convert the 0 classifications to -1? (y/n): ", "y\r"},
          {"c: Comma delimited\n", "s\r"},
          {"Do you want to verify your selections? (y/n)", "n\r"},
          {pausePrompt + "\n", "x"}};
}

// The answers of every run here, each after the prompt text that asks for
// it: an output name, an input name that fails, one that opens, two
// attributes, 0 labels to -1, space delimited, then the verification answer.
inline std::vector<std::pair<std::string, std::string>> answers(const std::string& verify) {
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
inline std::string dialogueText(const std::string& verify, bool echoed,
                                const std::string& lineEnd) {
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

inline std::string summaryText(const std::string& lineEnd) {
  return lineEnd + "Here is a summary of your Selections: " + lineEnd + stars + lineEnd +
         "Output: out.txt  Input: missing.txt  Input: in.txt" + lineEnd +
         "Number of Attributes (not including response): 2" + lineEnd +
         "Converting 0 values to -1 for classification: Yes" + lineEnd + stars + lineEnd;
}

inline std::string endText(const std::string& lineEnd) {
  return "File formatting complete." + lineEnd + pausePrompt + lineEnd;
}

inline std::filesystem::path makeRunDirectory() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "delim2svm-tty-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  std::ofstream(std::filesystem::path(pattern) / "in.txt", std::ios::binary) << inputText;
  return pattern;
}

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The terminal writes "\n" as "\r\n".
inline std::string onScreen(std::string_view text) {
  std::string screen;
  for (const char c : text) {
    if (c == '\n') screen += '\r';
    screen += c;
  }
  return screen;
}

// Appends what fd delivers before `until`; false when nothing came by then
// or the other side has gone.
inline bool readSome(int fd, std::string& seen, steadyClock::time_point until) {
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
inline bool readUntil(int fd, std::string& seen, std::size_t& from, std::string_view text) {
  const auto until = steadyClock::now() + deadline;
  for (;;) {
    if (const auto at = seen.find(text, from); at != std::string::npos) {
      from = at + text.size();
      return true;
    }
    if (!readSome(fd, seen, until)) return false;
  }
}

// Everything fd delivers for `period`, and then whatever it holds already:
// on a loaded machine this thread may not run for all of the period, and
// what was written in it is read all the same.
inline void readFor(int fd, std::string& seen, steadyClock::duration period) {
  const auto until = steadyClock::now() + period;
  while (steadyClock::now() < until) {
    if (!readSome(fd, seen, until)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int count = poll(&ready, 1, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || (ready.revents & POLLIN) == 0) return;
    std::array<char, 4096> buffer{};
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) return;
    seen.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

inline void type(int fd, std::string_view keys) {
  ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Closes the file that fd leads to (the master side of a terminal: a hangup;
// the end of a pipe that is written to: the end of the reader's input),
// leaving /dev/null under its number for the guard below to close.
inline bool closeInPlace(int fd) {
  const int placeholder = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (placeholder < 0) return false;
  const bool replaced = dup2(placeholder, fd) == fd;
  close(placeholder);
  return replaced;
}

// The child's exit status once it has exited, without reaping it (so its pid
// cannot be reused before the guard below reaps it); nothing if it is still
// running after `period`.
inline std::optional<int> exitStatusWithin(pid_t child, steadyClock::duration period) {
  const auto until = steadyClock::now() + period;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    }
    if (steadyClock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Kills and reaps the child, closes its ends and removes its directory when
// the test is over, however it ended.
inline std::shared_ptr<void> cleanUp(pid_t child, std::vector<int> fds,
                                     std::filesystem::path dir) {
  return {nullptr, [child, fds, dir](void*) {
            if (child > 0) {
              kill(child, SIGKILL);
              waitpid(child, nullptr, 0);
            }
            for (const int fd : fds) close(fd);
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
          }};
}

// A child on a new pseudo-terminal of 80 columns, an xterm, in a directory
// of its own that holds in.txt, running inChild(dir) there (which execs or
// _exits). Returns the child (-1 when it could not start), the master side
// (the keyboard and the screen), a slave side held open here, so that the
// terminal and its settings outlive the program and any key it left unread
// can be counted, the directory, and the guard that cleans up.
template <typename InChild>
std::tuple<pid_t, int, int, std::filesystem::path, std::shared_ptr<void>> startOnNewTerminal(
    InChild&& inChild) {
  const std::filesystem::path dir = makeRunDirectory();
  if (dir.empty()) return {-1, -1, -1, dir, nullptr};
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm", 1);
    if (chdir(dir.c_str()) == 0) inChild(dir);
    _exit(127);
  }
  if (child < 0) return {-1, -1, -1, dir, cleanUp(-1, {}, dir)};
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  return {child, master, slave, dir, cleanUp(child, {master, slave}, dir)};
}

// The program started on a new terminal (startOnNewTerminal), with
// `environment` added to its own ("{dir}" as a value stands for its
// directory).
inline std::tuple<pid_t, int, int, std::filesystem::path, std::shared_ptr<void>>
startOnTerminal(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  return startOnNewTerminal([&environment](const std::filesystem::path& dir) {
    for (const auto& [name, value] : environment) {
      setenv(name.c_str(), value == "{dir}" ? dir.c_str() : value.c_str(), 1);
    }
    execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, nullptr);
  });
}

// For the session's leader of a job-control test: starts the program in a
// process group of its own and makes that the terminal's foreground group,
// as a shell starts a job; exits when it cannot fork.
inline pid_t startInTheForeground() {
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
  return program;
}

// A waitpid status as a shell gives it: the exit code, or 128 plus the
// signal's number.
inline int exitStatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// As startOnTerminal, but under a small job-control shell, as a user's
// shell runs it: the session's leader puts the program in a process group of
// its own, makes that the terminal's foreground group and waits for it to
// end, leaving it stopped when it stops. (Where the program led its session
// itself, a stop from the keyboard would be dropped by the system, its
// process group having no parent in the session to resume it.) The child
// returned is the leader, whose exit status is the program's; the program's
// own process is the terminal's foreground group. When the leader is killed
// at the end, the system hangs up the program. With hangUpIgnored the leader
// and the program ignore the hangup signal, as under nohup: when the
// terminal hangs up, nothing but the terminal itself tells the program, and
// the leader stays to report its exit status.
inline std::tuple<pid_t, int, int, std::filesystem::path, std::shared_ptr<void>>
startUnderJobControl(bool hangUpIgnored = false) {
  return startOnNewTerminal([hangUpIgnored](const std::filesystem::path&) {
    if (hangUpIgnored) signal(SIGHUP, SIG_IGN);
    const pid_t program = startInTheForeground();
    int status = 0;
    while (waitpid(program, &status, 0) < 0) {
      if (errno != EINTR) _exit(127);
    }
    _exit(exitStatusOf(status));
  });
}

// As startUnderJobControl, but the leader acts as a shell that is quick to
// take the terminal back: at SIGUSR1 it makes its own group the terminal's
// foreground group first and only then stops the program's group
// (SIGTSTP), as when Ctrl-Z stops a script running the program and the
// user's shell takes over before the program has put its settings back.
// Once the program has stopped it gives the terminal back and continues it,
// as `fg` does, once.
inline std::tuple<pid_t, int, int, std::filesystem::path, std::shared_ptr<void>>
startUnderQuickShell() {
  return startOnNewTerminal([](const std::filesystem::path&) {
    const pid_t program = startInTheForeground();
    // Set after the program has its own (default) ones, and before it shows
    // anything the test could answer with SIGUSR1. As shells do, setting the
    // terminal from the background must not stop the leader.
    signal(SIGTTOU, SIG_IGN);
    sigset_t stopNow;
    sigemptyset(&stopNow);
    sigaddset(&stopNow, SIGUSR1);
    sigprocmask(SIG_BLOCK, &stopNow, nullptr);
    for (;;) {
      const timespec tick{0, 2000000};
      if (sigtimedwait(&stopNow, nullptr, &tick) == SIGUSR1) {
        tcsetpgrp(STDIN_FILENO, getpgrp());
        kill(-program, SIGTSTP);
        int status = 0;
        if (waitpid(program, &status, WUNTRACED) != program) _exit(127);
        if (!WIFSTOPPED(status)) _exit(exitStatusOf(status));
        tcsetpgrp(STDIN_FILENO, program);
        kill(-program, SIGCONT);
        continue;
      }
      int status = 0;
      const pid_t ended = waitpid(program, &status, WNOHANG);
      if (ended == program) _exit(exitStatusOf(status));
      if (ended < 0 && errno != EINTR) _exit(127);
    }
  });
}

// Whether process pid is stopped (state T in /proc/<pid>/stat) within the
// deadline.
inline bool stoppedWithin(pid_t pid) {
  const auto until = steadyClock::now() + deadline;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') return true;
    if (steadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

inline bool singleKeys(int fd) {
  termios settings{};
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
}

// Types each step's keys once its text has appeared and the line editor
// reads single keys: keys that arrive while the terminal still reads whole
// lines are echoed by the terminal and then once more by the editor. The
// editor shows its prompt only once it reads single keys, and the program
// writes a menu only after the editor has read the line before it. Without
// the editor the terminal reads whole lines throughout and keeps the keys
// until the program reads them, so they are typed once the text is there.
inline testing::AssertionResult typeAtPrompts(
    int master, std::string& seen, std::size_t& from,
    const std::vector<std::pair<std::string, std::string>>& steps) {
  for (const auto& [prompt, keys] : steps) {
    if (!readUntil(master, seen, from, onScreen(prompt))) {
      return testing::AssertionFailure() << "no \"" << prompt << "\"; the screen:\n" << seen;
    }
    const auto until = steadyClock::now() + deadline;
    while (hasLineEditor && !singleKeys(master)) {
      if (steadyClock::now() >= until) {
        return testing::AssertionFailure() << "the editor never read keys after \"" << prompt
                                           << "\"; the screen:\n" << seen;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      return testing::AssertionFailure() << "could not type " << keys;
    }
  }
  return testing::AssertionSuccess();
}

// Types each answer and Enter once its prompt has appeared.
inline testing::AssertionResult answerPrompts(int master, std::string& seen, std::size_t& from,
                                              const std::string& verify) {
  std::vector<std::pair<std::string, std::string>> steps;
  for (const auto& [prompt, answer] : answers(verify)) steps.emplace_back(prompt, answer + "\r");
  return typeAtPrompts(master, seen, from, steps);
}

// The settings every new pseudo-terminal starts with: the program's
// terminal had them before it started.
inline termios freshSettings() {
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
inline testing::AssertionResult waitsAtPause(pid_t child, int master, std::string& seen,
                                             std::size_t& from,
                                             const std::filesystem::path& outFile,
                                             const std::string& outText) {
  if (!readUntil(master, seen, from, onScreen(pausePrompt + "\n"))) {
    return testing::AssertionFailure() << "no pause; the screen:\n" << seen;
  }
  const auto until = steadyClock::now() + deadline;
  while (!singleKeys(master)) {
    if (exitStatusWithin(child, std::chrono::seconds(0)) || steadyClock::now() >= until) {
      return testing::AssertionFailure() << "the terminal never took single keys; the screen:\n"
                                         << seen;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::size_t shown = seen.size();
  readFor(master, seen, holdTime);
  if (seen.size() != shown) {
    return testing::AssertionFailure() << "printed during the pause: \"" << seen.substr(shown)
                                       << "\"";
  }
  if (const auto status = exitStatusWithin(child, std::chrono::seconds(0))) {
    return testing::AssertionFailure() << "did not wait; exit status " << *status;
  }
  if (readWholeFile(outFile) != outText) {
    return testing::AssertionFailure() << "output file during the pause: \""
                                       << readWholeFile(outFile) << "\"";
  }
  return testing::AssertionSuccess();
}

inline bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The typed bytes that nobody read, and that whatever reads the terminal
// after the program (a shell) would get. The terminal is switched to single
// keys to fetch them, so a half-typed line counts too.
inline std::string leftoverKeys(int slave) {
  termios settings{};
  if (tcgetattr(slave, &settings) != 0) return "(no settings)";
  settings.c_lflag &= static_cast<tcflag_t>(~ICANON);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(slave, TCSANOW, &settings) != 0) return "(settings not taken)";
  std::string left;
  while (readSome(slave, left, steadyClock::now() + std::chrono::milliseconds(50))) {
  }
  return left;
}

// Suspends the program in the terminal's foreground group, by Ctrl-Z or
// else by SIGTSTP, and checks what a user's shell relies on: the program
// stops, with the terminal's settings back to `before` while it is stopped
// (whileStopped adds a test's own checks there). It is then continued, as
// `fg` does, and must read single keys again. Called inside
// ASSERT_NO_FATAL_FAILURE, so that a failed step ends the test.
inline void suspendAndContinue(int master, bool fromKeyboard, const termios& before,
                               const std::function<void()>& whileStopped = [] {}) {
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
  whileStopped();

  kill(program, SIGCONT);
  const auto until = steadyClock::now() + deadline;
  while (!singleKeys(master) && steadyClock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(singleKeys(master));
}

// The screen of a run on a terminal that names out.txt, then each of
// `names` at the input prompt (all but the last failing to open), answers 2,
// y, s and n, and ends at the last pause.
inline std::string plainScreen(const std::vector<std::string>& names) {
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
  std::string screen;         // as rendered
  std::string output;         // out.txt afterwards
  bool settingsKept;          // the terminal ended with the settings it began with
  std::filesystem::path dir;  // where it ran (removed by now)
};

// Runs the program on a terminal in a folder that also holds `files` (a
// name ending in "/" is a folder), with `environment`: types out.txt, then
// each of `inputKeys` at one input prompt, then 2, y, s, n and a key at the
// pause.
inline terminalRun runWithInputKeys(
    const std::vector<std::pair<std::string, std::string>>& files,
    const std::vector<std::string>& inputKeys,
    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  const auto [child, master, slave, dir, guard] = startOnTerminal(environment);
  if (child <= 0) return {};
  for (const auto& [name, text] : files) {
    if (name.ends_with('/')) {
      std::filesystem::create_directories(dir / name);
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
  readFor(master, seen, std::chrono::milliseconds(50));
  run.screen = typed ? renderedScreen(seen) : "not all typed: " + std::string(typed.message());
  run.output = readWholeFile(dir / "out.txt");
  termios after{};
  run.settingsKept = tcgetattr(slave, &after) == 0 && sameSettings(after, freshSettings());
  return run;
}
