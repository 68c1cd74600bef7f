// The stream wing's public header: the rows-by-count conversions that the
// dialogue runs. Rows are cut by counting values, across lines: a row
// closes at every column position (1 is the label) that is a whole
// multiple of the row length, so a row length of 1 still gives one pair.
// Each completed row is written with one write and a flush as soon as its
// last value is read. Their rules are their own (the dialogue writes as it
// streams): a comma label of exactly "0" is the zero label, for one.
// Everything else of stream/ (streaming.h, the field scan) is private to the
// conversion target. Any file may include this header; the front ends reach
// it through conversion.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "io.h"
#include "number_paths.h"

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

// formatCommaDelimited with the given field scan, which must be supported:
// for the tests, fuzzers and benchmarks that run every scan.
conversionResult formatCommaDelimitedOn(byteScan scan, const inputReader& input,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress = {},
                                        std::size_t blockSize = inputBlockSize);
conversionResult formatCommaDelimitedOn(byteScan scan, std::istream& inFile,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress = {},
                                        std::size_t blockSize = inputBlockSize);

// formatSpaceDelimited on the given path, which must be supported: for a run
// whose environment names a path, and for the tests, fuzzers and benchmarks
// that run every path.
conversionResult formatSpaceDelimitedOn(numberPath path, const inputReader& input,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress = {},
                                        std::size_t blockSize = inputBlockSize);
conversionResult formatSpaceDelimitedOn(numberPath path, std::istream& inFile,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress = {},
                                        std::size_t blockSize = inputBlockSize);
