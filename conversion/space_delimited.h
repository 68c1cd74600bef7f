// The space/tab conversion on a number path of the caller's choice: what
// formatSpaceDelimited (conversion.h) runs on the best path the processor
// offers, for a run whose environment names a path and for the tests,
// fuzzers and benchmarks that run every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "conversion.h"
#include "number_paths.h"

// formatSpaceDelimited on the given path, which must be supported.
conversionResult formatSpaceDelimitedOn(numberPath path, const inputReader& input,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress = {},
                                        std::size_t blockSize = inputBlockSize);
conversionResult formatSpaceDelimitedOn(numberPath path, std::istream& inFile,
                                        std::ostream& outFile, std::int32_t rowLength,
                                        bool zeroLabel, const progressReport& progress = {},
                                        std::size_t blockSize = inputBlockSize);
