#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>

#include "../conversion/conversion.h"
#include "dialogue.h"

namespace {

int inputEnded() {
  std::cerr << "Standard input ended before all answers were given; nothing was converted."
            << std::endl;
  return exitInputEnded;
}

void discardLine(std::istream& in) { in.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

}  // namespace

std::int32_t askAttributeCount(answerInput& input) {
  std::int32_t size = 1;
  for (;;) {
    std::istream& in = answerStream(
        input, "How many attributes (exlcuding the classifier) are in the input file? ");
    size = 1;
    in >> size;
    // 2147483647 has no row length in 32 bits, and a negative count would
    // give rows the user never asked for.
    if (in && size >= 0 && size <= 2147483646) return size;
    if (!in) {
      if (in.eof() || in.bad()) return size;
      in.clear();
    }
    discardLine(in);
    std::cout << "Please enter a whole number from 0 to 2147483646." << std::endl;
  }
}

bool askZeroConversion(answerInput& input) {
  std::istream& in =
      answerStream(input, "Would you like to convert the 0 classifications to -1? (y/n): ");
  char answer = 'n';
  in >> answer;
  return in && (answer == 'y' || answer == 'Y');
}

char askDelimiter(answerInput& input) {
  char type = '\0';
  for (;;) {
    std::cout << std::endl
              << "How is the current input file delimited: " << std::endl
              << "s: Space or Tab delimited" << std::endl
              << "c: Comma delimited" << std::endl;
    if (!(answerStream(input, "") >> type)) return '\0';
    if (type == 't' || type == 'T') return 's';
    if (type == 's' || type == 'S' || type == 'c' || type == 'C') return type;
    std::cout << "Incorrect entry, please choose s, t or c" << std::endl;
  }
}

char askVerify(answerInput& input) {
  std::istream& in = answerStream(input, "Do you want to verify your selections? (y/n)");
  char verify = '\0';
  in >> verify;
  return verify;
}

int runFormatter() {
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
  const progressReport progress = rowCountLines(std::cout);
  if (const std::string reason = emptyFile(outfilename, output); !reason.empty()) {
    result = {conversionStop::writeFailed, reason};
  } else if (type == 's' || type == 'S') {
    result = formatSpaceDelimited(rows, outFile, rowLength, change, progress);
  } else if (type == 'c' || type == 'C') {
    result = formatCommaDelimited(rows, outFile, rowLength, change, progress);
  }

  inFile.close();
  errno = 0;
  outFile.close();
  if (outFile.fail() && result.first != conversionStop::writeFailed) {
    result = {conversionStop::writeFailed, std::strerror(errno != 0 ? errno : EIO)};
  }

  switch (result.first) {
    case conversionStop::complete:
      std::cout << "File formatting complete." << std::endl;
      pauseConsole();
      return exitConverted;
    case conversionStop::badInput:
      std::cerr << result.second << std::endl;
      break;
    case conversionStop::writeFailed:
      std::cerr << "Unable to write to file named " << outfilename << ": " << result.second
                << std::endl;
      break;
    case conversionStop::readFailed:
      std::cerr << "Unable to read file named " << infilename << ": " << result.second
                << std::endl;
      break;
  }
  pauseConsole();
  return exitNotConverted;
}
