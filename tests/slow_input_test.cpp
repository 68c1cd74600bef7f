// Input that trickles in, end to end: the program's standard input (or a
// FIFO it reads) is a pipe that this test keeps open, as a slow producer
// (`tail -f log | delim2svm ...`) or a person typing does. Each completed row
// must reach the output while the pipe is still open: the test writes a row,
// waits for it in the output file (with a deadline generous enough for a
// loaded machine, never a timing), writes the next, and only then closes the
// pipe. Run against the Windows build under Wine too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A started program: its process and the write end of the pipe it reads.
struct feedingRun {
  pid_t child = -1;
  int feed = -1;
};

// Starts command in folder with standard output and standard error in the
// files out and err there; its standard input is a pipe whose write end is
// returned, unless input names a FIFO (then standard input is /dev/null and
// the FIFO's write end is returned, opened before the program starts).
feedingRun startFed(const std::vector<std::string>& command, const fs::path& folder,
                    const std::optional<fs::path>& fifo = std::nullopt) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const std::string out = (folder / "stdout").string();
  const std::string err = (folder / "stderr").string();
  const std::string where = folder.string();
  int ends[2] = {-1, -1};
  if (fifo) {
    // Opened for reading and writing, so that opening does not wait for the
    // program; the read end is dropped at once.
    ends[1] = open(fifo->c_str(), O_RDWR | O_CLOEXEC);
  } else if (pipe2(ends, O_CLOEXEC) != 0) {
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    const int in = fifo ? open("/dev/null", O_RDONLY) : ends[0];
    dup2(in, STDIN_FILENO);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    if (chdir(where.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (ends[0] != -1) close(ends[0]);
  return {child, ends[1]};
}

void feed(const feedingRun& run, const std::string& bytes) {
  ASSERT_EQ(write(run.feed, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Waits until file holds exactly expected, or the deadline passes; returns
// what it holds then.
std::string awaitContents(const fs::path& file, const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::string now = readFile(file);
  while (now != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    now = readFile(file);
  }
  return now;
}

// Closes the pipe and returns the exit status (128 + N for signal N).
int finish(feedingRun& run) {
  close(run.feed);
  int status = 0;
  for (int waited = 0; waitpid(run.child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 6000) kill(run.child, SIGKILL);
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> withArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = programCommand();
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// One case: what starts the program, then the pieces fed one by one with
// the output each must have given by then (the file named output, in the
// folder), while the pipe stays open.
struct slowCase {
  const char* name;
  std::vector<std::string> arguments;
  bool throughFifo;
  fs::path output;
  std::vector<std::pair<std::string, std::string>> pieces;
};

TEST(SlowInput, EveryCompletedRowIsWrittenAtOnce) {
  const std::vector<slowCase> cases{
      {"command, comma, standard input",
       {"-i", "-", "-o", "out.svm", "-n", "2", "-d", "c"},
       false,
       "out.svm",
       {{"1,2,3\n", "1 1:2 2:3\n"}, {"4,5,6\r\n7,8", "1 1:2 2:3\n4 1:5 2:6\n"}}},
      {"command, space, standard output",
       {"-i", "-", "-o", "-", "-n", "2", "-d", "s"},
       false,
       "stdout",
       {{"1 2 3\n", "1 1:2 2:3\n"}, {"4\t5 6\n", "1 1:2 2:3\n4 1:5 2:6\n"}}},
      {"command, comma, a FIFO",
       {"-i", "fifo", "-o", "out.svm", "-n", "2", "-d", "c", "-z"},
       true,
       "out.svm",
       {{"0,2,3\n", "-1 1:2 2:3\n"}, {"1,5,6\n", "-1 1:2 2:3\n1 1:5 2:6\n"}}},
      // The buffered mode writes the rows it holds before each wait for more.
      {"command, buffered, comma, standard input",
       {"-b", "-i", "-", "-o", "out.svm", "-d", "c"},
       false,
       "out.svm",
       {{"1,2,3\n", "1 1:2 2:3\n"}, {"4,5,6\r\n7,8", "1 1:2 2:3\n4 1:5 2:6\n"}}},
      {"command, buffered, space by count, standard output",
       {"--buffered", "-i", "-", "-o", "-", "-n", "2", "-d", "s", "--rows-by-count"},
       false,
       "stdout",
       {{"1 2 3\n", "1 1:2 2:3\n"}, {"4\t5 6\n7", "1 1:2 2:3\n4 1:5 2:6\n"}}},
      {"command, buffered, comma, a FIFO",
       {"-i", "fifo", "-o", "out.svm", "-d", "c", "-z", "-b"},
       true,
       "out.svm",
       {{"0,2,3\n", "-1 1:2 2:3\n"}, {"1,5,6\n", "-1 1:2 2:3\n1 1:5 2:6\n"}}},
      // The answers and the first rows come in one write: std::cin has read
      // the rows ahead of the answers, and they go out first.
      {"dialogue, standard input as the input file",
       {},
       false,
       "out.svm",
       {{"out.svm\n/dev/stdin\n2\nn\nc\nn\n1,2,3\n4,5,6\n", "1 1:2 2:3\n4 1:5 2:6\n"},
        {"7,8,9\n", "1 1:2 2:3\n4 1:5 2:6\n7 1:8 2:9\n"}}},
  };
  for (const slowCase& one : cases) {
    SCOPED_TRACE(one.name);
    // Windows has no FIFOs and no name for standard input.
    if (programIsWindows() && (one.throughFifo || one.arguments.empty())) continue;
    const auto folder = freshDirectory("delim2svm-slow");
    std::optional<fs::path> fifo;
    if (one.throughFifo) {
      fifo = *folder / "fifo";
      ASSERT_EQ(mkfifo(fifo->c_str(), 0600), 0);
    }
    feedingRun run = startFed(withArguments(one.arguments), *folder, fifo);
    ASSERT_NE(run.child, -1);
    ASSERT_NE(run.feed, -1);
    std::string expected;
    for (const auto& [bytes, output] : one.pieces) {
      feed(run, bytes);
      expected = asWritten(output);
      EXPECT_EQ(awaitContents(*folder / one.output, expected), expected)
          << "after " << bytes.size() << " more bytes, with the input still open";
    }
    const int status = finish(run);
    if (programIsWindows()) {
      reportWineOwnFailure(
          {readFile(*folder / "stdout"), readFile(*folder / "stderr"), status, 0, false});
    }
    // Rows cut at the end ("7,8" above) are reported when the input ends;
    // the rows before them stay as they were.
    EXPECT_TRUE(readFile(*folder / one.output).starts_with(expected));
  }
}

}  // namespace
