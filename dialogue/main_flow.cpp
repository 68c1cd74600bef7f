#include <iostream>

#include "dialogue.h"

namespace {

int inputEnded() {
  std::cerr << "Standard input ended before all answers were given; nothing was converted."
            << std::endl;
  return exitInputEnded;
}

// The rows of standard input when it is the input file: first what std::cin
// read ahead of them while the answers were taken, then what each read of
// the file gives.
inputReader rowsOfStandardInput() {
  return [readAhead = true, file = standardInputFile()](char* buffer, std::size_t size,
                                                        int& error) mutable {
    if (readAhead) {
      const std::streamsize n = std::cin.readsome(buffer, static_cast<std::streamsize>(size));
      if (n > 0) return static_cast<std::size_t>(n);
      readAhead = false;
    }
    return readInput(file, buffer, size, error);
  };
}

// The rows of any other input file: what each read of it gives.
inputReader rowsOfFile(int file) {
  return [file](char* buffer, std::size_t size, int& error) {
    return readInput(file, buffer, size, error);
  };
}

// The end of a run that converted: the completion message, or the message
// of the conversion that stopped, then the last pause. The pause only holds
// the console open: however it ends, the run keeps its status.
int reportEnd(const conversionResult& result, const std::string& infilename,
              const std::string& outfilename) {
  if (result.stop == conversionStop::complete) {
    std::cout << "File formatting complete." << std::endl;
    pauseConsole();
    return exitConverted;
  }
  writeConsoleText(standardStream::error,
                   stopMessage(result, "file named " + infilename, "file named " + outfilename) +
                       "\n");
  pauseConsole();
  return exitNotConverted;
}

}  // namespace

progressReport rowCountLines(std::ostream& console) {
  return [&console](std::int64_t rows, std::uint64_t) {
    console << "Reading Row: " << rows << ".." << std::endl;
  };
}

int runFormatter() {
  startRun();
  // A number path that cannot be taken ends the run before the first
  // prompt, so that no answer is asked for in vain.
  const numberPathChoice pathChoice = numberPathOfEnvironment();
  if (!pathChoice.problem.empty()) {
    writeConsoleText(standardStream::error, "delim2svm: " + pathChoice.problem + "\n");
    return exitUsage;
  }
  std::optional<int> inFile;
  std::ofstream outFile;
  std::string outfilename;
  std::string infilename;
  answerInput input = openAnswerInput();
  fileIdentity output{};
  bool fromStandardInput = false;
  const std::string files =
      selectFiles(input, inFile, outFile, outfilename, infilename, output, fromStandardInput);
  if (!std::cin) return inputEnded();
  const std::int32_t rowLength = askAttributeCount(input) + 1;
  if (!std::cin) return inputEnded();
  const bool change = askZeroConversion(input);
  if (!std::cin) return inputEnded();
  const delimiterKind type = askDelimiter(input);
  if (!std::cin) return inputEnded();
  const char verify = askVerify(input);
  if (!std::cin) return inputEnded();

  // A terminal whose window was closed at the summary's pause ends the run
  // as ended input does: the conversion, which would empty the output file,
  // must not start for a key that nobody pressed.
  if ((verify == 'y' || verify == 'Y') && !showSummary(files, rowLength, change)) {
    return inputEnded();
  }

  // With standard input as the input file, the rows follow the line of the
  // last answer, and std::cin holds whatever it has read ahead of them.
  if (fromStandardInput) dropRestOfLine(input);
  const int file = *inFile;
  const inputReader rows = fromStandardInput ? rowsOfStandardInput() : rowsOfFile(file);

  // The output file kept its old contents through the dialogue.
  conversionResult result;
  wholeRowsBuffer counted(outFile.rdbuf());
  std::ostream countedOutput(&counted);
  if (const std::string reason = emptyFile(outfilename, output); !reason.empty()) {
    result = {conversionStop::writeFailed, reason};
  } else {
    result = convert(rows, countedOutput,
                     countedRowsPlan(rowLength - 1, change, type, pathChoice.path),
                     rowCountLines(std::cout));
  }
  closeInputFile(file);
  result = closeOutput(result, outFile, outFile);
  // A write that failed part way leaves a cut row: a file ends at the last
  // row written whole.
  if (result.stop == conversionStop::writeFailed) cutFile(outfilename, output, counted.wholeRows);

  return reportEnd(result, infilename, outfilename);
}
