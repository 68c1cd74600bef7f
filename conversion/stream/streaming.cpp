/*
 * Closes a streamRows run and words its outcome. valuesPerRow fixes the row size that the loop and
 * the messages share through rowCount. Once the loop stops, streamResult sends out the unfinished
 * row, then turns the error values and counters into one result.
 */
#include "streaming.h"

#include <string>
#include <utility>

std::int64_t valuesPerRow(std::int32_t rowLength) {
  // Widened before the negation, since the lowest int32_t has no positive counterpart in 32 bits;
  // -3 and 3 both give 3.
  const std::int64_t magnitude = rowLength < 0 ? -std::int64_t{rowLength} : rowLength;
  // Column 1 is the label, so a row length of 1 first closes a row at column 2.
  return magnitude < 2 ? 2 : magnitude;
}

std::string endedInsideRow(std::int64_t row, std::int64_t written, std::int64_t perRow) {
  return "The input ended inside row " + std::to_string(row) + ", after " +
         std::to_string(written) + " of " + std::to_string(perRow) + " values.";
}

std::string notANumberMessage(std::int64_t row, std::int64_t column, const std::string& text) {
  return "Row " + std::to_string(row) + ", value " + std::to_string(column) + ": \"" + text +
         "\" is not a number; the rest of the input was not converted.";
}

std::string offLineMessage(std::int64_t rows, std::int64_t perRow, std::int64_t firstRow) {
  return std::to_string(rows) + " rows did not have exactly " + std::to_string(perRow) +
         " values on their line (first: row " + std::to_string(firstRow) + ").";
}

conversionResult streamResult(const blockInput& input, rowOutput& row, const rowCount& count,
                              std::string stopMessage) {
  if (row.writeError == 0 && row.out != row.buffer.data())
    writeOut(row.file, row.buffer.data(), static_cast<std::size_t>(row.out - row.buffer.data()),
             true, row.writeError);
  // Tested after the write above, so that its failure is reported too.
  if (row.writeError != 0) return {conversionStop::writeFailed, errorReason(row.writeError)};
  if (input.readError != 0) return {conversionStop::readFailed, errorReason(input.readError)};
  if (!stopMessage.empty()) return {conversionStop::badInput, stopMessage};  // not a number
  if (count.offLineRows != 0)
    stopMessage = offLineMessage(count.offLineRows, count.perRow, count.firstOffLine);
  // column is the next value to read: 1 means between rows, while 4 with perRow 5 reports 3 of 5
  // values.
  if (count.column != 1) {
    if (!stopMessage.empty()) stopMessage += '\n';
    stopMessage += endedInsideRow(count.rowNumber, count.column - 1, count.perRow);
  }
  if (stopMessage.empty()) return {conversionStop::complete, {}};
  return {conversionStop::badInput, stopMessage};
}
