#include <iostream>

#include "dialogue.h"

namespace {

int inputEnded() {
  std::cerr << "Standard input ended before all answers were given; nothing was converted."
            << std::endl;
  return exitInputEnded;
}

}  // namespace

progressReport rowCountLines(std::ostream& console) {
  return [&console](std::int64_t rows, std::uint64_t) {
    console << "Reading Row: " << rows << ".." << std::endl;
  };
}

int runFormatter() {
  holdClosedStandardStreams();
  ignoreWriteSignals();
  std::ifstream inFile;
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
  std::istream& rows = fromStandardInput ? static_cast<std::istream&>(std::cin) : inFile;

  // The output file kept its old contents through the dialogue.
  conversionResult result;
  if (const std::string reason = emptyFile(outfilename, output); !reason.empty()) {
    result = {conversionStop::writeFailed, reason};
  } else {
    result = convertInput(rows, outFile, {rowLength, change, type}, rowCountLines(std::cout));
  }
  result = closeFiles(result, inFile, outFile, outFile);

  // The last pause only holds the console open: however it ends, the run
  // keeps its status.
  if (result.stop == conversionStop::complete) {
    std::cout << "File formatting complete." << std::endl;
    pauseConsole();
    return exitConverted;
  }
  std::cerr << stopMessage(result, "file named " + infilename, "file named " + outfilename)
            << std::endl;
  pauseConsole();
  return exitNotConverted;
}
