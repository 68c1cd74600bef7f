// The quick lines of a table: a plain line, as nearly every line is, whole
// in the block, the count right and every value kept a number, is taken
// with vector scans (a delimited line in one pass of 64-byte steps, AVX2
// where the processor has it; white space lines 16 bytes a step, and the
// number paths' batches) and its row built in one buffer, the label in
// room kept before the pairs. The quick lines
// only find fields faster: each rule they apply is the value rules' own
// function (value_rules.h), and any line they do not take whole they hand,
// with nothing read, to the field-at-a-time way, which tells what is wrong
// with it. Private to the table (table/).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "io/row_output.h"
#include "numbers/number_token.h"
#include "rows.h"
#include "value_rules.h"

// What the quick way keeps from line to line: what each column is for and
// its index text, where the fields of a white space line start and end,
// the row buffer and the batches' state.
struct quickWay {
  bool enabled = false;
  std::vector<columnUse> uses;          // the use of every column
  std::vector<char> indexes;            // " index:" of the first quickIndexedColumns columns,
                                        // quickIndexRoom bytes each
  std::vector<std::uint8_t> indexLengths;
  const rowLayout* layout = nullptr;    // for the index of a column past those
  std::vector<std::uint32_t> starts;    // white space input: where each field starts, and one more
  std::vector<std::uint32_t> ends;      // white space input: where each field ends
  // quickLabelRoom bytes, then the pairs: rowRoom bytes, left uninitialised
  // so that only the bytes a row writes take memory.
  std::unique_ptr<char[]> row;
  std::size_t rowRoom = 0;
  memoryAdvice advise = nullptr;        // told of a large row buffer
  std::ostream* output = nullptr;       // set: a long line's row goes out in pieces
  int* writeError = nullptr;            // where a failed write of a piece is told
  // Set while a line held whole is taken: its LF, found as it was held, so
  // that the line is not searched again.
  const char* lineFeed = nullptr;
  // The longest run of attribute columns [plainFrom, plainTo): a delimited
  // line's fields there are checked and copied by the quick steps without a
  // look at their column.
  std::size_t plainFrom = 0;
  std::size_t plainTo = 0;
  batchDecider decideBatch = nullptr;   // white space numbers rewritten on a vector path
  int portableLeft = 0;                 // values to decide one at a time before a batch
};

inline constexpr std::size_t quickIndexRoom = 16;  // " ", 10 digits, ":"
inline constexpr std::size_t quickLabelRoom = 64;  // a longer label goes the other way
// The columns whose index text is made ready once; past them (a line of
// more values than that) each index is written as its pair is.
inline constexpr std::size_t quickIndexedColumns = std::size_t{1} << 16;
// A character delimited line longer than this is taken without its row
// built whole: checked, then written in pieces of this size from the line.
inline constexpr std::size_t quickPieceSize = std::size_t{1} << 16;
// A long white space line is taken a window at a time: from a field's
// start up to the first blank from this many bytes on (or the line's end),
// so that a window's bytes and field starts stay in the cache between
// finding its fields and deciding them (a line of 19 MB at once: its
// starts and bits alone took 13 MB).
inline constexpr std::size_t quickWindowSize = std::size_t{1} << 17;
// A quick line's offsets are 32-bit: a longer line goes the other way.
inline constexpr std::size_t quickLineLength = (std::size_t{1} << 32) - 64;

// Sets the quick way up for the layout: off with rows cut by count; white
// space numbers in batches on a vector path only where batchesPay
// (batchesPayOff at the input's start).
void prepareQuickWay(quickWay& quick, const tableRun& run, bool batchesPay);

// The length of the line at input.cur without its line end (LF, or CR LF)
// when the line lies whole in the block, with lineFeed set to its LF (the
// one known, quick.lineFeed, or found); 0 when it does not, or is empty:
// either goes the field-at-a-time way.
inline std::size_t wholeLineAt(const blockInput& input, const quickWay& quick,
                               const char*& lineFeed) {
  const char* const line = input.cur;
  lineFeed = quick.lineFeed != nullptr
                 ? quick.lineFeed
                 : static_cast<const char*>(
                       std::memchr(line, '\n', static_cast<std::size_t>(input.end - line)));
  if (lineFeed == nullptr) return 0;
  return static_cast<std::size_t>(lineTextEnd(line, lineFeed) - line);
}

// " index:" of the attribute in column at out; returns the end. A fixed
// copy of quickIndexRoom bytes for the first quickIndexedColumns columns.
[[gnu::always_inline]] inline char* putIndex(const quickWay& quick, std::size_t column, char* out) {
  if (column < quick.indexLengths.size()) [[likely]] {
    std::memcpy(out, quick.indexes.data() + column * quickIndexRoom, quickIndexRoom);
    return out + quick.indexLengths[column];
  }
  *out = ' ';
  return writeIndex(out + 1, indexOf(*quick.layout, static_cast<std::int64_t>(column)));
}

// The room for a row of up to room bytes after quickLabelRoom; returns where
// its pairs begin.
inline char* rowPairs(quickWay& quick, std::size_t room) {
  room += quickLabelRoom;
  if (quick.rowRoom < room) {
    quick.rowRoom = std::max(room, quick.rowRoom * 2);
    quick.row = std::make_unique_for_overwrite<char[]>(quick.rowRoom);
    if (quick.advise != nullptr && quick.rowRoom >= advisedSize)
      quick.advise(quick.row.get(), quick.rowRoom);
  }
  return quick.row.get() + quickLabelRoom;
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
    if (isMissing(choices, field) || !isMapName(field) ||
        !numberOfName(choices, field, number, failure))
      return false;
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
