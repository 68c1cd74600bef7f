// Conversion: rewrites delimited input into SVMlight rows.
//
// Row layout, shared by both conversions: the label, one space, then the
// pairs "1:v1 2:v2 ..." separated by one space, and "\n" after the last pair.
// A row closes at every column position (1 is the label) that is a whole
// multiple of the row length, so a row length of 1 still gives one pair.
// Each completed row reaches the file with one write and one flush; after
// every 100th row the caller's progress report is told how far it got.
//
// Neither conversion opens, closes or rewinds a stream or reads standard
// input. Both stream: memory stays the same whatever the size of the input,
// of a row, of a number or of a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "number_reading.h"
#include "number_text.h"

// How a conversion ended.
enum class conversionStop {
  complete,     // the whole input converted cleanly
  badInput,     // the input did not fit; detail holds the message line(s)
  writeFailed,  // a write to the output failed; detail holds the reason
  readFailed,   // a read of the input failed; detail holds the reason
};
struct conversionResult {
  conversionStop stop = conversionStop::complete;
  std::string detail;  // the message or the reason; empty when complete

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

// A reader of a stream: istream::read, which waits until the block is full
// or the stream ends. For input at hand in memory (tests, benchmarks); the
// program reads its files through the platform's one-read reader.
inputReader readerOfStream(std::istream& in);

// Space/tab delimited input: numbers separated by white space, re-read and
// written as number text. A row whose label equals zero gets the label -1
// when zeroLabel is set. Stops at the end of the input or at text that is
// not a number; everything before that point is in outFile.
// rowLength must not be 0.
conversionResult formatSpaceDelimited(const inputReader& input, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress = {},
                                      std::size_t blockSize = inputBlockSize);
conversionResult formatSpaceDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress = {},
                                      std::size_t blockSize = inputBlockSize);

// Comma delimited input: every field copied as text, byte for byte. Each
// value but a row's last is read up to the next comma, the last up to the
// line end; a CR directly before a LF is dropped. A label that is exactly
// "0" becomes -1 when zeroLabel is set. rowLength must not be 0.
conversionResult formatCommaDelimited(const inputReader& input, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress = {},
                                      std::size_t blockSize = inputBlockSize);
conversionResult formatCommaDelimited(std::istream& inFile, std::ostream& outFile,
                                      std::int32_t rowLength, bool zeroLabel,
                                      const progressReport& progress = {},
                                      std::size_t blockSize = inputBlockSize);
