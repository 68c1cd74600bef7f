// Text between the two forms a Windows build meets: UTF-16, in which the
// system hands over the command line and what is typed at a console and
// takes file names and console output, and UTF-8, in which the program keeps
// every name and writes its messages to pipes and files. Nothing here calls
// the system, so the tests of every build check it; the Windows half of the
// platform seam (platform_windows.cpp) is its one user in the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// text in UTF-8. A lone surrogate, which no UTF-8 can hold (Windows allows
// one in a name), becomes U+FFFD.
std::string utf8OfUtf16(std::u16string_view text);

// text in UTF-16; nullopt when text is not valid UTF-8: a stray
// continuation byte, a sequence cut short or longer than it needs to be, an
// encoded surrogate, a value past U+10FFFF.
std::optional<std::u16string> utf16OfUtf8(std::string_view text);

// One line as a wide read of a console gives it, its line end (CR LF, or a
// lone LF or CR) included, in UTF-8 without the line end; nullopt when it
// begins with Ctrl-Z (U+001A), which ends what is typed at a console. A
// Ctrl-Z later in the line is a character of it.
std::optional<std::string> typedLine(std::u16string_view line);
