// The label map end to end: its numbers kept across runs and written as the
// map writes them, the maps and the class names refused before anything is
// written, a line that cannot be written whole left out whole, and runs that
// share one map at once. Run against the Windows build under Wine too
// (tests/run_windows_tests); what Wine cannot show is skipped there, with
// the reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "end_to_end.h"

namespace {

namespace fs = std::filesystem;

const std::string oldOutput = "rows of an earlier run\n";

std::vector<std::string> mapRunCommand(const std::vector<std::string>& options) {
  std::vector<std::string> command = programCommand();
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

// A table "y,x" of class names, from standard input to standard output,
// numbered by map.
programRun convertNames(const fs::path& folder, const std::string& map, const std::string& table,
                        std::vector<std::string> more = {}) {
  std::vector<std::string> options = {"-i", "-", "-o", "-", "-d", "c", "--header", "--label-map",
                                      map};
  options.insert(options.end(), more.begin(), more.end());
  return runProgram(mapRunCommand(options), table, folder);
}

// The table of one row "NAME,1" for each name.
std::string tableOf(const std::vector<std::string>& names) {
  std::string table = "y,x\n";
  for (const std::string& name : names) table += name + ",1\n";
  return table;
}

std::string rowsOf(const std::vector<std::string>& labels) {
  std::string rows;
  for (const std::string& label : labels) rows += label + " 1:1\n";
  return rows;
}

// The command line of a shell: each word in single quotes.
std::string shellWords(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    line += " '";
    for (const char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  return line;
}

bool runsAsRoot() { return geteuid() == 0; }

// The label map: written as names come, kept across runs, extended by a
// second file, and never the input or the output.
TEST(LabelMap, KeptAcrossRuns) {
  const auto folder = freshDirectory("delim2svm-label-map");
  writeFile(*folder / "train.csv", "y,x\nb,1\na,2\nb,3\n");
  writeFile(*folder / "test.csv", "y,x\na,4\nc,5\nc,6\n");
  const auto run = [&](const std::string& input, const std::string& map) {
    return runProgram(
        mapRunCommand({"-i", input, "-o", "-", "-d", "c", "--header", "--label-map", map}),
        std::nullopt, *folder);
  };
  const auto train = run("train.csv", "classes.tsv");
  EXPECT_EQ(std::get<0>(train), asWritten("1 1:1\n2 1:2\n1 1:3\n"));
  EXPECT_EQ(readFile(*folder / "classes.tsv"), asWritten("1\tb\n2\ta\n"));
  const auto test = run("test.csv", "classes.tsv");
  EXPECT_EQ(std::get<0>(test), asWritten("2 1:4\n3 1:5\n3 1:6\n"));
  EXPECT_EQ(readFile(*folder / "classes.tsv"), asWritten("1\tb\n2\ta\n3\tc\n"));

  // A stop leaves the map whole up to the names that came before it.
  writeFile(*folder / "stops.csv", "y,x\nd,1\ne,x\n");
  const auto stopped = run("stops.csv", "classes.tsv");
  EXPECT_EQ(std::get<2>(stopped), 1);
  EXPECT_EQ(readFile(*folder / "classes.tsv"), asWritten("1\tb\n2\ta\n3\tc\n4\td\n"));

  const auto asInput = run("train.csv", "train.csv");
  EXPECT_EQ(std::get<1>(asInput),
            asWritten("delim2svm: The label map \"train.csv\" is the input file\n"));
  EXPECT_EQ(readFile(*folder / "train.csv"), "y,x\nb,1\na,2\nb,3\n");
  const auto asOutput = runProgram(
      mapRunCommand({"-i", "train.csv", "-o", "classes.tsv", "-d", "c", "--header",
                     "--label-map", "classes.tsv"}),
      std::nullopt, *folder);
  EXPECT_EQ(std::get<1>(asOutput),
            asWritten("delim2svm: The label map \"classes.tsv\" is the output file\n"));
  EXPECT_EQ(readFile(*folder / "classes.tsv"), asWritten("1\tb\n2\ta\n3\tc\n4\td\n"));
  // An output and a map of one name that does not exist yet.
  const auto bothNew = runProgram(
      mapRunCommand({"-i", "train.csv", "-o", "new.tsv", "-d", "c", "--header", "--label-map",
                     "new.tsv"}),
      std::nullopt, *folder);
  EXPECT_EQ(std::get<1>(bothNew),
            asWritten("delim2svm: The label map \"new.tsv\" is the output file\n"));
  EXPECT_EQ(std::get<2>(bothNew), 1);
}

// Maps of any whole numbers: the labels are the map's own text for each
// number, new names get the numbers above the largest, and a second run
// reads back every line the first wrote.
TEST(LabelMap, NumbersAsTheMapWritesThem) {
  struct numberCase {
    const char* name;
    std::string before;              // the map before the run
    std::vector<std::string> names;  // the class names of the rows
    std::vector<std::string> labels; // their labels
    std::string added;               // the lines the run adds, after any line end it writes first
  };
  const std::vector<numberCase> cases = {
      {"no map yet", "", {"b", "a", "b"}, {"1", "2", "1"}, "1\tb\n2\ta\n"},
      {"-1 and +1", "-1\tneg\n+1\tpos\n", {"pos", "neg", "new"}, {"+1", "-1", "2"}, "2\tnew\n"},
      {"numbers from 0", "0\ta\n1\tb\n", {"c", "a"}, {"2", "0"}, "2\tc\n"},
      {"negative numbers only", "-3\ta\n-5\tb\n", {"c", "b"}, {"-2", "-5"}, "-2\tc\n"},
      {"leading zeros and blank lines", "\n007\tx\n\r\n", {"x", "y"}, {"007", "8"}, "8\ty\n"},
      {"CR LF line ends", "1\ta\r\n2\tb\r\n", {"b", "c"}, {"2", "3"}, "3\tc\n"},
      {"a byte order mark, as an editor saves", "\xEF\xBB\xBF" "1\ta\n", {"a", "b"}, {"1", "2"},
       "2\tb\n"},
      {"a last line without its line end", "1\ta", {"a", "b"}, {"1", "2"}, "2\tb\n"},
      {"a last line ending in CR alone", "1\ta\r", {"a", "b"}, {"1", "2"}, "2\tb\n"},
      {"2^53 and -2^53, the largest a label holds",
       "9007199254740992\tbig\n-9007199254740992\tsmall\n",
       {"small", "big"},
       {"-9007199254740992", "9007199254740992"},
       ""},
      {"a name that is not UTF-8", "", {"caf\xe9", "na\xefve"}, {"1", "2"}, "1\tcaf\xe9\n2\tna\xefve\n"},
      {"a tab inside a name of the map", "1\ta\tb\n", {"c"}, {"2"}, "2\tc\n"},
  };
  for (const numberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = freshDirectory("delim2svm-label-map");
    if (!c.before.empty()) writeFile(*folder / "m.tsv", c.before);
    // The line end written before the first new name, when the last line
    // has none: a CR alone is ended by a LF.
    std::string lineEnd;
    if (!c.added.empty() && !c.before.empty() && c.before.back() != '\n')
      lineEnd = c.before.back() == '\r' ? "\n" : asWritten("\n");
    const std::string after = c.before + lineEnd + asWritten(c.added);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      expectRun(convertNames(*folder, "m.tsv", tableOf(c.names)), rowsOf(c.labels), "", 0);
      EXPECT_EQ(readFile(*folder / "m.tsv"), after);
    }
  }
}

// A map that cannot be used stops the run before the output is opened:
// the old output stays, and so does the map.
TEST(LabelMap, RefusedBeforeTheOutput) {
  const auto lineOf = [](int line, const std::string& what) {
    return "line " + std::to_string(line) + " of the label map \"m.tsv\" " + what;
  };
  const std::string form = "is not a whole number, a tab and a class name";
  const std::string beyond =
      ", beyond 2^53 (9007199254740992): labels are read as doubles, which hold whole numbers "
      "exactly only up to 2^53";
  // name, the map, the message
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"a name", "1\ta\nx\tb\n", lineOf(2, form)},
      {"a blank for the tab", "1 a\n", lineOf(1, form)},
      {"no name", "1\ta\n2\t\n", lineOf(2, form)},
      {"no number", "\ta\n", lineOf(1, form)},
      {"a sign alone", "+\ta\n", lineOf(1, form)},
      {"two signs", "--1\ta\n", lineOf(1, form)},
      {"a decimal number", "1.0\ta\n", lineOf(1, form)},
      {"an exponent", "1e3\ta\n", lineOf(1, form)},
      {"a blank before the number", " 1\ta\n", lineOf(1, form)},
      {"a line of text", "1\ta\nclasses\n", lineOf(2, form)},
      {"a number given twice", "1\ta\n+1\tb\n", lineOf(2, "gives +1 to a second class name")},
      {"zero given twice", "0\ta\n-0\tb\n", lineOf(2, "gives -0 to a second class name")},
      {"a name given twice", "1\ta\n2\ta\n", lineOf(2, "names a class that an earlier line numbers")},
      {"2^53 + 1", "1\ta\n9007199254740993\tb\n", lineOf(2, "numbers a class 9007199254740993" + beyond)},
      {"-2^53 - 1", "-9007199254740993\tb\n", lineOf(1, "numbers a class -9007199254740993" + beyond)},
      {"the largest 64-bit number", "9223372036854775807\tb\n",
       lineOf(1, "numbers a class 9223372036854775807" + beyond)},
      {"beyond 64 bits", "99999999999999999999999\tb\n",
       lineOf(1, "numbers a class 99999999999999999999999" + beyond)},
  };
  for (const auto& [name, map, message] : cases) {
    SCOPED_TRACE(name);
    const auto folder = freshDirectory("delim2svm-label-map");
    writeFile(*folder / "m.tsv", map);
    writeFile(*folder / "in.csv", "y,x\na,1\nc,2\n");
    writeFile(*folder / "out.svm", oldOutput);
    expectRun(runProgram(mapRunCommand({"-i", "in.csv", "-o", "out.svm", "-d", "c", "--header",
                                        "--label-map", "m.tsv"}),
                         std::nullopt, *folder),
              "", "delim2svm: " + message + "\n", 1);
    EXPECT_EQ(readFile(*folder / "out.svm"), oldOutput);
    EXPECT_EQ(readFile(*folder / "m.tsv"), map);
  }
}

// A map must be a regular file, or a name not yet taken: a folder, a FIFO,
// a terminal or a device, or a map that cannot be read, stops the run at
// once with the old output kept. A FIFO is never waited for.
TEST(LabelMap, FilesThatAreNoMaps) {
  const bool windows = programIsWindows();
  const std::string device = windows ? "NUL" : "/dev/null";
  const std::string isDevice = " is a terminal or a device; it must be a regular file";
  const std::string isPipe = " is a FIFO, a pipe or a socket; it must be a regular file";
  struct fileCase {
    const char* name;
    std::string map;
    std::string message;
    bool posixOnly;  // Windows has neither FIFOs nor /dev/stdout
  };
  const std::vector<fileCase> cases = {
      {"a folder", "folder", "Unable to open the label map \"folder\": Is a directory", false},
      {"a device", device, "The label map \"" + device + "\"" + isDevice, false},
      {"a FIFO", "fifo", "The label map \"fifo\"" + isPipe, true},
      {"standard output, a pipe", "/dev/stdout", "The label map \"/dev/stdout\"" + isPipe, true},
      {"a map in a folder that is not there", "none/m.tsv",
       "Unable to open the label map \"none/m.tsv\": No such file or directory", false},
  };
  for (const fileCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posixOnly && windows) continue;
    const auto folder = freshDirectory("delim2svm-label-map");
    fs::create_directory(*folder / "folder");
    ASSERT_EQ(mkfifo((*folder / "fifo").c_str(), 0600), 0);
    writeFile(*folder / "in.csv", "y,x\na,1\n");
    writeFile(*folder / "out.svm", oldOutput);
    expectRun(runProgram(mapRunCommand({"-i", "in.csv", "-o", "out.svm", "-d", "c", "--header",
                                        "--label-map", c.map}),
                         std::nullopt, *folder, std::chrono::seconds(20)),
              "", "delim2svm: " + c.message + "\n", 1);
    EXPECT_EQ(readFile(*folder / "out.svm"), oldOutput);
  }
}

TEST(LabelMap, UnreadableMap) {
  if (runsAsRoot()) GTEST_SKIP() << "run as root, every map can be read";
  const auto folder = freshDirectory("delim2svm-label-map");
  writeFile(*folder / "m.tsv", "1\ta\n");
  fs::permissions(*folder / "m.tsv", fs::perms::none);
  writeFile(*folder / "in.csv", "y,x\na,1\n");
  writeFile(*folder / "out.svm", oldOutput);
  expectRun(runProgram(mapRunCommand({"-i", "in.csv", "-o", "out.svm", "-d", "c", "--header",
                                      "--label-map", "m.tsv"}),
                       std::nullopt, *folder),
            "", "delim2svm: Unable to open the label map \"m.tsv\": Permission denied\n", 1);
  EXPECT_EQ(readFile(*folder / "out.svm"), oldOutput);
}

// A map that may not be written but names every class converts; it is
// opened for writing only when a new name comes.
TEST(LabelMap, ReadOnlyMapThatNamesEveryClass) {
  const auto folder = freshDirectory("delim2svm-label-map");
  writeFile(*folder / "m.tsv", "1\ta\n2\tb\n");
  fs::permissions(*folder / "m.tsv", fs::perms::owner_read | fs::perms::group_read);
  expectRun(convertNames(*folder, "m.tsv", tableOf({"b", "a"})), rowsOf({"2", "1"}), "", 0);
}

// A new name for a map that may not be written stops with the reason.
TEST(LabelMap, ReadOnlyMapAndANewName) {
  if (runsAsRoot()) GTEST_SKIP() << "run as root, every map can be written";
  const auto folder = freshDirectory("delim2svm-label-map");
  writeFile(*folder / "m.tsv", "1\ta\n2\tb\n");
  fs::permissions(*folder / "m.tsv", fs::perms::owner_read | fs::perms::group_read);
  expectRun(convertNames(*folder, "m.tsv", tableOf({"b", "c"})), rowsOf({"2"}),
            "delim2svm: Unable to open the label map \"m.tsv\" to add a class name: Permission "
            "denied\n",
            1);
  EXPECT_EQ(readFile(*folder / "m.tsv"), "1\ta\n2\tb\n");
}

// A class name that a line of the map cannot hold stops the run at its line,
// before anything of the line is written, with and without -b; the map keeps
// the names before it. A CR LF line end is no part of a name.
TEST(LabelMap, NamesTheMapCannotHold) {
  const std::string held = ", which a line of the label map cannot hold\n";
  struct nameCase {
    const char* name;
    std::string table;
    std::vector<std::string> options;  // besides the files and the map
    std::string rows;   // written before the stop
    std::string error;  // empty: none
    std::string map;    // afterwards
  };
  const std::vector<nameCase> cases = {
      {"a CR in quotes", "y,x\na,1\n\"x\r\",2\n", {"--header"}, "1 1:1\n",
       "delim2svm: line 3, column 1: the class name \"x\\x0D\" holds a carriage return (CR)" + held,
       "1\ta\n"},
      {"a CR in quotes, the label last", "x,y\n1,a\n2,\"b\r\"\n", {"--header", "--label", "last"}, "1 1:1\n",
       "delim2svm: line 3, column 2: the class name \"b\\x0D\" holds a carriage return (CR)" + held,
       "1\ta\n"},
      {"a tab", "y,x\na,1\nx\ty,2\n", {"--header"}, "1 1:1\n",
       "delim2svm: line 3, column 1: the class name \"x\\x09y\" holds a tab" + held, "1\ta\n"},
      {"a NUL", std::string("y,x\na,1\nx\0y,2\n", 15), {"--header"}, "1 1:1\n",
       "delim2svm: line 3, column 1: the class name \"x\\x00y\" holds a NUL byte" + held,
       "1\ta\n"},
      {"a tab, the rows cut by count", "a,1,x\tb,2\n", {"--rows-by-count", "-n", "1"}, "1 1:1\n",
       "delim2svm: line 1, column 1: the class name \"x\\x09b\" holds a tab" + held, "1\ta\n"},
      {"CR LF line ends", "y,x\r\na,1\r\nb,2\r\n", {"--header"}, "1 1:1\n2 1:2\n", "",
       "1\ta\n2\tb\n"},
  };
  for (const nameCase& c : cases) {
    for (const bool buffered : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (buffered ? ", -b" : ""));
      const auto folder = freshDirectory("delim2svm-label-map");
      std::vector<std::string> options = {"-i", "-", "-o", "-", "-d", "c", "--label-map", "m.tsv"};
      options.insert(options.end(), c.options.begin(), c.options.end());
      if (buffered) options.push_back("-b");
      expectRun(runProgram(mapRunCommand(options), c.table, *folder), c.rows, c.error,
                c.error.empty() ? 0 : 1);
      EXPECT_EQ(readFile(*folder / "m.tsv"), asWritten(c.map));
    }
  }
}

// A line that cannot be written whole (here past the file-size limit) is
// left out whole, and the message gives the system's reason.
TEST(LabelMap, LineWrittenWholeOrNotAtAll) {
  if (programIsWindows()) {
    GTEST_SKIP() << "the file-size limit is a POSIX one, and its signal ends Wine itself";
  }
  const auto folder = freshDirectory("delim2svm-label-map");
  std::string before;
  for (int i = 1; i <= 50; ++i) before += std::to_string(i) + "\tclass" + std::to_string(i) + "\n";
  writeFile(*folder / "m.tsv", before);
  // The limit is 1 KiB or 2 KiB, as the shell counts blocks; the map is
  // below it and the new line goes past it.
  const std::string name(3000, 'n');
  writeFile(*folder / "in.csv", "y,x\nclass2,1\n" + name + ",2\n");
  const std::vector<std::string> command =
      mapRunCommand({"-i", "in.csv", "-o", "-", "-d", "c", "--header", "--label-map", "m.tsv"});
  const auto run = runProgram({"/bin/sh", "-c", "ulimit -f 2 && exec" + shellWords(command)},
                              std::nullopt, *folder);
  expectRun(run, "2 1:1\n",
            "delim2svm: Unable to write to the label map \"m.tsv\": File too large\n", 1);
  EXPECT_EQ(readFile(*folder / "m.tsv"), before);
}

// The map's lines, as number and name, each number and name once. Fails
// the test on a line that is not whole.
std::map<std::string, std::string> numbersOfMap(const std::string& map) {
  std::map<std::string, std::string> numbers;
  std::set<std::string> given;
  std::size_t start = 0;
  while (start < map.size()) {
    std::size_t end = map.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "a last line without its line end";
    if (end == std::string::npos) end = map.size();
    std::string line = map.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab == std::string::npos) continue;
    const std::string number = line.substr(0, tab);
    EXPECT_TRUE(given.insert(number).second) << "number " << number << " given twice";
    EXPECT_TRUE(numbers.emplace(line.substr(tab + 1), number).second) << line << " twice";
  }
  return numbers;
}

// Four runs at once, each adding many names, some of them the others' too:
// the map numbers each name once, and every run's rows agree with it.
TEST(LabelMap, RunsAtOnce) {
  const auto folder = freshDirectory("delim2svm-label-map");
  constexpr std::size_t runs = 4;
  std::vector<std::vector<std::string>> names(runs);
  std::string line;
  for (std::size_t run = 0; run < runs; ++run) {
    std::string table = "y,x\n";
    for (std::size_t row = 0; row < 600; ++row) {
      // 300 names of the run's own and 300 of a pool that all share.
      const std::size_t pool = (row * (run + 1) * 7) % 300;
      const std::string name = row % 2 == 0 ? "run" + std::to_string(run) + "-" + std::to_string(row)
                                            : "shared" + std::to_string(pool);
      names[run].push_back(name);
      table += name + "," + std::to_string(row) + "\n";
    }
    const std::string input = "in" + std::to_string(run) + ".csv";
    writeFile(*folder / input, table);
    const std::string suffix = std::to_string(run);
    line += shellWords(mapRunCommand({"-i", input, "-o", "out" + suffix + ".svm", "-d", "c",
                                      "--header", "--label-map", "m.tsv"})) +
            " 2>err" + suffix + ".txt & ";
  }
  line += "wait";
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/sh", "-c", line}, std::nullopt, *folder, std::chrono::seconds(300));
  ASSERT_FALSE(timedOut);
  ASSERT_EQ(status, 0) << err;
  const std::map<std::string, std::string> numbers = numbersOfMap(readFile(*folder / "m.tsv"));
  EXPECT_EQ(numbers.size(), 4u * 300 + 300);
  const std::string waiting = asWritten(
      "delim2svm: waiting for the lock on the label map \"m.tsv\" (another run is using it)\n");
  for (std::size_t run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string suffix = std::to_string(run);
    const std::string runErr = readFile(*folder / ("err" + suffix + ".txt"));
    EXPECT_TRUE(runErr.empty() || runErr == waiting) << runErr;
    std::string expected;
    for (std::size_t row = 0; row < names[run].size(); ++row) {
      const auto found = numbers.find(names[run][row]);
      ASSERT_NE(found, numbers.end()) << names[run][row];
      expected += found->second + " 1:" + std::to_string(row) + "\n";
    }
    EXPECT_EQ(readFile(*folder / ("out" + suffix + ".svm")), asWritten(expected));
  }
}

// Whether a lock request waits on the file numbered inode: Linux lists
// such a request in /proc/locks, marked "->". False where there is no such
// list.
bool lockRequestWaits(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string file = std::to_string(inode);
  file.insert(file.begin(), ':');
  file.push_back(' ');
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos && line.find(file) != std::string::npos) return true;
  }
  return false;
}

// A lock held on the file of a map, as another run holds it: for this
// build's program by flock; for the Windows program by a POSIX lock on the
// byte that its LockFileEx locks (2^62), which Wine takes as a lock of
// another process. Let go on a thread of its own as soon as a run waits
// for it, or after 4 s (Wine retries a refused lock instead of waiting in
// the system, and is seen by the time alone).
std::thread heldLock(const fs::path& file, bool exclusive) {
  const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  if (programIsWindows()) {
    struct flock byte {};
    byte.l_type = exclusive ? F_WRLCK : F_RDLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = off_t{1} << 62;
    byte.l_len = 1;
    EXPECT_EQ(fcntl(fd, F_SETLK, &byte), 0);
  } else {
    EXPECT_EQ(flock(fd, exclusive ? LOCK_EX : LOCK_SH), 0);
  }
  struct stat status {};
  fstat(fd, &status);
  const ino_t inode = status.st_ino;
  return std::thread([fd, inode] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!lockRequestWaits(inode) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
  });
}

// A run that has to wait for the lock says so once and goes on once it is
// free; runs whose names are all in the map share the map with no wait.
TEST(LabelMap, WaitsForTheLock) {
  const auto folder = freshDirectory("delim2svm-label-map");
  writeFile(*folder / "m.tsv", "1\ta\n2\tb\n");
  const std::string waiting =
      "delim2svm: waiting for the lock on the label map \"m.tsv\" (another run is using it)\n";
  {
    // Another run reads the map: one with every name does not wait, one
    // with a new name waits to add it.
    std::thread reader = heldLock(*folder / "m.tsv", false);
    expectRun(convertNames(*folder, "m.tsv", tableOf({"b", "a"})), rowsOf({"2", "1"}), "", 0);
    expectRun(convertNames(*folder, "m.tsv", tableOf({"b", "c", "d"})), rowsOf({"2", "3", "4"}),
              waiting, 0);
    reader.join();
  }
  {
    // Another run adds a name: even reading the map waits, said once.
    std::thread writer = heldLock(*folder / "m.tsv", true);
    expectRun(convertNames(*folder, "m.tsv", tableOf({"e", "a", "f"})), rowsOf({"5", "1", "6"}),
              waiting, 0);
    writer.join();
  }
  std::string map = "1\ta\n2\tb\n";
  map += asWritten("3\tc\n4\td\n5\te\n6\tf\n");
  EXPECT_EQ(readFile(*folder / "m.tsv"), map);
}

}  // namespace
