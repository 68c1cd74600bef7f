#include "progress_line.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "platform.h"

namespace {

using steadyClock = std::chrono::steady_clock;

// A number with one decimal, as "45.6".
std::string oneDecimal(double amount) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed, 1).ptr;
  return std::string(text, end);
}

// Bytes as "512 B", "45.6 kB", "45.6 MB" or "45.6 GB" (powers of 1000).
std::string shownBytes(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  double amount = static_cast<double>(bytes) / 1000;
  const char* unit = "kB";
  for (const char* larger : {"MB", "GB"}) {
    if (amount < 999.95) break;  // would show as 1000.0
    amount /= 1000;
    unit = larger;
  }
  return oneDecimal(amount) + " " + unit;
}

// Writes text over the line shown before, with one write: a terminal draws
// it at once, and standard error is not buffered. The text (ASCII, a column
// a byte) is cut to one column less than the terminal's width, read anew at
// each redraw so that a resized window is followed: a line that wraps, or
// fills the last column where a terminal wraps at once, leaves the cursor on
// the row below, and every carriage return after it would leave a half line
// behind. While the line stands, the signals that end the program rub it
// out first (noteShownLine).
void redraw(progressLine& line, std::string text) {
  const std::size_t room = standardErrorColumns() - 1;
  if (text.size() > room) text.resize(room);
  const std::size_t covered = std::min(std::max(text.size(), line.shownLength), room);
  std::string drawn = "\r" + text;
  drawn.append(covered - text.size(), ' ');
  if (text.empty()) drawn += '\r';
  // During the write the old line and the new share the screen.
  noteShownLine(covered);
  std::cerr << drawn << std::flush;
  line.shownLength = text.size();
  noteShownLine(line.shownLength);
}

}  // namespace

progressReport reportOn(progressLine& line) {
  line.reporting = true;
  return [&line](std::int64_t rows, std::uint64_t bytesRead) {
    const auto now = steadyClock::now();
    if (line.shown != steadyClock::time_point{} &&
        now - line.shown < std::chrono::milliseconds(100)) {
      return;
    }
    line.shown = now;
    const std::chrono::duration<double> seconds = now - line.started;
    redraw(line, progressText(rows, bytesRead, line.inputSize, seconds.count()));
  };
}

void rubOutProgressLine(progressLine& line) {
  if (line.shownLength != 0) redraw(line, "");
}

void endProgressLine(progressLine& line) {
  if (line.shownLength != 0) redraw(line, "");
  if (line.reporting) forgetShownLine();
}

std::string progressText(std::int64_t rows, std::uint64_t bytesRead, std::uint64_t inputSize,
                         double seconds) {
  std::string text =
      "delim2svm: " + std::to_string(rows) + " rows, " + shownBytes(bytesRead) + " read";
  if (inputSize != 0) {
    const std::uint64_t percent = bytesRead >= inputSize ? 100 : bytesRead * 100 / inputSize;
    text += " (" + std::to_string(percent) + "%)";
  }
  if (seconds >= 0.5) text += ", " + oneDecimal(static_cast<double>(bytesRead) / seconds / 1e6) + " MB/s";
  return text;
}
