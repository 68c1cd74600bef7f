#include "run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

#include "stream.h"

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
  return formatSpaceDelimitedOn(choices.path, input, outFile, choices.rowLength,
                                choices.zeroLabel, progress);
}

numberPathChoice chooseNumberPath(const char* value, bool (*supported)(numberPath)) {
  if (value == nullptr || *value == '\0') return {bestNumberPath(), {}};
  // The names as a user types them, in the order the message lists them.
  constexpr std::pair<std::string_view, numberPath> names[] = {
      {"portable", numberPath::portable},
      {"avx512", numberPath::avx512},
  };
  for (const auto& [name, path] : names) {
    if (value != name) continue;
    if (supported(path)) return {path, {}};
    return {path, "DELIM2SVM_NUMBER_PATH asks for " + std::string(name) +
                      ", which this processor does not have"};
  }
  return {numberPath::portable, "DELIM2SVM_NUMBER_PATH is '" + escapedText(value) +
                                    "': the number paths are portable and avx512"};
}

numberPathChoice numberPathOfEnvironment() {
  return chooseNumberPath(std::getenv("DELIM2SVM_NUMBER_PATH"));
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

std::string quotedName(std::string_view name) { return '"' + escapedText(name) + '"'; }

std::string escapedText(std::string_view name) {
  return shownText(name, keptBytes::utf8Letters);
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
