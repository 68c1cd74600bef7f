#include "line_input.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// The blanks that formatted extraction skips in the "C" locale.
bool blank(char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }

bool answerWaiting(std::istringstream& rest) {
  const std::streamoff at = rest.tellg();
  if (at < 0) return false;
  const std::string_view left = rest.view().substr(static_cast<std::size_t>(at));
  return std::any_of(left.begin(), left.end(), [](char c) { return !blank(c); });
}

void inputEnded() { std::cin.setstate(std::ios::eofbit | std::ios::failbit); }

}  // namespace

answerInput openAnswerInput() { return {openLineEditor(), std::istringstream{}}; }

std::istream& answerStream(answerInput& input, const char* prompt) {
  if (!input.editor) {
    std::cout << prompt;
    return std::cin;
  }
  if (answerWaiting(input.rest)) {
    // Flushed here: the answer comes from the line typed before, and the
    // editor writes the next prompt past std::cout's buffer.
    std::cout << prompt << std::flush;
    return input.rest;
  }
  // The prompt stays where it was written; the cursor waits on the next
  // line after a blank one, as it does without the editor.
  for (const char* shown = prompt;; shown = "") {
    const std::optional<std::string> line = editLine(*input.editor, shown, lineKind::answer);
    if (!line) {
      inputEnded();
      return std::cin;
    }
    input.rest.str(*line + '\n');
    input.rest.clear();
    if (answerWaiting(input.rest)) return input.rest;
  }
}

bool readLine(answerInput& input, const char* prompt, std::size_t keep, std::string& line) {
  if (!input.editor) {
    std::cout << prompt;
    // One byte more for the NUL that getline ends with.
    line.assign(keep + 1, '\0');
    std::cin.getline(line.data(), static_cast<std::streamsize>(line.size()));
    auto length = static_cast<std::size_t>(std::cin.gcount());
    // getline fails with a full buffer when the line goes on.
    const bool lineGoesOn = std::cin.fail() && length == keep;
    if (lineGoesOn) {
      std::cin.clear();
      std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    } else if (!std::cin.eof() && !std::cin.fail()) {
      --length;  // the line end, counted but not stored
    }
    line.resize(length);
    return lineGoesOn;
  }
  std::optional<std::string> typed = editLine(*input.editor, prompt, lineKind::fileName);
  if (!typed) {
    line.clear();
    inputEnded();
    return false;
  }
  line = std::move(*typed);
  const bool lineGoesOn = line.size() > keep;
  if (lineGoesOn) line.resize(keep);
  return lineGoesOn;
}

void dropRestOfLine(answerInput& input) {
  if (!input.editor) {
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return;
  }
  input.rest.str({});
  input.rest.clear();
}
