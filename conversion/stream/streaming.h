// The row-streaming core that both conversions run on. It owns everything but
// the reading of a value: the input blocks, the row buffer, the column and row
// counters, the zero label, the separators and line ends, the write and flush
// of each completed row, the progress report and every stop message. A
// conversion hands streamRows two callables:
//
// - readValue(input, row, place, shown) reads the value at input.cur
//   (refilling the block as it needs) and appends its text to the row. The
//   core has made room for the index and for valueRoom bytes; a longer value
//   makes room itself (makeRoom), so a row may go out in pieces. It returns
//     value       the value's text was appended;
//     noValue     the input ended where the value would begin: nothing
//                 appended;
//     notANumber  the text there is no value: nothing appended, the text to
//                 show is in shown;
//   with inputEnded when the input ended right after the value, and offLine
//   when the value ran over a line end that its row should not hold. A read
//   or write that failed meanwhile is left in input.readError or
//   row.writeError, whatever it returns.
// - takeReady(input, out) is the quick step for every value of a row but
//   its last. It returns true, with the value's text (at most readyRoom
//   bytes) written at out and out moved past it, only when readValue would
//   read the same value to the same end with nothing else to report;
//   otherwise it returns false before writing anything (input.cur may have
//   moved over white space that readValue skips too).
//
// The result of a run is the first of these that holds:
//   1. a write failed (writeFailed, with the reason): the run stops at once;
//   2. a read failed (readFailed, with the reason): it stops at once;
//   3. a value is not a number (badInput, the not-a-number message): it
//      stops there;
//   4. at the end of the input, rows off their lines (comma input: counted,
//      not stopped at) or the input ended inside a row (badInput, a line
//      for each that holds);
//   5. complete.
// Everything converted before a stop, a cut row included, is written.
//
// Private to the stream wing (stream/); tests may include it.
#pragma once

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/row_output.h"

// What reading one value gave.
enum class valueRead {
  value,       // a value was appended to the row
  noValue,     // the input ended where the value would begin; nothing appended
  notANumber,  // the text there is not a value; nothing appended
};

// Where a value stands in its row.
enum class valuePlace { label, inner, last };

struct valueOutcome {
  valueRead read = valueRead::value;
  bool inputEnded = false;  // the input ended right after this value
  bool offLine = false;     // the value ran over a line end its row should not hold
};

// The stop messages, all of them.
std::string endedInsideRow(std::int64_t row, std::int64_t written, std::int64_t perRow);
std::string notANumberMessage(std::int64_t row, std::int64_t column, const std::string& text);
std::string offLineMessage(std::int64_t rows, std::int64_t perRow, std::int64_t firstRow);

// The number of values that a row holds: the label and the values up to the
// first column position that is a whole multiple of rowLength (at least 2).
std::int64_t valuesPerRow(std::int32_t rowLength);

// The zero label of these conversions: a label whose text is exactly "0"
// becomes -1. length is the text's length; only is where its byte lies,
// read only when the length is 1.
inline bool isZeroLabelText(std::uint64_t length, const char* only) {
  return length == 1 && *only == '0';
}

// Where a run of streamRows stands: the value to read next and the rows so
// far.
struct rowCount {
  std::int64_t perRow;
  std::int64_t column = 1;  // the place of the next value in its row, from 1
  std::int64_t rowNumber = 1;
  std::int64_t offLineRows = 0;
  std::int64_t firstOffLine = 0;
  bool rowOffLine = false;
};

// The label and the values inside the row, as long as takeReady takes them
// (see streamRows). False when a write failed.
template <typename TakeReady>
[[gnu::always_inline]] inline bool takeReadyValues(blockInput& input, rowOutput& row,
                                                   rowCount& count, bool zeroLabel,
                                                   std::size_t readyRoom, TakeReady& takeReady) {
  char* out = row.out;
  const char* const roomEnd =
      row.buffer.data() + rowBufferSize - (maxIndexLength + 1 + readyRoom + 1);
  std::int64_t column = count.column;
  do {
    if (out > roomEnd) {  // makeRoom, with the row's end in a register
      row.out = out;
      const bool written = writePiece(row);
      out = row.out;
      if (!written) break;
    }
    char* const mark = out;
    if (column >= 2) out = writeIndex(out, column - 1);
    if (!takeReady(input, out)) {
      out = mark;
      break;
    }
    // The zero label (the room made covers the "1").
    if (column == 1 && zeroLabel && isZeroLabelText(static_cast<std::uint64_t>(out - mark), mark)) {
      *mark = '-';
      *out++ = '1';
    }
    *out++ = ' ';
    ++column;
  } while (column < count.perRow);
  row.out = out;
  count.column = column;
  return row.writeError == 0;
}

// After a value read whole at the row's column: the zero label, then the
// separator, or the line end with the row's write and flush. False when a
// write failed.
[[gnu::always_inline]] inline bool endValue(blockInput& input, rowOutput& row, rowCount& count,
                                            bool zeroLabel, std::uint64_t valueStart,
                                            const progressReport& progress) {
  if (count.column == 1 && zeroLabel && row.out != row.buffer.data() &&
      isZeroLabelText(rowPosition(row) - valueStart, row.out - 1)) {
    row.out[-1] = '-';
    if (!makeRoom(row, 1)) return false;
    *row.out++ = '1';
  }
  if (!makeRoom(row, 1)) return false;
  if (count.column != count.perRow) {
    *row.out++ = ' ';
    ++count.column;
    return true;
  }
  *row.out++ = '\n';
  const auto size = static_cast<std::size_t>(row.out - row.buffer.data());
  row.out = row.buffer.data();
  row.writtenOfRow = 0;
  if (!writeOut(row.file, row.buffer.data(), size, true, row.writeError)) return false;
  if (count.rowOffLine && count.offLineRows++ == 0) count.firstOffLine = count.rowNumber;
  count.rowOffLine = false;
  count.column = 1;
  reportProgress(progress, count.rowNumber, input.bytesRead);
  ++count.rowNumber;
  return true;
}

// The result of a run that has ended (see the top of this file); the row
// so far, cut short, is written and flushed first.
conversionResult streamResult(const blockInput& input, rowOutput& row, const rowCount& count,
                              std::string stopMessage);

// Converts the whole input with readValue and takeReady (see the top of
// this file), and with takeRows(input, row, count) before every value: a
// step that may take any number of values and whole rows at once, as
// readValue, takeReady and the core would, and that leaves input and count
// at the first value it does not take; false when a write failed. For takeReady the core makes room for the index, readyRoom
// bytes and the separator (room is made before every append), applies the
// zero label to what it takes for a label, and keeps the row's end in a
// register meanwhile: written through a char pointer, a row end in memory
// would be read back after every byte.
template <typename ReadValue, typename TakeReady, typename TakeRows>
conversionResult streamRows(const inputReader& read, std::ostream& outFile, std::int32_t rowLength,
                            bool zeroLabel, const progressReport& progress, std::size_t blockSize,
                            std::size_t valueRoom, ReadValue&& readValue, std::size_t readyRoom,
                            TakeReady&& takeReady, TakeRows&& takeRows) {
  assert(rowLength != 0 && blockSize > 0 && valueRoom + maxIndexLength + 2 <= rowBufferSize &&
         readyRoom + maxIndexLength + 2 <= rowBufferSize);
  blockInput input = startInput(read, blockSize);
  rowOutput row{outFile, std::vector<char>(rowBufferSize), nullptr, 0, 0};
  row.out = row.buffer.data();
  rowCount count{valuesPerRow(rowLength)};
  std::string shown;
  std::string stopMessage;
  for (;;) {
    if (!takeRows(input, row, count)) break;
    if (count.column < count.perRow &&
        !takeReadyValues(input, row, count, zeroLabel, readyRoom, takeReady))
      break;
    const valuePlace place = count.column == 1              ? valuePlace::label
                             : count.column == count.perRow ? valuePlace::last
                                                            : valuePlace::inner;
    if (!makeRoom(row, maxIndexLength + 1 + valueRoom + 1)) break;
    char* const mark = row.out;
    if (count.column >= 2) row.out = writeIndex(row.out, count.column - 1);
    const std::uint64_t valueStart = rowPosition(row);
    const valueOutcome outcome = readValue(input, row, place, shown);
    if (row.writeError != 0) break;
    if (input.readError != 0) {
      // A value the failed read cut short is not written.
      if (rowPosition(row) - valueStart <= static_cast<std::uint64_t>(row.out - mark))
        row.out = mark;
      break;
    }
    if (outcome.read != valueRead::value) {
      row.out = mark;  // nothing of the value was appended, so mark is still in the buffer
      if (outcome.read == valueRead::notANumber)
        stopMessage = notANumberMessage(count.rowNumber, count.column, shown);
      break;
    }
    count.rowOffLine = count.rowOffLine || outcome.offLine;
    if (!endValue(input, row, count, zeroLabel, valueStart, progress)) break;
    if (outcome.inputEnded) break;
  }
  return streamResult(input, row, count, std::move(stopMessage));
}

// streamRows with no takeRows step.
template <typename ReadValue, typename TakeReady>
conversionResult streamRows(const inputReader& read, std::ostream& outFile, std::int32_t rowLength,
                            bool zeroLabel, const progressReport& progress, std::size_t blockSize,
                            std::size_t valueRoom, ReadValue&& readValue, std::size_t readyRoom,
                            TakeReady&& takeReady) {
  return streamRows(read, outFile, rowLength, zeroLabel, progress, blockSize, valueRoom,
                    std::forward<ReadValue>(readValue), readyRoom,
                    std::forward<TakeReady>(takeReady),
                    [](blockInput&, rowOutput&, rowCount&) { return true; });
}
