// What the fuzz targets share: a check that stays on in every build type and,
// when it fails, prints everything needed to replay and judge the case: the
// input as hex, then what the program gave and what the reference gave.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "shown.h"

// The input as hex, 32 bytes to a line (the same bytes xxd -p shows).
inline std::string hexLines(std::string_view bytes) {
  const char* const hexDigits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text += hexDigits[byte >> 4];
    text += hexDigits[byte & 15];
    if (i % 32 == 31 || i + 1 == bytes.size()) text += '\n';
  }
  return text.empty() ? "(empty)\n" : text;
}

// A repeat byte of 255 repeats the input up to 72 KiB, so that a row or a
// field can outgrow the program's 64 KiB buffers; any other value leaves it
// as it is.
inline std::size_t repeatsFor(std::uint8_t byte, std::size_t payloadSize) {
  constexpr std::size_t repeatedLength = 72 * 1024;
  if (byte != 255 || payloadSize == 0) return 1;
  return std::max<std::size_t>(1, repeatedLength / payloadSize);
}

// Text as a literal; a long one (a repeated input) only around the byte at
// which it first differs from the other side's.
inline std::string shown(const std::string& text, const std::string& other) {
  constexpr std::size_t window = 200;
  if (text.size() <= 2 * window) return asLiteral(text);
  const std::size_t differ = firstDifference(text, other);
  // Up to window bytes before the difference, 2 * window in all.
  const std::size_t from = std::min(differ, text.size() - window) - std::min(differ, window);
  const std::string where = text == other ? ", the same on both sides"
                                          : ", first difference at byte " + std::to_string(differ);
  return std::to_string(text.size()) + " bytes" + where + "; from byte " + std::to_string(from) +
         ": " + asLiteral(std::string_view(text).substr(from, 2 * window));
}

// A double exactly, or "no value".
inline std::string describeDouble(const std::optional<double>& value) {
  return value ? describeDouble(*value) : std::string("no value");
}

[[noreturn]] inline void fuzzCheckFailed(const char* condition, const char* file, int line,
                                         std::string_view input, const std::string& program,
                                         const std::string& reference) {
  std::fprintf(stderr,
               "\n%s:%d: FUZZ_CHECK(%s) failed\ninput (%zu bytes, hex):\n%sinput as text: %s\n"
               "program:   %s\nreference: %s\n",
               file, line, condition, input.size(), hexLines(input).c_str(),
               asLiteral(input).c_str(), program.c_str(), reference.c_str());
  std::fflush(stderr);
  std::abort();  // libFuzzer and the replay both report the abort as a crash
}

// Unlike assert, never compiled out: a fuzz target whose checks vanish under
// NDEBUG would only measure speed. The two descriptions are built only when
// the check fails.
#define FUZZ_CHECK(condition, input, programResult, referenceResult)                         \
  do {                                                                                       \
    if (!(condition)) [[unlikely]]                                                           \
      fuzzCheckFailed(#condition, __FILE__, __LINE__, (input), (programResult),              \
                      (referenceResult));                                                    \
  } while (false)
