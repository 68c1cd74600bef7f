// The command's progress line: on a terminal, standard error shows the rows
// converted so far on one line, redrawn in place and rubbed out at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "run.h"

// What a run needs to keep its progress line on the terminal up to date.
struct progressLine {
  std::uint64_t inputSize = 0;  // 0 when the size of the input is not known
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown{};
  std::size_t shownLength = 0;  // 0 while no line is on the screen
  bool reporting = false;       // a report on the line was made (reportOn)
};

// A report that redraws the line at most ten times a second: a fast
// conversion reports every few microseconds, and a terminal write for each
// would slow it down.
progressReport reportOn(progressLine& line);

// Rubs out the line shown, if any, so that a note can stand on standard
// error on a line of its own; the next report draws the line again.
void rubOutProgressLine(progressLine& line);

// The end of the line, with the conversion: the line shown is rubbed out,
// and the signals that rubbed it out first get their own action back.
void endProgressLine(progressLine& line);

// The progress line's text, for example
//   "delim2svm: 123400 rows, 45.6 MB read (37%), 180.2 MB/s"
// inputSize is 0 when the size of the input is not known (a pipe), and the
// percent is then left out; so is the rate before half a second has passed.
std::string progressText(std::int64_t rows, std::uint64_t bytesRead, std::uint64_t inputSize,
                         double seconds);
