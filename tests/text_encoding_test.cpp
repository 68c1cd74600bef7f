// The conversions between UTF-16 and UTF-8 that a Windows build makes of
// names (text_encoding.h): the wide command line and the wide lines typed at
// a console into UTF-8, the program's names into the wide names files are
// opened by, and the test of whether a name read from a pipe is UTF-8 at
// all (when it is not, the Windows build reads it in the ANSI code page; the
// end-to-end suite names_and_bytes_test checks that under Wine). Typing at a
// console cannot be driven under Wine from a test, so the step from what a
// wide read of the console gives to the line the dialogue takes is checked
// here, in every build.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "text_encoding.h"

namespace {

using namespace std::string_literals;

// A name in three scripts, and one beyond the Basic Multilingual Plane (a
// surrogate pair in UTF-16).
const std::u16string threeScripts = u"\u00e9\u65e5\u672c\u0416.csv";
const std::string threeScriptsUtf8 = "\xc3\xa9\xe6\x97\xa5\xe6\x9c\xac\xd0\x96.csv";
const std::u16string pair = u"a\U0001F600b";
const std::string pairUtf8 = "a\xf0\x9f\x98\x80" "b";

TEST(TextEncoding, Utf16ToUtf8) {
  const std::vector<std::tuple<const char*, std::u16string, std::string>> cases = {
      {"empty", u"", ""},
      {"ASCII", u"in.csv", "in.csv"},
      {"three scripts", threeScripts, threeScriptsUtf8},
      {"each length of sequence", u"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
       "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
      {"surrogate pair", pair, pairUtf8},
      {"NUL kept", u"a\0b"s, "a\0b"s},
      {"lone high surrogate", u"a"s + char16_t(0xd83d) + u"b", "a\xef\xbf\xbd" "b"},
      {"lone high surrogate at the end", u"a"s + char16_t(0xd83d), "a\xef\xbf\xbd"},
      {"lone low surrogate", char16_t(0xde00) + u"b"s, "\xef\xbf\xbd" "b"},
      {"two high surrogates, then a low one",
       std::u16string{char16_t(0xd83d), char16_t(0xd83d), char16_t(0xde00)},
       "\xef\xbf\xbd\xf0\x9f\x98\x80"},
  };
  for (const auto& [name, utf16, utf8] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(utf8OfUtf16(utf16), utf8);
  }
}

TEST(TextEncoding, Utf8ToUtf16) {
  const std::vector<std::tuple<const char*, std::string, std::optional<std::u16string>>> cases = {
      {"empty", "", u""},
      {"ASCII", "in.csv", u"in.csv"},
      {"three scripts", threeScriptsUtf8, threeScripts},
      {"four bytes", pairUtf8, pair},
      {"highest value", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      {"byte order mark is a character", "\xef\xbb\xbf" "a", u"\ufeffa"},
      {"NUL kept", "a\0b"s, u"a\0b"s},
      // A name in the ANSI code page, as a pipe may give it: é in Windows-1252.
      {"Windows-1252", "caf\xe9.csv", std::nullopt},
      {"stray continuation byte", "\x80", std::nullopt},
      {"byte no sequence begins with", "\xff", std::nullopt},
      {"two bytes cut short", "a\xc3", std::nullopt},
      {"three bytes cut short", "\xe6\x97", std::nullopt},
      {"continuation missing inside", "\xe6(\xa5", std::nullopt},
      {"overlong two bytes", "\xc0\xaf", std::nullopt},
      {"overlong two bytes, C1", "\xc1\xbf", std::nullopt},
      {"overlong three bytes", "\xe0\x80\xaf", std::nullopt},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", std::nullopt},
      {"encoded high surrogate", "\xed\xa0\x80", std::nullopt},
      {"encoded low surrogate", "\xed\xbf\xbf", std::nullopt},
      {"past U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
      {"five-byte lead", "\xf8\x88\x80\x80\x80", std::nullopt},
  };
  for (const auto& [name, utf8, utf16] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(utf16OfUtf8(utf8), utf16);
  }
}

// Every UTF-16 text without a lone surrogate comes back the same way.
TEST(TextEncoding, RoundTrip) {
  std::u16string all;
  for (char32_t c = 1; c < 0x110000; c += 7) {
    if (c >= 0xd800 && c <= 0xdfff) continue;
    if (c < 0x10000) {
      all += static_cast<char16_t>(c);
    } else {
      all += static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10));
      all += static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff));
    }
  }
  EXPECT_EQ(utf16OfUtf8(utf8OfUtf16(all)), all);
}

// What a wide read of a console gives for one line typed and Enter.
TEST(TextEncoding, TypedLine) {
  const std::vector<std::tuple<const char*, std::u16string, std::optional<std::string>>> cases = {
      {"a name in three scripts", threeScripts + u"\r\n", threeScriptsUtf8},
      {"a surrogate pair", pair + u"\r\n", pairUtf8},
      {"an empty line", u"\r\n", ""},
      {"LF alone", u"13\n", "13"},
      {"CR alone", u"13\r", "13"},
      {"no line end", u"13", "13"},
      {"only the line end goes", u" y \r\n", " y "},
      {"a CR inside stays", u"a\rb\r\n", "a\rb"},
      {"Ctrl-Z at the start ends the input", u"\x1a\r\n", std::nullopt},
      {"Ctrl-Z at the start with more after it", u"\x1a" "abc\r\n", std::nullopt},
      {"Ctrl-Z later is a character", u"ab\x1a\r\n", "ab\x1a"},
  };
  for (const auto& [name, typed, line] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(typedLine(typed), line);
  }
}

}  // namespace
