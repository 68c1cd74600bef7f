// The two conversions done the slow way: the whole input is in memory, each
// value is cut out as its own string, and every rule is one plain step.
// Nothing here is shared with the program's streaming code; the numbers go
// through referenceReadNumber and referenceNumberText.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "reference.h"

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Magnitude of the row length, widened so that INT32_MIN has one.
std::int64_t rowMagnitude(std::int32_t rowLength) {
  const std::int64_t wide = rowLength;
  return wide < 0 ? -wide : wide;
}

// Values in one row: the label and everything up to the first column
// position that is a whole multiple of the row length. Column 2 is the
// earliest a row can close, so a magnitude of 1 still means two values.
std::int64_t valuesInRow(std::int32_t rowLength) {
  const std::int64_t magnitude = rowMagnitude(rowLength);
  return magnitude < 2 ? 2 : magnitude;
}

bool closesRow(std::int64_t column, std::int32_t rowLength) {
  return column >= 2 && column % rowMagnitude(rowLength) == 0;
}

std::string progressLine(std::int64_t row) {
  return "Reading Row: " + std::to_string(row) + "..\n";
}

std::string endedInsideRowLine(std::int64_t row, std::int64_t written, std::int64_t perRow) {
  return "The input ended inside row " + std::to_string(row) + ", after " +
         std::to_string(written) + " of " + std::to_string(perRow) + " values.";
}

// Length of the longest number at the start of text, by the grammar
//   [sign] (digits ["." [digits]] | "." digits) [("e"|"E") [sign] digits]
// or 0 when text does not begin a number, including a mantissa followed by
// an exponent letter that has no digit after its optional sign.
std::size_t numberLength(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t mantissaDigits = 0;
  while (at < text.size() && isDigit(text[at])) ++at, ++mantissaDigits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDigit(text[at])) ++at, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponentAt = at + 1;
    if (exponentAt < text.size() && (text[exponentAt] == '+' || text[exponentAt] == '-'))
      ++exponentAt;
    if (exponentAt == text.size() || !isDigit(text[exponentAt])) return 0;
    while (exponentAt < text.size() && isDigit(text[exponentAt])) ++exponentAt;
    at = exponentAt;
  }
  return at;
}

// The text of a failed read as the stop message shows it: up to the next
// white space, at most 20 bytes, bytes outside 0x20..0x7E as \xNN.
std::string shownText(std::string_view rest) {
  std::string shown;
  for (std::size_t i = 0; i < rest.size() && i < 20 && !isWhiteSpace(rest[i]); ++i) {
    const auto byte = static_cast<unsigned char>(rest[i]);
    if (byte >= 0x20 && byte <= 0x7E) {
      shown += rest[i];
    } else {
      const char* const hexDigits = "0123456789ABCDEF";
      shown += "\\x";
      shown += hexDigits[byte / 16];
      shown += hexDigits[byte % 16];
    }
  }
  return shown;
}

// Every CR that stands directly before a LF is dropped; any other CR stays.
std::string withoutCrBeforeLf(std::string_view input) {
  std::string text;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    text += input[i];
  }
  return text;
}

// The input without the UTF-8 byte order mark EF BB BF when it begins with
// one; a mark anywhere else is data.
std::string_view withoutByteOrderMark(std::string_view input) {
  if (input.substr(0, 3) == "\xEF\xBB\xBF") input.remove_prefix(3);
  return input;
}

}  // namespace

conversionResult referenceSpaceDelimited(std::string_view input, std::int32_t rowLength,
                                         bool zeroLabel, std::string& output,
                                         std::string& console) {
  output.clear();
  console.clear();
  input = withoutByteOrderMark(input);
  std::int64_t column = 1;
  std::int64_t row = 1;
  std::size_t at = 0;
  for (;;) {
    while (at < input.size() && isWhiteSpace(input[at])) ++at;
    if (at == input.size()) break;

    const std::size_t length = numberLength(input.substr(at));
    std::optional<double> value;
    if (length != 0) value = referenceReadNumber(input.substr(at, length));
    if (!value) {
      return {conversionStop::badInput,
              "Row " + std::to_string(row) + ", value " + std::to_string(column) + ": \"" +
                  shownText(input.substr(at)) +
                  "\" is not a number; the rest of the input was not converted."};
    }
    at += length;

    if (column == 1) {
      output += zeroLabel && *value == 0 ? std::string("-1") : referenceNumberText(*value);
      output += ' ';
      column = 2;
      continue;
    }
    output += std::to_string(column - 1) + ":" + referenceNumberText(*value);
    if (!closesRow(column, rowLength)) {
      output += ' ';
      ++column;
      continue;
    }
    output += '\n';
    column = 1;
    if (row % 100 == 0) console += progressLine(row);
    ++row;
  }
  if (column != 1)
    return {conversionStop::badInput, endedInsideRowLine(row, column - 1, valuesInRow(rowLength))};
  return {conversionStop::complete, ""};
}

conversionResult referenceCommaDelimited(std::string_view input, std::int32_t rowLength,
                                         bool zeroLabel, std::string& output,
                                         std::string& console) {
  output.clear();
  console.clear();
  const std::string text = withoutCrBeforeLf(withoutByteOrderMark(input));
  std::int64_t column = 1;
  std::int64_t row = 1;
  std::int64_t mismatchedRows = 0;
  std::int64_t firstMismatchedRow = 0;
  bool rowMismatched = false;
  bool inputEnded = false;
  std::size_t at = 0;
  while (!inputEnded) {
    if (column == 1 && at == text.size()) break;

    const bool lastValue = closesRow(column, rowLength);
    const char delimiter = lastValue ? '\n' : ',';
    const char otherDelimiter = lastValue ? ',' : '\n';
    const std::size_t fieldEnd = text.find(delimiter, at);
    std::string field;
    if (fieldEnd == std::string::npos) {
      field = text.substr(at);
      at = text.size();
      inputEnded = true;
    } else {
      field = text.substr(at, fieldEnd - at);
      at = fieldEnd + 1;
    }
    if (field.find(otherDelimiter) != std::string::npos) rowMismatched = true;

    if (column == 1) {
      output += zeroLabel && field == "0" ? std::string("-1") : field;
      output += ' ';
      column = 2;
      continue;
    }
    output += std::to_string(column - 1) + ":" + field;
    if (!lastValue) {
      output += ' ';
      ++column;
      continue;
    }
    output += '\n';
    if (rowMismatched) {
      if (mismatchedRows == 0) firstMismatchedRow = row;
      ++mismatchedRows;
    }
    rowMismatched = false;
    column = 1;
    if (row % 100 == 0) console += progressLine(row);
    ++row;
  }

  std::string message;
  if (mismatchedRows > 0) {
    message = std::to_string(mismatchedRows) + " rows did not have exactly " +
              std::to_string(valuesInRow(rowLength)) + " values on their line (first: row " +
              std::to_string(firstMismatchedRow) + ").";
  }
  if (column != 1) {
    if (!message.empty()) message += "\n";
    message += endedInsideRowLine(row, column - 1, valuesInRow(rowLength));
  }
  if (message.empty()) return {conversionStop::complete, ""};
  return {conversionStop::badInput, message};
}

progressReport referenceProgress(std::ostream& console) {
  return [&console](std::int64_t rows, std::uint64_t) { console << progressLine(rows) << std::flush; };
}
