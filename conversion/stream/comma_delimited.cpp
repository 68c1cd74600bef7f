#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

}  // namespace

conversionResult formatCommaDelimited(const inputReader& reader, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  fieldWindow window;
  return streamRows(reader, outFile, rowLength, zeroLabel, progress, blockSize, 0,
                    [](blockInput& input, rowOutput& row, valuePlace place, std::string&) {
                      return readField(input, row, place);
                    },
                    shortCopy, [&window](blockInput& input, char*& out) {
                      return takeField(input, out, window);
                    });
}

conversionResult formatCommaDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  return formatCommaDelimited(readerOfStream(inFile), outFile, rowLength, zeroLabel, progress,
                              blockSize);
}
