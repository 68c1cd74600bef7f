// Compressed files end to end: gzip and zstd input, found by its first
// bytes whatever its name, from a file, a pipe and a FIFO, gives the rows
// and messages of the plain file; output named .gz or .zst decompresses
// (gzip -dc, zstd -dc) to exactly the plain rows, readable at each wait for
// input and whole after a signal or a failed write; a cut short or corrupt
// input stops naming the offset, and formats not read name the pipe that
// reads them. The files are compressed by the gzip and zstd programs, as a
// user's are. Run against the Windows build under Wine too, which reads and
// writes gzip alone.

#include <gtest/gtest.h>
#include <zlib.h>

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

std::vector<std::string> command(std::vector<std::string> options) {
  std::vector<std::string> words = programCommand();
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

// A shell line run in folder, "$@" standing for the program.
programRun shell(const std::string& line, const fs::path& folder,
                 const std::optional<std::string>& input = std::nullopt) {
  std::vector<std::string> words = {"/bin/sh", "-c", line, "sh"};
  for (const std::string& word : programCommand()) words.push_back(word);
  return runProgram(words, input, folder);
}

bool haveTools() { return findOnPath("gzip") && findOnPath("zstd"); }

const std::string data = DELIM2SVM_DATA_DIR;

struct exportCase {
  const char* file;
  std::vector<std::string> options;
};

const std::vector<exportCase> exports = {
    {"wine.csv", {"-d", "c"}},
    {"wine.txt", {"-d", "s"}},
    {"iris_like.csv", {"-d", "c", "--header", "--label", "last", "--label-map", "map.tsv"}},
};

// The run of the plain file: what every compressed way must give.
programRun plainRun(const fs::path& folder, const exportCase& tested,
                    const std::string& input) {
  std::vector<std::string> options = {"-i", input, "-o", "-"};
  options.insert(options.end(), tested.options.begin(), tested.options.end());
  fs::remove(folder / "map.tsv");
  return runProgram(command(options), std::nullopt, folder);
}

// Each real export compressed with gzip and zstd, read from a file (named
// plainly too: the first bytes decide), standard input, a FIFO, and two
// members or frames in a row: the same rows, messages and status as the
// plain file (twice for two members).
TEST(Compressed, InputGivesThePlainFilesRows) {
  if (!haveTools()) GTEST_SKIP() << "gzip or zstd is missing";
  const auto folder = freshDirectory("delim2svm-compressed-in");
  for (const exportCase& tested : exports) {
    SCOPED_TRACE(tested.file);
    fs::copy_file(fs::path(data) / tested.file, *folder / "in.txt",
                  fs::copy_options::overwrite_existing);
    const programRun plain = plainRun(*folder, tested, "in.txt");
    ASSERT_EQ(std::get<2>(plain), 0) << std::get<1>(plain);
    const bool twice = tested.options.size() == 2;  // no header, no map
    programRun plainTwice;
    if (twice) {
      writeFile(*folder / "twice.txt", readFile(*folder / "in.txt") + readFile(*folder / "in.txt"));
      plainTwice = plainRun(*folder, tested, "twice.txt");
    }
    for (const std::string tool : {"gzip", "zstd"}) {
      SCOPED_TRACE(tool);
      const bool windowsZstd = programIsWindows() && tool == "zstd";
      ASSERT_EQ(std::get<2>(shell(tool + " -c -q in.txt > in.z && cat in.z in.z > two.z &&"
                                         " cp in.z plain-name.csv && rm -f fifo && mkfifo fifo",
                                  *folder)),
                0);
      const std::vector<std::pair<std::string, std::string>> ways = {
          {"a named file", "\"$@\" -i in.z -o - $OPTIONS"},
          {"a plain name", "\"$@\" -i plain-name.csv -o - $OPTIONS"},
          {"standard input", "cat in.z | \"$@\" -i - -o - $OPTIONS"},
          {"a FIFO", "cat in.z > fifo & \"$@\" -i fifo -o - $OPTIONS; s=$?; wait; exit $s"},
          {"two in a row", "\"$@\" -i two.z -o - $OPTIONS"},
      };
      std::string options;
      for (const std::string& option : tested.options) options += " " + option;
      for (const auto& [way, line] : ways) {
        SCOPED_TRACE(way);
        if (way == "two in a row" && !twice) continue;
        // Wine does not read a FIFO that a Linux program writes.
        if (way == "a FIFO" && programIsWindows()) continue;
        fs::remove(*folder / "map.tsv");
        const programRun run = shell("OPTIONS='" + options + "'; " + line, *folder);
        if (windowsZstd) {
          EXPECT_EQ(std::get<2>(run), 1);
          EXPECT_NE(std::get<1>(run).find("which this Windows build of delim2svm does not read"),
                    std::string::npos)
              << std::get<1>(run);
          // The pipe it names gives the plain file's rows.
          if (way == "a named file") {
            fs::remove(*folder / "map.tsv");
            const programRun hinted =
                shell("OPTIONS='" + options + "'; zstd -dc in.z | \"$@\" -i - -o - $OPTIONS", *folder);
            EXPECT_TRUE(std::get<0>(hinted) == std::get<0>(plain));
          }
          continue;
        }
        const programRun& expected = way == "two in a row" ? plainTwice : plain;
        EXPECT_EQ(std::get<2>(run), std::get<2>(expected));
        EXPECT_EQ(std::get<1>(run), std::get<1>(expected));
        EXPECT_TRUE(std::get<0>(run) == std::get<0>(expected))
            << std::get<0>(run).size() << " bytes, not " << std::get<0>(expected).size();
      }
    }
  }
}

// A bad value deep in a compressed input: the message names the line and
// the value as for the plain file (the lines counted in the decompressed
// input), with the rows before it written.
TEST(Compressed, MessagesCountTheDecompressedLines) {
  if (!haveTools()) GTEST_SKIP() << "gzip or zstd is missing";
  const auto folder = freshDirectory("delim2svm-compressed-lines");
  std::string rows;
  for (int i = 0; i < 5000; ++i) rows += std::to_string(i % 2) + "," + std::to_string(i) + ",2\n";
  rows += "1,x7,3\n";
  writeFile(*folder / "bad.csv", rows);
  const programRun plain =
      runProgram(command({"-i", "bad.csv", "-o", "-", "-d", "c"}), std::nullopt, *folder);
  ASSERT_EQ(std::get<2>(plain), 1);
  for (const std::string tool : {"gzip", "zstd"}) {
    if (programIsWindows() && tool == "zstd") continue;
    SCOPED_TRACE(tool);
    const programRun run = shell(tool + " -c -q bad.csv | \"$@\" -i - -o - -d c", *folder);
    EXPECT_EQ(std::get<2>(run), 1);
    EXPECT_EQ(std::get<1>(run), std::get<1>(plain));
    EXPECT_TRUE(std::get<0>(run) == std::get<0>(plain));
  }
}

// Output named .gz or .zst, on one thread and on three, with the label map:
// gzip -dc and zstd -dc give exactly the plain rows, and the map is the same.
TEST(Compressed, OutputDecompressesToThePlainRows) {
  if (!haveTools()) GTEST_SKIP() << "gzip or zstd is missing";
  const auto folder = freshDirectory("delim2svm-compressed-out");
  for (const exportCase& tested : exports) {
    SCOPED_TRACE(tested.file);
    const std::string input = (fs::path(data) / tested.file).string();
    const programRun plain = plainRun(*folder, tested, input);
    const std::string plainMap = readFile(*folder / "map.tsv");
    for (const std::string extension : {".gz", ".zst"}) {
      SCOPED_TRACE(extension);
      for (const std::string jobs : {"1", "3"}) {
        SCOPED_TRACE("-j " + jobs);
        fs::remove(*folder / "map.tsv");
        const std::string name = "out.svm" + extension;
        std::vector<std::string> options = {"-i", input, "-o", name, "-j", jobs};
        options.insert(options.end(), tested.options.begin(), tested.options.end());
        const programRun run = runProgram(command(options), std::nullopt, *folder);
        if (programIsWindows() && extension == ".zst") {
          EXPECT_EQ(std::get<2>(run), 64);
          EXPECT_EQ(std::get<1>(run),
                    asWritten("delim2svm: this Windows build of delim2svm does not write zstd "
                              "files ('out.svm.zst'): name the output .gz, or write to standard "
                              "output and compress it there: delim2svm ... -o - | zstd -o "
                              "out.svm.zst\nTry 'delim2svm --help'.\n"));
          EXPECT_FALSE(fs::exists(*folder / name));
          continue;
        }
        ASSERT_EQ(std::get<2>(run), 0) << std::get<1>(run);
        const std::string tool = extension == ".gz" ? "gzip" : "zstd";
        const programRun decompressed = shell(tool + " -dc " + name, *folder);
        EXPECT_EQ(std::get<2>(decompressed), 0) << std::get<1>(decompressed);
        EXPECT_TRUE(std::get<0>(decompressed) == std::get<0>(plain))
            << std::get<0>(decompressed).size() << " bytes, not " << std::get<0>(plain).size();
        EXPECT_EQ(readFile(*folder / "map.tsv"), plainMap);
      }
    }
  }
  // The hint for zstd on Windows works.
  if (programIsWindows()) {
    const std::string input = (fs::path(data) / "wine.csv").string();
    const programRun run = shell("\"$@\" -i " + input + " -d c -o - | zstd -q -o hinted.zst && "
                                 "zstd -dc hinted.zst", *folder);
    const programRun plain = plainRun(*folder, exports[0], input);
    EXPECT_TRUE(std::get<0>(run) == std::get<0>(plain));
  }
}

// The gzip and zstd files of a plain input of many rows.
std::string manyRows(int count) {
  std::string rows;
  for (int i = 0; i < count; ++i) {
    rows += std::to_string(i % 3) + "," + std::to_string(i) + "," + std::to_string(i * 31 % 997) +
            ".25," + std::to_string(i * 7) + "\n";
  }
  return rows;
}

// A compressed input cut short, with a byte of its check changed (the data
// decodes, the check at its end fails), or with bytes after its end: exit
// 1, the message naming the byte of the compressed input where the fault
// was found, and the rows before it written whole.
TEST(Compressed, CutOrCorruptInputStopsNamingTheOffset) {
  if (!haveTools()) GTEST_SKIP() << "gzip or zstd is missing";
  const auto folder = freshDirectory("delim2svm-compressed-corrupt");
  writeFile(*folder / "rows.csv", manyRows(20000));
  const programRun plain =
      runProgram(command({"-i", "rows.csv", "-o", "-", "-d", "c"}), std::nullopt, *folder);
  for (const std::string tool : {"gzip", "zstd"}) {
    if (programIsWindows() && tool == "zstd") continue;
    SCOPED_TRACE(tool);
    ASSERT_EQ(std::get<2>(shell(tool + " -c -q rows.csv > rows.z", *folder)), 0);
    const std::string whole = readFile(*folder / "rows.z");
    struct faultCase {
      const char* name;
      std::string bytes;
      std::size_t firstOffset;  // the offset named is at least this
      std::size_t lastOffset;   // and at most this
      const char* says;
    };
    // gzip ends with the CRC-32 and the length, zstd (as its program
    // writes it) with a checksum: their first byte.
    const std::size_t check = whole.size() - (tool == "gzip" ? 8 : 4);
    std::string changed = whole;
    changed[check] = static_cast<char>(changed[check] ^ 0x5A);
    const std::size_t at = whole.size() / 2;
    const std::vector<faultCase> cases = {
        {"cut in the middle", whole.substr(0, at), at, at, "ends early, at byte "},
        {"cut before its end", whole.substr(0, whole.size() - 3), whole.size() - 3,
         whole.size() - 3, "ends early, at byte "},
        {"its check changed", changed, check, whole.size(), "is corrupt at byte "},
        {"bytes after it", whole + "trailing", whole.size(), whole.size() + 8,
         "is corrupt at byte "},
    };
    for (const faultCase& fault : cases) {
      SCOPED_TRACE(fault.name);
      writeFile(*folder / "fault.z", fault.bytes);
      for (const std::string line : {"\"$@\" -i fault.z -o - -d c", "cat fault.z | \"$@\" -i - -o - -d c"}) {
        SCOPED_TRACE(line);
        const programRun run = shell(line, *folder);
        EXPECT_EQ(std::get<2>(run), 1);
        const std::string& err = std::get<1>(run);
        const std::string said = "the " + tool + " data " + fault.says;
        const std::size_t found = err.find(said);
        ASSERT_NE(found, std::string::npos) << err;
        const std::size_t offset = std::stoul(err.substr(found + said.size()));
        EXPECT_GE(offset, fault.firstOffset) << err;
        EXPECT_LE(offset, fault.lastOffset) << err;
        EXPECT_NE(err.find(" of the compressed input"), std::string::npos) << err;
        const std::string& out = std::get<0>(run);
        EXPECT_TRUE(std::get<0>(plain).starts_with(out)) << "rows that the plain file lacks";
        if (!out.empty()) {
          EXPECT_EQ(out.back(), '\n');
        }
      }
    }
  }
}

// Compressed formats the program does not read: the message says which
// and names the pipe that reads it, and nothing is written. The pipe named
// for bzip2 and xz, run with the options, gives the plain file's rows.
TEST(Compressed, FormatsNotReadNameThePipeThatReads) {
  const auto folder = freshDirectory("delim2svm-compressed-other");
  const std::string input = (fs::path(data) / "wine.csv").string();
  const programRun plain =
      runProgram(command({"-i", input, "-o", "-", "-d", "c"}), std::nullopt, *folder);
  struct formatCase {
    const char* file;
    const char* tool;  // the program that makes the file; nullptr: bytes below
    std::string bytes;
    const char* what;
    const char* pipe;
  };
  const std::vector<formatCase> cases = {
      {"in.csv.bz2", "bzip2 -c", {}, "bzip2 compressed", "bzip2 -dc"},
      {"in.csv.xz", "xz -c", {}, "xz compressed", "xz -dc"},
      {"in.csv.lzma", "xz --format=lzma -c", {}, "lzma compressed", "xz -dc"},
      {"in.zip", nullptr, std::string("PK\x03\x04\x14\x00\x00\x00", 8), "a zip archive",
       "unzip -p"},
      {"in.lz4", nullptr, std::string("\x04\x22\x4D\x18\x64\x40\xA7", 7), "lz4 compressed",
       "lz4 -dc"},
      {"in.7z", nullptr, std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), "a 7z archive",
       "7z x -so"},
      {"in.Z", nullptr, std::string("\x1F\x9D\x90\x30", 4), "compress (.Z) compressed",
       "gzip -dc"},
  };
  for (const formatCase& format : cases) {
    SCOPED_TRACE(format.file);
    const std::string tool = format.tool != nullptr ? std::string(format.tool) : "";
    if (!tool.empty()) {
      if (!findOnPath(tool.substr(0, tool.find(' ')))) continue;
      ASSERT_EQ(std::get<2>(shell(tool + " " + input + " > " + format.file, *folder)), 0);
    } else {
      writeFile(*folder / format.file, format.bytes);
    }
    const programRun named = runProgram(
        command({"-i", format.file, "-o", "out.svm", "-d", "c"}), std::nullopt, *folder);
    EXPECT_EQ(std::get<2>(named), 1);
    EXPECT_EQ(std::get<1>(named),
              asWritten("delim2svm: File named \"" + std::string(format.file) + "\" is " +
                        format.what + ", which delim2svm does not read.\n" +
                        "delim2svm: Decompress it in a pipe: " + format.pipe + " " +
                        format.file + " | delim2svm -i - ...\n"));
    EXPECT_FALSE(fs::exists(*folder / "out.svm"));
    const programRun piped =
        shell("cat " + std::string(format.file) + " | \"$@\" -i - -o out.svm -d c", *folder);
    EXPECT_EQ(std::get<2>(piped), 1);
    EXPECT_EQ(std::get<1>(piped),
              asWritten("delim2svm: Standard input is " + std::string(format.what) +
                        ", which delim2svm does not read.\n" +
                        "delim2svm: Decompress it in the pipe: ... | " + format.pipe +
                        " | delim2svm -i - ...\n"));
    EXPECT_FALSE(fs::exists(*folder / "out.svm"));
    if (!tool.empty()) {
      const programRun hinted =
          shell(std::string(format.pipe) + " " + format.file + " | \"$@\" -i - -o - -d c", *folder);
      EXPECT_EQ(std::get<2>(hinted), 0);
      EXPECT_TRUE(std::get<0>(hinted) == std::get<0>(plain));
    }
  }
  // Text that begins like a magic number is text: "BZh" and a digit, "PK".
  writeFile(*folder / "like.csv", "BZh9,1\nPK,2\n");
  const programRun text =
      runProgram(command({"-i", "like.csv", "-o", "-", "-d", "c", "--label-map", "map.tsv"}),
                 std::nullopt, *folder);
  EXPECT_EQ(std::get<2>(text), 0) << std::get<1>(text);
  EXPECT_EQ(std::get<0>(text), asWritten("1 1:1\n2 1:2\n"));
}

// The program started in folder with its standard output and error to files
// there, and the ending signals at their defaults.
pid_t startIn(const std::vector<std::string>& arguments, const fs::path& folder) {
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
    dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

int waitStatus(pid_t child) {
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 6000) kill(child, SIGKILL);
    std::this_thread::sleep_for(10ms);
  }
  return status;
}

// What the decompressor gives of file so far (a stream not yet ended gives
// what it holds), waiting up to a minute for it to be expected.
std::string awaitDecompressed(const std::string& tool, const fs::path& folder,
                              const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::string now;
  do {
    now = std::get<0>(runProgram({"/bin/sh", "-c", "cat out | " + tool + " -dc 2>/dev/null"}, std::nullopt,
                                 folder));
    if (now == expected) break;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return now;
}

// Rows written one at a time through a FIFO, gzip compressed with a sync
// flush after each (as a compressing producer does), into an output named
// .gz or .zst: each row is in the decompressed output while the program
// waits for the next; a signal then ends the program with the compressed
// stream ended, holding exactly those rows.
TEST(Compressed, RowsReadableAtEachWaitAndWholeAfterASignal) {
  if (programIsWindows()) GTEST_SKIP() << "signals and FIFOs are POSIX";
  if (!haveTools()) GTEST_SKIP() << "gzip or zstd is missing";
  for (const std::string tool : {"gzip", "zstd"}) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(tool + ", " + strsignal(number));
      const auto folder = freshDirectory("delim2svm-compressed-wait");
      const fs::path fifo = *folder / "fifo";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      const int feed = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_NE(feed, -1);
      fs::create_symlink(tool == "gzip" ? "out.svm.gz" : "out.svm.zst", *folder / "out");
      const pid_t child = startIn(
          {"-i", "fifo", "-o", tool == "gzip" ? "out.svm.gz" : "out.svm.zst", "-d", "c"}, *folder);
      z_stream zlib{};
      ASSERT_EQ(deflateInit2(&zlib, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
      std::string expected;
      for (int i = 0; i < 3; ++i) {
        std::string row = std::to_string(i) + ",1.5," + std::to_string(i * 10) + "\n";
        if (i == 2) row = "1,2";  // the last line not yet complete
        unsigned char compressed[256];
        zlib.next_in = reinterpret_cast<Bytef*>(row.data());
        zlib.avail_in = static_cast<uInt>(row.size());
        zlib.next_out = compressed;
        zlib.avail_out = sizeof compressed;
        ASSERT_EQ(deflate(&zlib, Z_SYNC_FLUSH), Z_OK);
        const std::size_t size = sizeof compressed - zlib.avail_out;
        ASSERT_EQ(write(feed, compressed, size), static_cast<ssize_t>(size));
        if (i == 2) break;
        expected += std::to_string(i) + " 1:1.5 2:" + std::to_string(i * 10) + "\n";
        const std::string now = awaitDecompressed(tool, *folder, expected);
        EXPECT_EQ(now, expected) << "row " << i << " while the program waits";
      }
      deflateEnd(&zlib);
      kill(child, number);
      const int status = waitStatus(child);
      close(feed);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
      const programRun whole = runProgram({"/bin/sh", "-c", "cat out | " + tool + " -dc"}, std::nullopt, *folder);
      EXPECT_EQ(std::get<2>(whole), 0) << "the stream is not ended: " << std::get<1>(whole);
      EXPECT_EQ(std::get<0>(whole), expected);
      EXPECT_EQ(readFile(*folder / "stderr"), "");
    }
  }
}

// A failed write: to a full device (a .gz name for /dev/full) the program
// stops with exit 1 saying why; to a regular file that grows past a size
// limit (a full disk), it is cut back to where its compressed stream holds
// whole rows: gzip -dc gives them, a start of the plain rows ending at a
// row's end, and then says that the stream ends early.
TEST(Compressed, AFailedWriteLeavesWholeRows) {
  if (programIsWindows()) GTEST_SKIP() << "/dev/full and ulimit are POSIX";
  if (!haveTools()) GTEST_SKIP() << "gzip or zstd is missing";
  const auto folder = freshDirectory("delim2svm-compressed-full");
  writeFile(*folder / "rows.csv", manyRows(400000));
  const programRun plain =
      runProgram(command({"-i", "rows.csv", "-o", "-", "-d", "c"}), std::nullopt, *folder);
  for (const std::string extension : {".gz", ".zst"}) {
    SCOPED_TRACE(extension);
    fs::create_symlink("/dev/full", *folder / ("full" + extension));
    const programRun full = runProgram(
        command({"-i", "rows.csv", "-o", "full" + extension, "-d", "c"}), std::nullopt, *folder);
    EXPECT_EQ(std::get<2>(full), 1);
    EXPECT_EQ(std::get<1>(full), "delim2svm: Unable to write to file named \"full" + extension +
                                     "\": No space left on device\n");
    const std::string name = "limited.svm" + extension;
    const programRun limited =
        shell("trap '' XFSZ; ulimit -f 3000; exec \"$@\" -i rows.csv -o " + name + " -d c",
              *folder);
    EXPECT_EQ(std::get<2>(limited), 1);
    EXPECT_EQ(std::get<1>(limited),
              "delim2svm: Unable to write to file named \"" + name + "\": File too large\n");
    const programRun kept = shell(
        std::string(extension == ".gz" ? "gzip" : "zstd") + " -dc " + name, *folder);
    EXPECT_EQ(std::get<2>(kept), 1) << "the decompressor says that the stream ends early";
    const std::string& rows = std::get<0>(kept);
    EXPECT_GT(rows.size(), std::size_t{1} << 20);
    EXPECT_TRUE(std::get<0>(plain).starts_with(rows));
    // zstd -dc keeps back the last bytes it decoded of a stream that ends
    // early; gzip -dc gives all of them.
    if (extension == ".gz") {
      EXPECT_EQ(rows.back(), '\n');
    }
  }
}

}  // namespace
