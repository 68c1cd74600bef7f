// The command's --qid, --weight and --weight-file end to end: usage
// errors, files that are one file, and the weight file in step with the
// output, one line for each row written, however the run ends: a value
// that stops it, a full disk on either file, a signal, one thread or
// several, rows in blocks or one at a time.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> command(const std::vector<std::string>& options) {
  std::vector<std::string> words{programPath()};
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

std::vector<std::string> shell(const std::string& line) {
  return {"/bin/sh", "-c", line, programPath()};
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// `count` rows of a ranking export: relevance, query, weight, two features.
// Each weight is `weightDigits` digits long after its point.
std::string rankingRows(int count, int weightDigits = 2) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    rows += std::to_string(i % 4) + "," + std::to_string(i / 10) + "," + std::to_string(i % 3) +
            "." + std::string(static_cast<std::size_t>(weightDigits), '5') + "," +
            std::to_string(i) + ",0.5\n";
  }
  return rows;
}

const std::vector<std::string> ranked = {"-d", "c", "--qid", "2", "--weight", "3",
                                         "--weight-file", "w.txt"};

std::vector<std::string> rankedWith(std::vector<std::string> options) {
  options.insert(options.end(), ranked.begin(), ranked.end());
  return options;
}

TEST(WeightFile, UsageErrors) {
  struct usageCase {
    std::vector<std::string> options;  // after -i in.csv -o out.txt -d c
    std::string problem;
  };
  const std::vector<usageCase> cases = {
      {{"--weight", "3"}, "--weight needs --weight-file FILE, the file its values go to"},
      {{"--weight-file", "w.txt"}, "--weight-file needs --weight COLUMN, the column of the weights"},
      {{"--weight", "3", "--weight-file", ""}, "--weight-file needs a file name"},
      {{"--weight", "3", "--weight-file", "-"},
       "--weight-file needs a file, not '-': a weight file is cut back to the rows written after "
       "a stop"},
      {{"--qid", "0"}, "columns are numbered from 1, so --qid 0 names none"},
      {{"--qid="}, "--qid takes a column number or name, not ''"},
      {{"--qid", "query"}, "--qid names a column, which needs --header (or give its number)"},
      {{"--qid", "2", "--weight", "2", "--weight-file", "w.txt"},
       "--qid and --weight name the same column: a column is one or the other"},
      {{"--qid", "2", "--ignore", "1,2"}, "--qid 2 is left out by --ignore too"},
      {{"--qid", "2", "--categorical", "3,2", "--category-map", "m.tsv", "--sparse"},
       "--qid 2 is named by --categorical too: a column is one or the other"},
      {{"--header", "--label", "w", "--weight", "w", "--weight-file", "w.txt"},
       "--weight w is the label's column too (--label): a column is one or the other"},
  };
  for (const usageCase& c : cases) {
    SCOPED_TRACE(c.problem);
    const auto folder = freshDirectory("delim2svm-weight-usage");
    writeFile(*folder / "in.csv", "1,2,3\n");
    writeFile(*folder / "out.txt", "before\n");
    std::vector<std::string> options = {"-i", "in.csv", "-o", "out.txt", "-d", "c"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const auto [out, err, status, peakKiB, timedOut] =
        runProgram(command(options), std::nullopt, *folder);
    EXPECT_EQ(status, 64);
    EXPECT_EQ(err, "delim2svm: " + c.problem + "\nTry 'delim2svm --help'.\n");
    EXPECT_EQ(readFile(*folder / "out.txt"), "before\n");
    EXPECT_FALSE(fs::exists(*folder / "w.txt"));
  }
}

// A map or side file that is the input, the output or another of them, by
// any name, is refused before any file is written: the output and a weight
// file that existed keep what they held.
TEST(WeightFile, FilesThatAreOneFile) {
  struct sameCase {
    const char* name;
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<sameCase> cases = {
      {"the input", {"-i", "in.csv", "-o", "out.txt", "--weight-file", "./in.csv"},
       "The weight file \"./in.csv\" is the input file"},
      {"the output", {"-i", "in.csv", "-o", "out.txt", "--weight-file", "link"},
       "The weight file \"link\" is the output file"},
      {"an output that is new", {"-i", "in.csv", "-o", "new.txt", "--weight-file", "./new.txt"},
       "The weight file \"./new.txt\" is the output file"},
      {"the label map",
       {"-i", "in.csv", "-o", "out.txt", "--weight-file", "map.tsv", "--label-map", "map.tsv"},
       "The weight file \"map.tsv\" is the label map"},
      {"a label map that is new",
       {"-i", "in.csv", "-o", "out.txt", "--weight-file", "new.tsv", "--label-map", "./new.tsv"},
       "The weight file \"new.tsv\" is the label map"},
      {"standard input", {"-i", "-", "-o", "out.txt", "--weight-file", "in.csv"},
       "The weight file \"in.csv\" is the input file"},
  };
  for (const sameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = freshDirectory("delim2svm-weight-same");
    writeFile(*folder / "in.csv", "1,2,0.5,3\n");
    writeFile(*folder / "out.txt", "before\n");
    writeFile(*folder / "map.tsv", "1\tgood\n");
    fs::create_symlink("out.txt", *folder / "link");
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"-d", "c", "--qid", "2", "--weight", "3"});
    std::vector<std::string> words = shell("exec \"$0\" \"$@\" < in.csv");
    words.insert(words.end(), options.begin(), options.end());
    const auto run = runProgram(words, std::nullopt, *folder);
    EXPECT_EQ(std::get<2>(run), 1);
    EXPECT_EQ(std::get<1>(run), "delim2svm: " + c.message + "\n");
    EXPECT_EQ(readFile(*folder / "out.txt"), "before\n");
    EXPECT_EQ(readFile(*folder / "in.csv"), "1,2,0.5,3\n");
    EXPECT_EQ(readFile(*folder / "map.tsv"), "1\tgood\n");
  }
}

// Waits until the file holds at least `count` lines, or a minute has passed.
std::string awaitLines(const fs::path& file, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::string now = readFile(file);
  while ((now == "<missing>" || lines(now) < count) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    now = readFile(file);
  }
  return now;
}

// The weight file must be a regular file, and one run writes it at a time:
// a second run that names it while the first writes it is refused before
// its output is touched, and the first goes on.
TEST(WeightFile, OneRunAtATimeAndRegularFilesOnly) {
  if (programIsWindows()) GTEST_SKIP() << "FIFOs are POSIX";
  const auto folder = freshDirectory("delim2svm-weight-shared");
  writeFile(*folder / "in.csv", "1,7,0.5,3\n");
  writeFile(*folder / "out.txt", "before\n");
  ASSERT_EQ(mkfifo((*folder / "fifo").c_str(), 0600), 0);
  const auto refused = runProgram(command({"-i", "in.csv", "-o", "out.txt", "-d", "c", "--weight",
                                           "3", "--weight-file", "fifo"}),
                                  std::nullopt, *folder);
  EXPECT_EQ(std::get<2>(refused), 1);
  EXPECT_EQ(std::get<1>(refused),
            "delim2svm: The weight file \"fifo\" is a FIFO, a pipe or a socket; it must be a "
            "regular file\n");
  EXPECT_EQ(readFile(*folder / "out.txt"), "before\n");

  // The first run waits for its input on the FIFO, its weight file locked.
  const int feed = open((*folder / "fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_NE(feed, -1);
  std::vector<std::string> words =
      shell("exec \"$0\" -i fifo -o first.svm -d c --weight 3 --weight-file w.txt");
  const pid_t first = fork();
  if (first == 0) {
    if (chdir(folder->c_str()) != 0) _exit(127);
    execv(words[0].c_str(), std::vector<char*>{words[0].data(), words[1].data(), words[2].data(),
                                               words[3].data(), nullptr}
                                .data());
    _exit(127);
  }
  const std::string row = "1,7,0.25,3\n";
  ASSERT_EQ(write(feed, row.data(), row.size()), static_cast<ssize_t>(row.size()));
  EXPECT_EQ(awaitLines(*folder / "w.txt", 1), "0.25\n");
  const auto second = runProgram(command({"-i", "in.csv", "-o", "out.txt", "-d", "c", "--weight",
                                          "3", "--weight-file", "w.txt"}),
                                 std::nullopt, *folder);
  EXPECT_EQ(std::get<2>(second), 1);
  EXPECT_EQ(std::get<1>(second),
            "delim2svm: The weight file \"w.txt\" is being written by another run\n");
  EXPECT_EQ(readFile(*folder / "out.txt"), "before\n");
  close(feed);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFile(*folder / "first.svm"), "1 1:7 2:3\n");
  EXPECT_EQ(readFile(*folder / "w.txt"), "0.25\n");
}

// A ranking export: the rows with their query ids, the weights a line each;
// an existing weight file is overwritten, as the output is, but only once
// the run gets as far as the output.
TEST(WeightFile, RowsAndWeights) {
  const auto folder = freshDirectory("delim2svm-weight-rows");
  writeFile(*folder / "in.csv",
            "relevance,query,weight,price,stars\n2,1,1.5,9.99,4\n0,1,0.5,12,0\n1,2,1,3.5,5\n");
  writeFile(*folder / "w.txt", "old weights\nof another run\n");
  const auto refused = runProgram(command({"-i", "none.csv", "-o", "out.txt", "-d", "c", "--qid",
                                           "2", "--weight", "3", "--weight-file", "w.txt"}),
                                  std::nullopt, *folder);
  EXPECT_EQ(std::get<2>(refused), 1);
  EXPECT_EQ(readFile(*folder / "w.txt"), "old weights\nof another run\n");
  for (const char* way : {"-b", "-u"}) {
    const auto [out, err, status, peakKiB, timedOut] =
        runProgram(command({way, "-i", "in.csv", "-o", "-", "-d", "c", "--header", "--qid",
                            "query", "--weight", "weight", "--weight-file", "w.txt", "-s"}),
                   std::nullopt, *folder);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "2 qid:1 1:9.99 2:4\n0 qid:1 1:12\n1 qid:2 1:3.5 2:5\n");
    EXPECT_EQ(readFile(*folder / "w.txt"), "1.5\n0.5\n1\n");
  }
}

// Every way of writing and every count of threads gives the same bytes in
// both files, and a stop leaves as many weight lines as rows.
TEST(WeightFile, SameBytesOnThreadsAndInBlocks) {
  const auto folder = freshDirectory("delim2svm-weight-threads");
  const std::string many = rankingRows(60000);
  writeFile(*folder / "in.csv", many);
  writeFile(*folder / "bad.csv", many + "1,x,1,2,3\n" + rankingRows(10));
  for (const char* input : {"in.csv", "bad.csv"}) {
    std::string rows;
    std::string weights;
    for (const std::vector<std::string>& way :
         {std::vector<std::string>{"-u", "-j", "1"}, {"-b", "-j", "1"}, {"-u", "-j", "3"},
          {"-b", "-j", "3"}, {"-b", "-j", "4", "-i", "-"}}) {
      SCOPED_TRACE(std::string(input) + ", " + way[0] + " -j " + way[2]);
      std::vector<std::string> options = rankedWith(way);
      if (way.size() == 3) options.insert(options.end(), {"-i", input});
      options.insert(options.end(), {"-o", "out.svm"});
      const auto [out, err, status, peakKiB, timedOut] = runProgram(
          command(options), way.size() == 3 ? std::nullopt : std::optional(readFile(*folder / input)),
          *folder);
      EXPECT_EQ(status, input == std::string("in.csv") ? 0 : 1) << err;
      const std::string file = readFile(*folder / "out.svm");
      const std::string weightFile = readFile(*folder / "w.txt");
      EXPECT_EQ(lines(file), 60000u);
      EXPECT_EQ(lines(weightFile), lines(file));
      if (rows.empty()) {
        rows = file;
        weights = weightFile;
      }
      EXPECT_TRUE(file == rows);
      EXPECT_TRUE(weightFile == weights);
    }
  }
}

// A write that fails part way (past the file-size limit of ulimit -f, 512
// KiB or 1 MiB whichever unit the shell counts in: blocks of rows and more),
// on the output or on the weight file: both end at their last whole line,
// with as many lines each, whichever file failed.
TEST(WeightFile, AFailedWriteKeepsTheFilesInStep) {
  if (programIsWindows()) GTEST_SKIP() << "Windows has no file-size limit";
  struct fullCase {
    const char* name;
    std::string input;
    const char* output;  // the options after the input
    const char* failing;
  };
  const std::vector<fullCase> cases = {
      {"the output fills first", rankingRows(60000), "-o out.svm", "file named \"out.svm\""},
      {"the weight file fills first", rankingRows(60000, 40), "-o out.svm",
       "the weight file \"w.txt\""},
      {"standard output, the weight file first", rankingRows(60000, 40), "-o - > out.svm",
       "the weight file \"w.txt\""},
  };
  for (const fullCase& c : cases) {
    for (const char* const way : {"-u", "-b", "-j 3 -u", "-j 3"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + way);
      const auto folder = freshDirectory("delim2svm-weight-full");
      writeFile(*folder / "in.csv", c.input);
      const auto [out, err, status, peakKiB, timedOut] = runProgram(
          shell("ulimit -f 1024 && exec \"$0\" " + std::string(way) +
                " -i in.csv -d c --qid 2 --weight 3 --weight-file w.txt " + c.output),
          std::nullopt, *folder);
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err, std::string("delim2svm: Unable to write to ") + c.failing +
                         ": File too large\n");
      const std::string rows = readFile(*folder / "out.svm");
      const std::string weights = readFile(*folder / "w.txt");
      EXPECT_GT(lines(rows), 0u);
      EXPECT_EQ(lines(weights), lines(rows));
      EXPECT_TRUE(rows.empty() || rows.back() == '\n');
      EXPECT_TRUE(weights.empty() || weights.back() == '\n');
    }
  }
}

// Rows fed through a FIFO that stays open, the last cut short: once Ctrl-C,
// the terminate or the hangup signal ends the run, both files hold a line
// for each complete row, written a row at a time or in blocks, on one
// thread or three.
TEST(WeightFile, SignalsLeaveTheFilesInStep) {
  if (programIsWindows()) GTEST_SKIP() << "signals and FIFOs are POSIX";
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    for (const std::vector<std::string>& way :
         {std::vector<std::string>{"-u", "-j", "1"}, {"-b", "-j", "1"}, {"-u", "-j", "3"},
          {"-b", "-j", "3"}}) {
      SCOPED_TRACE(std::string(strsignal(number)) + ", " + way[0] + " -j " + way[2]);
      const auto folder = freshDirectory("delim2svm-weight-signal");
      const fs::path fifo = *folder / "fifo";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      const int feed = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_NE(feed, -1);
      std::vector<std::string> words = command(rankedWith(way));
      words.insert(words.end(), {"-i", "fifo", "-o", "out.svm"});
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      const std::string err = (*folder / "stderr").string();
      const pid_t child = fork();
      if (child == 0) {
        for (const int caught : {SIGINT, SIGTERM, SIGHUP}) signal(caught, SIG_DFL);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        if (chdir(folder->c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
      }
      const std::string fed = rankingRows(500) + "1,2,0.5";
      ASSERT_EQ(write(feed, fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
      EXPECT_EQ(lines(awaitLines(*folder / "out.svm", 500)), 500u);
      kill(child, number);
      int status = 0;
      for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited == 6000) kill(child, SIGKILL);
        std::this_thread::sleep_for(10ms);
      }
      close(feed);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
      EXPECT_EQ(lines(readFile(*folder / "out.svm")), 500u);
      EXPECT_EQ(lines(readFile(*folder / "w.txt")), 500u);
      EXPECT_EQ(readFile(*folder / "stderr"), "");
    }
  }
}

}  // namespace
