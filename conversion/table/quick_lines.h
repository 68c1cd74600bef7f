// The quick lines of a table: a plain line, as nearly every line is, whole
// in the block, the count right and every value kept a number, is taken
// with vector scans (SSE2, and the number paths' batches) and its row built
// in one buffer, the label in room kept before the pairs. The quick lines
// only find fields faster: each rule they apply is the value rules' own
// function (value_rules.h), and any line they do not take whole they hand,
// with nothing read, to the field-at-a-time way, which tells what is wrong
// with it. Private to the table (table/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "numbers/number_token.h"
#include "rows.h"
#include "value_rules.h"

// What the quick way keeps from line to line: what each column is for and
// its index text, where the fields of the line start and end, the bits of
// the line, the row buffer and the batches' state.
struct quickWay {
  bool enabled = false;
  std::vector<columnUse> uses;          // the use of every column
  std::vector<char> indexes;            // " index:" of every column, quickIndexRoom bytes each
  std::vector<std::uint8_t> indexLengths;
  std::vector<std::uint32_t> starts;    // where each field of the line starts, and one more
  std::vector<std::uint32_t> ends;      // white space input: where each field ends
  // One bit a byte of the line, 16 bytes an entry: the bytes that are not
  // digits, and the points among them (with 3 entries to spare after the
  // line, so that a field's 64 bits are read in one load).
  std::vector<std::uint16_t> nonDigits;
  std::vector<std::uint16_t> points;
  std::vector<char> row;                // quickLabelRoom bytes, then the pairs
  batchDecider decideBatch = nullptr;   // white space numbers rewritten on a vector path
  int portableLeft = 0;                 // values to decide one at a time before a batch
};

inline constexpr std::size_t quickIndexRoom = 16;  // " ", 10 digits, ":"
inline constexpr std::size_t quickLabelRoom = 64;  // a longer label goes the other way
inline constexpr std::int64_t quickColumns = std::int64_t{1} << 16;

// Sets the quick way up for the layout: off with rows cut by count or more
// than quickColumns columns; white space numbers in batches on a vector
// path only where batchesPay (batchesPayOff at the input's start).
void prepareQuickWay(quickWay& quick, const tableRun& run, bool batchesPay);

// The length of the line at input.cur without its line end (LF, or CR LF)
// when the line lies whole in the block, with lineFeed set to its LF; 0
// when it does not, or is empty: either goes the field-at-a-time way.
inline std::size_t wholeLineAt(const blockInput& input, const char*& lineFeed) {
  const char* const line = input.cur;
  lineFeed =
      static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(input.end - line)));
  if (lineFeed == nullptr) return 0;
  return static_cast<std::size_t>(lineTextEnd(line, lineFeed) - line);
}

// Ends a line taken the quick way: its label in the room kept before the
// pairs, [pairs, out), and the line end after them make the row
// [rowStart, rowEnd), and the input moves past the line. False, with
// nothing read, when the label is longer than its room.
inline bool finishQuickRow(std::string_view label, char* pairs, char* out, const char* lineFeed,
                           tableInput& in, const char*& rowStart, const char*& rowEnd) {
  if (label.size() > quickLabelRoom) return false;
  std::memcpy(pairs - label.size(), label.data(), label.size());
  *out++ = '\n';
  rowStart = pairs - label.size();
  rowEnd = out;
  in.block.cur = lineFeed + 1;
  ++in.line;
  return true;
}

// The label of a line taken the quick way, as its row shows it: the label
// field numbered when it is a class name, else a number, rewritten into
// room (quickLabelRoom bytes) when rewrite, with the zero label applied.
// False when the line must go the field-at-a-time way: a missing label, a
// namer that failed, no number, one out of range (of the doubles or of SVM
// readers) or too long. Inlined: a
// call for every row's label cost the white space lines 2% more
// instructions.
[[gnu::always_inline]] inline bool takeQuickLabel(const tableChoices& choices,
                                                  std::string_view field, bool rewrite, char* room,
                                                  std::string& number, std::string_view& label) {
  if (choices.nameLabel) {
    std::string failure;
    if (isMissing(field) || !numberOfName(choices, field, number, failure)) return false;
    label = number;
    return true;
  }
  if (!rewrite) {
    if (!isNumberText(field) || !fitsReaders(field)) return false;
    label = labelShown(choices, field, false);
    return true;
  }
  if (field.size() > quickLabelRoom - numberTextRoom) return false;
  char* textEnd = nullptr;
  if (!rewriteNumber(field.data(), field.size(), room, textEnd)) return false;
  const std::string_view written(room, static_cast<std::size_t>(textEnd - room));
  if (!writtenFits(written)) return false;
  label = labelShown(choices, written, true);
  return true;
}

// Takes the line at input.cur the quick way and builds its row in
// [rowStart, rowEnd); false, with nothing read, when the line must go the
// field-at-a-time way. takeQuickLine for a character delimiter,
// takeWhiteSpaceLine for white space.
bool takeQuickLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                   const char*& rowEnd);
bool takeWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                        const char*& rowEnd);
