/*
 * Prints the choices between two lines of stars, then waits; the result is the pause's own.
 */
#include <iostream>

#include "dialogue.h"

bool showSummary(std::string files, std::int32_t rowLength, bool zeroLabel) {
  const char* change = zeroLabel ? "Yes" : "No";
  const std::string rule(66, '*');
  std::cout << std::endl
            << "Here is a summary of your Selections: " << std::endl
            << rule << std::endl;
  writeConsoleText(standardStream::output, files + "\n");
  // rowLength counts the response too, so 5 shows as 4; in 64 bits even the lowest int32 can lose
  // one.
  std::cout << "Number of Attributes (not including response): " << std::int64_t{rowLength} - 1
            << std::endl
            << "Converting 0 values to -1 for classification: " << change << std::endl
            << rule << std::endl;
  return pauseConsole();
}
