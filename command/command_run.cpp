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
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "command.h"
#include "compressed.h"
#include "input_start.h"
#include "label_map.h"
#include "platform.h"
#include "row_blocks.h"
#include "run.h"
#include "weight_file.h"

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

// A file that the run writes beside its output, as its messages name it
// ("label map"), and its name as given (empty when the option is not).
struct sideFile {
  const char* what;
  const std::string& name;
};

// Every map and side file of the options. Each must be another file than
// the input, the output and each other: a file option adds its line here.
std::vector<sideFile> sideFilesOf(const commandOptions& options) {
  return {
      {"label map", options.labelMap},
      {"weight file", options.weightFile},
      {"category map", options.categoryMap},
      {"feature map", options.featureMap},
  };
}

// The problem when a map or side file is the input, the output or another
// of them, told by identity (a link, /dev/fd/N or another spelling is the
// file it leads to): they are read and written while the output is
// written. Empty when there is none. Asked before any file is opened, and
// again once the side files are open, before the output is: one that did
// not exist before was created by then.
std::string sameFilesProblem(const commandOptions& options, const std::optional<fileFacts>& in,
                             const std::optional<fileFacts>& out) {
  const std::vector<sideFile> sides = sideFilesOf(options);
  std::vector<std::pair<const char*, fileIdentity>> seen;
  for (const sideFile& side : sides) {
    if (side.name.empty()) continue;
    const std::optional<fileFacts> file = factsOfFile(side.name);
    if (!file) continue;
    std::string other;
    if (in && file->identity == in->identity) {
      other = "input file";
    } else if (out && file->identity == out->identity) {
      other = "output file";
    } else {
      for (const auto& [what, identity] : seen)
        if (identity == file->identity) other = what;
    }
    if (!other.empty())
      return "The " + std::string(side.what) + " " + quotedName(side.name) + " is the " + other;
    // The feature map is replaced by a rename at the end: a regular file.
    if (&side.name == &options.featureMap && file->kind != fileKind::regular)
      return "The feature map " + quotedName(side.name) + " is not a regular file";
    seen.emplace_back(side.what, file->identity);
  }
  return {};
}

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
  if (std::string problem = sameFilesProblem(options, in, out); !problem.empty()) return problem;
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

// Opens and reads a map of the options, named name, in map, before the
// output is opened; other is the map opened before it (or one not open).
// Returns the problem, or empty.
std::string openMapOf(const commandOptions& options, const std::string& name, labelMap& map,
                      const labelMap& other) {
  map.name = name;
  map.fixed = options.fixedMaps;
  std::string problem = openLabelMap(map);
  const char* const what = map.kind == mapKind::label ? "label map " : "category map ";
  // A map named like an output that did not exist yet, created now, is that
  // output; so with two maps of one name.
  if (!problem.empty()) return problem;
  const std::optional<fileIdentity> known = identityOfSharedFile(map.file);
  if (!known) return problem;
  const fileIdentity identity = *known;
  const std::optional<fileFacts> outputNow = outputFacts(options.output);
  if (outputNow && identity == outputNow->identity)
    problem = what + quotedName(name) + " is the output file";
  if (other.file >= 0 && identityOfSharedFile(other.file).value_or(fileIdentity{}) == identity)
    problem = what + quotedName(name) + " is the label map file";
  if (!problem.empty() && problem.starts_with(what)) problem = "The " + problem;
  return problem;
}

// Opens and reads the label map of the options in map, before the output is
// opened. Returns the problem, or empty.
std::string openLabelMapOf(const commandOptions& options, labelMap& map) {
  return openMapOf(options, options.labelMap, map, labelMap{});
}

// The feature map, when it is a file that a map or the output created just
// now (its name was free when the files were checked): renamed over it at
// the end, it would take its place. Empty when there is no problem.
std::string problemOfNewFeatureMap(const commandOptions& options, const labelMap& labels,
                                   const labelMap& categories) {
  if (options.featureMap.empty()) return {};
  const std::optional<fileFacts> feature = factsOfFile(options.featureMap);
  if (!feature) return {};
  const fileIdentity identity = feature->identity;
  const std::optional<fileFacts> outputNow = outputFacts(options.output);
  if (outputNow && outputNow->identity == identity)
    return "The feature map " + quotedName(options.featureMap) + " is the output file";
  for (const labelMap* map : {&labels, &categories}) {
    if (map->file >= 0 && identityOfSharedFile(map->file).value_or(fileIdentity{}) == identity)
      return "The feature map " + quotedName(options.featureMap) + " is the " +
             (map == &labels ? "label" : "category") + " map";
  }
  return {};
}

// The attributes as the feature map names them: told by the conversion
// once the layout is known.
struct featureNames {
  bool known = false;
  std::vector<featureName> names;
};

// A name as a line of the feature map holds it: a tab, a CR or a LF made a
// space.
std::string featureText(std::string_view name) {
  std::string text(name);
  std::replace_if(text.begin(), text.end(),
                  [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return text;
}

// Writes the feature map: a line "INDEX<tab>NAME<tab>KIND" for each
// attribute, then for each pair of the category map with one-hot
// attributes, its indicator "COLUMN=VALUE" of kind i. The map is written
// whole to a file beside it and renamed over it: a run that stops, or two
// runs at once, leave one whole map. Returns the problem, or empty.
std::string writeFeatureMap(const commandOptions& options, const featureNames& features,
                            const labelMap& categories) {
  std::string text;
  for (const featureName& feature : features.names)
    text += std::to_string(feature.index) + '\t' + featureText(feature.name) + '\t' +
            feature.kind + '\n';
  if (categories.kind == mapKind::attributes) {
    for (const auto& [number, pair] : categories.pairs) {
      const std::size_t tab = pair.find('\t');
      text += std::to_string(number) + '\t' + featureText(pair.substr(0, tab)) + '=' +
              featureText(pair.substr(tab + 1)) + "\ti\n";
    }
  }
  std::random_device random;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
  const std::string temporary = options.featureMap + suffix;
  const std::filesystem::path path = pathOfName(temporary);
  errno = 0;
  std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (file) file << text << std::flush;
  const bool written = file && (file.close(), !file.fail());
  std::error_code renamed;
  if (written) std::filesystem::rename(path, pathOfName(options.featureMap), renamed);
  if (written && !renamed) return {};
  const std::string reason = written ? renamed.message() : failureReason();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return "Unable to write the feature map " + quotedName(options.featureMap) + ": " + reason;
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
// signal ends the program. raw gives the bytes of inFile. With catches, a
// caught signal ends the input at the next read (with weights, so that the
// weight file keeps in step with the rows).
inputReader readerOf(int inFile, const inputReader& raw, bool buffered, bool catches,
                     rowBlocks& blocks, zippedRows* zipped) {
  return [inFile, &raw, buffered, catches, &blocks, zipped](char* buffer, std::size_t size,
                                                            int& error) {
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
    // A caught signal ends the input as a failed read does: the conversion
    // writes the rows of every line read before it (those that threads
    // still hold too), leaves out the line it cut, and convertFile ends the
    // program by the signal once they are out.
    if (catches && got == 0 && caughtEndingSignal() != 0 && error == 0) error = EINTR;
    return got;
  };
}

// The conversion of the input file to output. With -b the conversion writes
// to a stream over blocks of rows, and a signal that is to end the program
// ends it with every complete row written. With weights (when weights is
// set) the rows go out without them and the weight file gets their lines
// (weight_file.h); a signal then ends the program between two rows even
// with -u, so that the file keeps in step with the rows.
// wholeRows is set to the bytes of the rows that went out whole (to a
// regular file, the output unless mayWait).
// A compressed input is read through its decompressor (decompressed), and
// a compressed output (zipped) goes through its compressor (never with
// weights: the options refuse the two together).
conversionResult convertFile(int inFile, inputStart& start, std::ostream& rowsOutput,
                             const conversionPlan& plan, const progressReport& progress,
                             bool buffered, bool mayWait, std::uint64_t& wholeRows,
                             decompressionState& decompressed, zippedRows* zipped,
                             weightFile* weights) {
  weightFile none;
  weightFile& held = weights != nullptr ? *weights : none;
  weightedRowsBuffer weighted(rowsOutput.rdbuf(), held);
  std::ostream weightedOutput(&weighted);
  std::ostream& output = weights != nullptr ? weightedOutput : rowsOutput;
  const bool catches = buffered || weights != nullptr;
  held.guardsWrites = mayWait && !buffered;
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
  const inputReader raw = readerOf(inFile, fromFile, buffered, catches, blocks, zipped);
  const inputReader input = start.format == compression::none
                                ? raw
                                : decompressingReader(raw, start.format, decompressed);
  if (catches) catchEndingSignals();
  // Rows that threads converted go out before a read that waits, and
  // before a signal ends the run.
  conversionPlan threaded = plan;
  threaded.writeBeforeRead = [inFile] {
    return caughtEndingSignal() != 0 || !inputIsReady(inFile);
  };
  threaded.rowsInBlocks = buffered;
  // Rows are counted only where a failed write can be cut back: a regular file.
  std::ostream& rowOutput = buffered ? blockOutput : mayWait ? output : countedOutput;
  weightSplitBuffer split(rowOutput.rdbuf(), held);
  std::ostream splitOutput(&split);
  std::ostream& convertedOutput = weights != nullptr ? splitOutput : rowOutput;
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
  conversionResult result =
      convert(byCount ? watched : input, convertedOutput, threaded, progress);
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
  if (catches && caughtEndingSignal() != 0) endByCaughtSignal();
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
  if (outputFormat != compression::none && !options.weightFile.empty())
    return usageError(weightsWithCompressedOutputProblem(outputFormat, options.output));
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
  weightFile weights;
  const bool weighted = !options.weightFile.empty();
  if (problem.empty() && weighted) problem = openWeightFile(weights, options.weightFile);
  labelMap categories;
  categories.kind = plan.categoryCodes ? mapKind::codes : mapKind::attributes;
  if (problem.empty() && !options.categoryMap.empty()) {
    categories.beforeNote = [&line] { rubOutProgressLine(line); };
    problem = openMapOf(options, options.categoryMap, categories, map);
    plan.nameCategory = categoryNamerOf(categories);
    if (options.fixedMaps) plan.categoryPairs = static_cast<std::int64_t>(categories.pairs.size());
  }
  featureNames features;
  if (!options.featureMap.empty()) {
    plan.laidOut = [&features](const std::vector<featureName>& names, std::int64_t) {
      features.known = true;
      features.names = names;
    };
  }
  // A map or side file created just now may be the output, or another one.
  if (problem.empty())
    problem = sameFilesProblem(options, inputFacts(options.input), outputFacts(options.output));
  if (problem.empty()) problem = problemOfNewFeatureMap(options, map, categories);
  if (problem.empty()) problem = openOutput(options, files);
  if (problem.empty()) problem = problemOfNewFeatureMap(options, map, categories);
  if (problem.empty() && weighted) problem = emptyWeightFile(weights);
  if (!problem.empty()) {
    closeWeightFile(weights);
    closeLabelMap(categories);
    closeLabelMap(map);
    closeInput(files);
    return failed(problem);
  }

  // A reader of standard output that leaves early ends the program as it
  // ends other commands: by the signal, with no message. A FIFO named by -o
  // keeps the message, which names it.
  if (options.output == standardStreamName) endByBrokenPipe();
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
      closeWeightFile(weights);
      closeLabelMap(categories);
      closeLabelMap(map);
      closeInput(files);
      return failed("Unable to write to " + namedOutput(options.output) + ": " +
                    std::strerror(ENOMEM));
    }
  }
  conversionResult result =
      convertFile(files.input, start, output, plan, progress, options.buffered || zipped,
                  !files.outputIsRegular, wholeRows, decompressed, zipped ? &*zipped : nullptr,
                  weighted ? &weights : nullptr);
  endProgressLine(line);
  closeWeightFile(weights);
  if (result.stop == conversionStop::readFailed && !decompressed.problem.empty())
    result.detail = decompressed.problem;

  // The feature map tells what the rows written use, even after a stop.
  std::string featureProblem;
  if (features.known) featureProblem = writeFeatureMap(options, features, categories);
  closeLabelMap(categories);
  closeLabelMap(map);
  closeInput(files);
  result = closeOutput(result, files.outFile, output);
  if (result.stop == conversionStop::writeFailed) cutOutput(options, files, wholeRows);
  // A note about the data (rows left out, no rows) is shown even with -q.
  if (result.stop == conversionStop::complete) {
    if (!result.detail.empty()) writeMessageLines(result.detail);
    if (!featureProblem.empty()) return failed(featureProblem);
    return exitConverted;
  }
  if (weights.error != 0) return failed(weightFileFailure(weights));
  if (!featureProblem.empty()) writeMessageLines(featureProblem);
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
