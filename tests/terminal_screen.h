// What a terminal shows after it has been sent some bytes: the text of each
// line, as `tmux capture-pane` gives it. It knows the control characters and
// the few escape sequences that the program and its line editor send to an
// xterm; any other sequence is reported, so that a test cannot pass on a
// screen it did not understand.

#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A change of the terminal's width: from byte `at` of what was sent on, it
// is `width` columns wide.
struct screenResize {
  std::size_t at;
  std::size_t width;
};

// The lines of the screen, each without trailing blanks and ended by "\n",
// down to the last that holds text; or, for bytes it cannot show, the
// offending sequence after "unknown: ". At each of `resizes` (in order) the
// screen changes width as an xterm's does, without wrapping the text again:
// each line keeps its cells up to the new width, and the cursor stays in its
// row and, within the new width, in its column.
inline std::string renderedScreen(std::string_view bytes, std::size_t width = 80,
                                  const std::vector<screenResize>& resizes = {}) {
  // One cell per character: a character of several UTF-8 bytes fills one.
  std::vector<std::vector<std::string>> lines(1);
  std::size_t row = 0;
  std::size_t column = 0;
  bool wrapPending = false;  // xterm waits for the next character to wrap
  const auto cell = [&]() -> std::string& {
    while (lines.size() <= row) lines.emplace_back();
    std::vector<std::string>& line = lines[row];
    if (line.size() <= column) line.resize(column + 1, " ");
    return line[column];
  };
  const auto number = [](std::string_view digits, std::size_t otherwise) {
    if (digits.empty()) return otherwise;
    std::size_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
    return value;
  };
  auto nextResize = resizes.begin();
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (; nextResize != resizes.end() && nextResize->at <= at; ++nextResize) {
      width = nextResize->width;
      for (std::vector<std::string>& line : lines) {
        if (line.size() > width) line.resize(width);
      }
      column = std::min(column, width - 1);
      wrapPending = false;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == '\r') {
      column = 0;
      wrapPending = false;
    } else if (c == '\n') {
      ++row;
      wrapPending = false;
    } else if (c == '\b') {
      if (column > 0) --column;
      wrapPending = false;
    } else if (c == '\a') {
    } else if (c == '\t') {
      column = std::min(width - 1, (column / 8 + 1) * 8);
    } else if (c == 0x1b) {
      std::size_t end = at + 1;
      if (end < bytes.size() && (bytes[end] == '=' || bytes[end] == '>')) {
        at = end;
        continue;
      }
      if (end >= bytes.size() || bytes[end] != '[')
        return "unknown: ESC" + std::string(bytes.substr(end, 4));
      ++end;
      const bool privateMode = end < bytes.size() && bytes[end] == '?';
      if (privateMode) ++end;
      const std::size_t digitsFrom = end;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
        ++end;
      if (end >= bytes.size()) return "unknown: unfinished ESC[";
      const std::string_view digits = bytes.substr(digitsFrom, end - digitsFrom);
      const char final = bytes[end];
      const std::size_t n = number(digits, 1);
      wrapPending = false;
      if (privateMode && (final == 'h' || final == 'l')) {
      } else if (final == 'A') {
        row -= std::min(row, n);
      } else if (final == 'B') {
        row += n;
      } else if (final == 'C') {
        column = std::min(width - 1, column + n);
      } else if (final == 'D') {
        column -= std::min(column, n);
      } else if (final == 'G') {
        column = std::min(width, n) - 1;
      } else if (final == 'K' && number(digits, 0) == 0) {
        if (row < lines.size() && lines[row].size() > column) lines[row].resize(column);
      } else if (final == 'J' && number(digits, 0) == 0) {
        if (row < lines.size() && lines[row].size() > column) lines[row].resize(column);
        if (lines.size() > row + 1) lines.resize(row + 1);
      } else if (final == 'P') {
        if (row < lines.size() && lines[row].size() > column) {
          std::vector<std::string>& line = lines[row];
          line.erase(line.begin() + static_cast<std::ptrdiff_t>(column),
                     line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), column + n)));
        }
      } else if (final == '@') {
        cell();
        std::vector<std::string>& line = lines[row];
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(column), n, " ");
        if (line.size() > width) line.resize(width);
      } else if (final == 'm') {
      } else {
        return "unknown: ESC[" +
               std::string(bytes.substr(digitsFrom - (privateMode ? 1 : 0),
                                        end + 1 - digitsFrom + (privateMode ? 1 : 0)));
      }
      at = end;
    } else if (c < 0x20 || c == 0x7f) {
      return "unknown: control character " + std::to_string(c);
    } else if ((c & 0xc0) == 0x80 && column > 0 && !wrapPending) {
      // A UTF-8 continuation byte belongs to the character before it.
      lines[row][column - 1] += static_cast<char>(c);
    } else if ((c & 0xc0) == 0x80 && wrapPending) {
      lines[row][width - 1] += static_cast<char>(c);
    } else {
      if (wrapPending) {
        ++row;
        column = 0;
        wrapPending = false;
      }
      cell() = std::string(1, static_cast<char>(c));
      if (column + 1 == width) {
        wrapPending = true;
      } else {
        ++column;
      }
    }
  }
  while (lines.size() <= row) lines.emplace_back();
  std::string screen;
  for (const std::vector<std::string>& line : lines) {
    std::string text;
    for (const std::string& one : line) text += one;
    text.erase(text.find_last_not_of(' ') + 1);
    screen += text + "\n";
  }
  while (screen.ends_with("\n\n")) screen.pop_back();
  return screen;
}
