// The command's run: the files named looked at and opened, the label map,
// the -b blocks and the signals that end a run with them, the progress line,
// and the conversion through the front door (run.h) with the plan the
// options filled in.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "compressed.h"
#include "input_start.h"
#include "label_map.h"
#include "platform.h"
#include "row_blocks.h"
#include "run.h"

namespace {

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

// Every line of message on standard error, each behind the program's name.
void writeMessageLines(const std::string& message) {
  std::string lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\n', start);
    lines += "delim2svm: " + message.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  writeConsoleText(standardStream::error, lines);
}

int failed(const std::string& message) {
  writeMessageLines(message);
  return exitNotConverted;
}

// Writes text to standard output: 0, or 1 with a message when it failed.
int writeText(const std::string& text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return exitConverted;
  return failed("Unable to write to standard output: " + failureReason());
}

// The files of a run: what the checks learn of them, then the open files.
struct commandFiles {
  bool fromStandardInput = false;
  int input = -1;             // the input's descriptor
  std::uint64_t inputSize = 0;  // the bytes left in it; 0 when not known (a pipe)
  std::ofstream outFile;      // not open when the output is standard output
  std::optional<fileIdentity> outputFile;  // the output file opened, to cut after a failed write
  std::optional<std::uint64_t> outputStart;  // standard output: where a regular file's rows begin
  bool outputIsRegular = false;  // a regular file, whose writes never wait
};

// The problem with the files named, looked at before either is opened:
// opening a FIFO waits for its other end, which never comes when it is the
// output too. Empty when there is none; then files knows the input's size.
std::string problemOfFiles(const commandOptions& options, commandFiles& files) {
  files.fromStandardInput = options.input == standardStreamName;
  errno = 0;
  const std::optional<fileFacts> in = inputFacts(options.input);
  if (!in) {
    return files.fromStandardInput ? "Unable to read standard input: " + failureReason()
                                   : "Unable to open file named " + quotedName(options.input) +
                                         ": " + failureReason();
  }
  if (in->kind == fileKind::folder) {
    return "Unable to open " + namedInput(options.input) + ": " + std::strerror(EISDIR);
  }
  // The output must not be read while it is being written, whatever kind of
  // file it is and however it is named. A terminal, or /dev/null, can be
  // both ends without harm: `delim2svm -i - -o -` on a terminal converts
  // what is typed.
  const std::optional<fileFacts> out = outputFacts(options.output);
  if (out && out->identity == in->identity && in->kind != fileKind::characterDevice) {
    return files.fromStandardInput ? "Standard input is the output file"
                                   : "File named " + quotedName(options.input) +
                                         " is the output file";
  }
  // The label map is read and extended while the output is written: it
  // must be neither the input nor the output.
  if (!options.labelMap.empty()) {
    const std::optional<fileFacts> map = factsOfFile(options.labelMap);
    if (map && (map->identity == in->identity || (out && map->identity == out->identity))) {
      return "The label map " + quotedName(options.labelMap) + " is the " +
             (map->identity == in->identity ? "input" : "output") + " file";
    }
  }
  files.inputSize = in->bytesLeft;
  return {};
}

void closeInput(const commandFiles& files) {
  if (!files.fromStandardInput) closeInputFile(files.input);
}

// Opens the input, when it is not standard input. Returns the problem, or
// empty.
std::string openInput(const commandOptions& options, commandFiles& files) {
  files.input = standardInputFile();
  if (!files.fromStandardInput) {
    errno = 0;
    const std::optional<int> opened = openInputFile(options.input);
    if (!opened) return "Unable to open " + namedInput(options.input) + ": " + failureReason();
    files.input = *opened;
  }
  return {};
}

// Creates or empties the output: only now, with the input open and known to
// be another file, and the label map read. Returns the problem, or empty.
std::string openOutput(const commandOptions& options, commandFiles& files) {
  if (options.output != standardStreamName) {
    errno = 0;
    // A compressed output's bytes go to the file as they are; its line ends
    // are made where the rows are compressed.
    const bool compressed = compressionOfOutputName(options.output) != compression::none;
    files.outFile.open(pathOfName(options.output), std::ios::out | std::ios::trunc |
                                                       (compressed ? std::ios::binary
                                                                   : std::ios::openmode{}));
    if (!files.outFile.is_open()) {
      return "Unable to create " + namedOutput(options.output) + ": " + failureReason();
    }
    if (const std::optional<fileFacts> opened = factsOfFile(options.output)) {
      files.outputFile = opened->identity;
      files.outputIsRegular = opened->kind == fileKind::regular;
    }
  } else {
    files.outputStart = standardOutputStart();
    files.outputIsRegular = files.outputStart.has_value();
  }
  return {};
}

// After a write that failed part way: a regular file is cut back to the end
// of the last row written whole, wholeRows bytes of rows.
void cutOutput(const commandOptions& options, const commandFiles& files, std::uint64_t wholeRows) {
  if (files.outputFile) cutFile(options.output, *files.outputFile, wholeRows);
  if (files.outputStart) cutStandardOutput(*files.outputStart + wholeRows);
}

// Opens and reads the label map of the options in map, before the output is
// opened. Returns the problem, or empty.
std::string openLabelMapOf(const commandOptions& options, labelMap& map) {
  map.name = options.labelMap;
  std::string problem = openLabelMap(map);
  // A map named like an output that did not exist yet, created now, is that
  // output.
  const std::optional<fileIdentity> mapIdentity =
      problem.empty() ? identityOfSharedFile(map.file) : std::nullopt;
  const std::optional<fileFacts> outputNow = outputFacts(options.output);
  if (mapIdentity && outputNow && *mapIdentity == outputNow->identity)
    problem = "The label map " + quotedName(options.labelMap) + " is the output file";
  return problem;
}

// The blocks of -b. Each block goes to the output's own stream buffer, which
// hands a block this large to the system in one write, and reports a failed
// write as it would without -b. On an output that may wait (mayWait: not a
// regular file) a signal gives a pending write up (blockWriteBegins).
blockWriter fileWriterOf(std::ostream& output, bool mayWait) {
  return [&output, mayWait](const char* data, std::size_t size) {
    std::streambuf* const file = output.rdbuf();
    const auto length = static_cast<std::streamsize>(size);
    if (mayWait) blockWriteBegins();
    const bool written =
        file != nullptr && file->sputn(data, length) == length && file->pubsync() != -1;
    if (mayWait) blockWriteEnded();
    return written;
  };
}

rowBlocks blocksWritingTo(std::ostream& output, bool mayWait) {
  return blocksWritingWith(fileWriterOf(output, mayWait));
}

// A compressed output (.gz, .zst) goes the buffered way, its blocks of
// whole rows into the compressor: wholeAt is where the compressed stream
// last ended with whole rows, flushed, for a cut after a failed write, and
// rowsAtFlush the bytes of rows given to it by then.
struct zippedRows {
  compressedOutput output;
  std::uint64_t wholeAt = 0;
  std::uint64_t rowsAtFlush = 0;
};

// A file that never waits is flushed after every 4 MiB of rows too, so
// that a failed write (a full disk) loses at most those: a flush costs a
// few bytes, 0.001 % of the file at this interval.
inline constexpr std::uint64_t zippedFlushInterval = std::uint64_t{4} << 20;

// Flushes the compressor (the input is about to wait) or ends its stream
// (the run ends): every complete row held goes out first. False after a
// failed write, recorded in blocks as blocks' own failures are.
bool flushZipped(rowBlocks& blocks, zippedRows& zipped, bool end) {
  if (blocks.error != 0) return false;
  const bool written = end ? writeAllHeld(blocks) : writeCompleteRows(blocks);
  if (!written) return false;
  if (!(end ? finishCompressed(zipped.output) : flushCompressed(zipped.output))) {
    blocks.error = failureErrno();
    return false;
  }
  if (blocks.written == blocks.wholeRows) zipped.wholeAt = zipped.output.written;
  zipped.rowsAtFlush = blocks.written;
  return true;
}

// The reads of the input file. With -b, complete rows held go out before a
// read that would wait (the input trickles in), and when a signal caught
// meanwhile is to end the program. A read that gave bytes is converted
// first: the next read returns at once.
// A compressed output is flushed there too, and its stream ended before a
// signal ends the program. raw gives the bytes of inFile.
inputReader readerOf(int inFile, const inputReader& raw, bool buffered, rowBlocks& blocks,
                     zippedRows* zipped) {
  return [inFile, &raw, buffered, &blocks, zipped](char* buffer, std::size_t size, int& error) {
    if (zipped != nullptr && blocks.written - zipped->rowsAtFlush >= zippedFlushInterval) {
      flushZipped(blocks, *zipped, false);
    } else if (buffered && (blocks.complete != 0 || zipped != nullptr) && !inputIsReady(inFile)) {
      if (zipped != nullptr) {
        flushZipped(blocks, *zipped, false);
      } else {
        writeCompleteRows(blocks);
      }
    }
    const std::size_t got = raw(buffer, size, error);
    if (buffered && got == 0 && caughtEndingSignal() != 0) {
      if (zipped != nullptr) {
        flushZipped(blocks, *zipped, true);
      } else {
        writeCompleteRows(blocks);
      }
      endByCaughtSignal();
    }
    return got;
  };
}

// The conversion of the input file to output. With -b the conversion writes
// to a stream over blocks of rows, and a signal that is to end the program
// ends it with every complete row written.
// wholeRows is set to the bytes of the rows that went out whole (to a
// regular file, the output unless mayWait).
// A compressed input is read through its decompressor (decompressed), and
// a compressed output (zipped) goes through its compressor.
conversionResult convertFile(int inFile, inputStart& start, std::ostream& output,
                             const conversionPlan& plan, const progressReport& progress,
                             bool buffered, bool mayWait, std::uint64_t& wholeRows,
                             decompressionState& decompressed, zippedRows* zipped) {
  rowBlocks blocks;
  if (buffered) blocks = blocksWritingTo(output, mayWait);
  if (zipped != nullptr) {
    zipped->output.write = fileWriterOf(output, mayWait);
    // The rows' line ends are the text files' own (CR LF on Windows), as the
    // plain output's are, so that the file decompresses to its very bytes.
    blocks.write = [zipped](const char* data, std::size_t size) {
      const std::string_view lineEnd = textLineEnd();
      if (lineEnd == "\n") return compressBytes(zipped->output, data, size);
      std::string text;
      text.reserve(size + size / 8);
      for (const char c : std::string_view(data, size)) {
        if (c == '\n') {
          text += lineEnd;
        } else {
          text.push_back(c);
        }
      }
      return compressBytes(zipped->output, text.data(), text.size());
    };
  }
  rowBlockBuffer blockBuffer(blocks);
  std::ostream blockOutput(&blockBuffer);
  wholeRowsBuffer counted(output.rdbuf());
  std::ostream countedOutput(&counted);
  const inputReader fromFile = readerAfterStart(inFile, start);
  const inputReader raw = readerOf(inFile, fromFile, buffered, blocks, zipped);
  const inputReader input = start.format == compression::none
                                ? raw
                                : decompressingReader(raw, start.format, decompressed);
  if (buffered) catchEndingSignals();
  // Rows that threads converted go out before a read that waits, and
  // before a signal ends the run.
  conversionPlan threaded = plan;
  threaded.writeBeforeRead = [inFile] {
    return caughtEndingSignal() != 0 || !inputIsReady(inFile);
  };
  threaded.rowsInBlocks = buffered;
  // Rows are counted only where a failed write can be cut back: a regular file.
  std::ostream& rowOutput = buffered ? blockOutput : mayWait ? output : countedOutput;
  // Rows by count go the dialogue's way, which has no note of its own for
  // an input of no rows: an input of nothing but white space holds none.
  const bool byCount = isCountedRowsPlan(plan);
  bool anyValue = false;
  const inputReader watched = [&input, &anyValue](char* buffer, std::size_t size, int& error) {
    const std::size_t got = input(buffer, size, error);
    if (!anyValue) {
      anyValue = std::any_of(buffer, buffer + got, [](char c) {
        return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f';
      });
    }
    return got;
  };
  conversionResult result = convert(byCount ? watched : input, rowOutput, threaded, progress);
  if (byCount && result.stop == conversionStop::complete && !anyValue) result.detail = noRowsNote();
  const bool allWritten =
      zipped != nullptr ? flushZipped(blocks, *zipped, true) : !buffered || writeAllHeld(blocks);
  if (!allWritten && result.stop != conversionStop::writeFailed) {
    result = {conversionStop::writeFailed, std::strerror(blocks.error)};
  }
  wholeRows = zipped != nullptr ? zipped->wholeAt
              : buffered        ? blocks.wholeRows
                                : counted.wholeRows;
  // A signal caught at the very end still ends the program, with every row written.
  if (buffered && caughtEndingSignal() != 0) endByCaughtSignal();
  return result;
}

// No progress line off a terminal, nor when the rows themselves are going
// to the terminal.
bool showsProgress(const commandOptions& options) {
  return !options.quiet && standardErrorIsTerminal() &&
         !(options.output == standardStreamName && standardOutputIsTerminal());
}

// The conversion that the options ask for, from their files: the exit
// status, with a message on standard error when it is not 0.
int convertFiles(const commandOptions& options) {
  const compression outputFormat = options.output == standardStreamName
                                       ? compression::none
                                       : compressionOfOutputName(options.output);
  if (outputFormat != compression::none && !compressionIsRead(outputFormat)) {
    return usageError(unwrittenFormatProblem(outputFormat, options.output));
  }
  commandFiles files;
  std::string problem = problemOfFiles(options, files);
  if (problem.empty()) problem = openInput(options, files);
  if (!problem.empty()) return failed(problem);
  // The input's first bytes tell whether it is compressed, before the
  // output is touched.
  inputStart start = readInputStart(files.input);
  if (start.format != compression::none && !compressionIsRead(start.format)) {
    closeInput(files);
    return failed(unreadFormatProblem(start.format, namedInput(options.input),
                                      files.fromStandardInput ? "" : options.input));
  }

  conversionPlan plan = options.plan;
  progressLine line;
  labelMap map;
  if (!options.labelMap.empty()) {
    map.beforeNote = [&line] { rubOutProgressLine(line); };
    problem = openLabelMapOf(options, map);
    if (problem.empty()) plan.nameLabel = namerOf(map);
  }
  if (problem.empty()) problem = openOutput(options, files);
  if (!problem.empty()) {
    closeLabelMap(map);
    closeInput(files);
    return failed(problem);
  }

  std::ostream& output = options.output == standardStreamName ? std::cout : files.outFile;
  // The progress of a compressed input counts its decompressed bytes, whose
  // total is not known.
  line.inputSize = start.format == compression::none ? files.inputSize : 0;
  line.started = std::chrono::steady_clock::now();  // the rate leaves the map's loading out
  progressReport progress;
  if (showsProgress(options)) progress = reportOn(line);
  std::uint64_t wholeRows = 0;
  decompressionState decompressed;
  std::optional<zippedRows> zipped;
  if (outputFormat != compression::none) {
    zipped = zippedRows{startCompressedOutput(outputFormat, nullptr)};
    if (zipped->output.state == nullptr) {
      closeLabelMap(map);
      closeInput(files);
      return failed("Unable to write to " + namedOutput(options.output) + ": " +
                    std::strerror(ENOMEM));
    }
  }
  conversionResult result =
      convertFile(files.input, start, output, plan, progress, options.buffered || zipped,
                  !files.outputIsRegular, wholeRows, decompressed, zipped ? &*zipped : nullptr);
  endProgressLine(line);
  if (result.stop == conversionStop::readFailed && !decompressed.problem.empty())
    result.detail = decompressed.problem;

  closeLabelMap(map);
  closeInput(files);
  result = closeOutput(result, files.outFile, output);
  if (result.stop == conversionStop::writeFailed) cutOutput(options, files, wholeRows);
  // A note about the data (rows left out, no rows) is shown even with -q.
  if (result.stop == conversionStop::complete) {
    if (!result.detail.empty()) writeMessageLines(result.detail);
    return exitConverted;
  }
  return failed(stopMessage(result, namedInput(options.input), namedOutput(options.output)));
}

}  // namespace

int runCommand(int argc, char* argv[]) {
  startRun();
  // The names on the command line as the program keeps names (on Windows
  // in UTF-8, from the wide command line); getopt reads them from here.
  std::vector<std::string> arguments = commandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  commandOptions options = readOptions(static_cast<int>(arguments.size()), pointers.data());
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
  options.plan.path = pathChoice.path;
  options.plan.adviseHeld = adviseLargeBuffer;
  options.plan.jobs = options.jobs != 0 ? options.jobs : std::min(processorsAvailable(), maxJobs);
  return convertFiles(options);
}
