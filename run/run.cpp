#include "run.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

std::optional<delimiterKind> delimiterOfLetter(char letter) {
  switch (letter) {
    case 's':
    case 'S':
    case 't':
    case 'T':
      return delimiterKind::spaceOrTab;
    case 'c':
    case 'C':
      return delimiterKind::comma;
    default:
      return std::nullopt;
  }
}

conversionResult convertInput(const inputReader& input, std::ostream& outFile,
                              const conversionChoices& choices, const progressReport& progress) {
  switch (choices.delimiter) {
    case delimiterKind::spaceOrTab:
      break;
    case delimiterKind::comma:
      return formatCommaDelimited(input, outFile, choices.rowLength, choices.zeroLabel, progress);
  }
  return formatSpaceDelimited(input, outFile, choices.rowLength, choices.zeroLabel, progress);
}

std::string stopMessage(const conversionResult& result, const std::string& input,
                        const std::string& output) {
  switch (result.stop) {
    case conversionStop::complete:
      return {};
    case conversionStop::badInput:
      return result.detail;
    case conversionStop::writeFailed:
      return "Unable to write to " + output + ": " + result.detail;
    case conversionStop::readFailed:
      return "Unable to read " + input + ": " + result.detail;
  }
  return result.detail;
}

std::string failureReason() { return std::strerror(failureErrno()); }

conversionResult closeOutput(conversionResult result, std::ofstream& outFile,
                             std::ostream& output) {
  errno = 0;
  if (&output == &outFile) {
    outFile.close();
  } else {
    output.flush();
  }
  if (output.fail() && result.stop != conversionStop::writeFailed) {
    result = {conversionStop::writeFailed, failureReason()};
  }
  return result;
}
