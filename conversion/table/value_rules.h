// The value rules of a table, each decided by one function here that every
// path calls: the field-at-a-time way (takeValue) and the quick lines
// (quick_lines.h), which hand whatever they do not take whole to the
// field-at-a-time way. A missing value (isMissing), the number grammar
// (isNumberText, numbers/number_grammar.h) and a number's range
// (rewriteNumber), a zero (isZeroText) and what it does to a label
// (labelShown) and to an attribute (leavesOut), the class names
// (isMapName, numberOfName). Private to the table (table/).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/number_grammar.h"
#include "numbers/number_reading.h"
#include "numbers/number_text.h"
#include "numbers/number_token.h"
#include "rows.h"

// Missing values: an empty field, NA, N/A, NaN, null and ?, in any case.
bool isMissing(std::string_view text);
// The same with the choices' words (--missing-words) when they are set: the
// empty field and those words, in any case.
bool isMissing(const tableChoices& choices, std::string_view text);

// Whether values are rewritten as number text (white space input but -x);
// else they are copied as they are.
inline bool rewritesNumbers(const tableChoices& choices) {
  return choices.separator == fieldSeparator::whiteSpace && !choices.exact;
}

// Whether a value's text, as its row shows it, is zero: rewritten text is
// "0" exactly for zero (number_text.h); copied text is zero when every digit
// of its mantissa is.
inline bool isZeroText(std::string_view text, bool rewritten) {
  return rewritten ? text == "0" : isZeroNumber(text);
}

// The zero label: with zeroLabel a label equal to zero becomes -1. label is
// the label's text as its row would show it, rewritten or copied.
inline std::string_view labelShown(const tableChoices& choices, std::string_view label,
                                   bool rewritten) {
  return choices.zeroLabel && isZeroText(label, rewritten) ? std::string_view("-1") : label;
}

// Sparse zeros: with sparse an attribute equal to zero is left out. value
// is its text as its row would show it, rewritten or copied.
inline bool leavesOut(const tableChoices& choices, std::string_view value, bool rewritten) {
  return choices.sparse && isZeroText(value, rewritten);
}

// Class names: a name holding a CR, a LF, a tab or a NUL stops the run, as
// a line of the label map, a number, a tab and the name, cannot hold it.
inline bool isMapName(std::string_view name) {
  return name.find_first_of(std::string_view("\r\n\t\0", 4)) == std::string_view::npos;
}

// Class names: a label that is a class name is numbered by the choices'
// namer. False, with the message in failure, when the namer failed.
inline bool numberOfName(const tableChoices& choices, std::string_view name, std::string& number,
                         std::string& failure) {
  return choices.nameLabel(name, number, failure);
}

// The number text of a number of the grammar [text, text + size) from its
// double, at out (maxNumberTextLength bytes); false when the number is out
// of the range of the doubles (or no number).
inline bool numberTextOf(const char* text, std::size_t size, char* out, char*& textEnd) {
  double number = 0;
  const auto [ptr, error] = readNumber(text, text + size, number);
  if (error != std::errc{} || ptr != text + size) return false;
  textEnd = writeNumberText(out, number);
  return true;
}

// The number text of the number [text, text + size) at out (numberTextRoom
// bytes), straight from its digits where decideNumberText takes it (it
// reads on past the token: the bytes after it must be readable, as the
// block's padding is), else from its double; false when it is no number or
// out of range.
inline bool rewriteNumber(const char* text, std::size_t size, char* out, char*& textEnd) {
  if (decideNumberText(text, out, textEnd) == text + size) return true;
  return numberTextOf(text, size, out, textEnd);
}

// The decimal comma: text with every comma made a point, in pointed.
void commasMadePoints(std::string_view text, std::string& pointed);

// Numbers SVM readers refuse: their reader takes a value only when it is
// zero or its double is a normal one, of a magnitude from the smallest
// normal double (2.2250738585072014e-308) to the largest; an overflow, an
// underflow or a subnormal (1e400, 1e-400, 1e-310, 4.9e-324) makes the
// whole file "Wrong input format". The text checked is the text written.
enum class readersRange : std::uint8_t { fits, tooSmall, tooLarge };

// The range of a number of the grammar, read exactly.
readersRange rangeForReaders(std::string_view number);

// A number of the grammar with no exponent and at most this many bytes
// fits: any digit that is not zero lies within 10^-300 and 10^300.
inline constexpr std::size_t surelyFittingLength = 300;

// Whether copied number text (of the grammar) fits. Told from its end: no
// exponent and at most surelyFittingLength bytes, or at most 48 bytes (so
// at most 48 digits) and an exponent of at most 250 (three digits), fit;
// anything else is read exactly. Reading every number with an exponent
// tripled the CPU time of a table of such numbers.
inline bool fitsReaders(std::string_view number) {
  const std::size_t size = number.size();
  std::size_t at = size;
  while (at != 0 && number[at - 1] >= '0' && number[at - 1] <= '9') --at;
  const std::size_t digits = size - at;
  std::size_t e = at;
  if (e != 0 && (number[e - 1] == '+' || number[e - 1] == '-')) --e;
  if (e == 0 || (number[e - 1] != 'e' && number[e - 1] != 'E')) {
    if (size <= surelyFittingLength) return true;  // no exponent
  } else if (size <= 48 && digits <= 3) {
    unsigned exponent = 0;
    for (std::size_t i = at; i != size; ++i)
      exponent = exponent * 10 + static_cast<unsigned>(number[i] - '0');
    if (exponent <= 250) return true;
  }
  return rangeForReaders(number) == readersRange::fits;
}

// Whether number text (number_text.h: at most 13 bytes, the exponent
// "e+XXX" at its end) fits: only an exponent of 300 or more is read.
inline bool writtenFits(std::string_view written) {
  const std::size_t size = written.size();
  if (size < 5 || written[size - 5] != 'e' || written[size - 3] < '3') return true;
  return rangeForReaders(written) == readersRange::fits;
}

// Thousands separators and the decimal comma (--thousands, --decimal-comma):
// the number of text with its separators dropped and its decimal comma
// made a point, in out. False when text is no number so read: a point
// under the decimal comma, a separator after the integer part or one that
// does not stand between groups of three digits (1-3 before the first).
bool localNumber(const tableChoices& choices, std::string_view text, std::string& out);

// The length of a thousands separator of the choices at text[at], 0 when
// there is none: a blank stands for a space, U+00A0 and U+202F.
std::size_t thousandsAt(const tableChoices& choices, std::string_view text, std::size_t at);

// The value of a field as a number's text, with the decimal comma made a
// point (in run.scratch); returns whether it is a number.
bool readsAsNumber(tableRun& run, std::string_view& text);

// Takes one value of the row: column is its place in the row (from 0).
// Returns false with run.fault set when the value stops the run.
bool takeValue(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column);
