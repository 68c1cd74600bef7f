#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "stream.h"

#include "io/block_input.h"
#include "numbers/number_reading.h"
#include "numbers/number_text.h"
#include "numbers/number_token.h"
#include "numbers/split_number.h"
#include "streaming.h"

static_assert(blockFrontRoom >= tokenLookBehind);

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
  return shownText(consumed, keptBytes::printableAscii);
}

// One number: white space skipped, the number read and its number text
// appended (the core has made room for numberTextRoom bytes: the deciders
// write whole words past the text).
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

// A number inside a row, decided straight from its digits: the portable
// path's quick step (see streamRows' takeReady).
[[gnu::always_inline]] inline bool takeNumber(blockInput& input, char*& out) {
  while (isNumberSpace(*input.cur)) ++input.cur;
  char* textEnd = nullptr;
  const char* const tokenEnd = decideNumberText(input.cur, out, textEnd);
  if (tokenEnd == nullptr || tokenEnd == input.end) return false;
  input.cur = tokenEnd;
  out = textEnd;
  return true;
}

// Tokens decided ahead by a vector path, a batch at a time. A batch holds
// for one fill of the block only (bytesRead tells fills apart).
struct tokenQueue {
  decidedToken tokens[tokenBatchSize];
  int next = 0;
  int count = 0;
  std::uint64_t fill = 0;  // input.bytesRead when the batch was made
  // A batch that did not pay off (batchPaysOff) sends the rest of its fill
  // of the block the portable way: this is that fill's bytesRead.
  std::uint64_t portableFill = ~std::uint64_t{0};
};

// The batch's entry for the token at input.cur (white space skipped),
// deciding a new batch there when the one at hand does not reach it;
// nullptr at the end of the block or when no batch can start there.
[[gnu::always_inline]] inline const decidedToken* queuedToken(blockInput& input,
                                                              tokenQueue& queue,
                                                              batchDecider decideBatch) {
  // Right after the batch's previous token only white space lies before
  // the next one (the batch took the tokens as the runs between it).
  if (queue.next != 0 && queue.next != queue.count && queue.fill == input.bytesRead &&
      input.cur == queue.tokens[queue.next - 1].end) [[likely]] {
    input.cur = queue.tokens[queue.next].start;
    return &queue.tokens[queue.next];
  }
  while (isNumberSpace(*input.cur)) ++input.cur;
  if (queue.next == queue.count || queue.tokens[queue.next].start != input.cur ||
      queue.fill != input.bytesRead) [[unlikely]] {
    if (input.cur == input.end) return nullptr;
    queue.count = decideBatch(input.cur, input.end, queue.tokens);
    queue.next = 0;
    queue.fill = input.bytesRead;
    if (queue.count == 0) return nullptr;
    if (!batchPaysOff(queue.tokens, queue.count)) queue.portableFill = input.bytesRead;
  }
  return &queue.tokens[queue.next];
}

// The batch's decided text for a token, appended; the queue moves on.
inline void takeDecided(const decidedToken& token, blockInput& input, char*& out,
                        tokenQueue& queue) {
  std::memcpy(out, token.text, numberTextRoom);
  out += token.length;
  input.cur = token.end;
  ++queue.next;
}

// A number inside a row that the batch has decided.
[[gnu::always_inline]] inline bool takeQueuedNumber(blockInput& input, char*& out, tokenQueue& queue,
                      batchDecider decideBatch) {
  if (queue.portableFill == input.bytesRead && queue.next == queue.count)
    return takeNumber(input, out);
  const decidedToken* const token = queuedToken(input, queue, decideBatch);
  if (token == nullptr || token->length == 0) return false;
  takeDecided(*token, input, out, queue);
  return true;
}

// Any number: from the batch when it has it decided, else as
// readNumberValue reads it.
valueOutcome readQueuedValue(blockInput& input, rowOutput& row, std::string& shown,
                             tokenQueue& queue, batchDecider decideBatch) {
  if (queue.portableFill == input.bytesRead && queue.next == queue.count)
    return readNumberValue(input, row, shown);
  const decidedToken* const token = queuedToken(input, queue, decideBatch);
  if (token != nullptr) {
    if (token->length != 0) {
      takeDecided(*token, input, row.out, queue);
      return {};
    }
    ++queue.next;  // left to the exact path
  }
  return readNumberValue(input, row, shown);
}

// The input's first read, taken before the conversion starts so that it can
// be looked at, and handed out again before any other read.
struct firstRead {
  std::vector<char> bytes;  // tokenLookBehind bytes, the read's, then blockPadding zeros
  std::size_t size = 0;
  std::size_t given = 0;
  int error = 0;
};

firstRead readFirst(const inputReader& reader, std::size_t blockSize) {
  const std::size_t size = std::min(blockSize, inputBlockSize);
  firstRead first{std::vector<char>(tokenLookBehind + size + blockPadding), 0, 0, 0};
  first.size = reader(first.bytes.data() + tokenLookBehind, size, first.error);
  return first;
}

inputReader readerAfter(firstRead& first, const inputReader& reader) {
  return [&first, &reader](char* buffer, std::size_t size, int& error) -> std::size_t {
    if (first.given < first.size) {
      const std::size_t n = std::min(size, first.size - first.given);
      std::memcpy(buffer, first.bytes.data() + tokenLookBehind + first.given, n);
      first.given += n;
      return n;
    }
    if (first.size == 0) {  // the input ended, or failed, at once: not read again
      error = first.error;
      return 0;
    }
    return reader(buffer, size, error);
  };
}

}  // namespace

conversionResult formatSpaceDelimitedOn(numberPath path, const inputReader& reader,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress,
                                        std::size_t blockSize) {
  batchDecider decideBatch = batchDeciderFor(path);
  // A vector path runs only where its batches pay off at the start of the
  // input: the portable path's own loop is faster than the vector path's
  // token by token step (in memory, on small integers, 12.7 against 15.2 ns
  // a value), so a file of short or undecided tokens goes the portable way
  // throughout. Inside a run, stretches of them go token by token.
  firstRead first;
  inputReader afterFirst;
  const inputReader* source = &reader;
  if (valuesPerRow(rowLength) < fewestBatchedValues) decideBatch = nullptr;
  if (decideBatch != nullptr) {
    first = readFirst(reader, blockSize);
    afterFirst = readerAfter(first, reader);
    source = &afterFirst;
    const char* const start = first.bytes.data() + tokenLookBehind;
    if (!batchesPayOff(decideBatch, start, start + first.size)) decideBatch = nullptr;
  }
  if (decideBatch == nullptr)
    return streamRows(
        *source, outFile, rowLength, zeroLabel, progress, blockSize, numberTextRoom,
        [](blockInput& input, rowOutput& row, valuePlace, std::string& shown) {
          return readNumberValue(input, row, shown);
        },
        numberTextRoom, [](blockInput& input, char*& out) { return takeNumber(input, out); });
  tokenQueue queue;
  return streamRows(
      *source, outFile, rowLength, zeroLabel, progress, blockSize, numberTextRoom,
      [&queue, decideBatch](blockInput& input, rowOutput& row, valuePlace, std::string& shown) {
        return readQueuedValue(input, row, shown, queue, decideBatch);
      },
      numberTextRoom,
      [&queue, decideBatch](blockInput& input, char*& out) {
        return takeQueuedNumber(input, out, queue, decideBatch);
      });
}

conversionResult formatSpaceDelimitedOn(numberPath path, std::istream& inFile,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress,
                                        std::size_t blockSize) {
  return formatSpaceDelimitedOn(path, readerOfStream(inFile), outFile, rowLength, zeroLabel,
                                progress, blockSize);
}

conversionResult formatSpaceDelimited(const inputReader& reader, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  return formatSpaceDelimitedOn(bestNumberPath(), reader, outFile, rowLength, zeroLabel, progress,
                                blockSize);
}

conversionResult formatSpaceDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress, std::size_t blockSize) {
  return formatSpaceDelimited(readerOfStream(inFile), outFile, rowLength, zeroLabel, progress,
                              blockSize);
}
