#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stream.h"
#include "field_scan.h"
#include "streaming.h"

namespace {

// One field, copied as text up to its delimiter: the comma for every value
// but a row's last, the line end for the last. A CR directly before a LF is
// part of the line end; any other CR is text.
valueOutcome readField(blockInput& input, rowOutput& row, valuePlace place) {
  valueOutcome outcome;
  if (place == valuePlace::label && input.cur == input.end && !refill(input)) {
    outcome.read = valueRead::noValue;  // nothing left where a row begins
    return outcome;
  }
  const char delimiter = place == valuePlace::last ? '\n' : ',';
  const char otherDelimiter = place == valuePlace::last ? ',' : '\n';
  for (;;) {
    if (input.cur == input.end && !refill(input)) {
      outcome.inputEnded = true;
      return outcome;
    }
    const char* const stop = findFieldEnd(input.cur, input.end);
    if (!appendFromBlock(row, input.cur, static_cast<std::size_t>(stop - input.cur)))
      return outcome;
    input.cur = stop;
    if (stop == input.end) continue;
    const char c = *input.cur++;
    if (c == delimiter) return outcome;
    if (c == '\r') {
      if (input.cur == input.end && !refill(input)) {
        outcome.inputEnded = true;
      } else if (*input.cur == '\n') {
        continue;
      }
    } else if (c == otherDelimiter) {
      outcome.offLine = true;
    }
    if (!makeRoom(row, 1)) return outcome;
    *row.out++ = c;
    if (outcome.inputEnded) return outcome;
  }
}

// The field ends found in one 64-byte window of the block: a window holds
// for one fill of the block only (bytesRead tells fills apart).
struct fieldWindow {
  const char* start = nullptr;
  std::uint64_t stops = 0;  // fieldStopsIn64 of start
  std::uint64_t fill = ~std::uint64_t{0};
};

// A field inside a row that ends at a comma in the block and is shorter
// than shortCopy bytes: copied at once (one fixed-size copy, which may read
// past the field: within the block and its padding). Its end comes from the
// window when the window reaches it, else from a new window at the field.
bool takeField(blockInput& input, char*& out, fieldWindow& window) {
  static_assert(shortCopy == 32);
  const char* const cur = input.cur;
  std::uint64_t ahead = 0;
  // Only a window of this fill lies in the block as it is now (before the
  // first one there is none to measure from).
  if (window.fill == input.bytesRead) {
    const auto offset = static_cast<std::size_t>(cur - window.start);  // huge when cur is before it
    if (offset < 64) ahead = window.stops >> offset;
  }
  if (ahead == 0) {
    // Reads 64 bytes: within the block and its padding, as cur < end.
    window = {cur, fieldStopsIn64(cur), input.bytesRead};
    ahead = window.stops;
  }
  const int length = std::countr_zero(ahead);
  if (length >= 32 || cur + length >= input.end || cur[length] != ',') return false;
  std::memcpy(out, cur, shortCopy);
  out += length;
  input.cur = cur + length + 1;
  return true;
}

// The index texts of the first columns of a row, made once: "index:" in
// indexRoom bytes a column, its length beside it.
constexpr std::size_t indexRoom = 16;
constexpr std::int64_t indexedColumns = 4096;
struct indexTexts {
  std::vector<char> texts;
  std::vector<std::uint8_t> lengths;
};

indexTexts makeIndexTexts(std::int64_t perRow) {
  const auto count = static_cast<std::size_t>(std::min(perRow, indexedColumns) + 1);
  indexTexts made{std::vector<char>(count * indexRoom), std::vector<std::uint8_t>(count)};
  for (std::size_t column = 2; column < count; ++column) {
    char* const text = made.texts.data() + column * indexRoom;
    made.lengths[column] = static_cast<std::uint8_t>(
        writeIndex(text, static_cast<std::int64_t>(column) - 1) - text);
  }
  return made;
}

// The room a value may take in the row buffer, as the core's quick step
// keeps it: an index, a short copy and the separator (a label has no index,
// so the zero label's second byte fits).
constexpr std::size_t valueRoom = maxIndexLength + 1 + shortCopy + 1;

// Takes values and whole rows from input.cur on, 64 bytes a step: each
// step's field ends (stopsAt) are the ends of its values, each value copied
// and its row ended (written and flushed) as its end comes, with no list of
// field ends. It leaves to the other steps, at the value's start, a value
// that goes on past the block, is longer than a short copy, or ends
// otherwise than at its own delimiter (a CR but one right before a LF, a
// LF inside a row, a comma after a row's last value). False when a write
// failed.
template <auto stopsAt>
[[gnu::always_inline]] inline bool takeRowsFused(blockInput& input, rowOutput& row,
                                                 rowCount& count, bool zeroLabel,
                                                 const indexTexts& indexes,
                                                 const progressReport& progress) {
  const char* fieldStart = input.cur;
  const char* const end = input.end;
  const char* const texts = indexes.texts.data();
  const std::uint8_t* const lengths = indexes.lengths.data();
  const auto indexed = static_cast<std::int64_t>(indexes.lengths.size());
  const std::int64_t perRow = count.perRow;
  std::int64_t column = count.column;
  char* out = row.out;
  char* const buffer = row.buffer.data();
  const char* const roomEnd = buffer + rowBufferSize - valueRoom;
  bool written = true;
  for (const char* step = fieldStart; step < end; step += 64) {
    std::uint64_t stops = stopsAt(step);
    if (const auto left = static_cast<std::size_t>(end - step); left < 64)
      stops &= (std::uint64_t{1} << left) - 1;
    // A CR LF's LF, when its CR ended the step before.
    if (fieldStart > step) stops &= ~std::uint64_t{0} << (fieldStart - step);
    while (stops != 0) {
      const char* const stop = step + std::countr_zero(stops);
      stops &= stops - 1;
      const auto size = static_cast<std::size_t>(stop - fieldStart);
      const char c = *stop;
      const bool last = column == perRow;
      if (size > shortCopy || c != (last ? '\n' : ',')) {
        // A row's last value may end at a CR right before its LF (*end is 0).
        if (!(last && c == '\r' && stop[1] == '\n') || size > shortCopy)
          goto done;
      }
      if (out > roomEnd) {
        row.out = out;
        written = writePiece(row);
        out = row.out;
        if (!written) goto done;
      }
      if (column >= 2) {
        if (column < indexed) {
          std::memcpy(out, texts + static_cast<std::size_t>(column) * indexRoom, indexRoom);
          out += lengths[column];
        } else {
          out = writeIndex(out, column - 1);
        }
      }
      std::memcpy(out, fieldStart, shortCopy);
      out += size;
      fieldStart = stop + 1;
      if (column == 1 && zeroLabel && isZeroLabelText(size, out - 1)) {
        out[-1] = '-';
        *out++ = '1';
      }
      if (!last) {
        *out++ = ' ';
        ++column;
        continue;
      }
      if (c == '\r') {  // its LF too
        ++fieldStart;
        stops &= stops - 1;
      }
      // The row's end, as the core ends it (endValue).
      *out++ = '\n';
      const auto rowSize = static_cast<std::size_t>(out - buffer);
      out = buffer;
      row.writtenOfRow = 0;
      input.cur = fieldStart;
      if (!writeOut(row.file, buffer, rowSize, true, row.writeError)) {
        written = false;
        column = 1;
        goto done;
      }
      if (count.rowOffLine && count.offLineRows++ == 0) count.firstOffLine = count.rowNumber;
      count.rowOffLine = false;
      column = 1;
      reportProgress(progress, count.rowNumber, input.bytesRead);
      ++count.rowNumber;
    }
  }
done:
  input.cur = fieldStart;
  row.out = out;
  count.column = column;
  return written;
}

bool takeRowsPortable(blockInput& input, rowOutput& row, rowCount& count, bool zeroLabel,
                      const indexTexts& indexes, const progressReport& progress) {
  return takeRowsFused<fieldStopsIn64>(input, row, count, zeroLabel, indexes, progress);
}

#if DELIM2SVM_X86_PATHS
[[DELIM2SVM_AVX2_TARGET]] bool takeRowsAvx2(blockInput& input, rowOutput& row, rowCount& count,
                                            bool zeroLabel, const indexTexts& indexes,
                                            const progressReport& progress) {
  return takeRowsFused<fieldStopsIn64Avx2>(input, row, count, zeroLabel, indexes, progress);
}
#endif

}  // namespace

conversionResult formatCommaDelimitedOn(byteScan scan, const inputReader& reader,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress,
                                        std::size_t blockSize) {
  fieldWindow window;
  const indexTexts indexes = makeIndexTexts(valuesPerRow(rowLength));
  const auto takeRows = [&](blockInput& input, rowOutput& row, rowCount& count) {
#if DELIM2SVM_X86_PATHS
    if (scan == byteScan::avx2) return takeRowsAvx2(input, row, count, zeroLabel, indexes, progress);
#endif
    return takeRowsPortable(input, row, count, zeroLabel, indexes, progress);
  };
  return streamRows(reader, outFile, rowLength, zeroLabel, progress, blockSize, 0,
                    [](blockInput& input, rowOutput& row, valuePlace place, std::string&) {
                      return readField(input, row, place);
                    },
                    shortCopy,
                    [&window](blockInput& input, char*& out) {
                      return takeField(input, out, window);
                    },
                    takeRows);
}

conversionResult formatCommaDelimitedOn(byteScan scan, std::istream& inFile,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress,
                                        std::size_t blockSize) {
  return formatCommaDelimitedOn(scan, readerOfStream(inFile), outFile, rowLength, zeroLabel,
                                progress, blockSize);
}

conversionResult formatCommaDelimited(const inputReader& reader, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  return formatCommaDelimitedOn(bestByteScan(), reader, outFile, rowLength, zeroLabel, progress,
                                blockSize);
}

conversionResult formatCommaDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  return formatCommaDelimited(readerOfStream(inFile), outFile, rowLength, zeroLabel, progress,
                              blockSize);
}
