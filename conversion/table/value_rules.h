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

// The value of a field as a number's text, with the decimal comma made a
// point (in run.scratch); returns whether it is a number.
bool readsAsNumber(tableRun& run, std::string_view& text);

// Takes one value of the row: column is its place in the row (from 0).
// Returns false with run.fault set when the value stops the run.
bool takeValue(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column);
