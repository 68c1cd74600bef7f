// The command's progress line on a real pseudo-terminal: one line on
// standard error, drawn with a carriage return and rubbed out at the end, so
// that the terminal is left as it was; none with -q, and none when the rows
// themselves go to the terminal. The line fits the terminal's width, and a
// signal that ends the program rubs it out first. A reader of
// standard output that leaves ends it by SIGPIPE, the line rubbed out too.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "run_program.h"
#include "terminal_screen.h"
#include "terminal_session.h"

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

// The command converting its standard input, a pipe that the test writes
// rows to and holds open, into out.txt, with standard error on a new
// terminal of `columns` columns: the conversion, and its progress line, go on
// until the test closes the pipe (closeInPlace). `ignored`, unless 0, is a
// signal the program is started with ignored.
struct pipedRun {
  pid_t child = -1;
  int master = -1;  // the terminal's screen and keyboard
  int rowsIn = -1;  // the pipe's end that the test writes rows to
  fs::path dir;
  std::shared_ptr<void> guard;  // kills the program and closes the ends
};

pipedRun startPiped(unsigned short columns, int ignored = 0, bool buffered = false) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) return {};
  const int rowsOut = ends[0];
  auto started = startOnNewTerminal([rowsOut, ignored, buffered](const fs::path&) {
    dup2(rowsOut, STDIN_FILENO);
    if (ignored != 0) signal(ignored, SIG_IGN);
    execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, "-i", "-", "-o", "out.txt", "-n", "1", "-d", "s",
          buffered ? "-b" : nullptr, nullptr);
  });
  close(rowsOut);
  pipedRun run;
  run.child = std::get<0>(started);
  run.master = std::get<1>(started);
  run.rowsIn = ends[1];
  run.dir = std::get<3>(started);
  run.guard = std::shared_ptr<void>(
      nullptr, [terminal = std::get<4>(started), rowsIn = ends[1]](void*) mutable {
        terminal.reset();
        close(rowsIn);
      });
  // The program reads the width only when it draws, and it draws only once
  // rows have come: the width set now is there first.
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ioctl(run.master, TIOCSWINSZ, &size);
  return run;
}

// `count` rows of "1 5", written into the pipe.
std::string someRows(int count) {
  std::string rows;
  for (int i = 0; i < count; ++i) rows += "1 5\n";
  return rows;
}

// A line too long for 40 columns once the rate shows (after half a second),
// on a terminal of 40 columns from the start or made so after the first line
// was drawn: every line is cut to 39 columns, so that none wraps, and the
// screen is left blank, with no half line behind. Without the cut the line
// ("delim2svm: 40100 rows, 160.4 kB read, 0.3 MB/s") wraps, and each carriage
// return after it goes back to the start of the row below.
TEST(CommandProgressLine, FitsTheTerminalsWidth) {
  // columns at the start, columns once the first line is on the screen
  const std::vector<std::pair<unsigned short, unsigned short>> cases = {{40, 40}, {80, 40}};
  for (const auto& [first, then] : cases) {
    SCOPED_TRACE(std::to_string(first) + " columns, then " + std::to_string(then));
    pipedRun run = startPiped(first);
    ASSERT_GT(run.child, 0);
    std::string seen;
    std::size_t from = 0;
    type(run.rowsIn, someRows(40000));
    ASSERT_TRUE(readUntil(run.master, seen, from, " read")) << seen;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = then;
    ASSERT_EQ(ioctl(run.master, TIOCSWINSZ, &size), 0);
    // Past half a second, the next line shows the rate too.
    readFor(run.master, seen, std::chrono::milliseconds(600));
    from = seen.size();
    type(run.rowsIn, someRows(40000));
    ASSERT_TRUE(readUntil(run.master, seen, from, "\rdelim2svm: ")) << seen;
    ASSERT_TRUE(readUntil(run.master, seen, from, " read")) << seen;
    ASSERT_TRUE(closeInPlace(run.rowsIn));

    EXPECT_EQ(exitStatusWithin(run.child, deadline), std::optional<int>(0));
    readFor(run.master, seen, std::chrono::milliseconds(50));
    EXPECT_EQ(readWholeFile(run.dir / "out.txt"), [] {
      std::string rows;
      for (int i = 0; i < 80000; ++i) rows += "1 1:5\n";
      return rows;
    }());
    std::size_t widest = 0;
    std::size_t start = 0;
    for (std::size_t end = seen.find('\r'); end != std::string::npos;
         start = end + 1, end = seen.find('\r', start)) {
      widest = std::max(widest, end - start);
    }
    EXPECT_LE(widest, 39u) << seen;
    EXPECT_EQ(renderedScreen(seen, then), "\n") << seen;
  }
}

// Ctrl-C, or the interrupt, terminate or hangup signal, while the progress
// line stands: the line is rubbed out, and the program ends by that signal
// (a shell sees 128 plus its number). Ctrl-C leaves only the terminal's own
// echo of it, "^C". A signal the program was started with ignored stays
// ignored: the conversion goes on to its end, and the line goes as usual.
// The same with -b, which writes the rows it holds first: the output then
// ends at a row's end.
TEST(CommandProgressLine, SignalsRubTheLineOut) {
  struct signalCase {
    const char* name;
    std::string keys;  // typed; or else
    int signal;        // sent
    int ignored;       // a signal ignored from the start, or 0
    int status;
    unsigned short columns = 80;
    bool buffered = false;
  };
  // On 30 columns the line fills its row (29 columns, the width less one),
  // and the terminal's echo of Ctrl-C wraps onto the next row.
  const std::vector<signalCase> cases = {
      {"Ctrl-C", "\x03", 0, 0, 128 + SIGINT},
      {"Ctrl-C, the line filling its row", "\x03", 0, 0, 128 + SIGINT, 30},
      {"SIGINT", "", SIGINT, 0, 128 + SIGINT},
      {"SIGINT, the line filling its row", "", SIGINT, 0, 128 + SIGINT, 30},
      {"SIGTERM", "", SIGTERM, 0, 128 + SIGTERM},
      {"SIGHUP", "", SIGHUP, 0, 128 + SIGHUP},
      {"SIGTERM, ignored", "", SIGTERM, SIGTERM, 0},
      {"Ctrl-C, buffered", "\x03", 0, 0, 128 + SIGINT, 80, true},
      {"Ctrl-C, the line filling its row, buffered", "\x03", 0, 0, 128 + SIGINT, 30, true},
      {"SIGTERM, buffered", "", SIGTERM, 0, 128 + SIGTERM, 80, true},
      {"SIGHUP, buffered", "", SIGHUP, 0, 128 + SIGHUP, 80, true},
      {"SIGTERM, ignored, buffered", "", SIGTERM, SIGTERM, 0, 80, true},
  };
  for (const signalCase& one : cases) {
    SCOPED_TRACE(one.name);
    pipedRun run = startPiped(one.columns, one.ignored, one.buffered);
    ASSERT_GT(run.child, 0);
    std::string seen;
    std::size_t from = 0;
    type(run.rowsIn, someRows(40000));
    ASSERT_TRUE(readUntil(run.master, seen, from, " rows")) << seen;
    if (one.keys.empty()) {
      kill(run.child, one.signal);
    } else {
      type(run.master, one.keys);
    }
    if (one.ignored != 0) {
      EXPECT_EQ(exitStatusWithin(run.child, holdTime), std::nullopt);
      ASSERT_TRUE(closeInPlace(run.rowsIn));
    }
    EXPECT_EQ(exitStatusWithin(run.child, deadline), std::optional<int>(one.status));
    readFor(run.master, seen, std::chrono::milliseconds(50));
    std::string screen = renderedScreen(seen, one.columns);
    const std::size_t echo = screen.find("^C");
    if (!one.keys.empty() && echo != std::string::npos) screen.erase(echo, 2);
    EXPECT_EQ(screen.find_first_not_of(" \n"), std::string::npos) << screen;
    const std::string rows = readWholeFile(run.dir / "out.txt");
    EXPECT_TRUE(rows.empty() || rows.back() == '\n') << rows.size() << " bytes";
  }
}

// A reader of standard output (-o -) that leaves while the progress line
// stands: the broken pipe ends the program, the line rubbed out first, with
// no message; a shell sees 128 + SIGPIPE. A row at a time, and in blocks,
// which are written when the input waits.
TEST(CommandProgressLine, ReaderThatLeavesRubsTheLineOut) {
  for (const bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "in blocks" : "a row at a time");
    std::array<int, 2> rows{};
    std::array<int, 2> out{};
    ASSERT_EQ(pipe2(rows.data(), O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
    // Room for every row before the reader leaves, so that the program never
    // waits on a full pipe while the line is drawn.
    ASSERT_GE(fcntl(out[1], F_SETPIPE_SZ, 1 << 20), 1 << 18);
    const auto [child, master, slave, dir, guard] =
        startOnNewTerminal([rowsOut = rows[0], outIn = out[1], buffered](const fs::path&) {
          dup2(rowsOut, STDIN_FILENO);
          dup2(outIn, STDOUT_FILENO);
          execl(DELIM2SVM_BINARY, DELIM2SVM_BINARY, "-i", "-", "-o", "-", "-n", "1", "-d", "s",
                buffered ? "-b" : "-u", nullptr);
        });
    close(rows[0]);
    close(out[1]);
    int reader = out[0];
    const std::shared_ptr<void> ends(nullptr, [rowsIn = rows[1], &reader](void*) {
      close(rowsIn);
      if (reader >= 0) close(reader);
    });
    ASSERT_GT(child, 0);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    std::string seen;
    std::size_t from = 0;
    type(rows[1], someRows(40000));
    ASSERT_TRUE(readUntil(master, seen, from, " rows")) << seen;
    // The reader leaves; the rows that come next cannot be written.
    close(reader);
    reader = -1;
    type(rows[1], someRows(1000));
    EXPECT_EQ(exitStatusWithin(child, deadline), std::optional<int>(128 + SIGPIPE));
    readFor(master, seen, std::chrono::milliseconds(50));
    const std::string screen = renderedScreen(seen, 80);
    EXPECT_EQ(screen.find_first_not_of(" \n"), std::string::npos) << screen;
  }
}

}  // namespace
