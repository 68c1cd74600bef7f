// The field reader of a table: the fields of a line one at a time, in
// double quotes or not, with their line ends, and the blank lines between
// them. It owns the line-end rules (a CR before the line end is dropped; in
// white space input a CR with no LF after it is a fault) and the blank-line
// rule. Private to the table (table/); tests may include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/block_input.h"

// How a field ended.
enum class fieldEnd {
  delimiter,  // another field of the line follows
  lineEnd,    // the line ended after it
  inputEnd,   // the input ended after it (or failed)
};

// What a read of a field gave: its text, valid until the next read.
struct fieldText {
  std::string_view text;
  fieldEnd end = fieldEnd::delimiter;
};

// A field that breaks the table's form.
enum class fieldFault {
  none,
  lineEndInQuotes,
  textAfterQuote,
  loneCarriageReturn,  // a CR that no LF follows, outside double quotes
};

// The input side of a table: the block, the line being read, and the text of
// a quoted field with its "" made one quote.
struct tableInput {
  blockInput block;
  char delimiter;   // with a character delimiter
  bool whiteSpace;  // fields separated by white space instead
  std::int64_t line = 1;
  std::string unquoted;
  // The most bytes of a line held in the block; past them the reading stops
  // with overLimit set, as if the input had ended.
  std::size_t heldLimit = SIZE_MAX;
  bool overLimit = false;
};

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }


// Whether the input has no byte left; reads on when the block is used up.
inline bool inputDone(tableInput& in) {
  blockInput& input = in.block;
  return input.cur == input.end && !refill(input);
}

// A line of nothing but white space at input.cur (or, with a character
// delimiter, white space and that delimiter: ",,," is what spreadsheets
// write for an empty row) is passed over, with its line end; returns true
// then. Otherwise input.cur stays at the line's start, its leading white
// space left to the field reader, so that the rules of a line's first
// byte (--comment) see the line whole whoever passed the blank lines.
bool passBlankLine(tableInput& in);

// Reads on until the line at input.cur lies whole in the block, its LF
// there too (or the input ended after it), so that the quick way may take
// it; lineFeed is set to its LF, or nullptr at the end of the input. False,
// with overLimit set, when it is longer than in.heldLimit.
bool holdWholeLine(tableInput& in, const char*& lineFeed);

// Reads the field at input.cur, which is not at a line end of a line that
// has no more fields. Character delimited: spaces and tabs around it are
// dropped (not the delimiter itself), and so is a CR before the line end.
fieldFault readField(tableInput& in, fieldText& field);

// A line of nothing but blanks and delimiters (",,,", what spreadsheets
// write for an empty row) is a blank line, as an empty one is.

// UTF-16 input, told from the first bytes of the input (the table gives it
// four): a byte order mark FF FE or FE FF, or a NUL byte on the first line,
// which UTF-16 puts after (little-endian) or before (big-endian) every ASCII
// character.
enum class utf16Kind { none, marked, littleEndian, bigEndian };
utf16Kind utf16At(std::string_view start);

// Reads on until the block holds count bytes from input.cur, or lineEnds
// line ends, or the input has ended: the first read of a pipe may give a
// single byte, and a block may end inside a line. Memory grows with the
// lines read ahead, which are read whole in any case.
void readAhead(tableInput& in, std::size_t count, int lineEnds);

// White space input and tab-separated files: the cells of a line cut at
// every tab (blanks before the first value passed over), each told empty
// or not in empty. True when the line looks tab-separated with an empty
// cell: one cell between two tabs is empty (two tabs in a row, which white
// space delimiting reads as one) and two values have a single tab between
// them. A line aligned with runs of tabs after every value has no single
// tab between two values, and its empty cells move from line to line with
// the widths of the values; the table compares the first two lines.
bool emptyTabCells(std::string_view line, std::vector<bool>& empty);

// The end of a line's text that ends at lineEnd (its LF, or the end of the
// input): a CR just before it belongs to the line end. The one rule of CR
// LF line ends, for the field reader and the quick lines.
inline const char* lineTextEnd(const char* start, const char* lineEnd) {
  return lineEnd != start && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
}
