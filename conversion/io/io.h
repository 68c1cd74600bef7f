// The io wing's public header: what goes into a conversion and what comes
// out of it. The reader of the input, the result of a run, the progress
// report, the errno of a failure, and the shown text of a value or a name
// (bytes a terminal would obey written as \xNN).
// The block input (block_input.h) and the row output (row_output.h) are
// private to the conversion target. Any file may include this header; the
// front ends reach it through conversion.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// How a conversion ended.
enum class conversionStop {
  complete,     // the whole input converted cleanly
  badInput,     // the input did not fit; detail holds the message line(s)
  writeFailed,  // a write to the output failed; detail holds the reason
  readFailed,   // a read of the input failed; detail holds the reason
};
struct conversionResult {
  conversionStop stop = conversionStop::complete;
  // The message or the reason. When complete, a note about the data (a
  // table's rows left out, or no rows), else empty; a table's stop ends
  // with its note too.
  std::string detail;

  friend bool operator==(const conversionResult&, const conversionResult&) = default;
};

// Told after every 100th completed row: the rows completed so far and the
// bytes read from the input so far. An empty one is not called.
using progressReport = std::function<void(std::int64_t rows, std::uint64_t bytesRead)>;

// The errno value that a failed call left, or EIO when it left none (a
// stream's failure need not come from a system call): the one value every
// failure report uses, so that no failure reads as "Success".
int failureErrno();

// Input is read in blocks of at most this size.
inline constexpr std::size_t inputBlockSize = std::size_t{1} << 16;

// Where a conversion's input comes from. Reads what has arrived of the
// input, at most size bytes into buffer, waiting only while nothing has:
// from a pipe, a FIFO or a terminal one read gives whatever is there, so
// that each row is written as soon as its last byte has come. Returns how
// many bytes it gave, 0 at the end of the input; a failed read returns 0
// with error set to its errno value. Once it has returned 0 it is not
// called again.
using inputReader = std::function<std::size_t(char* buffer, std::size_t size, int& error)>;

// How the comma conversions find their fields, 64 bytes a step: the
// portable scan (SSE2 on x86-64, eight-byte words elsewhere) or AVX2 (x86-64
// with AVX2, BMI1 and BMI2, checked when a run starts). Both give the same
// bytes; the tests and fuzzers run each one the processor has.
enum class byteScan { portable, avx2 };
inline constexpr byteScan allByteScans[] = {byteScan::portable, byteScan::avx2};
std::string_view byteScanName(byteScan scan);
bool byteScanSupported(byteScan scan);
byteScan bestByteScan();

// What the system may be told of a large buffer about to be filled (on
// Linux: back it with huge pages, so that a long line held in memory costs
// a few page faults, not thousands); nullptr tells it nothing.
using memoryAdvice = void (*)(void* start, std::size_t size);

// A reader of a stream: istream::read, which waits until the block is full
// or the stream ends. For input at hand in memory (tests, benchmarks); the
// program reads its files through the platform's one-read reader.
inputReader readerOfStream(std::istream& in);

// The bytes of a read after its last line end, held back until a line end
// follows them or the input ends cleanly: a read that fails in the middle
// of a line then ends the input after the whole lines before it, and the
// cut line is never taken for a row (a last line without its line end is
// a row). A line that outgrows heldTailLimit is given as it comes, so that
// memory stays flat for any line. Reads that hold nothing back go straight
// into the caller's buffer; only a line's start is copied.
struct heldLineTail {
  std::string bytes;     // read; [start, size()) not yet given
  std::size_t start = 0;
  std::size_t safe = 0;  // [start, safe) may be given
  bool ended = false;    // the input ended cleanly: what is held is given
  bool passing = false;  // a line outgrew the limit: given as it comes up to its end
};
inline constexpr std::size_t heldTailLimit = std::size_t{32} << 10;
inputReader holdingLineTails(const inputReader& read, heldLineTail& tail);

// Which bytes shownText keeps as they are.
enum class keptBytes {
  printableAscii,  // only 0x20 to 0x7E
  utf8Letters,     // those and whole UTF-8 sequences of letters of every script: not
                   // U+0080 to U+009F, which terminals obey as they do ESC sequences
};

// A text as a message shows it, every byte that keep does not cover
// written as \xNN (upper-case hex): the one escaper of values and names.
std::string shownText(std::string_view text, keptBytes keep);

// A value's text as a stop message shows it: valid UTF-8 as it is, other
// bytes as shownText's utf8Letters shows them; a text longer than
// maxShownTextLength (split_number.h) bytes cut at a character boundary
// within them, with "..." after it.
std::string shownField(std::string_view text);
