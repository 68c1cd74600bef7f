#include <cerrno>
#include <cstring>
#include <iostream>

#include "../conversion/conversion.h"
#include "dialogue.h"

namespace {

int inputEnded() {
  std::cerr << "Standard input ended before all answers were given; nothing was converted."
            << std::endl;
  return exitInputEnded;
}

}  // namespace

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
  const char type = askDelimiter(input);
  if (!std::cin) return inputEnded();
  const char verify = askVerify(input);
  if (!std::cin) return inputEnded();

  if (verify == 'y' || verify == 'Y') showSummary(files, rowLength, change);

  // With standard input as the input file, the rows follow the line of the
  // last answer, and std::cin holds whatever it has read ahead of them.
  if (fromStandardInput) dropRestOfLine(input);
  std::istream& rows = fromStandardInput ? static_cast<std::istream&>(std::cin) : inFile;

  // The output file kept its old contents through the dialogue.
  conversionResult result{conversionStop::complete, {}};
  if (const std::string reason = emptyFile(outfilename, output); !reason.empty()) {
    result = {conversionStop::writeFailed, reason};
  } else {
    result = convertInput(rows, outFile, {rowLength, change, type}, rowCountLines(std::cout));
  }

  inFile.close();
  errno = 0;
  outFile.close();
  if (outFile.fail() && result.first != conversionStop::writeFailed) {
    result = {conversionStop::writeFailed, std::strerror(errno != 0 ? errno : EIO)};
  }

  if (result.first == conversionStop::complete) {
    std::cout << "File formatting complete." << std::endl;
    pauseConsole();
    return exitConverted;
  }
  std::cerr << stopMessage(result, "file named " + infilename, "file named " + outfilename)
            << std::endl;
  pauseConsole();
  return exitNotConverted;
}
