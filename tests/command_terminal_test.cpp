// The command's progress line on a real pseudo-terminal: one line on
// standard error, drawn with a carriage return and rubbed out at the end, so
// that the terminal is left as it was; none with -q, and none when the rows
// themselves go to the terminal.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using steadyClock = std::chrono::steady_clock;

// Runs the program with these arguments in folder, with standard input,
// output and error on a new terminal. Returns everything the terminal
// showed and the exit status (-1 when it did not end within 20 seconds).
std::pair<std::string, int> runOnTerminal(const std::vector<std::string>& arguments,
                                          const fs::path& folder) {
  std::vector<std::string> words{DELIM2SVM_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return {"forkpty failed", -1};
  if (child == 0) {
    if (chdir(folder.c_str()) == 0) execv(argv[0], argv.data());
    _exit(127);
  }
  std::string screen;
  const auto deadline = steadyClock::now() + std::chrono::seconds(20);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steadyClock::now());
    if (left.count() <= 0) break;
    pollfd ready{master, POLLIN, 0};
    const int count = poll(&ready, 1, static_cast<int>(left.count()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    std::array<char, 4096> buffer{};
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got <= 0) break;  // EIO once the program and its terminal are gone
    screen.append(buffer.data(), static_cast<std::size_t>(got));
  }
  // The terminal goes before the program has quite ended.
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && steadyClock::now() < deadline) {
    usleep(1000);
  }
  close(master);
  if (ended != child) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return {screen, -1};
  }
  return {screen, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// What the line shows once every carriage return has taken the cursor back
// to its start: the characters written last at each column.
std::string visibleLine(const std::string& screen) {
  std::string line;
  std::size_t column = 0;
  for (const char c : screen) {
    if (c == '\r') {
      column = 0;
    } else {
      if (column == line.size()) line.push_back(c); else line[column] = c;
      ++column;
    }
  }
  return line;
}

class CommandOnTerminal : public testing::Test {
 protected:
  void SetUp() override {
    folder = freshDirectory("delim2svm-command-tty");
    std::ofstream in(*folder / "in.txt", std::ios::binary);
    for (int i = 1; i <= 250; ++i) {
      in << i << " 5\n";
      rows += std::to_string(i) + " 1:5\n";
    }
  }
  std::string readOutput() {
    std::ifstream out(*folder / "out.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>()};
  }
  std::shared_ptr<const fs::path> folder;
  std::string rows;
};

TEST_F(CommandOnTerminal, ProgressLineDrawnInPlaceAndRubbedOut) {
  const auto [screen, status] =
      runOnTerminal({"-i", "in.txt", "-o", "out.txt", "-n", "1", "-d", "s"}, *folder);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readOutput(), rows);
  // The whole input (1.4 kB) is read in one block before row 100 is done.
  EXPECT_EQ(screen.rfind("\rdelim2svm: 100 rows, 1.4 kB read (100%)", 0), 0u) << screen;
  EXPECT_EQ(screen.find('\n'), std::string::npos) << screen;
  EXPECT_EQ(screen.back(), '\r');
  EXPECT_EQ(visibleLine(screen).find_first_not_of(' '), std::string::npos) << screen;
}

TEST_F(CommandOnTerminal, NoProgressLine) {
  // The terminal writes "\n" as "\r\n".
  std::string rowsOnScreen;
  for (const char c : rows) {
    if (c == '\n') rowsOnScreen += '\r';
    rowsOnScreen += c;
  }
  // arguments, what the terminal shows
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-q", "-i", "in.txt", "-o", "out.txt", "-n", "1", "-d", "s"}, ""},
      {{"--quiet", "-i", "in.txt", "-o", "out.txt", "-n", "1", "-d", "s"}, ""},
      {{"-i", "in.txt", "-o", "-", "-n", "1", "-d", "s"}, rowsOnScreen},
  };
  for (const auto& [arguments, shown] : cases) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1] + " " + arguments[2] + " " + arguments[3]);
    const auto [screen, status] = runOnTerminal(arguments, *folder);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(screen, shown);
  }
}

}  // namespace
