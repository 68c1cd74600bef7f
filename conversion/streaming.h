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
#include <vector>

#include "conversion.h"

// Every 100th completed row is reported.
inline constexpr std::int64_t progressInterval = 100;

// Room kept in the row buffer; a row longer than this is written in pieces,
// and only its last piece is flushed.
inline constexpr std::size_t rowBufferSize = std::size_t{1} << 16;

// Readable bytes kept after the end of the input in the block: a scan may
// look at a whole 64-byte vector that starts before the end. The first of
// them is always 0, which no number or field scan stops on silently.
inline constexpr std::size_t blockPadding = 64;

// Bytes kept in front of the block's first byte, so that a vector may end
// anywhere in the block (number_paths.h: tokenLookBehind).
inline constexpr std::size_t blockFrontRoom = 32;

// An index is at most 10 digits (a column position below 2^31), then ":".
inline constexpr std::size_t maxIndexLength = 10;

// The input side: the current block, its unread part [cur, end), and what
// the reads so far gave. *end is always 0 (see blockPadding).
struct blockInput {
  const inputReader& read;
  std::vector<char> block;
  std::size_t blockSize;
  const char* cur;
  const char* end;
  std::uint64_t bytesRead;
  int readError;  // the errno value of a failed read, else 0
  bool ended;     // the input ended or failed: it is not read again
};

// The row side: the row being built, [start, out), and how much of it has
// gone out already in pieces.
struct rowOutput {
  std::ostream& file;
  std::vector<char> buffer;
  char* out;
  std::uint64_t writtenOfRow;  // bytes of the current row written in pieces
  int writeError;              // the errno value of a failed write, else 0
};

// Writes size chars and, when flush is set, flushes the stream. Returns false
// and sets writeError (an errno value) when either fails.
bool writeOut(std::ostream& out, const char* data, std::size_t size, bool flush, int& writeError);

// The UTF-8 byte order mark that spreadsheets put at the start of a file
// saved as "CSV UTF-8". It is not data: skipped at the very start of the
// input, and nowhere else.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Reads what one read gives, up to size bytes, into the block after the
// `kept` bytes already at its start, and makes them [cur, end) with the 0
// after them. Returns how many bytes the read gave: 0 at the end of the
// input or when the read failed (readError then set), and for good after
// either, since a terminal would wait for more input after its end.
inline std::size_t loadBlock(blockInput& input, std::size_t kept, std::size_t size) {
  char* const first = input.block.data() + blockFrontRoom;
  std::size_t n = 0;
  if (!input.ended) n = input.read(first + kept, size, input.readError);
  if (n == 0) input.ended = true;
  first[kept + n] = '\0';
  input.cur = first;
  input.end = first + kept + n;
  input.bytesRead += n;
  return n;
}

// Loads the next block. False at the end of the input or when the read
// failed; [cur, end) is then empty.
inline bool refill(blockInput& input) { return loadBlock(input, 0, input.blockSize) != 0; }

// The first load of the input: reads go on while what came is the start of
// a byte order mark (the block has room for its three bytes whatever the
// block size), so that a mark is seen whole, and past one that the input
// begins with.
inline void loadFirstBlock(blockInput& input) {
  const std::size_t largestLoad = std::max(input.blockSize, byteOrderMark.size());
  std::size_t loaded = loadBlock(input, 0, largestLoad);
  while (loaded != 0 && loaded < byteOrderMark.size() &&
         byteOrderMark.starts_with(std::string_view(input.cur, loaded))) {
    const std::size_t more = loadBlock(input, loaded, largestLoad - loaded);
    if (more == 0) break;
    loaded += more;
  }
  if (std::string_view(input.cur, static_cast<std::size_t>(input.end - input.cur))
          .starts_with(byteOrderMark))
    input.cur += byteOrderMark.size();
}

// Writes the row so far without a flush: what a row that outgrows the
// buffer does before it goes on. False when the write failed.
inline bool writePiece(rowOutput& row) {
  char* const start = row.buffer.data();
  const auto size = static_cast<std::size_t>(row.out - start);
  row.out = start;
  row.writtenOfRow += size;
  return writeOut(row.file, start, size, false, row.writeError);
}

// The one rule of the row buffer: before any append of n bytes (n at most
// rowBufferSize), room is made for them here, and nowhere else. False when
// the write that made room failed.
inline bool makeRoom(rowOutput& row, std::size_t n) {
  assert(n <= rowBufferSize);
  if (static_cast<std::size_t>(row.buffer.data() + rowBufferSize - row.out) >= n) [[likely]]
    return true;
  return writePiece(row);
}

// Appends size bytes of any length, in pieces when they outgrow the buffer.
inline bool appendBytes(rowOutput& row, const char* data, std::size_t size) {
  while (size != 0) {
    const std::size_t piece = size < rowBufferSize ? size : rowBufferSize;
    if (!makeRoom(row, piece)) return false;
    std::memcpy(row.out, data, piece);
    row.out += piece;
    data += piece;
    size -= piece;
  }
  return true;
}

// Appends size bytes that lie in the input block. A short run (nearly every
// field) is one fixed 32-byte copy, which may read up to 32 bytes past it:
// within the block and its padding, since the run ends by the block's end.
inline constexpr std::size_t shortCopy = 32;
static_assert(shortCopy <= blockPadding);
inline bool appendFromBlock(rowOutput& row, const char* data, std::size_t size) {
  if (size <= shortCopy) [[likely]] {
    if (!makeRoom(row, shortCopy)) return false;
    std::memcpy(row.out, data, shortCopy);
    row.out += size;
    return true;
  }
  return appendBytes(row, data, size);
}

// The position within the current row that the next byte will take.
inline std::uint64_t rowPosition(const rowOutput& row) {
  return row.writtenOfRow + static_cast<std::uint64_t>(row.out - row.buffer.data());
}

// "index:" at out (at most maxIndexLength + 1 chars); returns the end. The
// indexes below 100, nearly all there are, without a division loop.
inline char* writeIndex(char* out, std::int64_t index) {
  if (index < 10) {
    out[0] = static_cast<char>('0' + index);
    out[1] = ':';
    return out + 2;
  }
  if (index < 100) {
    out[0] = static_cast<char>('0' + index / 10);
    out[1] = static_cast<char>('0' + index % 10);
    out[2] = ':';
    return out + 3;
  }
  out = std::to_chars(out, out + maxIndexLength, index).ptr;
  *out++ = ':';
  return out;
}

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
std::string errorReason(int error);

// A value's text as a stop message shows it: at most maxShownTextLength
// bytes, those outside printable ASCII as \xNN.
std::string shownField(std::string_view text);

// The number of values that a row holds: the label and the values up to the
// first column position that is a whole multiple of rowLength (at least 2).
std::int64_t valuesPerRow(std::int32_t rowLength);

// Converts the whole input with readValue and takeReady (see the top of
// this file). For takeReady the core makes room for the index, readyRoom
// bytes and the separator (room is made before every append), applies the
// zero label to what it takes for a label, and keeps the row's end in a
// register meanwhile: written through a char pointer, a row end in memory
// would be read back after every byte.
template <typename ReadValue, typename TakeReady>
conversionResult streamRows(const inputReader& read, std::ostream& outFile, std::int32_t rowLength,
                            bool zeroLabel, const progressReport& progress, std::size_t blockSize,
                            std::size_t valueRoom, ReadValue&& readValue, std::size_t readyRoom,
                            TakeReady&& takeReady) {
  assert(rowLength != 0 && blockSize > 0 && valueRoom + maxIndexLength + 2 <= rowBufferSize &&
         readyRoom + maxIndexLength + 2 <= rowBufferSize);
  // The first load takes at least a byte order mark's three bytes.
  const std::size_t largestLoad = std::max(blockSize, byteOrderMark.size());
  blockInput input{read,    std::vector<char>(blockFrontRoom + largestLoad + blockPadding),
                   blockSize, nullptr, nullptr, 0, 0, false};
  loadFirstBlock(input);
  rowOutput row{outFile, std::vector<char>(rowBufferSize), nullptr, 0, 0};
  row.out = row.buffer.data();

  const std::int64_t perRow = valuesPerRow(rowLength);
  std::int64_t column = 1;
  std::int64_t rowNumber = 1;
  std::int64_t offLineRows = 0;
  std::int64_t firstOffLine = 0;
  bool rowOffLine = false;
  std::string shown;
  std::string stopMessage;
  for (;;) {
    // The label and the values inside the row, as long as they come plainly.
    if (column < perRow) {
      char* out = row.out;
      const char* const roomEnd =
          row.buffer.data() + rowBufferSize - (maxIndexLength + 1 + readyRoom + 1);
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
        // The zero label, as below (the room made covers the "1").
        if (column == 1 && zeroLabel && out - mark == 1 && *mark == '0') {
          *mark = '-';
          *out++ = '1';
        }
        *out++ = ' ';
        ++column;
      } while (column < perRow);
      row.out = out;
      if (row.writeError != 0) break;
    }

    const bool last = column == perRow;
    const valuePlace place = column == 1 ? valuePlace::label : last ? valuePlace::last
                                                                    : valuePlace::inner;
    if (!makeRoom(row, maxIndexLength + 1 + valueRoom + 1)) break;
    char* const mark = row.out;
    if (column >= 2) row.out = writeIndex(row.out, column - 1);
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
        stopMessage = notANumberMessage(rowNumber, column, shown);
      break;
    }
    rowOffLine = rowOffLine || outcome.offLine;

    if (column == 1) {
      // The zero label: a label whose text is exactly "0" becomes -1.
      if (zeroLabel && rowPosition(row) - valueStart == 1 && row.out != row.buffer.data() &&
          row.out[-1] == '0') {
        row.out[-1] = '-';
        if (!makeRoom(row, 1)) break;
        *row.out++ = '1';
      }
    }
    if (!makeRoom(row, 1)) break;
    if (!last) {
      *row.out++ = ' ';
      ++column;
    } else {
      *row.out++ = '\n';
      const auto size = static_cast<std::size_t>(row.out - row.buffer.data());
      row.out = row.buffer.data();
      row.writtenOfRow = 0;
      if (!writeOut(row.file, row.buffer.data(), size, true, row.writeError)) break;
      if (rowOffLine && offLineRows++ == 0) firstOffLine = rowNumber;
      rowOffLine = false;
      column = 1;
      if (rowNumber % progressInterval == 0 && progress) progress(rowNumber, input.bytesRead);
      ++rowNumber;
    }
    if (outcome.inputEnded) break;
  }

  // The row so far, cut short, is written and flushed too.
  if (row.writeError == 0 && row.out != row.buffer.data())
    writeOut(row.file, row.buffer.data(), static_cast<std::size_t>(row.out - row.buffer.data()),
             true, row.writeError);
  if (row.writeError != 0) return {conversionStop::writeFailed, errorReason(row.writeError)};
  if (input.readError != 0) return {conversionStop::readFailed, errorReason(input.readError)};
  if (!stopMessage.empty()) return {conversionStop::badInput, stopMessage};  // not a number
  if (offLineRows != 0) stopMessage = offLineMessage(offLineRows, perRow, firstOffLine);
  if (column != 1) {
    if (!stopMessage.empty()) stopMessage += '\n';
    stopMessage += endedInsideRow(rowNumber, column - 1, perRow);
  }
  if (stopMessage.empty()) return {conversionStop::complete, {}};
  return {conversionStop::badInput, stopMessage};
}
