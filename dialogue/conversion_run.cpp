/*
 * Runs the conversion that the chosen delimiter selects, and turns its result, a kind of stop
 * paired with a detail text, into one message.
 */
#include "dialogue.h"

conversionResult convertInput(std::istream& inFile, std::ostream& outFile,
                              const conversionChoices& choices, const progressReport& progress) {
  switch (choices.delimiter) {
    case 's':
    case 'S':
      return formatSpaceDelimited(inFile, outFile, choices.rowLength, choices.zeroLabel, progress);
    case 'c':
    case 'C':
      return formatCommaDelimited(inFile, outFile, choices.rowLength, choices.zeroLabel, progress);
    default:
      return {conversionStop::complete, {}};
  }
}

// Only the read and write failures gain a file name: output "a.txt" with detail "disk full" gives
// "Unable to write to a.txt: disk full".
std::string stopMessage(const conversionResult& result, const std::string& input,
                        const std::string& output) {
  switch (result.first) {
    case conversionStop::complete:
      return {};
    case conversionStop::badInput:
      return result.second;
    case conversionStop::writeFailed:
      return "Unable to write to " + output + ": " + result.second;
    case conversionStop::readFailed:
      return "Unable to read " + input + ": " + result.second;
  }
  // Reached only by a stop that no case names; its detail is returned bare.
  return result.second;
}
