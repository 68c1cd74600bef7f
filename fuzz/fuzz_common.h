// What the fuzz targets share: a check that stays on in every build type and,
// when it fails, prints everything needed to replay and judge the case: the
// input as hex, then what the program gave and what the reference gave.
#pragma once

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
