// The program started with options, as a script or a pipeline starts it: a
// table of command lines, each run in a fresh folder, against the exit
// status, standard output, standard error and the output file afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "command.h"
#include "reference.h"
#include "run_program.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Ends the expected standard error of the usage errors in the tables below. The refusals of
// DELIM2SVM_NUMBER_PATH also exit with 64 but come without this line, so they spell out their text
// in full. The underscore is needed because try is a C++ keyword.
const std::string try_ = "Try 'delim2svm --help'.\n";
// What out.txt holds before each run, so that a run that must not touch it
// shows when it did.
const std::string untouched = "rows from before\n";

// A folder with in.txt (space delimited), in.csv (comma delimited) and
// out.txt as it was before the run.
std::shared_ptr<const fs::path> preparedFolder() {
  // Each call asks for a new folder, and the cases rely on that: several create links, FIFOs or
  // folders under fixed names (two make a FIFO named rows), and mkfifo or ln would fail where the
  // name was left over from an earlier case.
  auto folder = freshDirectory("delim2svm-command");
  // The second row's label is 0 so that -z has something to change. Both input files hold the same
  // numbers, so one expected text serves for either delimiter.
  writeFile(*folder / "in.txt", "1 2 3\n0 4 5\n");
  writeFile(*folder / "in.csv", "1,2,3\n0,4,5\n");
  // The file has to exist before the run: some cases link to it, read from it or append to it, and
  // a run that opens it for writing would empty it, which the changed text then shows.
  writeFile(*folder / "out.txt", untouched);
  return folder;
}

// The words are copied behind the program rather than the program inserted
// before them: GCC 12 warns of a bounds fault that is not there
// (-Warray-bounds) in the insert of a literal, as inlined under the tests'
// precompiled header.
std::vector<std::string> command(const std::vector<std::string>& options) {
  std::vector<std::string> words{DELIM2SVM_BINARY};
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

// A shell line run in the folder, with $0 the program: for redirections
// that the harness's pipes cannot make.
std::vector<std::string> shell(const std::string& line) {
  // With -c, the shell takes the word after the line as $0. The line can then start the program as
  // "$0" with no need to quote its path into the text. Lines that say exec replace the shell by
  // the program, so the status that comes back is the program's own and not one the shell made
  // from it.
  return {"/bin/sh", "-c", line, DELIM2SVM_BINARY};
}

// The tables fill this struct by position. A field added or moved here shifts every case below,
// and out, err and file have the same type, so the compiler would accept them in the wrong order.
// New fields belong at the end, with a default.
struct commandCase {
  const char* name;
  // The whole command line, the program or shell included: made by command(), shell() or onPath(),
  // or written out in full where bash is needed.
  std::vector<std::string> command;
  std::optional<std::string> input;  // standard input; nullopt: none
  // In these tables 0 stands for a finished conversion, an empty input included, 1 for a file or
  // conversion that failed, and 64 for a refused command line or DELIM2SVM_NUMBER_PATH value.
  // Where a case's line ends in an echo of $?, this is the shell's status, and the program's is in
  // err.
  int status;
  std::string out;
  std::string err;
  // The constant untouched says that the run left the file as it was; an empty string says that it
  // was opened for output and got no rows.
  std::string file;  // out.txt afterwards
};

// Runs the cases one after another and checks everything a caller can see of a run. The checks are
// EXPECT and not ASSERT, so one wrong stream does not hide the others, and the later cases still
// run.
void expectCases(const std::vector<commandCase>& cases) {
  for (const commandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so that no case sees the files of the one before. The handle is held
    // until the case's last check, which still reads out.txt from the folder.
    const auto folder = preparedFolder();
    // A structured binding has to name every element, so peakKiB is listed although no check here
    // uses it. The order matters elsewhere too: other tests take the status as std::get<2>,
    // standard output as 0 and standard error as 1.
    const auto [out, err, status, peakKiB, timedOut] = runProgram(c.command, c.input, *folder);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(readFile(*folder / "out.txt"), c.file);
  }
}

// What in.txt and in.csv become with two attributes: the first value of a line is the label and
// the others are numbered from 1, so "1 2 3" gives "1 1:2 2:3".
const std::string spaceRows = "1 1:2 2:3\n0 1:4 2:5\n";
// The same rows with -z: the label 0 is written as -1, while the label 1 stays as it is.
const std::string zeroRows = "1 1:2 2:3\n-1 1:4 2:5\n";

// An option that takes a value takes the next word whatever it starts with, which is how "-i -in"
// names a file. Rows by count ignore line ends: with -n 0 a row is a label and one value, so the
// six values 1 2 3 0 4 5 of in.txt give the rows "1 1:2", "3 1:0" and "4 1:5". An input with no
// rows is no failure: the status is 0, a note is written even with -q, and an output file is left
// empty.
TEST(Command, Conversions) {
  // Each case states both places where rows can go. With a named output, standard output must stay
  // empty; with -o -, out.txt must keep its old text. Rows sent to the wrong place therefore show
  // in two checks.
  expectCases({
      {"short options", command({"-i", "in.txt", "-o", "out.txt", "-n", "2", "-d", "s"}),
       std::nullopt, 0, "", "", spaceRows},
      {"comma, zero labels", command({"-i", "in.csv", "-o", "out.txt", "-n", "2", "-d", "c", "-z"}),
       std::nullopt, 0, "", "", zeroRows},
      {"long options, both value forms",
       command({"--input=in.txt", "--output", "out.txt", "--attributes=2", "--delimiter", "T",
                "--zero-to-minus-one"}),
       std::nullopt, 0, "", "", zeroRows},
      {"joined short options", command({"-iin.csv", "-oout.txt", "-n2", "-dC", "-zq"}),
       std::nullopt, 0, "", "", zeroRows},
      {"options in any order", command({"-d", "s", "-n", "2", "-o", "out.txt", "-i", "in.txt"}),
       std::nullopt, 0, "", "", spaceRows},
      {"a name that starts with -",
       shell("cp in.txt ./-in && exec \"$0\" -o out.txt -n 2 -d s -i -in"), std::nullopt, 0,
       "", "", spaceRows},
      {"standard input to standard output, a pipe both ways",
       command({"-i", "-", "-o", "-", "-n", "2", "-d", "c", "-z"}), "7,8,9\n0,1,2\n", 0,
       "7 1:8 2:9\n-1 1:1 2:2\n", "", untouched},
      {"standard input to a file", command({"-i", "-", "-o", "out.txt", "-n", "1", "-d", "s"}),
       "1 2\n3 4\n", 0, "", "", "1 1:2\n3 1:4\n"},
      {"a file to standard output", command({"-i", "in.txt", "-o", "-", "-n", "2", "-d", "s"}),
       std::nullopt, 0, spaceRows, "", untouched},
      {"count 0, rows by count: a label and one value",
       command({"-i", "in.txt", "-o", "-", "-n", "0", "-d", "s", "--rows-by-count"}),
       std::nullopt, 0, "1 1:2\n3 1:0\n4 1:5\n", "", untouched},
      {"no count: the first line's", command({"-i", "in.csv", "-o", "-", "-d", "c"}),
       std::nullopt, 0, "1 1:2 2:3\n0 1:4 2:5\n", "", untouched},
      {"an empty input", command({"-i", "/dev/null", "-o", "out.txt", "-n", "2", "-d", "s"}),
       std::nullopt, 0, "", "delim2svm: no rows in the input\n", ""},
      {"an empty input, quiet", command({"-i", "/dev/null", "-o", "out.txt", "-d", "c", "-q"}),
       std::nullopt, 0, "", "delim2svm: no rows in the input\n", ""},
      // Rows by count with no table option go the dialogue's way.
      {"blank lines, rows by count",
       command({"-i", "-", "-o", "out.txt", "-n", "2", "-d", "s", "--rows-by-count"}), " \n\n\t\n",
       0, "", "delim2svm: no rows in the input\n", ""},
      {"an empty input, rows by count, comma",
       command({"-i", "/dev/null", "-o", "-", "-n", "2", "-d", "c", "--rows-by-count"}),
       std::nullopt, 0, "", "delim2svm: no rows in the input\n", untouched},
  });
}

// Off a terminal there is no progress at all, and the dialogue's progress
// lines never reach the rows on standard output.
TEST(Command, NoProgressOffATerminal) {
  std::string input;
  std::string rows;
  // 250 rows go past the first 100, where a run on a terminal already shows its progress line. Row
  // 7, for example, goes in as "7 5" and must come out as "7 1:5", with nothing before, between or
  // after the rows.
  for (int i = 1; i <= 250; ++i) {
    input += std::to_string(i) + " 5\n";
    rows += std::to_string(i) + " 1:5\n";
  }
  // Standard error is expected to be empty and standard output to be the rows alone, so a progress
  // line on either stream fails the case.
  expectCases({{"250 rows", command({"-i", "-", "-o", "-", "-n", "1", "-d", "s"}), input, 0, rows,
                "", untouched}});
}

// Each case must end with status 64, write nothing to standard output and leave out.txt as it was.
// The lambdas build the command lines from one that is complete, so that a single option is at
// fault in each of the cases made with them.
TEST(Command, UsageErrors) {
  // Options stand at the even places and their values right after them. The loop below steps by
  // two and relies on that, so a flag without a value cannot be added here.
  const std::vector<std::string> all = {"-i", "in.txt", "-o", "out.txt", "-n", "2", "-d", "s"};
  // Leaves out one option together with its value. Asked for an option that is not in the list, it
  // gives the complete line back, which the lambda below makes use of.
  auto without = [&](const std::string& option) {
    std::vector<std::string> options;
    for (std::size_t i = 0; i < all.size(); i += 2) {
      if (all[i] != option) options.insert(options.end(), {all[i], all[i + 1]});
    }
    // The result already starts with the program, so the cases pass it on as it is, with no
    // further call of command().
    return command(options);
  };
  // Takes the option out before adding it again, so it stands on the line once and an earlier
  // value cannot play a part: with("-n", "-1") gives -i in.txt -o out.txt -d s -n -1. For -j,
  // which the complete line does not have, the pair is simply added.
  auto with = [&](const std::string& option, const std::string& value) {
    std::vector<std::string> options = without(option);
    options.insert(options.end(), {option, value});
    return options;
  };
  // The message up to the value; each case adds the value in its quotes, as the program shows it,
  // for instance 'x' or, for an empty one, ''.
  const std::string badDelimiter =
      "the delimiter must be s or t (spaces or tabs), c or ',', ';', '|' or tab, not ";
  // Turns a command line and the text of its problem into a full case. The text is compared whole,
  // so it must be given without the program's name and the line end, which are added here. Status
  // 64 is EX_USAGE of sysexits.h.
  auto usage = [&](const char* name, std::vector<std::string> line, const std::string& problem) {
    return commandCase{name, std::move(line), std::nullopt, 64, "",
                       "delim2svm: " + problem + "\n" + try_, untouched};
  };
  // The largest count allowed is 2147483646, because the label makes one value more: 2147483647,
  // the most a signed 32-bit integer holds. The count of twenty nines does not fit in 64 bits, and
  // must be refused with its own digits in the message, not wrapped to some smaller number. Among
  // joined letters each is judged by itself: in -zqy the first two are known, and the message
  // names -y alone.
  expectCases({
      usage("no -i", without("-i"), "no input file given (-i FILE, or -i - for standard input)"),
      usage("no -o", without("-o"), "no output file given (-o FILE, or -o - for standard output)"),
      usage("no -d", without("-d"), "no delimiter given (-d s, -d t, -d c, -d ';', ...)"),
      usage("count -1", with("-n", "-1"),
            "the attribute count must be a whole number from 0 to 2147483646, not '-1'"),
      usage("count 2147483647", with("-n", "2147483647"),
            "the attribute count must be a whole number from 0 to 2147483646, not '2147483647'"),
      usage("count beyond 64 bits", with("-n", "99999999999999999999"),
            "the attribute count must be a whole number from 0 to 2147483646, "
            "not '99999999999999999999'"),
      usage("count with letters", with("-n", "4abc"),
            "the attribute count must be a whole number from 0 to 2147483646, not '4abc'"),
      usage("count with a plus", with("-n", "+4"),
            "the attribute count must be a whole number from 0 to 2147483646, not '+4'"),
      usage("empty count", with("-n", ""),
            "the attribute count must be a whole number from 0 to 2147483646, not ''"),
      usage("no threads", with("-j", "0"), "-j takes a number of threads from 1 to 256, not '0'"),
      usage("too many threads", with("--jobs", "257"),
            "-j takes a number of threads from 1 to 256, not '257'"),
      usage("threads in words", with("-j", "two"),
            "-j takes a number of threads from 1 to 256, not 'two'"),
      usage("threads with a sign", with("-j", "+2"),
            "-j takes a number of threads from 1 to 256, not '+2'"),
      usage("-j without its value", command({"-i", "in.txt", "-j"}), "option '-j' needs a value"),
      // --row-at-once made these abbreviations ambiguous.
      usage("an abbreviation of --rows-by-count and --row-at-once", command({"--row"}),
            "option '--row' is ambiguous: --rows-by-count, --row-at-once"),
      usage("delimiter x", with("-d", "x"), badDelimiter + "'x'"),
      usage("delimiter of two letters", with("-d", "sc"), badDelimiter + "'sc'"),
      usage("empty delimiter", with("-d", ""), badDelimiter + "''"),
      usage("unknown long option", command({"--bogus", "-i", "in.txt"}), "unknown option '--bogus'"),
      usage("unknown long option with a value", command({"--colour=red"}),
            "unknown option '--colour'"),
      usage("unknown short option", command({"-i", "in.txt", "-k"}), "unknown option '-k'"),
      usage("unknown letter among joined ones", command({"-zqy"}), "unknown option '-y'"),
      usage("-i without its value", command({"-n", "2", "-i"}), "option '-i' needs a value"),
      usage("--output without its value", command({"-i", "in.txt", "--output"}),
            "option '--output' needs a value"),
      usage("a value for an option that takes none", command({"--quiet=yes"}),
            "option '--quiet' takes no value"),
      usage("an extra argument", command({"-i", "in.txt", "-o", "out.txt", "-n", "2", "-d", "s", "x"}),
            "unexpected argument 'x'"),
      usage("a name left over", command({"-i", "in.txt", "out.txt"}),
            "unexpected argument 'out.txt'"),
      usage("an empty argument", command({""}), "unexpected argument ''"),
      // What the usage messages show is escaped as names are.
      usage("an argument that clears the screen", command({"a\x1b[2Jb.svm"}),
            "unexpected argument 'a\\x1B[2Jb.svm'"),
      usage("a delimiter with a line end", with("-d", "s\n"), badDelimiter + "'s\\x0A'"),
      usage("an unknown option in Latin-1", command({"--f\xe9"}), "unknown option '--f\\xE9'"),
  });
}

// As usual for commands, an option given twice counts with its last value.
TEST(Command, RepeatedOptionTakesTheLast) {
  // The rows of in.txt have two attributes, so the run can succeed only if the later -n 2 replaced
  // the 5. The line is written out because the helpers of the usage errors never give an option
  // twice.
  expectCases({{"-n twice", command({"-i", "in.txt", "-o", "-", "-n", "5", "-d", "s", "-n", "2"}),
                std::nullopt, 0, spaceRows, "", untouched}});
}

// Help wins over a mistake elsewhere on the line: -h is answered although "-n x" stands beside it.
// An abbreviation works while it fits one option, so --hel is --help, but --he fits --header as
// well and is refused. The text /? counts as a call for help only when it is the sole argument.
TEST(Command, HelpAndVersion) {
  // Comes from the same function the program is built with, so the --help cases check that the
  // text reaches standard output whole, not what it says. The list of pieces at the end of the
  // test looks at the content.
  const std::string help = usageText();
  // The GNU form: the name and version, the copyright of LICENSE, the
  // licence and that there is no warranty.
  const std::string licence = readFile(std::filesystem::path(DELIM2SVM_SOURCE_DIR) / "LICENSE");
  // The holder is taken from LICENSE and not repeated here, so the version text and the licence
  // file cannot drift apart unnoticed.
  const std::size_t copyright = licence.find("Copyright (c) ");
  // Stops the test here if the line is not found: npos plus 14 would wrap round to 13, and the
  // text cut out below would come from the wrong place.
  ASSERT_NE(copyright, std::string::npos);
  const std::string holder =
      licence.substr(copyright + 14, licence.find('\n', copyright) - copyright - 14);
  // The s suffix makes the first operand a std::string, without which adding the version, a string
  // literal, would not compile.
  const std::string version = "delim2svm "s + DELIM2SVM_VERSION + "\n" +
                              "Copyright (C) " + holder + "\n" +
                              "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
                              "This is free software: you are free to change and redistribute it.\n"
                              "There is NO WARRANTY, to the extent permitted by law.\n";
  // The last case writes to /dev/full, where each write fails with "No space left on device". Help
  // that could not be written must end with status 1 and a message, not with the 0 of the other
  // help cases.
  expectCases({
      {"--help", command({"--help"}), std::nullopt, 0, help, "", untouched},
      {"-h among other options", command({"-i", "in.txt", "-h", "-n", "x"}), std::nullopt, 0,
       help, "", untouched},
      {"abbreviated --help", command({"--hel"}), std::nullopt, 0, help, "", untouched},
      {"an abbreviation of two options", command({"--he"}), std::nullopt, 64, "",
       "delim2svm: option '--he' is ambiguous: --help, --header\n" + try_, untouched},
      {"--version", command({"--version"}), std::nullopt, 0, version, "", untouched},
      {"/? alone, as Windows commands take it", command({"/?"}), std::nullopt, 0, help, "",
       untouched},
      {"/? among options is an operand", command({"-i", "in.txt", "/?"}), std::nullopt, 64, "",
       "delim2svm: unexpected argument '/?'\n" + try_, untouched},
      {"a help text that cannot be written", shell("exec \"$0\" --help > /dev/full"),
       std::nullopt, 1, "", "delim2svm: Unable to write to standard output: No space left on device\n",
       untouched},
  });
  // What a user looks for in the help: every option, an example and the
  // exit statuses.
  for (const char* piece :
       {"Usage: delim2svm -i FILE -o FILE -d DELIMITER", "--input FILE", "--output FILE",
        "--attributes N", "--delimiter D", "--header", "--label COLUMN", "--ignore COLUMNS",
        "--missing=stop|skip", "--decimal-comma", "--thousands C", "--sparse", "--exact", "--zero-based",
        "--label-map FILE", "--no-check", "--rows-by-count", "--zero-to-minus-one", "--quiet",
        "--buffered", "--row-at-once", "--jobs N",
        "--help", "--version", "Examples:", "Exit status:", "  64  "}) {
    // An option left out of the help would also be absent from usageText(), and the comparison
    // above would still hold. A new option has to be added to this list by hand to be looked for.
    EXPECT_NE(help.find(piece), std::string::npos) << piece;
  }
}

// A file that cannot be used stops the run before the output is created or
// emptied: out.txt keeps what it held.
TEST(Command, FilesThatCannotBeUsed) {
  // The count and the delimiter suit in.txt, so where a case fails it is the file names that are
  // at fault.
  const auto line = [](const std::string& input, const std::string& output) {
    return command({"-i", input, "-o", output, "-n", "2", "-d", "s"});
  };
  // Whether input and output are one file cannot be told from the names: ./out.txt, a symbolic
  // link and a hard link all reach out.txt and must be refused. The case with standard output on
  // the input file redirects with >>, because the shell would empty out.txt for a plain > before
  // the program starts, and the check of its old text would say nothing. With no input given, the
  // program finds its standard input closed, hence "Bad file descriptor".
  expectCases({
      {"a missing input", line("missing.txt", "out.txt"), std::nullopt, 1, "",
       "delim2svm: Unable to open file named \"missing.txt\": No such file or directory\n",
       untouched},
      {"a folder as the input", line(".", "out.txt"), std::nullopt, 1, "",
       "delim2svm: Unable to open file named \".\": Is a directory\n", untouched},
      {"an empty input name", line("", "out.txt"), std::nullopt, 1, "",
       "delim2svm: Unable to open file named \"\": No such file or directory\n", untouched},
      {"the output file as the input", line("out.txt", "out.txt"), std::nullopt, 1, "",
       "delim2svm: File named \"out.txt\" is the output file\n", untouched},
      {"the output file under another name", line("./out.txt", "out.txt"), std::nullopt, 1, "",
       "delim2svm: File named \"./out.txt\" is the output file\n", untouched},
      {"the output file through a symbolic link",
       shell("ln -s out.txt link.txt && exec \"$0\" -i link.txt -o out.txt -n 2 -d s"),
       std::nullopt, 1, "", "delim2svm: File named \"link.txt\" is the output file\n", untouched},
      {"the output file through a hard link",
       shell("ln out.txt hard.txt && exec \"$0\" -i out.txt -o hard.txt -n 2 -d s"),
       std::nullopt, 1, "", "delim2svm: File named \"out.txt\" is the output file\n", untouched},
      // Opening a FIFO waits for its other end: it is refused before either
      // end is opened.
      {"a FIFO as input and output", shell("mkfifo f && exec \"$0\" -i f -o f -n 2 -d s"),
       std::nullopt, 1, "", "delim2svm: File named \"f\" is the output file\n", untouched},
      {"standard input is the output file",
       shell("exec \"$0\" -i - -o out.txt -n 2 -d s < out.txt"), std::nullopt, 1, "",
       "delim2svm: Standard input is the output file\n", untouched},
      {"standard output is the input file",
       shell("exec \"$0\" -i out.txt -o - -n 2 -d s >> out.txt"), std::nullopt, 1, "",
       "delim2svm: File named \"out.txt\" is the output file\n", untouched},
      {"an output that cannot be created", line("in.txt", "no/such/folder/out.txt"),
       std::nullopt, 1, "",
       "delim2svm: Unable to create file named \"no/such/folder/out.txt\": No such file or "
       "directory\n",
       untouched},
      {"a folder as the output", line("in.txt", "."), std::nullopt, 1, "",
       "delim2svm: Unable to create file named \".\": Is a directory\n", untouched},
      {"no standard input at all", command({"-i", "-", "-o", "out.txt", "-n", "2", "-d", "s"}),
       std::nullopt, 1, "", "delim2svm: Unable to read standard input: Bad file descriptor\n",
       untouched},
      {"a folder as standard input", shell("exec \"$0\" -i - -o out.txt -n 2 -d s < ."),
       std::nullopt, 1, "", "delim2svm: Unable to open standard input: Is a directory\n",
       untouched},
  });
}

// A reader of standard output that leaves early (`| head`) ends the program
// by SIGPIPE with no message, as it ends the system's commands: the shell
// sees 128 + 13, and so does pipefail. The rows are far more than a pipe
// holds. Started with SIGPIPE ignored, and writing to a FIFO that -o names,
// the failed write is reported instead.
TEST(Command, ReaderThatLeavesEarly) {
  // 100000 lines of 6 bytes are 600000 bytes of input, and with two attributes each line becomes
  // the 10 bytes of "1 1:2 2:3" and its line end, a million in all. That is far above the 64 KiB a
  // Linux pipe holds by default, so the program is still writing after the reader has gone.
  const std::string rows = "yes '1 2 3' | head -n 100000 | ";
  // The status goes to standard error, since standard output is the very pipe whose reader leaves.
  // It has to be echoed inside the braces, right after the program: after the whole pipeline, $?
  // would be that of head.
  const std::string status = "; echo \"status $?\" >&2";
  // Takes one byte and ends, which closes the only reading end of the pipe.
  const std::string leaves = " | head -c 1 > /dev/null";
  // 128 plus 13, the number of SIGPIPE. Nothing stands before it, so a message from the program
  // would fail the case too.
  const std::string signalled = "status 141\n";
  // With SIGPIPE ignored, the write returns the error EPIPE instead of ending the program, which
  // then reports it and exits with 1.
  const std::string failed = "delim2svm: Unable to write to standard output: Broken pipe\nstatus 1\n";
  // The expected status is 0 throughout, because the shell's last command succeeds; what the
  // program did is in the echoed line. In the FIFO cases head is started in the background first,
  // as opening a FIFO for writing waits until someone has it open for reading. An empty trap sets
  // the signal to ignored, and a program started from that shell inherits it. The pipefail case
  // names bash because /bin/sh need not know that option.
  expectCases({
      {"in blocks (-b)", shell(rows + "{ \"$0\" -i - -o - -n 2 -d s" + status + "; }" + leaves),
       std::nullopt, 0, "", signalled, untouched},
      {"a row at a time (-u)",
       shell(rows + "{ \"$0\" -i - -o - -n 2 -d s -u" + status + "; }" + leaves), std::nullopt,
       0, "", signalled, untouched},
      {"on four threads, comma input",
       shell("yes '1,2,3' | head -n 100000 | { \"$0\" -i - -o - -d c -j 4" + status + "; }" +
             leaves),
       std::nullopt, 0, "", signalled, untouched},
      {"the dialogue's conversion",
       shell(rows + "{ \"$0\" -i - -o - -n 2 -d s --rows-by-count" + status + "; }" + leaves),
       std::nullopt, 0, "", signalled, untouched},
      {"standard output a FIFO",
       shell("mkfifo rows && { head -c 1 rows > /dev/null & } && " + rows +
             "\"$0\" -i - -o - -n 2 -d s > rows" + status),
       std::nullopt, 0, "", signalled, untouched},
      {"pipefail sees the signal",
       {"/bin/bash", "-c",
        "yes '1 2 3' | head -n 100000 > big.txt; set -o pipefail; "
        "\"$0\" -i big.txt -o - -n 2 -d s" + leaves + "; echo \"status $?\" >&2",
        DELIM2SVM_BINARY},
       std::nullopt, 0, "", signalled, untouched},
      {"started with SIGPIPE ignored",
       shell(rows + "{ trap '' PIPE; \"$0\" -i - -o - -n 2 -d s" + status + "; }" + leaves),
       std::nullopt, 0, "", failed, untouched},
      {"a FIFO named by -o",
       shell("mkfifo rows && { head -c 1 rows > /dev/null & } && " + rows +
             "\"$0\" -i - -o rows -n 2 -d s" + status),
       std::nullopt, 0, "",
       "delim2svm: Unable to write to file named \"rows\": Broken pipe\nstatus 1\n", untouched},
  });
}

// The conversion's stop messages, each line behind the program's name; the
// rows before the stop are in the output.
TEST(Command, ConversionStops) {
  // Rows cut by counting values, as the dialogue cuts them.
  const auto fromStandardInput = [](const std::string& count, const std::string& delimiter) {
    // The unchecked conversion copies comma-separated text as it stands, which the case with two
    // messages depends on.
    return command({"-i", "-", "-o", "out.txt", "-n", count, "-d", delimiter, "--rows-by-count",
                    "--no-check"});
  };
  // With commas and two attributes, a field ends at the next comma and a row's last one at the
  // line end. From "1,2", "3,4,5" and "6,7" the first row takes 1, then "2", the line end and "3"
  // as one field, then "4,5"; it is reported as not having 3 values on its line. The second row
  // takes 6 and 7 and meets the end of the input after 2 of 3 values. What was written of an
  // unfinished row stays in the file.
  expectCases({
      {"text that is not a number", fromStandardInput("2", "s"), "1 2 3\n4 x 6\n", 1, "",
       "delim2svm: Row 2, value 2: \"x\" is not a number; the rest of the input was not "
       "converted.\n",
       "1 1:2 2:3\n4 "},
      {"the input ends inside a row", fromStandardInput("2", "s"), "1 2 3\n4 5", 1, "",
       "delim2svm: The input ended inside row 2, after 2 of 3 values.\n", "1 1:2 2:3\n4 1:5 "},
      {"two messages, two lines", fromStandardInput("2", "c"), "1,2\n3,4,5\n6,7", 1, "",
       "delim2svm: 1 rows did not have exactly 3 values on their line (first: row 1).\n"
       "delim2svm: The input ended inside row 2, after 2 of 3 values.\n",
       "1 1:2\n3 2:4,5\n6 1:7 "},
      {"the largest count", fromStandardInput("2147483646", "s"), "1 2\n", 1, "",
       "delim2svm: The input ended inside row 1, after 2 of 2147483647 values.\n", "1 1:2 "},
      {"a full disk", command({"-i", "in.txt", "-o", "/dev/full", "-n", "2", "-d", "s"}),
       std::nullopt, 1, "",
       "delim2svm: Unable to write to file named \"/dev/full\": No space left on device\n",
       untouched},
      {"standard output on a full disk",
       shell("exec \"$0\" -i in.txt -o - -n 2 -d s > /dev/full"), std::nullopt, 1, "",
       "delim2svm: Unable to write to standard output: No space left on device\n", untouched},
      // The input, opened next, must not take the closed stream's number
      // and then be refused as the output file.
      {"standard output closed", shell("exec \"$0\" -i in.txt -o - -n 2 -d s >&-"), std::nullopt,
       1, "", "delim2svm: Unable to write to standard output: Bad file descriptor\n", untouched},
  });
}

// A write that fails part way (here past the file-size limit of ulimit -f,
// 512 or 1024 bytes whichever unit the shell counts in) leaves no cut row: a
// regular file, named or standard output, ends at the end of the last row
// written whole, after what it held before when it is appended to. One
// write a row (-u, the last of -b and -u given) keeps every row that fit;
// blocks (the default, -b) keep the blocks written whole.
TEST(Command, AFailedWriteLeavesNoCutRow) {
  // The macro returns from the test at once. Without the limit the runs below would end with
  // status 0 where a failed write is expected.
  if (programIsWindows()) GTEST_SKIP() << "Windows has no file-size limit";
  std::string csv;
  std::string space;
  // The same numbers go into both texts, only the separator differs: row 3 is "1,3,0.25,21" and "1
  // 3 0.25 21". The varying number of digits gives rows of different lengths, so the limit does
  // not fall at a row's end by some regular pattern.
  for (int i = 0; i < 5000; ++i) {
    const std::string label = std::to_string(i % 2);
    csv += label + "," + std::to_string(i) + ",0.25," + std::to_string(i * 7) + "\n";
    space += label + " " + std::to_string(i) + " 0.25 " + std::to_string(i * 7) + "\n";
  }
  // Three rows, then one longer than the limit.
  std::size_t threeRows = 0;
  // Each step moves to just past the next line end. The first rows have 11, 11 and 12 bytes, so
  // the position goes 11, 22, 34.
  for (int i = 0; i < 3; ++i) threeRows = csv.find('\n', threeRows) + 1;
  // The long row has 4 + 3000 + 7 = 3011 bytes, above both 1024 and 2048, the two limits that
  // ulimit -f 2 can mean. The whole of csv follows it, so the input goes on with ordinary rows.
  const std::string longFirst =
      csv.substr(0, threeRows) + "1,0." + std::string(3000, '7') + ",0.5,2\n" + csv;
  // Filled by position in the list below, like the cases of the other tables.
  struct cutCase {
    const char* name;
    // The text of in.txt; its separators have to agree with the -d among the options.
    std::string input;
    std::string options;       // after -i in.txt
    std::string before;        // what out.txt holds before the run (appended to with >>)
  };
  // The options become part of a shell line, which is why they can hold > and >>. A case with >
  // needs an empty text before the run, since the shell empties the file; the one with >> must
  // find its old row still at the front.
  const std::vector<cutCase> cases = {
      {"a table", csv, "-o out.txt -d c", ""},
      {"white space numbers", space, "-o out.txt -d s", ""},
      {"the dialogue's conversion", space, "-o out.txt -n 3 -d s --rows-by-count", ""},
      {"rows by count, read as a table's", csv, "-o out.txt -n 3 -d c --rows-by-count", ""},
      {"a row longer than the limit", longFirst, "-o out.txt -d c", ""},
      {"standard output", csv, "-o - -d c > out.txt", ""},
      {"standard output appended to", csv, "-o - -d c >> out.txt", "rows from before\n"},
  };
  for (const cutCase& c : cases) {
    // Put directly in front of -i, so each entry needs its blank at the end. The empty one tries
    // the default. The entries with both letters check that the later one counts, and those with
    // -j that the rule holds for one thread and for three.
    for (const std::string buffered : {"-u ", "", "-b ", "-b -u ", "-u -b ", "-j 1 -u ",
                                       "-j 3 -u ", "-j 3 "}) {
      // The inner parentheses are needed: without them two pointers to characters would be added,
      // which does not compile.
      SCOPED_TRACE(c.name + (", " + buffered));
      // The last option decides, so looking at the end of the text is enough: "-b -u " is a row at
      // a time, "-u -b " and "-j 3 " are blocks.
      const bool rowAtOnce = buffered.ends_with("-u ");
      // The prepared folder of the other tests is not used, because in.txt and out.txt need the
      // texts of this case.
      const auto folder = freshDirectory("delim2svm-command-cut");
      writeFile(*folder / "in.txt", c.input);
      writeFile(*folder / "out.txt", c.before);
      const std::string options = buffered + "-i in.txt " + c.options;
      // The same command without a limit comes first. Its output is what the cut run is measured
      // against, so no expected rows have to be worked out here.
      const auto whole = runProgram(shell("exec \"$0\" " + options), std::nullopt, *folder);
      ASSERT_EQ(std::get<2>(whole), 0);
      // Leaves out the text the file held before, so that rows begins with the first converted row
      // in the appending case too.
      const std::string rows = readFile(*folder / "out.txt").substr(c.before.size());
      // Twice the larger of the two possible limits: the limited run is then sure to meet its
      // limit before the rows end.
      ASSERT_GT(rows.size(), 4096u);
      // The first run has filled out.txt, so its starting text is put back. Otherwise the
      // appending case would begin with a file already past the limit.
      writeFile(*folder / "out.txt", c.before);
      // The limit is set in the shell and stays with the process when exec replaces it by the
      // program. A write past it normally raises SIGXFSZ, whose default action ends the process;
      // the status 1 and the message expected below can come only from a write that failed with
      // "File too large" instead.
      const auto [out, err, status, peakKiB, timedOut] =
          runProgram(shell("ulimit -f 2 && exec \"$0\" " + options), std::nullopt, *folder);
      EXPECT_EQ(status, 1);
      // True for "-o - -d c > out.txt" and not for "-o out.txt". The message must name the stream
      // the program was given, even though that stream is out.txt as well.
      const bool toStandardOutput = c.options.starts_with("-o -");
      EXPECT_EQ(err, std::string("delim2svm: Unable to write to ") +
                         (toStandardOutput ? "standard output" : "file named \"out.txt\"") +
                         ": File too large\n");
      const std::string file = readFile(*folder / "out.txt");
      // An ASSERT, because the next line cuts this text off by its length: on a shorter file,
      // substr would throw.
      ASSERT_TRUE(file.starts_with(c.before));
      const std::string written = file.substr(c.before.size());
      // What was kept must be the beginning of the full output, so no row was skipped, repeated or
      // altered before the write failed.
      EXPECT_TRUE(rows.starts_with(written)) << written.size() << " bytes";
      // An empty result is allowed: in blocks, the very first one may already pass the limit, and
      // then no block was written whole.
      EXPECT_TRUE(written.empty() || written.back() == '\n') << written.size() << " bytes";
      if (rowAtOnce) {
        // Every row that fit is there: the next one would have passed the
        // limit.
        const std::size_t limit = file.size() <= 1024 ? 1024 : 2048;
        // The length of the first row that is not in the file, its line end included. If 1015
        // bytes were written and the next line end is at 1030, it is 1031 - 1015 = 16 bytes, and
        // 1015 + 16 = 1031 passes the limit of 1024. The limit counts the whole file, so the check
        // adds the row to the file's size, with the old text in it, and not to the size of what
        // was written.
        const std::size_t next = rows.find('\n', written.size()) + 1 - written.size();
        EXPECT_GT(file.size() + next, limit) << written.size() << " bytes";
      }
    }
  }
}

// A file name in the command's messages is quoted, its control bytes and
// bytes that are not UTF-8 written as \xNN: a name can neither act on the
// terminal nor split a message, and an empty name or a trailing blank shows.
TEST(Command, NamesInMessages) {
  // Both names go into the command's words directly, with no shell between, so bytes such as ESC
  // or \xE9 reach the program unchanged.
  const auto line = [](const std::string& input, const std::string& output) {
    return command({"-i", input, "-o", output, "-n", "2", "-d", "s"});
  };
  // Names with a tab or a line end inside are made by printf within the shell line; the shell's $(
  // ) drops only line ends at the very end, so the inner one stays. The last case differs from the
  // others in when it fails: /proc/self/mem can be opened, and only reading it fails. By then the
  // output has been opened, so out.txt is expected to be empty and not as it was.
  expectCases({
      {"an escape sequence", line("no\x1B[2Jsuch", "out.txt"), std::nullopt, 1, "",
       "delim2svm: Unable to open file named \"no\\x1B[2Jsuch\": No such file or directory\n",
       untouched},
      {"a trailing blank", line("in.txt ", "out.txt"), std::nullopt, 1, "",
       "delim2svm: Unable to open file named \"in.txt \": No such file or directory\n",
       untouched},
      {"letters of three scripts", line("données-данные-データ.txt", "out.txt"), std::nullopt, 1,
       "",
       "delim2svm: Unable to open file named \"données-данные-データ.txt\": No such file or "
       "directory\n",
       untouched},
      {"a folder named with a tab", shell("mkdir \"$(printf 'a\\tb')\" && "
                                          "exec \"$0\" -i \"$(printf 'a\\tb')\" -o out.txt -n 2 -d s"),
       std::nullopt, 1, "", "delim2svm: Unable to open file named \"a\\x09b\": Is a directory\n",
       untouched},
      {"the output file, named with a line end",
       shell("ln -s out.txt \"$(printf 'a\\nb')\" && "
             "exec \"$0\" -i \"$(printf 'a\\nb')\" -o out.txt -n 2 -d s"),
       std::nullopt, 1, "", "delim2svm: File named \"a\\x0Ab\" is the output file\n", untouched},
      {"an output named in Latin-1", line("in.txt", "no/such/caf\xE9.txt"), std::nullopt, 1, "",
       "delim2svm: Unable to create file named \"no/such/caf\\xE9.txt\": No such file or "
       "directory\n",
       untouched},
      {"a read that fails", line("/proc/self/mem", "out.txt"), std::nullopt, 1, "",
       "delim2svm: Unable to read file named \"/proc/self/mem\": Input/output error\n", ""},
  });
}

// The table of names as messages show them.
TEST(Command, QuotedName) {
  // what the name is, the name, as shown
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"empty", "", R"("")"},
      {"plain", "in.txt", R"("in.txt")"},
      {"a trailing blank", "in.txt ", R"("in.txt ")"},
      {"ESC", "no\x1B[2Jsuch", R"("no\x1B[2Jsuch")"},
      {"DEL", "a\x7F" "b", R"("a\x7Fb")"},
      {"tab, line end, carriage return", "a\tb\nc\rd", R"("a\x09b\x0Ac\x0Dd")"},
      {"a Windows path", R"(C:\Users\ana\wine.csv)", R"("C:\Users\ana\wine.csv")"},
      {"a double quote stays", "a\"b", R"("a"b")"},
      {"Latin, Cyrillic, Japanese", "données-данные-データ", R"("données-данные-データ")"},
      {"four-byte letters", "\xF0\x9D\x94\xB8\xF0\x9F\x98\x80", "\"\xF0\x9D\x94\xB8\xF0\x9F\x98\x80\""},
      {"the edges of each length", "\xC2\xA0\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80"
                                   "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\"\xC2\xA0\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80"
       "\xF4\x8F\xBF\xBF\""},
      {"control characters U+0080 to U+009F", "\xC2\x80\xC2\x9B" "2J\xC2\x9F",
       R"("\xC2\x80\xC2\x9B2J\xC2\x9F")"},
      {"a lone continuation byte", "a\x80" "b", R"("a\x80b")"},
      {"a truncated sequence", "\xE6\x97x\xF0\x9F\x98", R"("\xE6\x97x\xF0\x9F\x98")"},
      {"overlong encodings", "\xC0\xAF\xC1\xBF\xE0\x9F\xBF\xF0\x8F\xBF\xBF",
       R"("\xC0\xAF\xC1\xBF\xE0\x9F\xBF\xF0\x8F\xBF\xBF")"},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", R"("\xED\xA0\x80\xED\xBF\xBF")"},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80\x80\x80", R"("\xF4\x90\x80\x80\xF5\x80\x80\x80")"},
      {"bytes never in UTF-8", "\xFE\xFF", R"("\xFE\xFF")"},
      {"a Latin-1 letter", "caf\xE9.csv", R"("caf\xE9.csv")"},
  };
  // The function is called directly, without a run, so the table can try any bytes at no cost.
  // Each rejected byte is written by itself: "a", the byte 80 and "b" give a\x80b, and in a
  // sequence broken off by an x, both of its bytes are escaped while the x stays. Backslashes and
  // double quotes are not escaped, so the result is for reading and cannot always be turned back
  // into the name.
  for (const auto& [what, name, shown] : cases) {
    EXPECT_EQ(quotedName(name), shown) << what;
  }
}

// The Wine data through both delimiters: the command writes byte for byte
// what the dialogue writes, to a file and to standard output alike.
TEST(Command, WineDataAsTheDialogueConvertsIt) {
  // The files hold the table with commas and with white space, so each is paired with its own
  // delimiter.
  for (const auto& [name, delimiter] : {std::pair{"wine.csv", "c"}, std::pair{"wine.txt", "s"}}) {
    for (const bool zero : {false, true}) {
      SCOPED_TRACE(std::string(name) + (zero ? ", zero labels" : ""));
      const auto folder = freshDirectory("delim2svm-command");
      const std::string input = (fs::path(DELIM2SVM_DATA_DIR) / name).string();
      // The dialogue reads its answers line by line in a fixed order: output name, input name, the
      // count 13, y or n for zero labels, the delimiter, and a closing n. A question added to the
      // dialogue or moved in it has to be followed here.
      const std::string answers = "dialogue.svm\n" + input + "\n13\n" + (zero ? "y" : "n") +
                                  "\n" + delimiter + "\nn\n";
      // Started without options, the program asks its questions instead of reading a command line,
      // and takes the answers from standard input.
      const auto dialogue = runProgram({DELIM2SVM_BINARY}, answers, *folder);
      ASSERT_EQ(std::get<2>(dialogue), 0) << std::get<1>(dialogue);
      const std::string expected = readFile(*folder / "dialogue.svm");
      // Makes sure there are converted rows to compare with. Otherwise two empty files would count
      // as agreement.
      ASSERT_NE(expected.find("1:"), std::string::npos);

      std::vector<std::string> options = {"-i", input, "-n", "13", "-d", delimiter};
      if (zero) options.push_back("-z");
      // A copy, because the same options serve again below with standard output as the target.
      auto toFile = options;
      toFile.insert(toFile.end(), {"-o", "command.svm"});
      const auto [out, err, status, peakKiB, timedOut] =
          runProgram(command(toFile), std::nullopt, *folder);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err, "");
      EXPECT_EQ(out, "");
      // Compared inside EXPECT_TRUE, so that a difference fails the test without printing both
      // files in full.
      EXPECT_TRUE(readFile(*folder / "command.svm") == expected);

      auto toPipe = options;
      toPipe.insert(toPipe.end(), {"-o", "-"});
      // The harness collects standard output, so the rows come back in the result and are compared
      // with the same file as before.
      const auto piped = runProgram(command(toPipe), std::nullopt, *folder);
      EXPECT_EQ(std::get<2>(piped), 0);
      EXPECT_TRUE(std::get<0>(piped) == expected);
    }
  }
}

// The terminal's progress line, as text.
TEST(Command, ProgressText) {
  // rows, bytes read, input size (0: unknown), seconds, text
  const std::vector<std::tuple<std::int64_t, std::uint64_t, std::uint64_t, double, std::string>>
      cases = {
          {100, 999, 0, 0.01, "delim2svm: 100 rows, 999 B read"},
          {200, 1000, 4000, 0.2, "delim2svm: 200 rows, 1.0 kB read (25%)"},
          {300, 45'600'000, 123'000'000, 1.0, "delim2svm: 300 rows, 45.6 MB read (37%), 45.6 MB/s"},
          // Rounded to 1000.0 kB, it is shown as 1.0 MB.
          {400, 999'960, 0, 2.0, "delim2svm: 400 rows, 1.0 MB read, 0.5 MB/s"},
          {500, 7'340'000'000, 7'340'000'000, 20.0, "delim2svm: 500 rows, 7.3 GB read (100%), 367.0 MB/s"},
          // An input that grew while it was read never shows more than 100%.
          {600, 5000, 4000, 0.1, "delim2svm: 600 rows, 5.0 kB read (100%)"},
      };
  // An input size of 0 leaves the percentage out. The rate is absent at 0.01, 0.1 and 0.2 seconds
  // and present from 1.0 on. It is bytes over seconds: 45.6 MB in 1 second is 45.6 MB/s, and 45.6
  // of 123 MB is 37%. The 999960 bytes of the fourth case would round to 1000.0 kB, so the unit
  // moves up to 1.0 MB, and over 2 seconds they make 0.5 MB/s.
  for (const auto& [rows, bytes, size, seconds, text] : cases) {
    EXPECT_EQ(progressText(rows, bytes, size, seconds), text);
  }
}

}  // namespace

namespace {

// A table's options through the command: the delimiters by every name,
// the stops with the rows before them, and the label map file.
TEST(Command, Tables) {
  // Takes the options by value because it adds to them. The streams are put in front, so a case
  // lists only what it tests.
  const auto table = [](std::vector<std::string> options) {
    options.insert(options.begin(), {"-i", "-", "-o", "-"});
    return command(options);
  };
  const std::string iris = "sepal,petal,species\n5.1,1.4,setosa\n7.0,4.7,versicolor\n"
                           "6.3,6.0,virginica\n4.9,1.4,setosa\n";
  expectCases({
      {"a tab by name", table({"-d", "tab"}), "1\t2\n3\t4\n", 0, "1 1:2\n3 1:4\n", "", untouched},
      {"a tab as \\t", table({"-d", "\\t"}), "1\t2\n", 0, "1 1:2\n", "", untouched},
      {"a tab character", table({"-d", "\t"}), "1\t2\n", 0, "1 1:2\n", "", untouched},
      {"a tab keeps empty cells", table({"-d", "TAB", "--missing=skip"}), "1\t\t3\n", 0,
       "1 2:3\n", "", untouched},
      {"semicolons and decimal commas", table({"-d", ";", "--decimal-comma", "--header"}),
       "a;b\r\n1;2,5\r\n", 0, "1 1:2.5\n", "", untouched},
      {"bars", table({"-d", "|", "-s", "--zero-based"}), "1|0|7\n", 0, "1 1:7\n", "", untouched},
      {"c and , are one", table({"-d", ","}), "1,2\n", 0, "1 1:2\n", "", untouched},
      {"label last, by name, and an ignored column by name",
       table({"-d", "c", "--header", "--label", "class", "--ignore", "id"}),
       "id,x,class\n7,1.5,1\n8,2.5,0\n", 0, "1 1:1.5\n0 1:2.5\n", "", untouched},
      {"-l last -x", table({"-d", "s", "-l", "last", "-x"}), "9.899999 1234567 1\n", 0,
       "1 1:9.899999 2:1234567\n", "", untouched},
      {"a header not asked for", table({"-d", "c"}), iris, 1, "",
       "delim2svm: line 1 is not numbers; if it names the columns, add --header\n", untouched},
      {"class names without a map", table({"-d", "c", "--header", "-l", "last"}), iris, 1, "",
       "delim2svm: line 2, column 3: \"setosa\" is not a number\n"
       "delim2svm: if the labels are class names, add --label-map FILE\n",
       untouched},
      {"the rows before a stop", table({"-d", "c", "-n", "1"}), "1,2\n3,4\n5\n6,7\n", 1,
       "1 1:2\n3 1:4\n",
       "delim2svm: line 3 has 1 value; expected 2 (a label and 1 attribute)\n"
       "delim2svm: leave -n out to take the count from the first line\n",
       untouched},
      {"rows by count, checked", table({"-d", "c", "-n", "1", "--rows-by-count"}), "1,2,3\nx,5\n",
       1, "1 1:2\n",
       "delim2svm: line 2, column 2: \"x\" is not a number\n"
       "delim2svm: if column 2 holds the class names, give --label last --label-map FILE; "
       "--ignore 2 leaves it out\n",
       untouched},
  });
}

// These are faults in how options fit together or in their values. They can be seen without the
// table, so each must give status 64 with out.txt as it was.
TEST(Command, TableUsageErrors) {
  const auto usage = [](const char* name, std::vector<std::string> options,
                        const std::string& problem) {
    // Names files that both exist, so that a case cannot fail on a file before the option it is
    // about.
    options.insert(options.begin(), {"-i", "in.csv", "-o", "out.txt"});
    return commandCase{name, command(options), std::nullopt, 64, "",
                       "delim2svm: " + problem + "\n" + try_, untouched};
  };
  // Whether a thousands mark is allowed depends on the other options: a comma clashes with -d c,
  // or with --decimal-comma when the delimiter is a semicolon, and a point clashes where there is
  // no --decimal-comma. White space as the delimiter rules out a blank, and U+00A0 as well. A
  // column number is shown as it was typed, so the 00 in "2,00" appears as 00 in the message.
  expectCases({
      usage("a decimal comma with a comma delimiter", {"-d", "c", "--decimal-comma"},
            "--decimal-comma cannot be used with a comma delimiter"),
      usage("a label named without a header", {"-d", "c", "--label", "class"},
            "--label names a column, which needs --header (or give its number)"),
      usage("an ignored column named without a header", {"-d", "c", "--ignore", "1,id"},
            "--ignore names a column, which needs --header (or give its number)"),
      usage("an empty item to ignore", {"-d", "c", "--ignore", "1,,2"},
            "--ignore takes column numbers or names separated by commas, not '1,,2'"),
      usage("--missing of another kind", {"-d", "c", "--missing=drop"},
            "--missing must be stop or skip, not 'drop'"),
      usage("an empty label column", {"-d", "c", "--label="},
            "the label column must be first, last, a number or a name, not ''"),
      usage("column 0", {"-d", "c", "--label", "0"},
            "columns are numbered from 1, so --label 0 names none"),
      usage("column 0 to ignore", {"-d", "c", "--ignore", "2,00"},
            "columns are numbered from 1, so --ignore 00 names none"),
      usage("two characters", {"-d", ";;"},
            "the delimiter must be s or t (spaces or tabs), c or ',', ';', '|' or tab, not ';;'"),
      // --thousands: not the delimiter, not the decimal mark.
      usage("thousands of another character", {"-d", ";", "--thousands", "_"},
            "--thousands takes . , ' or a blank, not '_'"),
      usage("thousands of two characters", {"-d", ";", "--thousands", ".."},
            "--thousands takes . , ' or a blank, not '..'"),
      usage("thousands the delimiter", {"-d", "c", "--thousands", ","},
            "--thousands cannot be the delimiter"),
      usage("thousands a blank with white space", {"-d", "s", "--thousands", " "},
            "--thousands cannot be the delimiter"),
      usage("thousands U+00A0 with white space", {"-d", "t", "--thousands", "\xC2\xA0"},
            "--thousands cannot be the delimiter"),
      usage("thousands the decimal point", {"-d", ";", "--thousands", "."},
            "--thousands . needs --decimal-comma: the point is the decimal mark without it"),
      usage("thousands the decimal comma", {"-d", ";", "--decimal-comma", "--thousands", ","},
            "--thousands cannot be the decimal comma"),
      // Categorical columns: the map they need, and one-hot rows that
      // cannot be whole without --sparse or a fixed map.
      usage("categorical without a map", {"-d", "c", "--categorical", "2", "-s"},
            "--categorical needs --category-map FILE, which keeps the number of each value so "
            "that another file gets the same ones"),
      usage("one-hot, not sparse", {"-d", "c", "--categorical", "2", "--category-map", "m"},
            "--categorical writes an attribute for each value, which needs --sparse or "
            "--fixed-maps: rows written early would lack the values seen later (or give "
            "--categorical-codes for one attribute a column)"),
      usage("codes without columns", {"-d", "c", "--categorical-codes"},
            "--categorical-codes needs --categorical COLUMNS"),
      usage("a category map without columns", {"-d", "c", "--category-map", "m"},
            "--category-map needs --categorical COLUMNS"),
      usage("fixed maps without a map", {"-d", "c", "--fixed-maps"},
            "--fixed-maps needs --label-map or --category-map"),
      usage("a categorical column named without a header",
            {"-d", "c", "--categorical", "2,shop", "-s", "--category-map", "m"},
            "--categorical names a column, which needs --header (or give its number)"),
      usage("an empty categorical item", {"-d", "c", "--categorical", "2,"},
            "--categorical takes column numbers or names separated by commas, not '2,'"),
      usage("categorical column 0", {"-d", "c", "--categorical", "0"},
            "columns are numbered from 1, so --categorical 0 names none"),
      usage("an empty category map name", {"-d", "c", "--category-map="},
            "--category-map needs a file name"),
      usage("an empty feature map name", {"-d", "c", "--feature-map="},
            "--feature-map needs a file name"),
  });
}

// A piece of a table cut at line ends: the header line given by --columns,
// the number of the piece's first line by --first-line; what cannot be
// used together is a usage error, before any file is touched.
TEST(Command, TablePieces) {
  const auto usage = [](const char* name, std::vector<std::string> options,
                        const std::string& problem) {
    // Placed before the case's own options, which keeps them together at the end of the line.
    options.insert(options.begin(), {"-i", "in.csv", "-o", "out.txt"});
    return commandCase{name, command(options), std::nullopt, 64, "",
                       "delim2svm: " + problem + "\n" + try_, untouched};
  };
  // For the cases that do convert: rows come from standard input and go to standard output, so
  // out.txt must stay untouched even when the conversion stops part way.
  const auto piece = [](std::vector<std::string> options) {
    options.insert(options.begin(), {"-i", "-", "-o", "-"});
    return command(options);
  };
  // Ends just before the quoted value, which each case adds as it was typed.
  const std::string firstLine =
      "--first-line takes the number of the input's first line in the whole file, from 1, not ";
  expectCases({
      usage("--columns with --header", {"-d", "c", "--header", "--columns", "a,b"},
            "--columns stands for the header line: give it without --header"),
      usage("--columns with --no-header", {"-d", "c", "--columns", "a,b", "--no-header"},
            "--columns and --no-header cannot be used together"),
      usage("--columns of two lines", {"-d", "c", "--columns", "a,b\nc,d"},
            "--columns takes the header line alone, not text with a line end"),
      usage("--columns of blanks", {"-d", "c", "--columns", " \t"},
            "--columns needs the header line: the names, separated by the delimiter"),
      usage("--first-line 0", {"-d", "c", "--first-line", "0"}, firstLine + "'0'"),
      usage("--first-line -3", {"-d", "c", "--first-line=-3"}, firstLine + "'-3'"),
      usage("--first-line +3", {"-d", "c", "--first-line", "+3"}, firstLine + "'+3'"),
      usage("--first-line beyond 64 bits", {"-d", "c", "--first-line", "9223372036854775808"},
            firstLine + "'9223372036854775808'"),
      usage("--first-line where rows are counted", {"-d", "s", "-n", "2", "--rows-by-count",
                                                    "--first-line", "5"},
            "--first-line cannot be used with --rows-by-count and -n alone: that conversion "
            "counts rows, not lines"),
      {"a piece of rows, named columns", piece({"-d", ",", "--columns", "id,\"x,y\",class",
                                                "--label", "class", "--ignore", "id",
                                                "--first-line", "100"}),
       "7,1.5,1\n8,2.5,0\n", 0, "1 1:1.5\n0 1:2.5\n", "", untouched},
      {"a stop names the file's line", piece({"-d", ",", "--columns", "a,b", "--first-line",
                                              "2000001", "-j", "2"}),
       "1,2\n0,3\n1,4,5\n", 1, "1 1:2\n0 1:3\n",
       "delim2svm: line 2000003 has 3 values; expected 2 (a label and 1 attribute)\n"
       "delim2svm: the count comes from the first line; a field that holds the delimiter must be "
       "in double quotes\n",
       untouched},
      {"the columns named in a stop", piece({"-d", ",", "--columns", "a,b", "--label", "c"}),
       "1,2\n", 1, "", "delim2svm: --columns names no column \"c\" (--label)\n", untouched},
      {"rows by count with the table reader", piece({"-d", "s", "-n", "1", "--rows-by-count",
                                                     "--zero-based", "--first-line", "5"}),
       "1 2 3\n", 1, "1 0:2\n",
       "delim2svm: the input ended inside the row that began on line 5, after 1 of its 2 values\n"
       "delim2svm: if each line is a row, leave --rows-by-count out\n",
       untouched},
  });
}

// --thousands ' ' drops a space, U+00A0 and U+202F alike, and so does
// either of them given itself.
TEST(Command, ThousandsBlanks) {
  // The literals are split after the escapes because a hex escape in C++ takes in every hex digit
  // that follows: unsplit, the digits 234 would become part of it.
  const std::string input = "1;1 234,5;1\xC2\xA0" "234;1\xE2\x80\xAF" "234\n";
  // The blanks are dropped before the number is read, and the decimal comma becomes a point: "1
  // 234,5" gives 1234.5, and the other two fields both give 1234.
  const std::string rows = "1 1:1234.5 2:1234 3:1234\n";
  const auto line = [](const char* blank) {
    return command({"-i", "-", "-o", "-", "-d", ";", "--decimal-comma", "--thousands", blank});
  };
  // One input holds all three kinds of blank and all three cases expect the same rows, so a blank
  // that dropped only itself would fail.
  expectCases({
      {"a space", line(" "), input, 0, rows, "", untouched},
      {"U+00A0", line("\xC2\xA0"), input, 0, rows, "", untouched},
      {"U+202F", line("\xE2\x80\xAF"), input, 0, rows, "", untouched},
  });
}

// The options of the header and the lines around the table.
TEST(Command, HeaderAndLinesAroundOptions) {
  const auto usage = [](const char* name, std::vector<std::string> options,
                        const std::string& problem) {
    options.insert(options.begin(), {"-i", "in.csv", "-o", "out.txt"});
    return commandCase{name, command(options), std::nullopt, 64, "",
                       "delim2svm: " + problem + "\n" + try_, untouched};
  };
  const auto table = [](std::vector<std::string> options) {
    options.insert(options.begin(), {"-i", "-", "-o", "-"});
    return command(options);
  };
  // Shared by the two cases where the clash can be seen on the command line, the same number or
  // the same name given twice. A name that turns out to be an ignored number is known only once
  // the header has been read, so the last case of the table expects a stop with status 1 instead.
  const std::string labelIgnored = "is left out by --ignore too: a label column cannot be left out";
  // With --skip 1 and --comment '#', the line "178,13,a" goes as the skipped one, and "# c" and
  // "#" as comments, which leaves two rows. With --missing-words, a row whose label is NULL is
  // left out whole, and the note about it appears even with -q; in "4,None" only the attribute is
  // absent, so the bare label 4 is written. A first line of 0,1,2,3 stops the run unless the
  // options say whether it is a header or a row.
  expectCases({
      usage("--header and --no-header", {"-d", "c", "--header", "--no-header"},
            "--header and --no-header cannot be used together"),
      usage("--no is ambiguous now", {"-d", "c", "--no"},
            "option '--no' is ambiguous: --no-check, --no-header"),
      usage("a label number ignored too", {"-d", "c", "-l", "2", "--ignore", "3,2"},
            "--label 2 " + labelIgnored),
      usage("a label name ignored too", {"-d", "c", "--header", "-l", "class", "--ignore", "class"},
            "--label class " + labelIgnored),
      usage("--skip of no number", {"-d", "c", "--skip", "-1"},
            "--skip takes a number of lines from 0, not '-1'"),
      usage("--comment of two characters", {"-d", "c", "--comment", "//"},
            "--comment takes one character that starts no number, such as '#', not '//'"),
      usage("--comment of a sign", {"-d", "c", "--comment", "-"},
            "--comment takes one character that starts no number, such as '#', not '-'"),
      usage("--comment of the delimiter", {"-d", ";", "--comment", ";"},
            "--comment cannot be the delimiter"),
      {"--no-header", table({"-d", "c", "--no-header"}), "0,1,2,3\n1,5,6,7\n", 0,
       "0 1:1 2:2 3:3\n1 1:5 2:6 3:7\n", "", untouched},
      {"numbers that number the columns", table({"-d", "c"}), "0,1,2,3\n1,5,6,7\n", 1, "",
       "delim2svm: line 1 numbers the columns (0, 1, 2 ... or 1, 2, 3 ...), as pandas writes the "
       "header of a table without names\n"
       "delim2svm: add --header to leave it out, or --no-header if it is a row\n",
       untouched},
      {"--skip and --comment", table({"-d", "c", "--skip", "1", "--comment", "#"}),
       "178,13,a\n# c\n1,2\n#\n3,4\n", 0, "1 1:2\n3 1:4\n", "", untouched},
      {"--missing-words, labels left out, quiet",
       table({"-d", "c", "--missing=skip", "--missing-words", "None,NULL", "-q"}),
       "1,2\nNULL,3\n4,None\n", 0, "1 1:2\n4\n",
       "delim2svm: 1 row left out, the label missing (--missing=skip): line 2\n", untouched},
      {"a label left out by a name", table({"-d", "c", "--header", "-l", "b", "--ignore", "2"}),
       "a,b\n1,2\n", 1, "",
       "delim2svm: line 1: the label's column 2 (--label b) is left out by --ignore too\n"
       "delim2svm: a label column cannot be left out: take it out of --ignore, or give another "
       "--label\n",
       untouched},
  });
}

// DELIM2SVM_NUMBER_PATH's text against what it chooses, with every path
// supported or with the portable one alone, as on a processor without the
// vector instructions or in a build without them.
TEST(NumberPathVariable, Choice) {
  // chooseNumberPath is told by a function which paths are supported, so both kinds of processor
  // can be tried on whatever machine runs the tests.
  const auto every = [](numberPath) { return true; };
  const auto portableOnly = [](numberPath path) { return path == numberPath::portable; };
  // A name the program does not know gets this message even where only the portable path is
  // supported: it is never reported as something the processor lacks.
  const auto isUnknown = [](const std::string& shown) {
    return "DELIM2SVM_NUMBER_PATH is '" + shown + "': the number paths are portable and avx512";
  };
  // For a known name the processor cannot serve. The program says so and does not quietly fall
  // back to another path.
  const auto lacks = [](const char* name) {
    return "DELIM2SVM_NUMBER_PATH asks for "s + name + ", which this processor does not have";
  };
  // name, value (nullptr: unset), only the portable path supported, the
  // path chosen (when there is no problem), the problem
  const std::vector<std::tuple<const char*, const char*, bool, numberPath, std::string>> cases = {
      {"unset", nullptr, false, bestNumberPath(), ""},
      {"empty", "", false, bestNumberPath(), ""},
      {"unset, vector paths missing", nullptr, true, bestNumberPath(), ""},
      {"portable", "portable", false, numberPath::portable, ""},
      {"avx2, a path no more", "avx2", false, numberPath::portable, isUnknown("avx2")},
      {"avx512", "avx512", false, numberPath::avx512, ""},
      {"portable, vector paths missing", "portable", true, numberPath::portable, ""},
      {"avx512 missing", "avx512", true, numberPath::portable, lacks("avx512")},
      {"unknown name", "avx9", false, numberPath::portable, isUnknown("avx9")},
      {"upper case", "AVX2", false, numberPath::portable, isUnknown("AVX2")},
      {"as numberPathName shows it", "AVX-512", false, numberPath::portable, isUnknown("AVX-512")},
      {"a blank after the name", "avx512 ", false, numberPath::portable, isUnknown("avx512 ")},
      {"a blank", " ", false, numberPath::portable, isUnknown(" ")},
      {"a control sequence", "a\x1b[2J", false, numberPath::portable, isUnknown("a\\x1B[2J")},
      {"unknown, vector paths missing", "sse", true, numberPath::portable, isUnknown("sse")},
  };
  for (const auto& [name, value, onlyPortable, path, problem] : cases) {
    SCOPED_TRACE(name);
    // Unset and empty are expected to give bestNumberPath() under either function. Names must
    // match exactly: capitals, a blank at the end, or the display form AVX-512 are all unknown.
    const numberPathChoice choice =
        onlyPortable ? chooseNumberPath(value, portableOnly) : chooseNumberPath(value, every);
    EXPECT_EQ(choice.problem, problem);
    // Where a problem is expected, the path in the table is only a filler and is not compared.
    if (problem.empty()) {
      EXPECT_EQ(choice.path, path);
    }
  }
}

// The command with DELIM2SVM_NUMBER_PATH set to value (nullopt: unset).
std::vector<std::string> onPath(const std::optional<std::string>& value,
                                std::vector<std::string> options) {
  return withVariable("DELIM2SVM_NUMBER_PATH", value, command(std::move(options)));
}

// A name the program does not know is refused before any file is touched,
// for a conversion of either kind; help, version and the command line's own
// usage errors come first and stay as they are.
TEST(NumberPathVariable, Refused) {
  // The whole of standard error: this refusal has no line that points to --help, since the command
  // line itself is in order.
  const std::string refused =
      "delim2svm: DELIM2SVM_NUMBER_PATH is 'avx9': the number paths are portable and avx512\n";
  // This list and the one below would both convert in.txt if the variable were unset, so the
  // variable alone accounts for the refusal.
  const std::vector<std::string> counted = {"-i", "in.txt", "-o", "out.txt", "-n", "2", "-d", "s",
                                            "--rows-by-count"};
  const std::vector<std::string> table = {"-i", "in.txt", "-o", "out.txt", "-d", "s"};
  expectCases({
      {"rows by count", onPath("avx9", counted), std::nullopt, 64, "", refused, untouched},
      {"a table", onPath("avx9", table), std::nullopt, 64, "", refused, untouched},
      {"from standard input", onPath("avx9", {"-i", "-", "-o", "out.txt", "-d", "s"}), "1 2\n",
       64, "", refused, untouched},
      {"names compare exactly", onPath("AVX512", counted), std::nullopt, 64, "",
       "delim2svm: DELIM2SVM_NUMBER_PATH is 'AVX512': the number paths are portable and "
       "avx512\n",
       untouched},
      {"the shown value escaped", onPath("\x1b[2J", counted), std::nullopt, 64, "",
       "delim2svm: DELIM2SVM_NUMBER_PATH is '\\x1B[2J': the number paths are portable and "
       "avx512\n",
       untouched},
      {"--help", onPath("avx9", {"--help"}), std::nullopt, 0, usageText(), "", untouched},
      {"--version", onPath("avx9", {"--version"}), std::nullopt, 0, versionText(), "",
       untouched},
      {"a usage error first", onPath("avx9", {"-i", "in.txt", "-o", "out.txt"}), std::nullopt, 64,
       "", "delim2svm: no delimiter given (-d s, -d t, -d c, -d ';', ...)\n" + try_, untouched},
  });
}

// Every path writes the rows that the reference writes, from the Wine data
// and numbers on the edges of the vector deciders; an empty variable is an
// unset one. A path this processor lacks is refused, untouched output and
// all.
TEST(NumberPathVariable, EveryPathConvertsAlike) {
  // The two added rows have 14 values each, a label and 13 attributes. Rows are cut by counting
  // here, so one value too many or too few would shift everything after it. They pair values such
  // as 1.234565 with 1.2345649999999999, just below it, and mix in exponents, signs, leading
  // zeros, bare points and more digits than a double can hold.
  const std::string input = readFile(fs::path(DELIM2SVM_DATA_DIR) / "wine.txt") +
                            "1 9999995 1.234565 -0.0 12345678901234567890 0.00001 1e5 "
                            "-2.5e-3 999999.5 1234567 00012.50 .5 5. +5\n"
                            "0 1.2345649999999999 999999.49999999999 82153949.99999999412 "
                            "-9999999999999999999 0.1234567890123456789 1e+300 99.99999 "
                            "123456789012345678901234567890123 3 4 5 6 7\n";
  std::string rows;
  std::string console;
  // The 14 counts the label along with the 13 attributes that -n gives to the program. The test
  // goes on only if the reference reached the end of the input, since otherwise rows would be cut
  // short.
  ASSERT_EQ(referenceSpaceDelimited(input, 14, true, rows, console).stop,
            conversionStop::complete);
  const std::vector<std::string> options = {"-i", "paths.txt", "-o", "out.txt", "-n", "13",
                                            "-d", "s", "-z", "--rows-by-count"};
  // the variable's value (nullopt: unset), the path it names (nullopt: none)
  const std::vector<std::pair<std::optional<std::string>, std::optional<numberPath>>> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"portable", numberPath::portable},
      {"avx512", numberPath::avx512},
  };
  for (const auto& [value, path] : cases) {
    // The s suffix gives both sides of the conditional the type std::string.
    SCOPED_TRACE(value ? "'" + *value + "'" : "unset"s);
    const auto folder = preparedFolder();
    writeFile(*folder / "paths.txt", input);
    const auto [out, err, status, peakKiB, timedOut] =
        runProgram(onPath(value, options), std::nullopt, *folder);
    EXPECT_EQ(out, "");
    // Asks the processor the test runs on, so the same table holds everywhere: where avx512 is
    // supported the rows must match, and elsewhere the refusal must.
    if (!path || numberPathSupported(*path)) {
      EXPECT_EQ(err, "");
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(readFile(*folder / "out.txt") == rows);
    } else {
      // The value is present whenever this branch is reached, because the cases without a path,
      // the unset one among them, all take the other one.
      EXPECT_EQ(err, "delim2svm: DELIM2SVM_NUMBER_PATH asks for " + *value +
                         ", which this processor does not have\n");
      EXPECT_EQ(status, 64);
      // A refusal comes before the output is opened, so the old text must still be there.
      EXPECT_EQ(readFile(*folder / "out.txt"), untouched);
    }
  }
}

// The front door runs a plan on the dialogue's own conversion only when that
// conversion does all the plan asks: the dialogue's every plan, and no plan
// with one table option more, which it would drop without a word.
TEST(FrontDoor, OnlyCountedRowsPlansSkipTheTableReader) {
  // Tries both delimiters with and without zero labels, each at the two ends of the count's range,
  // 0 and maxAttributeCount, and with a different number path at each end, as neither the count
  // nor the path may change the answer.
  for (const delimiterKind delimiter : {delimiterKind::spaceOrTab, delimiterKind::comma}) {
    for (const bool zero : {false, true}) {
      SCOPED_TRACE(std::string(delimiter == delimiterKind::comma ? "comma" : "space") +
                   (zero ? ", zero label" : ""));
      EXPECT_TRUE(isCountedRowsPlan(countedRowsPlan(0, zero, delimiter, numberPath::portable)));
      EXPECT_TRUE(isCountedRowsPlan(
          countedRowsPlan(maxAttributeCount, zero, delimiter, numberPath::avx512)));
    }
  }
  // name, the plan's delimiter, what else it asks for
  const std::vector<std::tuple<const char*, delimiterKind, void (*)(conversionPlan&)>> cases = {
      {"no count", delimiterKind::comma, [](conversionPlan& p) { p.attributes.reset(); }},
      {"a row a line", delimiterKind::comma, [](conversionPlan& p) { p.rowsByCount = false; }},
      {"comma, checked", delimiterKind::comma, [](conversionPlan& p) { p.check = true; }},
      {"semicolon", delimiterKind::comma, [](conversionPlan& p) { p.delimiter = ';'; }},
      {"header", delimiterKind::spaceOrTab, [](conversionPlan& p) { p.header = true; }},
      {"label last", delimiterKind::comma, [](conversionPlan& p) { p.label = labelPlace::last; }},
      {"ignored", delimiterKind::spaceOrTab,
       [](conversionPlan& p) { p.ignored.push_back({2, ""}); }},
      {"skip missing", delimiterKind::comma, [](conversionPlan& p) { p.skipMissing = true; }},
      {"lines skipped", delimiterKind::comma, [](conversionPlan& p) { p.skipLines = 1; }},
      {"comments", delimiterKind::spaceOrTab, [](conversionPlan& p) { p.comment = '#'; }},
      {"missing words", delimiterKind::comma,
       [](conversionPlan& p) { p.missingWords = std::vector<std::string>{"-"}; }},
      {"decimal comma", delimiterKind::spaceOrTab,
       [](conversionPlan& p) { p.decimalComma = true; }},
      {"sparse", delimiterKind::spaceOrTab, [](conversionPlan& p) { p.sparse = true; }},
      {"exact", delimiterKind::spaceOrTab, [](conversionPlan& p) { p.exact = true; }},
      {"zero based", delimiterKind::comma, [](conversionPlan& p) { p.zeroBased = true; }},
      {"class names", delimiterKind::comma,
       [](conversionPlan& p) {
         // Only whether the function is set matters here: the plan is never run, so the value it
         // returns plays no part.
         p.nameLabel = [](std::string_view, std::string&, std::string&) { return true; };
       }},
      {"categorical", delimiterKind::spaceOrTab,
       [](conversionPlan& p) { p.categorical.push_back({2, ""}); }},
  };
  for (const auto& [name, delimiter, change] : cases) {
    SCOPED_TRACE(name);
    // Built anew for every case, from a plan the dialogue could have made, so the change below is
    // the only reason for it to be turned away. A new table option needs a case of its own in the
    // list above; without one, nothing here would notice that the dialogue's conversion drops it.
    conversionPlan plan = countedRowsPlan(3, false, delimiter, numberPath::portable);
    change(plan);
    EXPECT_FALSE(isCountedRowsPlan(plan));
  }
  // Values separated by white space are read as numbers checked or not.
  conversionPlan checked =
      countedRowsPlan(3, false, delimiterKind::spaceOrTab, numberPath::portable);
  // The same setting turns a plan with a comma delimiter away, as the case "comma, checked"
  // expects.
  checked.check = true;
  EXPECT_TRUE(isCountedRowsPlan(checked));
}

}  // namespace
