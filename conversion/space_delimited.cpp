#include <cassert>
#include <charconv>
#include <string>

#include "conversion.h"
#include "number_reading.h"
#include "number_text.h"
#include "number_token.h"
#include "split_number.h"
#include "streaming.h"

namespace {

// The text of a value that did not read as a number, for the stop message:
// up to the next white space, at most maxShownTextLength chars, bytes outside
// printable ASCII as \xNN. consumed holds what a split read already took.
std::string badText(std::string consumed, blockInput& input) {
  while (consumed.size() < maxShownTextLength) {
    if (input.cur == input.end && !refill(input)) break;
    if (isNumberSpace(*input.cur)) break;
    consumed.push_back(*input.cur++);
  }
  std::string shown;
  for (const char c : consumed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown.push_back(c);
    } else {
      const char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown.push_back(hex[byte >> 4]);
      shown.push_back(hex[byte & 15]);
    }
  }
  return shown;
}

// One number: white space skipped, the number read and its number text
// appended (the core has made room for maxNumberTextLength bytes).
valueOutcome readNumberValue(blockInput& input, rowOutput& row, std::string& shown) {
  valueOutcome outcome;
  for (;;) {
    while (isNumberSpace(*input.cur)) ++input.cur;  // stops at the 0 after the block at the latest
    if (input.cur != input.end || !refill(input)) break;
  }
  if (input.cur == input.end) {  // the end of the input
    outcome.read = valueRead::noValue;
    return outcome;
  }

  // Most tokens are decided straight from their digits; the rest, and a
  // token that may go on in the next block, take the exact path.
  char* textEnd = nullptr;
  const char* const tokenEnd = decideNumberText(input.cur, row.out, textEnd);
  if (tokenEnd != nullptr && tokenEnd != input.end) [[likely]] {
    input.cur = tokenEnd;
    row.out = textEnd;
    return outcome;
  }

  double value = 0;
  auto [ptr, ec] = readNumber(input.cur, input.end, value);
  std::string consumed;
  if (ptr == input.end) [[unlikely]] {
    // The number may go on in the next block.
    ec = readSplitNumber(input.cur, input.end, [&input] { return refill(input); }, value,
                         consumed);
    if (input.readError != 0) return outcome;
  } else if (ec == std::errc{}) {
    input.cur = ptr;
  }
  if (ec != std::errc{}) [[unlikely]] {
    shown = badText(consumed, input);
    outcome.read = valueRead::notANumber;
    return outcome;
  }
  row.out = writeNumberText(row.out, value);
  return outcome;
}

}  // namespace

conversionResult formatSpaceDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  return streamRows(inFile, outFile, rowLength, zeroLabel, progress, blockSize,
                    maxNumberTextLength,
                    [](blockInput& input, rowOutput& row, valuePlace, std::string& shown) {
                      return readNumberValue(input, row, shown);
                    });
}
