#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "label_map.h"
#include "platform.h"
#include "row_blocks.h"
#include "run.h"

namespace {

using steadyClock = std::chrono::steady_clock;

// A number with one decimal, as "45.6".
std::string oneDecimal(double amount) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed, 1).ptr;
  return std::string(text, end);
}

// Bytes as "512 B", "45.6 kB", "45.6 MB" or "45.6 GB" (powers of 1000).
std::string shownBytes(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  double amount = static_cast<double>(bytes) / 1000;
  const char* unit = "kB";
  for (const char* larger : {"MB", "GB"}) {
    if (amount < 999.95) break;  // would show as 1000.0
    amount /= 1000;
    unit = larger;
  }
  return oneDecimal(amount) + " " + unit;
}

// What a run needs to keep its progress line on the terminal up to date.
struct progressLine {
  std::uint64_t inputSize = 0;
  steadyClock::time_point started = steadyClock::now();
  steadyClock::time_point shown{};
  std::size_t shownLength = 0;  // 0 while no line is on the screen
};

// Writes text over the line shown before, with one write: a terminal draws
// it at once, and standard error is not buffered. The text (ASCII, a column
// a byte) is cut to one column less than the terminal's width, read anew at
// each redraw so that a resized window is followed: a line that wraps, or
// fills the last column where a terminal wraps at once, leaves the cursor on
// the row below, and every carriage return after it would leave a half line
// behind. While the line stands, the signals that end the program rub it
// out first (noteShownLine).
void redraw(progressLine& line, std::string text) {
  const std::size_t room = standardErrorColumns() - 1;
  if (text.size() > room) text.resize(room);
  const std::size_t covered = std::min(std::max(text.size(), line.shownLength), room);
  std::string drawn = "\r" + text;
  drawn.append(covered - text.size(), ' ');
  if (text.empty()) drawn += '\r';
  // During the write the old line and the new share the screen.
  noteShownLine(covered);
  std::cerr << drawn << std::flush;
  line.shownLength = text.size();
  noteShownLine(line.shownLength);
}

// A report that redraws the line at most ten times a second: a fast
// conversion reports every few microseconds, and a terminal write for each
// would slow it down.
progressReport reportOn(progressLine& line) {
  return [&line](std::int64_t rows, std::uint64_t bytesRead) {
    const auto now = steadyClock::now();
    if (line.shown != steadyClock::time_point{} &&
        now - line.shown < std::chrono::milliseconds(100)) {
      return;
    }
    line.shown = now;
    const std::chrono::duration<double> seconds = now - line.started;
    redraw(line, progressText(rows, bytesRead, line.inputSize, seconds.count()));
  };
}

// The facts of a file named on the command line; "-" is the standard stream.
std::optional<fileFacts> inputFacts(const std::string& name) {
  return name == standardStreamName ? factsOfStandardInput() : factsOfFile(name);
}

std::optional<fileFacts> outputFacts(const std::string& name) {
  return name == standardStreamName ? factsOfStandardOutput() : factsOfFile(name);
}

// A file as the command's messages name it. A name can hold any byte but
// NUL, so it is shown quoted and escaped (quotedName).
std::string namedInput(const std::string& name) {
  return name == standardStreamName ? "standard input" : "file named " + quotedName(name);
}

std::string namedOutput(const std::string& name) {
  return name == standardStreamName ? "standard output" : "file named " + quotedName(name);
}

int usageError(const std::string& problem) {
  writeConsoleText(standardStream::error,
                   "delim2svm: " + problem + "\nTry 'delim2svm --help'.\n");
  return exitUsage;
}

// Every line of message, each behind the program's name.
int failed(const std::string& message) {
  std::string lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\n', start);
    lines += "delim2svm: " + message.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  writeConsoleText(standardStream::error, lines);
  return exitNotConverted;
}

// Writes text to standard output: 0, or 1 with a message when it failed.
int writeText(const std::string& text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return exitConverted;
  return failed("Unable to write to standard output: " + failureReason());
}

int convert(const commandOptions& options, numberPath path) {
  const bool fromStandardInput = options.input == standardStreamName;
  const bool toStandardOutput = options.output == standardStreamName;

  // The files are looked at before either is opened: opening a FIFO waits
  // for its other end, which never comes when it is the output too.
  errno = 0;
  const std::optional<fileFacts> in = inputFacts(options.input);
  if (!in) {
    return failed(fromStandardInput ? "Unable to read standard input: " + failureReason()
                                    : "Unable to open file named " +
                                          quotedName(options.input) + ": " + failureReason());
  }
  if (in->kind == fileKind::folder) {
    return failed("Unable to open " + namedInput(options.input) + ": " + std::strerror(EISDIR));
  }
  // The output must not be read while it is being written, whatever kind of
  // file it is and however it is named. A terminal, or /dev/null, can be
  // both ends without harm: `delim2svm -i - -o -` on a terminal converts
  // what is typed.
  const std::optional<fileFacts> out = outputFacts(options.output);
  if (out && out->identity == in->identity && in->kind != fileKind::characterDevice) {
    return failed(fromStandardInput ? "Standard input is the output file"
                                    : "File named " + quotedName(options.input) +
                                          " is the output file");
  }

  // The label map is read and extended while the output is written: it
  // must be neither the input nor the output.
  if (!options.labelMap.empty()) {
    const std::optional<fileFacts> map = factsOfFile(options.labelMap);
    if (map && (map->identity == in->identity || (out && map->identity == out->identity))) {
      return failed("The label map " + quotedName(options.labelMap) + " is the " +
                    (map->identity == in->identity ? "input" : "output") + " file");
    }
  }

  int inFile = standardInputFile();
  if (!fromStandardInput) {
    errno = 0;
    const std::optional<int> opened = openInputFile(options.input);
    if (!opened) {
      return failed("Unable to open " + namedInput(options.input) + ": " + failureReason());
    }
    inFile = *opened;
  }

  // Only now, with the input open and known to be another file, is the
  // output created or emptied.
  std::ofstream outFile;
  if (!toStandardOutput) {
    errno = 0;
    outFile.open(pathOfName(options.output), std::ios::out | std::ios::trunc);
    if (!outFile.is_open()) {
      const std::string reason = failureReason();
      if (!fromStandardInput) closeInputFile(inFile);
      return failed("Unable to create " + namedOutput(options.output) + ": " + reason);
    }
  }

  std::ostream& output = toStandardOutput ? std::cout : outFile;
  // With -b the conversion writes to a stream over blocks of rows. Each
  // block goes to the output's own stream buffer, which hands a block this
  // large to the system in one write, and reports a failed write as it
  // would without -b.
  rowBlocks blocks;
  if (options.buffered) {
    blocks = blocksWritingWith([&output](const char* data, std::size_t size) {
      std::streambuf* const file = output.rdbuf();
      const auto length = static_cast<std::streamsize>(size);
      return file != nullptr && file->sputn(data, length) == length && file->pubsync() != -1;
    });
  }
  rowBlockBuffer blockBuffer(blocks);
  std::ostream blockOutput(&blockBuffer);
  std::ostream& rows = options.buffered ? blockOutput : output;

  // With -b, complete rows held go out before a read that would wait (the
  // input trickles in), and when a signal caught meanwhile is to end the
  // program. A read that gave bytes is converted first: the next read
  // returns at once.
  const inputReader input = [&](char* buffer, std::size_t size, int& error) {
    if (options.buffered && blocks.complete != 0 && !inputIsReady(inFile)) {
      writeCompleteRows(blocks);
    }
    const std::size_t got = readInput(inFile, buffer, size, error);
    if (options.buffered && got == 0 && caughtEndingSignal() != 0) {
      writeCompleteRows(blocks);
      endByCaughtSignal();
    }
    return got;
  };
  progressLine line;
  line.inputSize = in->bytesLeft;
  // No progress line off a terminal, nor when the rows themselves are going
  // to the terminal.
  progressReport progress;
  if (!options.quiet && standardErrorIsTerminal() &&
      !(toStandardOutput && standardOutputIsTerminal())) {
    progress = reportOn(line);
  }

  labelMap map;
  tableChoices table = options.table;
  table.path = path;
  if (!options.labelMap.empty()) {
    map.name = options.labelMap;
    std::string problem = openLabelMap(map);
    // A map named like an output that did not exist yet is that output now.
    const std::optional<fileFacts> mapFacts = factsOfFile(options.labelMap);
    const std::optional<fileFacts> outputNow = outputFacts(options.output);
    if (problem.empty() && mapFacts && outputNow && mapFacts->identity == outputNow->identity)
      problem = "The label map " + quotedName(options.labelMap) + " is the output file";
    if (!problem.empty()) {
      if (!fromStandardInput) closeInputFile(inFile);
      return failed(problem);
    }
    table.nameLabel = namerOf(map);
  }

  if (options.buffered) catchEndingSignals();
  conversionResult result;
  if (isPlainCountedRun(options)) {
    const conversionChoices choices{*options.attributes + 1, options.zeroLabel, options.delimiter,
                                    path};
    result = convertInput(input, rows, choices, progress);
  } else {
    result = formatTable(input, rows, table, progress);
  }
  if (options.buffered && !writeAllHeld(blocks) && result.stop != conversionStop::writeFailed) {
    result = {conversionStop::writeFailed, std::strerror(blocks.error)};
  }
  // A signal caught at the very end still ends the program, with every row written.
  if (options.buffered && caughtEndingSignal() != 0) endByCaughtSignal();
  if (line.shownLength != 0) redraw(line, "");
  if (progress) forgetShownLine();

  if (!fromStandardInput) closeInputFile(inFile);
  result = closeOutput(result, outFile, output);
  if (result.stop == conversionStop::complete) return exitConverted;
  return failed(stopMessage(result, namedInput(options.input), namedOutput(options.output)));
}

}  // namespace

std::string progressText(std::int64_t rows, std::uint64_t bytesRead, std::uint64_t inputSize,
                         double seconds) {
  std::string text =
      "delim2svm: " + std::to_string(rows) + " rows, " + shownBytes(bytesRead) + " read";
  if (inputSize != 0) {
    const std::uint64_t percent = bytesRead >= inputSize ? 100 : bytesRead * 100 / inputSize;
    text += " (" + std::to_string(percent) + "%)";
  }
  if (seconds >= 0.5) text += ", " + oneDecimal(static_cast<double>(bytesRead) / seconds / 1e6) + " MB/s";
  return text;
}

int runCommand(int argc, char* argv[]) {
  // Off the C library's stdio, standard input is read in large blocks and a
  // failed read shows as a read error instead of an early end of the input.
  std::ios::sync_with_stdio(false);
  holdClosedStandardStreams();
  readStandardInputAsBytes();
  ignoreWriteSignals();
  // The names on the command line as the program keeps names (on Windows
  // in UTF-8, from the wide command line); getopt reads them from here.
  std::vector<std::string> arguments = commandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const commandOptions options = readOptions(static_cast<int>(arguments.size()), pointers.data());
  const numberPathChoice pathChoice = numberPathOfEnvironment();
  switch (options.action) {
    case commandAction::showHelp:
      return writeText(usageText());
    case commandAction::showVersion:
      return writeText(versionText());
    case commandAction::usageError:
      return usageError(options.problem);
    case commandAction::convert:
      break;
  }
  // Only a conversion needs the number path: help and version are shown
  // whatever the variable holds. Its problem is no usage error of the
  // command line, which the help would not mend.
  if (!pathChoice.problem.empty()) {
    writeConsoleText(standardStream::error, "delim2svm: " + pathChoice.problem + "\n");
    return exitUsage;
  }
  return convert(options, pathChoice.path);
}
