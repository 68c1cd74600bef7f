// Slow, obviously right references for the tests and the fuzzers. They share
// no code with the program: each follows the rules step by step on text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "conversion.h"

// Number text from the exact decimal expansion of value, rounded step by step.
std::string referenceNumberText(double value);

// The whole of token read as one number: nullopt when it does not match the
// number grammar or its value is out of range (infinite, subnormal, or zero
// although a digit is not). The check is on the grammar first, then strtod
// pinned to the "C" locale converts.
std::optional<double> referenceReadNumber(std::string_view token);

// The two conversions over an in-memory input: output receives the bytes of
// the output file, console the progress lines; the result is what the
// program's conversion must return (badInput messages included, word for word).
conversionResult referenceSpaceDelimited(std::string_view input, std::int32_t rowLength,
                                         bool zeroLabel, std::string& output,
                                         std::string& console);
conversionResult referenceCommaDelimited(std::string_view input, std::int32_t rowLength,
                                         bool zeroLabel, std::string& output,
                                         std::string& console);

// A progress report that writes each report as the reference's console
// line ("Reading Row: N.."), so that what a conversion reports can be
// compared with the console text of the references above.
progressReport referenceProgress(std::ostream& console);
