// Written by hand: the standard library's one converter between UTF-8 and
// UTF-16 that is not deprecated, std::codecvt<char16_t, char8_t, mbstate_t>,
// takes an encoded surrogate (ED A0 80) as valid UTF-8 and stops without an
// error at a lone surrogate at the end of its input, and the program must
// tell valid UTF-8 from anything else exactly (a name that is not UTF-8 is
// read in the ANSI code page instead).

#include "text_encoding.h"

#include <cstddef>

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(std::string& text, char32_t c) {
  auto byte = [&text](char32_t value) { text += static_cast<char>(static_cast<unsigned char>(value)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string utf8OfUtf16(std::u16string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      c = replacementCharacter;
    }
    appendUtf8(utf8, c);
  }
  return utf8;
}

std::optional<std::u16string> utf16OfUtf8(std::string_view text) {
  std::u16string utf16;
  utf16.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length of the sequence and the smallest value it may hold (a
    // smaller one is an overlong form of a shorter sequence).
    std::size_t length = 1;
    char32_t smallest = 0;
    char32_t c = lead;
    if (lead >= 0xC0 && lead < 0xE0) {
      length = 2;
      smallest = 0x80;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      smallest = 0x800;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      length = 4;
      smallest = 0x10000;
      c = lead & 0x07;
    } else if (lead >= 0x80) {
      return std::nullopt;  // a continuation byte, or a byte no sequence begins with
    }
    if (text.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
      return std::nullopt;
    }
    if (c >= 0x10000) {
      utf16 += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      utf16 += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      utf16 += static_cast<char16_t>(c);
    }
    i += length;
  }
  return utf16;
}

std::optional<std::string> typedLine(std::u16string_view line) {
  if (!line.empty() && line.front() == u'\x1a') return std::nullopt;
  if (line.ends_with(u"\r\n")) {
    line.remove_suffix(2);
  } else if (line.ends_with(u'\n') || line.ends_with(u'\r')) {
    line.remove_suffix(1);
  }
  return utf8OfUtf16(line);
}
