// The input file named in the dialogue, end to end (end_to_end.h): the
// output file named again, folders, failed reads, names taken whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "end_to_end.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The output file, however spelled, is refused as the input: a failed
// attempt, kept in the record of names.
TEST(InputFile, NamedAsTheOutput) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1 2 3\n");
  writeFile(*folder / "out.txt", "old\n");
  fs::create_hard_link(*folder / "out.txt", *folder / "hard.txt");
  fs::create_symlink("out.txt", *folder / "soft.txt");
  const std::string absolute = (*folder / "out.txt").string();
  const programRun run = runDelim2svm(
      *folder, join({"out.txt\nout.txt\n./out.txt\n", absolute, "\nhard.txt\nsoft.txt\nin.txt\n",
                     "2\nn\ns\ny\n"}));
  std::string console = join({banner, outputPrompt});
  for (const std::string& name : {"out.txt"s, "./out.txt"s, absolute, "hard.txt"s, "soft.txt"s}) {
    console += join({inputPrompt, "File named ", name, " is the output file\n", "Please try again.\n"});
  }
  console += join({inputPrompt, countPrompt, zeroPrompt, delimiterMenu, verifyPrompt,
                   summary(join({"Output: out.txt  Input: out.txt  Input: ./out.txt  Input: ",
                                 absolute, "  Input: hard.txt  Input: soft.txt  Input: in.txt"}),
                           "2", "No"),
                   completeLine, pauseLine});
  expectRun(run, console, "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
}

// The record of names keeps the first 100 input names and the last one,
// the one that opened; a single entry counts the names between, so that
// endless refused names (`yes | delim2svm`) do not grow it. Up to 101 names
// it holds every one.
TEST(InputFile, ManyRefusedNames) {
  // refused names before in.txt, the entry for the names left out
  for (const auto& [refused, leftOut] : std::vector<std::pair<int, std::string>>{
           {99, ""}, {100, ""}, {101, "  Input: ... (1 more)"}, {5000, "  Input: ... (4900 more)"}}) {
    SCOPED_TRACE(refused);
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", "1 2 3\n");
    std::string typed = "out.txt\n";
    std::string console = join({banner, outputPrompt});
    std::string files = "Output: out.txt";
    for (int i = 1; i <= refused; ++i) {
      const std::string name = "no" + std::to_string(i);
      typed += name + "\n";
      console += join({inputPrompt, "Unable to open file named ", name, "\n", "Please try again.\n"});
      if (i <= 100) files += "  Input: " + name;
    }
    files += leftOut + "  Input: in.txt";
    console += join({inputPrompt, countPrompt, zeroPrompt, delimiterMenu, verifyPrompt,
                     summary(files, "2", "No"), completeLine, pauseLine});
    expectRun(runDelim2svm(*folder, typed + "in.txt\n2\nn\ns\ny\n"), console, "", 0);
    EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
  }
}

// A folder opens but cannot be read: an ordinary failed attempt.
TEST(InputFile, Directory) {
  const auto folder = freshDirectory("delim2svm-e2e");
  fs::create_directory(*folder / "sub");
  writeFile(*folder / "in.txt", "1 2 3\n");
  const programRun run = runDelim2svm(*folder, "out.txt\nsub\nsub/\n.\n/\nin.txt\n2\nn\ns\nn\n");
  std::string console = join({banner, outputPrompt});
  for (const char* name : {"sub", "sub/", ".", "/"}) {
    console += join({inputPrompt, "Unable to open file named ", name, "\n", "Please try again.\n"});
  }
  console += join({inputPrompt, countPrompt, zeroPrompt, delimiterMenu, verifyPrompt,
                   completeLine, pauseLine});
  expectRun(run, console, "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
}

// A read of the input that fails: the reason on standard error, the pause,
// exit status 1. Reading the program's own memory from address 0 fails.
TEST(InputFile, ReadFails) {
  if (!fs::exists("/proc/self/mem")) {
    GTEST_SKIP() << "no /proc/self/mem on this system";
  }
  // Wine reports the failed read of its own memory as an invalid argument.
  const std::string reason = programIsWindows() ? "Invalid argument" : "Input/output error";
  for (const char delimiter : {'s', 'c'}) {
    SCOPED_TRACE(delimiter);
    const auto folder = freshDirectory("delim2svm-e2e");
    const programRun run = runDelim2svm(
        *folder, join({"out.txt\n/proc/self/mem\n2\nn\n", std::string(1, delimiter), "\nn\n"}));
    expectRun(run, join({dialogue(), pauseLine}),
              "Unable to read file named /proc/self/mem: " + reason + "\n", 1);
    EXPECT_EQ(readFile(*folder / "out.txt"), "");
  }
}

// Names are taken whole: blanks at either end and inside stay.
TEST(InputFile, NamesKeptWhole) {
  if (programIsWindows()) {
    GTEST_SKIP() << "Windows file names can neither end in a blank nor hold a tab";
  }
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / " my data.txt\t", "1 2 3\n");
  const programRun run =
      runDelim2svm(*folder, "my out.txt \nmy data.txt\n my data.txt\t\n2\nn\ns\ny\n");
  expectRun(run,
            join({banner, outputPrompt, inputPrompt, "Unable to open file named my data.txt\n",
                  "Please try again.\n", inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
                  verifyPrompt,
                  summary("Output: my out.txt   Input: my data.txt  Input:  my data.txt\t", "2",
                          "No"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "my out.txt "), asWritten("1 1:2 2:3\n"));
}

}  // namespace
