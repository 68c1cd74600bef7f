// File names in any script, and a Ctrl-Z byte in the input, end to end: in
// the command (its arguments) and in the dialogue (its answers on a pipe).
// Every system gives the same rows, messages and exit status; the suite is
// run against the Windows build under Wine too (tests/run_windows_tests,
// with LANG=C.UTF-8: Wine reads the command line and the Linux names of
// files in the locale's character set, and takes Windows-1252 as the ANSI
// code page then).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "end_to_end.h"

namespace {

namespace fs = std::filesystem;

// Names in three scripts (Latin, Han, Cyrillic), in UTF-8.
const std::string input = "\xc3\xa9\xe6\x97\xa5\xe6\x9c\xac\xd0\x96.csv";         // é日本Ж.csv
const std::string output = "\xc3\xbc\xe6\x97\xa5\xe6\x9c\xac\xd0\x96.svm";        // ü日本Ж.svm
const std::string missing = "n\xc3\xb6\xe6\x97\xa5\xe6\x9c\xac\xd0\x96.csv";      // nö日本Ж.csv
const std::string noFolder = "\xd0\xbd\xd0\xb5\xd1\x82/\xc3\xbc.svm";               // нет/ü.svm

const std::string rows = "1,2,3\n0,4,5\n";
const std::string converted = "1 1:2 2:3\n-1 1:4 2:5\n";

programRun runCommand(const fs::path& folder, const std::vector<std::string>& options,
                      const std::optional<std::string>& typed = std::nullopt) {
  std::vector<std::string> command = programCommand();
  command.insert(command.end(), options.begin(), options.end());
  return runProgram(command, typed, folder);
}

// The command's messages are checked only for the name in them, shown as it
// was given: the words around it are the command's own.
void expectFailedNaming(const programRun& run, const std::string& name) {
  const auto& [out, err, status, peakKiB, timedOut] = run;
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find(name), std::string::npos) << err;
}

TEST(Names, InThreeScriptsInTheCommand) {
  const auto folder = freshDirectory("delim2svm-names");
  writeFile(*folder / input, rows);
  expectRun(runCommand(*folder, {"-i", input, "-o", output, "-n", "2", "-d", "c", "-z"}), "", "",
            0);
  EXPECT_EQ(readFile(*folder / output), asWritten(converted));
  // In a folder of such a name too.
  const std::string data = "\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5";  // данные
  fs::create_directory(*folder / data);
  writeFile(*folder / data / input, rows);
  expectRun(runCommand(*folder, {"-i", data + "/" + input, "-o", data + "/" + output, "-n", "2",
                                 "-d", "c", "-z"}),
            "", "", 0);
  EXPECT_EQ(readFile(*folder / data / output), asWritten(converted));

  expectFailedNaming(runCommand(*folder, {"-i", missing, "-o", "out.txt", "-n", "2", "-d", "c"}),
                     missing);
  EXPECT_FALSE(fs::exists(*folder / "out.txt"));
  expectFailedNaming(runCommand(*folder, {"-i", input, "-o", noFolder, "-n", "2", "-d", "c"}),
                     noFolder);
}

TEST(Names, InThreeScriptsInTheDialogue) {
  const auto folder = freshDirectory("delim2svm-names");
  writeFile(*folder / input, rows);
  const programRun run =
      runDelim2svm(*folder, output + "\n" + missing + "\n" + input + "\n2\ny\nc\ny\n");
  expectRun(run,
            join({banner, outputPrompt, inputPrompt, "Unable to open file named ", missing,
                  "\nPlease try again.\n", inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
                  verifyPrompt,
                  summary("Output: " + output + "  Input: " + missing + "  Input: " + input, "2",
                          "Yes"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / output), asWritten(converted));
}

// A name on a pipe that is not valid UTF-8 is in the ANSI code page on
// Windows (Windows-1252 under Wine here: E9 is é, FC is ü); elsewhere the
// bytes are the name. Either way it opens its file, and the summary shows it
// as the program holds it: UTF-8 on Windows, the bytes elsewhere.
TEST(Names, NotUtf8OnAPipe) {
  const bool windows = programIsWindows();
  const std::string inputBytes = "caf\xe9.csv";
  const std::string outputBytes = "\xfc.svm";
  const std::string inputName = windows ? "caf\xc3\xa9.csv" : inputBytes;
  const std::string outputName = windows ? "\xc3\xbc.svm" : outputBytes;
  const auto folder = freshDirectory("delim2svm-names");
  writeFile(*folder / inputName, rows);
  const programRun run = runDelim2svm(*folder, outputBytes + "\n" + inputBytes + "\n2\ny\nc\ny\n");
  expectRun(run,
            join({dialogue(), summary("Output: " + outputName + "  Input: " + inputName, "2", "Yes"),
                  completeLine, pauseLine}),
            "", 0);
  EXPECT_EQ(readFile(*folder / outputName), asWritten(converted));
}

// Ctrl-Z (0x1A) is a byte like any other, in a file and on a pipe: the comma
// conversion copies it, and every row after it is read; the space one ends
// a number before it and stops there, as at any text that is no number.
TEST(Bytes, CtrlZInTheCommand) {
  const std::string notANumber =
      R"(delim2svm: Row 3, value 1: "\x1A" is not a number; the rest of the input was not converted.)"
      "\n";
  struct ctrlZCase {
    const char* name;
    std::string input;
    const char* delimiter;
    std::string rows;
    std::string err;
    int status;
  };
  const std::vector<ctrlZCase> cases = {
      {"comma, inside a row", "1,2,3\n4,5,6\x1a\n7,8,9\n", "c",
       "1 1:2 2:3\n4 1:5 2:6\x1a\n7 1:8 2:9\n", "", 0},
      {"comma, first byte", "\x1a" "1,2,3\n4,5,6\n", "c", "\x1a" "1 1:2 2:3\n4 1:5 2:6\n", "", 0},
      {"comma, a line of its own", "1,2,3\n\x1a\n", "c", "1 1:2 2:3\n\x1a\n ",
       "delim2svm: The input ended inside row 2, after 1 of 3 values.\n", 1},
      {"space", "1 2 3\n4 5 6\x1a\n7 8 9\n", "s", "1 1:2 2:3\n4 1:5 2:6\n", notANumber, 1},
  };
  for (const ctrlZCase& c : cases) {
    for (const bool onAPipe : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (onAPipe ? ", on a pipe" : ", in a file"));
      const auto folder = freshDirectory("delim2svm-ctrl-z");
      writeFile(*folder / "in.txt", c.input);
      if (onAPipe) {
        // The rows to standard output.
        expectRun(runCommand(*folder, {"-i", "-", "-o", "-", "-n", "2", "-d", c.delimiter,
                                       "--rows-by-count", "--no-check"},
                             c.input),
                  c.rows, c.err, c.status);
      } else {
        expectRun(runCommand(*folder, {"-i", "in.txt", "-o", "out.txt", "-n", "2", "-d",
                                       c.delimiter, "--rows-by-count", "--no-check"}),
                  "", c.err, c.status);
        EXPECT_EQ(readFile(*folder / "out.txt"), asWritten(c.rows));
      }
    }
  }
}

}  // namespace
