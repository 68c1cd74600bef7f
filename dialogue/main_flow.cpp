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

void discardLine() { std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

}  // namespace

std::int32_t askAttributeCount() {
  std::int32_t size = 1;
  for (;;) {
    std::cout << "How many attributes (exlcuding the classifier) are in the input file? ";
    size = 1;
    std::cin >> size;
    // 2147483647 has no row length in 32 bits, and a negative count would
    // give rows the user never asked for.
    if (std::cin && size >= 0 && size <= 2147483646) return size;
    if (!std::cin) {
      if (std::cin.eof() || std::cin.bad()) return size;
      std::cin.clear();
    }
    discardLine();
    std::cout << "Please enter a whole number from 0 to 2147483646." << std::endl;
  }
}

bool askZeroConversion() {
  std::cout << "Would you like to convert the 0 classifications to -1? (y/n): ";
  char answer = 'n';
  std::cin >> answer;
  return std::cin && (answer == 'y' || answer == 'Y');
}

char askDelimiter() {
  char type = '\0';
  for (;;) {
    std::cout << std::endl
              << "How is the current input file delimited: " << std::endl
              << "s: Space or Tab delimited" << std::endl
              << "c: Comma delimited" << std::endl;
    if (!(std::cin >> type)) return '\0';
    if (type == 't' || type == 'T') return 's';
    if (type == 's' || type == 'S' || type == 'c' || type == 'C') return type;
    std::cout << "Incorrect entry, please choose s, t or c" << std::endl;
  }
}

char askVerify() {
  std::cout << "Do you want to verify your selections? (y/n)";
  char verify = '\0';
  std::cin >> verify;
  return verify;
}

int runFormatter() {
  ignoreWriteSignals();
  std::ifstream inFile;
  std::ofstream outFile;
  std::string outfilename;
  std::string infilename;
  fileIdentity output{};
  bool fromStandardInput = false;
  const std::string files =
      selectFiles(inFile, outFile, outfilename, infilename, output, fromStandardInput);
  if (!std::cin) return inputEnded();
  const std::int32_t rowLength = askAttributeCount() + 1;
  if (!std::cin) return inputEnded();
  const bool change = askZeroConversion();
  if (!std::cin) return inputEnded();
  const char type = askDelimiter();
  if (!std::cin) return inputEnded();
  const char verify = askVerify();
  if (!std::cin) return inputEnded();

  if (verify == 'y' || verify == 'Y') showSummary(files, rowLength, change);

  // With standard input as the input file, the rows follow the line of the
  // last answer, and std::cin holds whatever it has read ahead of them.
  if (fromStandardInput) discardLine();
  std::istream& input = fromStandardInput ? static_cast<std::istream&>(std::cin) : inFile;

  // The output file kept its old contents through the dialogue.
  conversionResult result{conversionStop::complete, {}};
  const progressReport progress = rowCountLines(std::cout);
  if (const std::string reason = emptyFile(outfilename, output); !reason.empty()) {
    result = {conversionStop::writeFailed, reason};
  } else if (type == 's' || type == 'S') {
    result = formatSpaceDelimited(input, outFile, rowLength, change, progress);
  } else if (type == 'c' || type == 'C') {
    result = formatCommaDelimited(input, outFile, rowLength, change, progress);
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
