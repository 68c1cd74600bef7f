// The output file named in the dialogue, end to end (end_to_end.h): names
// that cannot be created or hold a NUL byte, old contents kept until the
// conversion, a full device.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "end_to_end.h"

namespace {

namespace fs = std::filesystem;

// A name that cannot be created: the message, and the output prompt again.
TEST(OutputFile, CannotBeCreated) {
  const auto folder = freshDirectory("delim2svm-e2e");
  fs::create_directory(*folder / "sub");
  writeFile(*folder / "in.txt", "1 2 3\n");
  const programRun run =
      runDelim2svm(*folder, "missing/out.txt\nsub\n\nout.txt\nin.txt\n2\nn\ns\ny\n");
  expectRun(run,
            join({banner, outputPrompt, "Unable to create file named missing/out.txt\n",
                  "Please try again.\n", outputPrompt, "Unable to create file named sub\n",
                  "Please try again.\n", outputPrompt, "Unable to create file named \n",
                  "Please try again.\n", outputPrompt, inputPrompt, countPrompt, zeroPrompt,
                  delimiterMenu, verifyPrompt,
                  summary("Output: out.txt  Input: in.txt", "2", "No"), completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
  EXPECT_FALSE(fs::exists(*folder / "missing"));
}

// A NUL byte in a name would make the open use only the part before it and
// empty or read some other file: such names are refused like any other that
// cannot be opened.
TEST(FileNames, NulByteIsRefused) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1 2 3\n");
  writeFile(*folder / "out", "must stay\n");
  const std::string out0 = std::string("out\0.txt", 8);
  const std::string in0 = std::string("in.txt\0x", 8);
  const programRun run =
      runDelim2svm(*folder, out0 + "\nout.txt\n" + in0 + "\nin.txt\n2\nn\ns\ny\n");
  expectRun(run,
            join({banner, outputPrompt, "Unable to create file named ", out0, "\n",
                  "Please try again.\n", outputPrompt, inputPrompt, "Unable to open file named ",
                  in0, "\n", "Please try again.\n", inputPrompt, countPrompt, zeroPrompt,
                  delimiterMenu, verifyPrompt,
                  summary("Output: out.txt  Input: " + in0 + "  Input: in.txt", "2", "No"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / "out"), "must stay\n");
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("1 1:2 2:3\n"));
}

// An existing output file keeps its contents through the dialogue and is
// emptied when the conversion begins: a dialogue cut short leaves it as it
// was, and so does naming it by mistake, then again as the input.
TEST(OutputFile, OldContentsKeptUntilTheConversion) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const std::string old = "old rows that must go\n1 1:2\n";
  writeFile(*folder / "in.txt", "");
  writeFile(*folder / "out.txt", old);
  expectCompleted(runDelim2svm(*folder, answers("2", 'n', 's')));
  EXPECT_EQ(readFile(*folder / "out.txt"), "");

  writeFile(*folder / "out.txt", old);
  expectRun(runDelim2svm(*folder, "out.txt\n"), join({banner, outputPrompt, inputPrompt}),
            inputEndedLine, 2);
  EXPECT_EQ(readFile(*folder / "out.txt"), old);

  const std::string data = "1,2,3\n4,5,6\n";
  writeFile(*folder / "data.csv", data);
  expectRun(runDelim2svm(*folder, "data.csv\ndata.csv\n"),
            join({banner, outputPrompt, inputPrompt, "File named data.csv is the output file\n",
                  "Please try again.\n", inputPrompt}),
            inputEndedLine, 2);
  EXPECT_EQ(readFile(*folder / "data.csv"), data);
}

// A write that fails: the reason on standard error, the pause, exit status 1.
TEST(OutputFile, DeviceFull) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  for (const auto& [delimiter, input] :
       std::vector<std::pair<char, std::string>>{{'s', "1 2 3\n4 5 6\n"}, {'c', "1,2,3\n4,5,6\n"}}) {
    SCOPED_TRACE(delimiter);
    const auto folder = freshDirectory("delim2svm-e2e");
    writeFile(*folder / "in.txt", input);
    const programRun run = runDelim2svm(
        *folder, join({"/dev/full\nin.txt\n2\nn\n", std::string(1, delimiter), "\nn\n"}));
    expectRun(run, join({dialogue(), pauseLine}),
              "Unable to write to file named /dev/full: No space left on device\n", 1);
  }
}

}  // namespace
