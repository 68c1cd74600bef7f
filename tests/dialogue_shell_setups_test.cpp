// Set-ups a shell makes, end to end (end_to_end.h): the program started by
// /bin/sh running script, in which "$@" is the command that starts the
// program.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "end_to_end.h"

namespace {

namespace fs = std::filesystem;

// The program started in folder by /bin/sh running script, with "$@" the
// command that starts it.
programRun runThroughShell(const fs::path& folder, const std::string& script,
                           const std::optional<std::string>& typed,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  std::vector<std::string> command = {"/bin/sh", "-c", script, "sh"};
  for (const std::string& word : programCommand()) command.push_back(word);
  return runProgram(command, typed, folder, timeout);
}

void makeFifo(const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << file; }

// count rows "i,2i,3i" (or with blanks), each written "i 1:2i 2:3i", and the
// progress lines of that many rows.
std::tuple<std::string, std::string, std::string> manyRows(int count, char delimiter) {
  std::string input;
  std::string file;
  std::string progress;
  for (int i = 1; i <= count; ++i) {
    const std::string a = std::to_string(i);
    const std::string b = std::to_string(2 * i);
    const std::string c = std::to_string(3 * i);
    input += delimiter == 'c' ? a + "," + b + "," + c + "\n" : a + " " + b + "\t" + c + "\n";
    file += a + " 1:" + b + " 2:" + c + "\n";
    if (i % 100 == 0) progress += "Reading Row: " + a + "..\n";
  }
  return {input, file, progress};
}

// Standard input named as the input file: the rows follow the answers on
// standard input, after the line of the last answer, and every row is
// converted, by whatever name standard input is reached and whatever it is.
// 1000 rows are far more than what reading the answers takes ahead.
TEST(StandardInputAsInput, EveryRowConverted) {
  // Windows has no names for standard input that a pipe could be opened by;
  // and Wine cannot tell which file a standard input handed over from Linux
  // is, so the program under it cannot know a file named as the input for
  // its standard input either.
  if (programIsWindows()) GTEST_SKIP() << "no /dev/stdin, and Wine cannot tell which file "
                                          "standard input is";
  // name, delimiter, the verification answer's line
  const std::vector<std::tuple<std::string, char, std::string>> cases = {
      {"/dev/stdin", 'c', "n"},
      {"/dev/stdin", 's', "n"},
      {"/dev/fd/0", 'c', "n"},
      {"/dev/fd/0", 's', "n and the rest of this line"},
  };
  for (const auto& [name, delimiter, verify] : cases) {
    SCOPED_TRACE(name + " " + delimiter);
    const auto [input, file, progress] = manyRows(1000, delimiter);
    const auto folder = freshDirectory("delim2svm-e2e");
    const programRun run = runDelim2svm(
        *folder, join({"out.svm\n", name, "\n2\nn\n", std::string(1, delimiter), "\n", verify,
                       "\n", input}));
    expectCompleted(run, progress);
    EXPECT_EQ(readFile(*folder / "out.svm"), file);
  }

  // Standard input a regular file, named by its own name; the rows after the
  // answers begin with a byte order mark, which is skipped.
  const auto [input, file, progress] = manyRows(1000, 'c');
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "script.txt", "out.svm\nscript.txt\n2\nn\nc\nn\n\xef\xbb\xbf" + input);
  expectCompleted(runThroughShell(*folder, "exec \"$@\" < script.txt", std::nullopt), progress);
  EXPECT_EQ(readFile(*folder / "out.svm"), file);
}

// The output file named again as the input, where there is no ordinary path
// to compare: a FIFO (a reader is there, so that the output opens) and
// standard output (a pipe here). Read while it is written, either would wait
// for ever; each is refused as the output file, and the run goes on.
TEST(InputFile, OutputOfAnyKindIsRefused) {
  if (programIsWindows()) GTEST_SKIP() << "Windows has neither FIFOs nor /dev/stdout";
  const std::string afterRefusal = join({inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
                                         verifyPrompt});
  {
    const auto folder = freshDirectory("delim2svm-e2e");
    makeFifo(*folder / "rows");
    writeFile(*folder / "in.txt", "1 2 3\n");
    const programRun run = runThroughShell(
        *folder, "cat rows > got.txt & exec \"$@\"", "rows\nrows\nin.txt\n2\nn\ns\nn\n",
        std::chrono::seconds(20));
    expectRun(run,
              join({banner, outputPrompt, inputPrompt, "File named rows is the output file\n",
                    "Please try again.\n", afterRefusal, completeLine, pauseLine}),
              "", 0);
    EXPECT_EQ(readFile(*folder / "got.txt"), "1 1:2 2:3\n");
  }
  {
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", "1 2 3\n");
    const programRun run =
        runProgram({DELIM2SVM_BINARY}, "/dev/stdout\n/dev/stdout\nin.txt\n2\nn\ns\nn\n",
                   *folder, std::chrono::seconds(20));
    expectRun(run,
              join({banner, outputPrompt, inputPrompt,
                    "File named /dev/stdout is the output file\n", "Please try again.\n",
                    afterRefusal, "1 1:2 2:3\n", completeLine, pauseLine}),
              "", 0);
  }
}

// Writes that fail where the system would send a signal (SIGPIPE: the
// output a FIFO whose reader has left; SIGXFSZ: past the file-size limit)
// are reported like any failed write: the message, the pause, exit status 1.
TEST(OutputFile, WritesFailWithAMessageNotASignal) {
  if (programIsWindows()) GTEST_SKIP() << "Windows has neither FIFOs nor file-size limits";
  const auto [input, file, progress] = manyRows(20000, 's');
  {
    // The reader leaves after 10 bytes; the rows are far more than a pipe
    // holds.
    const auto folder = freshDirectory("delim2svm-e2e");
    makeFifo(*folder / "rows");
    writeFile(*folder / "in.txt", input);
    const auto [out, err, status, peakKiB, timedOut] =
        runThroughShell(*folder, "head -c 10 rows > /dev/null & exec \"$@\"",
                        "rows\nin.txt\n2\nn\ns\nn\n", std::chrono::seconds(20));
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(err, "Unable to write to file named rows: Broken pipe\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.starts_with(dialogue()) && out.ends_with(pauseLine)) << out;
  }
  {
    // ulimit -f 1: the file may hold 512 or 1024 bytes, whichever unit the
    // shell counts in. The row the limit cut is taken back out: the file
    // ends at the last row written whole.
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", input);
    const auto [out, err, status, peakKiB, timedOut] = runThroughShell(
        *folder, "ulimit -f 1 && exec \"$@\"", "out.txt\nin.txt\n2\nn\ns\nn\n");
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(err, "Unable to write to file named out.txt: File too large\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.starts_with(dialogue()) && out.ends_with(pauseLine)) << out;
    const std::string written = readFile(*folder / "out.txt");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n');
    const std::size_t limit = written.size() <= 512 ? 512 : 1024;
    const std::size_t nextRow = file.find('\n', written.size()) + 1 - written.size();
    EXPECT_GT(written.size() + nextRow, limit) << "a whole row more would have fit";
    EXPECT_TRUE(file.starts_with(written));
  }
}

// A console that cannot be written to (standard output closed, or a pipe
// whose reader has left) does not stop the conversion: the rows still reach
// the file, and the run ends as it would have.
TEST(OutputFile, ConsoleWriteFailuresDoNotStopTheConversion) {
  const auto [input, file, progress] = manyRows(250, 'c');
  for (const std::string script : {
           "exec \"$@\" >&-",
           // The console is a FIFO whose only reader closes before the
           // program starts.
           "mkfifo console && exec 3<>console && exec >console 3<&- && exec \"$@\"",
       }) {
    SCOPED_TRACE(script);
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", input);
    expectRun(runThroughShell(*folder, script, answers("2", 'n', 'c'), std::chrono::seconds(20)),
              "", "", 0);
    EXPECT_EQ(readFile(*folder / "out.txt"), asWritten(file));
  }
}

// A name longer than the system's path limit (4096 bytes; 32767 on Windows)
// cannot be opened: a failed attempt that shows the name up to the limit and
// "...", the rest of its line dropped. Memory does not follow the length of
// the line.
TEST(FileNames, LongerThanThePathLimit) {
  const std::string limit(programIsWindows() ? 32767 : 4096, 'n');
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1 2 3\n");
  // The answers come from a file: a test that held them in memory would
  // lend the program its own size, since the peak counts from the fork.
  const std::string chunk(std::size_t{1} << 20, 'n');
  writeLongFile(*folder / "answers.txt", join({chunk, "\nout.txt\n"}), chunk, hundredMegabytes,
                join({"\n", limit, "\n", limit, "x\n", "in.txt\n2\nn\ns\ny\n"}));
  const programRun run = runThroughShell(*folder, "exec \"$@\" < answers.txt", std::nullopt);
  expectRun(run,
            join({banner, outputPrompt, "Unable to create file named ", limit, "...\n",
                  "Please try again.\n", outputPrompt,
                  inputPrompt, "Unable to open file named ", limit, "...\n", "Please try again.\n",
                  inputPrompt, "Unable to open file named ", limit, "\n", "Please try again.\n",
                  inputPrompt, "Unable to open file named ", limit, "...\n", "Please try again.\n",
                  inputPrompt, countPrompt, zeroPrompt, delimiterMenu, verifyPrompt,
                  summary(join({"Output: out.txt  Input: ", limit, "...  Input: ", limit,
                                "  Input: ", limit, "...  Input: in.txt"}),
                          "2", "No"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
  expectSmallPeak(std::get<3>(run), 's');
}

// An answer line that never ends (/dev/zero as standard input): the program
// reads on, but its memory stays as small as a short run's.
TEST(FileNames, EndlessLine) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] = runThroughShell(
      *folder, "exec \"$@\" < /dev/zero", std::nullopt, std::chrono::seconds(3));
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(out, asWritten(join({banner, outputPrompt})));
  expectSmallPeak(peakKiB, 's');
}

}  // namespace
