// Number text straight from a token's decimal digits: the fast path of the
// space/tab conversion, exact by the argument in number_token.cpp. It takes
// the common tokens (at most 19 significant digits, an exponent of at most
// four digits, a value well inside the normal doubles, not within a hair of
// a seven-digit rounding midpoint); every other token, and every token that
// is not a number, is left to the exact path (readNumber, then
// writeNumberText), which gives the same text where both decide.
#pragma once

// Reads the number token at first, which must lie in a buffer that goes on
// past the token at least to a byte that cannot continue a number (the
// conversion's block ends in a 0 byte), and is readable for 8 bytes after
// that byte (digits are taken eight at a time). When the token is decided
// here, writes its number text (at most maxNumberTextLength chars) at out,
// sets textEnd to the end of that text and returns the end of the token; the
// token is one the exact path reads to the same end. Otherwise returns
// nullptr; what it may have written at out means nothing.
const char* decideNumberText(const char* first, char* out, char*& textEnd) noexcept;
