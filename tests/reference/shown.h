// How the tests' and the fuzzers' failure messages show what they compare:
// bytes as a C string literal, doubles exactly, a conversion's result by
// name, and where two outputs first differ.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "conversion.h"

// Bit equality, so that -0 and 0 differ and a NaN equals itself.
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A double exactly: hexadecimal float, 17 significant digits and its bits.
inline std::string describeDouble(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[96];
  std::snprintf(text, sizeof text, "%a (%.17g, bits 0x%016llx)", value, value,
                static_cast<unsigned long long>(bits));
  return text;
}

// Bytes as a C string literal, so that line ends, CRs and NULs stay visible.
inline std::string asLiteral(std::string_view bytes) {
  const char* const hexDigits = "0123456789abcdef";
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      text += c;
    } else {
      text += "\\x";
      text += hexDigits[byte >> 4];
      text += hexDigits[byte & 15];
    }
  }
  return text + "\"";
}

// How a conversion stopped, and its message or reason.
inline std::string describe(const conversionResult& result) {
  const char* const stops[] = {"complete", "badInput", "writeFailed", "readFailed"};
  const auto stop = static_cast<std::size_t>(result.stop);
  return std::string(stop < 4 ? stops[stop] : "unknown stop") + " " + asLiteral(result.detail);
}

// The first byte at which a and b differ; the shorter size when one is the
// start of the other.
inline std::size_t firstDifference(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                  a.begin());
}
