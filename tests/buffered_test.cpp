// The command's rows in blocks (the default, -b) and on threads (-j) end to
// end: the same bytes, messages and exit statuses as a row at a time (-u)
// on one thread, whatever the options and however the run ends; the rows
// held are written before a wait for input and when Ctrl-C, the terminate
// or the hangup signal ends the program, and none is cut.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> command(std::vector<std::string> options) {
  options.insert(options.begin(), programPath());
  return options;
}

// `count` rows of a label and three attributes, comma delimited, each
// different.
std::string commaRows(int count, int first = 0) {
  std::string rows;
  for (int i = first; i < first + count; ++i) {
    rows += std::to_string(i % 2) + "," + std::to_string(i) + ",0.5," + std::to_string(i * 7) +
            "\n";
  }
  return rows;
}

// One line of a label and `values` attributes: far longer than a block.
std::string longLine(int values, char delimiter) {
  std::string line = "1";
  for (int i = 0; i < values; ++i) line += delimiter + std::to_string(1000000 + i);
  return line + "\n";
}

struct sameCase {
  const char* name;
  // a command line without -b or -u, or a shell line with $0 the program
  // and $B the options of the way of writing
  std::vector<std::string> arguments;
  bool throughShell;
  std::optional<std::string> input;    // standard input
};

// Each case runs a row at a time on one thread, and then in blocks (each
// spelling of it) and on threads, in fresh folders holding the same files:
// everything a run shows must be the same.
TEST(Buffered, SameBytesAsUnbuffered) {
  const std::string data = DELIM2SVM_DATA_DIR;
  const std::string many = commaRows(60000);  // 1.4 MB of rows, many blocks
  const std::string spaced = [] {
    std::string rows;
    for (int i = 0; i < 30000; ++i) rows += std::to_string(i % 3) + " 1.5\t" + std::to_string(i) + " 0\n";
    return rows;
  }();
  const std::vector<sameCase> cases = {
      {"comma table", {"-i", data + "/wine.csv", "-o", "out.svm", "-d", "c"}, false, {}},
      {"space table", {"-i", data + "/wine.txt", "-o", "out.svm", "-d", "s", "-z"}, false, {}},
      {"the dialogue's conversion, comma",
       {"-i", data + "/wine.csv", "-o", "out.svm", "-n", "13", "-d", "c", "--rows-by-count",
        "--no-check"}, false, {}},
      {"the dialogue's conversion, space, to standard output",
       {"-i", "-", "-o", "-", "-n", "3", "-d", "s", "--rows-by-count"}, false, spaced},
      {"many rows to a file", {"-i", "-", "-o", "out.svm", "-d", ","}, false, many},
      {"many rows to a pipe", {"-i", "-", "-o", "-", "-d", "c", "-s", "--zero-based"}, false, many},
      {"table options, label last, a map",
       {"-i", "-", "-o", "out.svm", "-d", ";", "--header", "--label", "last", "--label-map",
        "map.tsv", "--missing=skip", "--decimal-comma", "--ignore", "2"},
       false, "a;b;c;class\n1,5;x;;red\n2;y;3,25;blue\n4;z;5;red\n"},
      {"rows by count, checked", {"-i", "-", "-o", "out.svm", "-d", "c", "-n", "1", "--rows-by-count"},
       false, "1,2,3\n4,5,6\n"},
      {"a stop at a bad line", {"-i", "-", "-o", "out.svm", "-d", "c"}, false,
       commaRows(5000) + "1,2\n" + commaRows(10)},
      {"a stop at text, rows by count: the cut row",
       {"-i", "-", "-o", "out.svm", "-n", "2", "-d", "s", "--rows-by-count", "--no-check"}, false,
       "1 2 3\n4 x 6\n"},
      {"the input ends inside a row",
       {"-i", "-", "-o", "-", "-n", "3", "-d", "c", "--rows-by-count", "--no-check"}, false,
       commaRows(3000) + "1,2"},
      {"a row longer than a block, a table", {"-i", "-", "-o", "out.svm", "-d", "c"}, false,
       longLine(30000, ',') + commaRows(3) + longLine(30000, ',')},
      {"a row longer than a block, by count, cut",
       {"-i", "-", "-o", "out.svm", "-n", "30000", "-d", "s", "--rows-by-count"}, false,
       longLine(30000, ' ') + longLine(20000, ' ')},
      {"a label-last row longer than a block", {"-i", "-", "-o", "-", "-d", "c", "-l", "last"},
       false, longLine(40000, ',') + commaRows(100)},
      {"an empty input", {"-i", "/dev/null", "-o", "out.svm", "-d", "c"}, false, {}},
      {"a full disk", {"-i", data + "/wine.csv", "-o", "/dev/full", "-d", "c"}, false, {}},
      {"a full disk, the dialogue's conversion",
       {"-i", data + "/wine.txt", "-o", "/dev/full", "-n", "13", "-d", "s", "--rows-by-count"},
       false, {}},
      {"standard output on a full disk",
       {"exec \"$0\" $B -i - -o - -d c > /dev/full"}, true, many},
      {"a pipe whose reader has gone",
       {"yes '1 2 3' | head -n 100000 | { \"$0\" $B -i - -o - -n 2 -d s; echo \"status $?\" >&2; }"
        " | head -c 1 > /dev/null"},
       true, {}},
  };
  for (const sameCase& one : cases) {
    SCOPED_TRACE(one.name);
    std::optional<programRun> unbuffered;
    std::string unbufferedFile;
    std::string unbufferedMap;
    const std::vector<std::vector<std::string>> ways = {
        {"-u", "-j", "1"}, {}, {"-b"}, {"--buffered"}, {"--buf"}, {"-j", "1"}, {"-j", "2"},
        {"-j", "4", "--row-at-once"}, {"--jobs=3", "-u", "-b"}};
    for (const std::vector<std::string>& way : ways) {
      std::string option;
      for (const std::string& word : way) option += (option.empty() ? "" : " ") + word;
      SCOPED_TRACE(option);
      const auto folder = freshDirectory("delim2svm-buffered");
      writeFile(*folder / "out.svm", "rows from before\n");
      std::vector<std::string> line;
      if (one.throughShell) {
        line = {"/bin/sh", "-c", "B='" + option + "'; " + one.arguments[0], programPath()};
      } else {
        line = command(one.arguments);
        line.insert(line.begin() + 1, way.begin(), way.end());
      }
      const programRun run = runProgram(line, one.input, *folder);
      EXPECT_FALSE(std::get<4>(run));
      const std::string file = readFile(*folder / "out.svm");
      const std::string map = readFile(*folder / "map.tsv");
      if (!unbuffered) {
        unbuffered = run;
        unbufferedFile = file;
        unbufferedMap = map;
        continue;
      }
      EXPECT_EQ(std::get<2>(run), std::get<2>(*unbuffered));
      EXPECT_EQ(std::get<1>(run), std::get<1>(*unbuffered));
      EXPECT_TRUE(std::get<0>(run) == std::get<0>(*unbuffered))
          << std::get<0>(run).size() << " bytes on standard output, not "
          << std::get<0>(*unbuffered).size();
      EXPECT_TRUE(file == unbufferedFile)
          << file.size() << " bytes in the file, not " << unbufferedFile.size();
      EXPECT_EQ(map, unbufferedMap);
    }
  }
}

// The program started with standard input in, standard output and error to
// files in folder, and the ending signals at their defaults, whatever the
// test was started with.
pid_t startWith(const std::vector<std::string>& arguments, int in, const fs::path& folder,
                int outputTo = -1) {
  std::vector<std::string> words = command(arguments);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out = (folder / "stdout").string();
  const std::string err = (folder / "stderr").string();
  const pid_t child = fork();
  if (child == 0) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in, STDIN_FILENO);
    dup2(outputTo != -1 ? outputTo : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
         STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// The wait status of child, which must end within a minute (then killed).
int waitStatus(pid_t child) {
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 6000) kill(child, SIGKILL);
    std::this_thread::sleep_for(10ms);
  }
  return status;
}

// Waits until the file holds at least `bytes` bytes, or a minute has passed.
std::string awaitSize(const fs::path& file, std::size_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::string now = readFile(file);
  while ((now == "<missing>" || now.size() < bytes) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    now = readFile(file);
  }
  return now;
}

// Rows fed through a FIFO that stays open, the last cut short: the complete
// ones are in the file while the program waits for more, and once a signal
// ends it the file holds exactly them, and the program ended by that signal.
TEST(Buffered, SignalsWhileWaitingLeaveTheCompleteRows) {
  if (programIsWindows()) GTEST_SKIP() << "signals and FIFOs are POSIX";
  const std::vector<std::vector<std::string>> conversions = {
      {"-d", "c", "-j", "1"}, {"-d", "c", "-j", "3"}, {"-d", "c", "-n", "3", "--rows-by-count"}};
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& options : conversions) {
      SCOPED_TRACE(std::string(strsignal(number)) + ", " + options[2] + " " + options[3]);
      const auto folder = freshDirectory("delim2svm-buffered-signal");
      const fs::path fifo = *folder / "fifo";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      // Open both ways, so that opening waits for nobody.
      const int feed = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_NE(feed, -1);
      const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
      std::vector<std::string> arguments = {"-b", "-i", "fifo", "-o", "out.svm"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      const pid_t child = startWith(arguments, nothing, *folder);
      close(nothing);
      const std::string rows = commaRows(500);
      const std::string fed = rows + "1,2";
      ASSERT_EQ(write(feed, fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
      const std::string expected = std::get<0>(
          runProgram(command({"-i", "-", "-o", "-", "-d", "c"}), rows, *folder));
      ASSERT_NE(expected, "");
      const std::string before = awaitSize(*folder / "out.svm", expected.size());
      EXPECT_TRUE(before == expected)
          << before.size() << " bytes of " << expected.size() << " before the wait for more";
      kill(child, number);
      const int status = waitStatus(child);
      close(feed);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
      const std::string after = readFile(*folder / "out.svm");
      EXPECT_TRUE(after == expected) << after.size() << " bytes of " << expected.size();
      EXPECT_EQ(readFile(*folder / "stderr"), "");
    }
  }
}

// A signal while a large regular file converts: the program stops at its
// next read and ends by the signal, and the file holds exactly the rows of
// the complete lines it had read, none cut and none lost. What it had read
// shows in the position of the standard input it shares with the test.
TEST(Buffered, SignalWhileConvertingWritesEveryConvertedRow) {
  if (programIsWindows()) GTEST_SKIP() << "signals are POSIX";
  const auto folder = freshDirectory("delim2svm-buffered-big");
  const int lines = 1500000;  // 34 MB: far more than can convert before the signal
  const std::string input = commaRows(lines);
  writeFile(*folder / "in.csv", input);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    for (const char* jobs : {"1", "2", "4"}) {
      SCOPED_TRACE(std::string(strsignal(number)) + ", -j " + jobs);
      fs::remove(*folder / "out.svm");
      const int in = open((*folder / "in.csv").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_NE(in, -1);
      const pid_t child =
          startWith({"-b", "-j", jobs, "-i", "-", "-o", "out.svm", "-d", "c"}, in, *folder);
      // A block out: the conversion is under way.
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      const auto outputSize = [&] {
        struct stat status {};
        return stat((*folder / "out.svm").c_str(), &status) == 0 ? status.st_size : 0;
      };
      while (outputSize() < (off_t{1} << 16) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100us);
      }
      kill(child, number);
      const int status = waitStatus(child);
      const off_t read = lseek(in, 0, SEEK_CUR);
      close(in);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        GTEST_SKIP() << "the whole input converted before the signal came";
      }
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
      ASSERT_GT(read, 0);
      const std::string consumed = input.substr(0, static_cast<std::size_t>(read));
      const std::size_t lastLine = consumed.rfind('\n');
      ASSERT_NE(lastLine, std::string::npos);
      // The rows of those lines, converted as a whole run converts them.
      writeFile(*folder / "part.csv", consumed.substr(0, lastLine + 1));
      const auto whole =
          runProgram(command({"-i", "part.csv", "-o", "-", "-d", "c"}), std::nullopt, *folder);
      ASSERT_EQ(std::get<2>(whole), 0);
      const std::string written = readFile(*folder / "out.svm");
      EXPECT_TRUE(written == std::get<0>(whole))
          << written.size() << " bytes written; the " << lastLine + 1 << " bytes of complete lines read give "
          << std::get<0>(whole).size();
    }
  }
}

// Standard output a pipe that nobody reads: the program stalls writing a
// block, which can never complete. The first signal gives the write up and
// ends the program by that signal within a second.
TEST(Buffered, TheFirstSignalEndsAStalledRun) {
  if (programIsWindows()) GTEST_SKIP() << "signals are POSIX";
  const auto folder = freshDirectory("delim2svm-buffered-stalled");
  writeFile(*folder / "in.csv", commaRows(200000));
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(number));
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child =
        startWith({"-b", "-i", "in.csv", "-o", "-", "-d", "c"}, nothing, *folder, ends[1]);
    close(nothing);
    close(ends[1]);
    const int capacity = fcntl(ends[0], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    int held = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((ioctl(ends[0], FIONREAD, &held) != 0 || held < capacity) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(held, capacity) << "the pipe never filled";
    std::this_thread::sleep_for(50ms);  // the write waits
    kill(child, number);
    const auto signalled = std::chrono::steady_clock::now();
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - signalled < 1s) {
      std::this_thread::sleep_for(1ms);
    }
    const bool ended = reaped == child;
    if (!ended) {
      kill(child, SIGKILL);
      status = waitStatus(child);
    }
    close(ends[0]);
    EXPECT_TRUE(ended) << "still running a second after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
  }
}

}  // namespace
