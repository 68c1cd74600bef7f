// The loop of the table reader: the first line, then each line the quick
// way (quick_lines.h) or a field at a time (fields.h), the values taken by
// the value rules (value_rules.h) and each row written whole.
#include "table.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "categories.h"
#include "fields.h"
#include "io/row_output.h"
#include "layout.h"
#include "messages.h"
#include "quick_lines.h"
#include "rows.h"
#include "side_columns.h"
#include "table_loop.h"
#include "value_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The place in the input of the byte at input.cur.
std::uint64_t positionOf(const blockInput& input) {
  return input.bytesRead - static_cast<std::uint64_t>(input.end - input.cur);
}

// Whether the line that began at lineStart has grown past the limit, its
// line end counted; sets overLimit then, which stops the run.
bool passedLimit(tableInput& in, std::uint64_t lineStart) {
  if (positionOf(in.block) - lineStart > in.heldLimit) in.overLimit = true;
  return in.overLimit;
}

// How far the input is read ahead for a hint, and for the line compared by
// the tab-cell check: a line longer than this (or lines that end in CR
// alone, which have no LF) is not checked, so that memory stays small.
constexpr std::size_t hintReach = std::size_t{1} << 16;
constexpr std::size_t tabLineReach = std::size_t{1} << 18;

// The input from input.cur as far as it lies in the block.
std::string_view restAtHand(const blockInput& input) {
  return {input.cur, static_cast<std::size_t>(input.end - input.cur)};
}

// The hint of a field that breaks the table's form (quoteFaultHint), from
// the input up to the end of the next line (hintReach bytes at most). Only
// text after a quote has such a hint.
std::string quoteHint(tableInput& in, fieldFault fault, const tableChoices& choices) {
  if (fault != fieldFault::textAfterQuote) return {};
  readAhead(in, hintReach, 2);
  // What the block holds beyond that depends on its size: left out.
  std::string_view ahead = restAtHand(in.block).substr(0, hintReach);
  const std::size_t lineEnd = ahead.find('\n');
  if (lineEnd != std::string_view::npos) ahead = ahead.substr(0, ahead.find('\n', lineEnd + 1));
  return quoteFaultHint(choices, ahead);
}

// Reads the line at input.cur whole into the block, up to tabLineReach
// bytes; false when it is longer (told the same whatever the block size).
bool wholeLineAhead(tableInput& in) {
  readAhead(in, tabLineReach, 1);
  const std::string_view rest = restAtHand(in.block);
  const std::size_t lineEnd = rest.find('\n');
  if (lineEnd != std::string_view::npos) return lineEnd < tabLineReach;
  return in.block.ended && rest.size() < tabLineReach;
}

// The line at input.cur as far as it lies in the block, without its LF.
std::string_view lineAtHand(const blockInput& input) {
  const std::string_view rest = restAtHand(input);
  return rest.substr(0, rest.find('\n'));
}

}  // namespace

// A row written: every 100th is reported.
void countRow(tableLoop& loop) {
  if (loop.block != nullptr) {
    lineBlock& block = *loop.block;
    ++block.rowCount;
    if (block.marked) {
      block.marks.push_back({static_cast<std::size_t>(loop.outFile.tellp()), block.rowLine,
                             std::move(block.rowName), std::move(loop.run.categories)});
      block.rowName.clear();
      loop.run.categories.clear();
    }
  }
  ++loop.rows;
  loop.run.rowTaken = true;
  reportProgress(loop.progress, loop.rows, loop.in.block.bytesRead);
}

namespace {


// Writes the row built, its class name numbered, with its line end, and
// flushes it; a row whose label is missing under --missing=skip is left
// out, and counted with its line. False when the namer or the write failed.
bool writeRow(tableLoop& loop, std::int64_t line) {
  tableRun& run = loop.run;
  if (loop.in.overLimit) return false;  // its last field was cut short
  if (run.leftOut) {
    run.leftOut = false;
    run.label.clear();
    run.pairs.clear();
    run.categories.clear();
    run.rowTaken = true;
    ++loop.leftOut;
    if (loop.block != nullptr) loop.block->leftOut.emplace_back(line, loop.block->rowCount);
    if (loop.leftOutLines.size() < leftOutLinesShown) loop.leftOutLines.push_back(line);
    return true;
  }
  if (run.choices.nameLabel) {
    std::string number;
    std::string failure;
    if (!numberOfName(run.choices, run.label, number, failure)) {
      loop.stop = failure;
      return false;
    }
    run.label = number;
  }
  // Categories first: one-hot indicators end the pairs, before the weight
  // that addSideValues puts behind them.
  if (!run.choices.categorical.empty() && loop.block == nullptr) {
    std::string failure;
    if (!numberCategories(run, line, failure)) {
      loop.stop = failure;
      return false;
    }
  }
  addSideValues(run);
  if (!run.choices.categorical.empty() && loop.block != nullptr) {
    // A worker's row: numbered by the run's thread as it writes the row, in
    // input order (table_threads.cpp), the codes' places counted from the
    // row's start (the query id in the label included).
    for (pendingCategory& taken : run.categories) taken.at += run.label.size();
  }
  run.pairs += '\n';
  if (!writeOut(loop.outFile, run.label.data(), run.label.size(), false, loop.writeError) ||
      !writeOut(loop.outFile, run.pairs.data(), run.pairs.size(), true, loop.writeError))
    return false;
  run.label.clear();
  run.pairs.clear();
  countRow(loop);
  return true;
}

// Takes a value at the row's next place and writes the row once it is
// whole: the rows of the first line, and rows cut by count. False when the
// run stops.
bool takeCountedValue(tableLoop& loop, std::string_view text, std::int64_t line) {
  if (loop.column == 0) loop.rowLine = line;
  if (!takeValue(loop.run, text, line, loop.column)) {
    loop.stop = loop.run.fault;
    return false;
  }
  if (++loop.column == loop.run.layout.columns) {
    if (!writeRow(loop, loop.rowLine)) return false;
    loop.column = 0;
  }
  return true;
}

// Leaves out the line at input.cur, whatever it holds, with its line end.
void passLine(tableInput& in) {
  blockInput& input = in.block;
  while (!inputDone(in)) {
    const auto* const lineFeed = static_cast<const char*>(
        std::memchr(input.cur, '\n', static_cast<std::size_t>(input.end - input.cur)));
    if (lineFeed != nullptr) {
      input.cur = lineFeed + 1;
      ++in.line;
      return;
    }
    input.cur = input.end;
  }
}

// A comment line (--comment) at input.cur is left out; returns true then.
// The input is not done.
bool passCommentLine(tableInput& in, char comment) {
  if (comment == 0 || *in.block.cur != comment) return false;
  passLine(in);
  return true;
}

// Reads the next line with anything on it whole into fields, past blank
// and comment lines, and sets line to its number. False when there is
// none, or when a field breaks the table's form: then fault says how.
bool readWholeLine(tableLoop& loop, std::vector<std::string>& fields, std::int64_t& line,
                   std::string& fault) {
  tableInput& in = loop.in;
  for (;;) {
    if (inputDone(in)) return false;
    if (passCommentLine(in, loop.run.choices.comment)) continue;
    if (passBlankLine(in)) continue;
    line = in.line;
    if (loop.firstLine == 0) {
      loop.firstLine = line;
      if (in.whiteSpace && !loop.run.choices.rowsByCount) {
        loop.tabCellsPending =
            wholeLineAhead(in) && emptyTabCells(lineAtHand(in.block), loop.firstTabCells);
      }
    }
    const std::uint64_t lineStart = positionOf(in.block);
    fieldText field;
    do {
      const fieldFault broken = readField(in, field);
      if (passedLimit(in, lineStart)) return false;
      if (broken != fieldFault::none) {
        fault = faultMessage(broken, in.line, static_cast<std::int64_t>(fields.size()),
                             quoteHint(in, broken, loop.run.choices));
        return false;
      }
      fields.emplace_back(field.text);
    } while (field.end == fieldEnd::delimiter);
    if (fields[0].starts_with('#')) loop.run.hashLine = loop.run.hashFirstLine = true;
    if (field.end == fieldEnd::lineEnd) ++in.line;
    return true;
  }
}

// White space input whose first line has empty cells between tabs: the
// line after it, its empty cells between tabs in the same places, makes a
// tab-separated file with an empty column, told before the first row is
// written. False, with the stop set, then.
bool tabCellsDiffer(tableLoop& loop) {
  tableInput& in = loop.in;
  if (!loop.tabCellsPending) return true;
  loop.tabCellsPending = false;
  for (;;) {
    if (inputDone(in)) return true;
    if (!passBlankLine(in)) break;
  }
  std::vector<bool> cells;
  if (wholeLineAhead(in) && emptyTabCells(lineAtHand(in.block), cells) &&
      cells == loop.firstTabCells) {
    loop.stop = emptyTabCellsMessage(in.line, loop.firstLine);
    return false;
  }
  return true;
}

// The header that --columns gives, read whole into first as a header line
// of the input is (readWholeLine), numbered as the line before the input's
// next line: what the first line leaves for the rest of the run (its tab
// cells, a '#' at its start) is kept in loop as if the input had held it.
// False, with the stop set, when it breaks the table's form or holds no
// field.
bool readColumnsLine(tableLoop& loop, std::vector<std::string>& first, std::int64_t& firstLine) {
  const tableChoices& choices = loop.run.choices;
  std::istringstream text(*choices.columns + "\n");
  const progressReport noProgress;
  // The block input keeps a reference to its reader: it must outlive columns.
  const inputReader reader = readerOfStream(text);
  tableLoop columns{tableInput{startInput(reader, inputBlockSize), loop.in.delimiter,
                               loop.in.whiteSpace, loop.in.line - 1, {}, SIZE_MAX, false},
                    tableRun{choices, {}, {}, {}, {}, {}, {}, 0, false, false, false, false},
                    loop.outFile,
                    noProgress,
                    0,
                    0,
                    {},
                    0,
                    0,
                    0,
                    {},
                    {},
                    0,
                    false,
                    nullptr};
  if (!readWholeLine(columns, first, firstLine, loop.stop)) {
    if (loop.stop.empty()) loop.stop = "--columns holds no names";
    return false;
  }
  loop.firstLine = columns.firstLine;
  loop.firstTabCells = std::move(columns.firstTabCells);
  loop.tabCellsPending = columns.tabCellsPending;
  loop.run.hashLine = columns.run.hashLine;
  loop.run.hashFirstLine = columns.run.hashFirstLine;
  return true;
}

// The first line with anything on it: the header or the first row, read
// whole into first to find the count and the columns, and the layout from
// it. With a header (and lines as rows) the first row is read whole too,
// into row: a header one name shorter than it (R's write.table) leaves the
// rows' first field, their name, out. False when there is no line, or when
// the run stops: a fault of the first row stops it after the header's
// checks, from rowFault.
bool readFirstLine(tableLoop& loop, std::vector<std::string>& first, std::int64_t& firstLine,
                   std::vector<std::string>& row, std::int64_t& rowLine, std::string& rowFault) {
  const tableChoices& choices = loop.run.choices;
  if (choices.columns ? !readColumnsLine(loop, first, firstLine)
                      : !readWholeLine(loop, first, firstLine, loop.stop))
    return false;
  loop.run.firstLine = firstLine;
  if (choices.header && !choices.rowsByCount) {
    // A tab-separated file with an empty column is told before the first
    // row, after the header's own checks (takeFirstLine).
    if (!tabCellsDiffer(loop)) {
      rowFault = std::move(loop.stop);
      loop.stop.clear();
    } else {
      readWholeLine(loop, row, rowLine, rowFault);
    }
    // A last field that is empty is more likely a delimiter too many.
    if (rowFault.empty() && !row.empty() && row.size() == first.size() + 1 &&
        !row.back().empty()) {
      first.insert(first.begin(), std::string());
      loop.run.rowNames = true;
    }
  }
  loop.run.otherDelimiter = otherDelimiter(choices, first);
  loop.stop = layOut(loop.run, first, firstLine);
  return loop.stop.empty();
}

// Takes the values of a line read whole, as takeLineByFields does: a line
// of another count is told as that before a value that stops the run.
void takeWholeLine(tableLoop& loop, const std::vector<std::string>& fields, std::int64_t line) {
  tableRun& run = loop.run;
  const auto found = static_cast<std::int64_t>(fields.size());
  if (found != run.layout.columns) {
    loop.stop = countMessage(run, line, found);
    return;
  }
  for (std::int64_t column = 0; column < found; ++column) {
    if (!takeValue(run, fields[static_cast<std::size_t>(column)], line, column)) {
      loop.stop = run.fault;
      return;
    }
  }
  writeRow(loop, line);
}

// The header's checks of the first line, and without a header its values;
// with a header, the first row read with it.
void takeFirstLine(tableLoop& loop, const std::vector<std::string>& first, std::int64_t firstLine,
                   const std::vector<std::string>& row, std::int64_t rowLine,
                   const std::string& rowFault) {
  loop.stop = firstLineProblem(loop.run, first, firstLine);
  if (!loop.stop.empty()) return;
  if (loop.run.choices.header) {
    if (!rowFault.empty()) {
      loop.stop = rowFault;
    } else if (!row.empty()) {
      takeWholeLine(loop, row, rowLine);
    }
    return;
  }
  if (!tabCellsDiffer(loop)) return;
  for (const std::string& text : first)
    if (!takeCountedValue(loop, text, firstLine)) return;
}

// Reads the line at input.cur a field at a time and takes its values; its
// row is written when the line is whole (with rows by count, each row as it
// completes). This way owns every message of a line. False when the run
// stops.
bool takeLineByFields(tableLoop& loop) {
  tableRun& run = loop.run;
  tableInput& in = loop.in;
  const bool byCount = run.choices.rowsByCount;
  if (!byCount) loop.column = 0;
  // A later row that started with '#' was a row, not a comment: only this
  // line's first field and the first line's hint at comments.
  run.hashLine = run.hashFirstLine;
  std::int64_t found = 0;  // values on this line
  const std::uint64_t lineStart = positionOf(in.block);
  fieldText field;
  do {
    const fieldFault fault = readField(in, field);
    // Rows cut by count are held a row at a time, whatever the line.
    if (!byCount && passedLimit(in, lineStart)) return false;
    if (fault != fieldFault::none) {
      loop.stop = faultMessage(fault, in.line, byCount ? loop.column : found,
                               quoteHint(in, fault, run.choices));
      return false;
    }
    if (found == 0 && field.text.starts_with('#')) run.hashLine = true;
    ++found;
    if (byCount) {
      if (!takeCountedValue(loop, field.text, in.line)) return false;
    } else if (loop.column < run.layout.columns) {
      // A value that stops the run is kept in run.fault until the values of
      // the line are counted: a line of another count is told as that.
      if (run.fault.empty()) takeValue(run, field.text, in.line, loop.column);
      ++loop.column;
    }
  } while (field.end == fieldEnd::delimiter);
  if (!byCount) {
    if (found != run.layout.columns) {
      loop.stop = countMessage(run, in.line, found);
      return false;
    }
    if (!run.fault.empty()) {
      loop.stop = run.fault;
      return false;
    }
    if (!writeRow(loop, in.line)) return false;
  }
  if (field.end == fieldEnd::lineEnd) ++in.line;
  return true;
}

// Blocks smaller than this (which tests use, to send every line the
// field-at-a-time way) never hold a line whole.
constexpr std::size_t holdingBlockSize = 4096;

// Holds the line at input.cur whole in the block for the quick way, read on
// as far as it goes, however long (a line cut by the block's end too), and
// sets lineFeed to its LF (nullptr when there is none, or when the blocks
// are too small to hold lines); false when it is longer than the limit
// (overLimit).
bool holdLine(tableInput& in, const char*& lineFeed) {
  const blockInput& input = in.block;
  lineFeed = nullptr;
  if (input.blockSize < holdingBlockSize) return true;
  lineFeed = static_cast<const char*>(
      std::memchr(input.cur, '\n', static_cast<std::size_t>(input.end - input.cur)));
  if (lineFeed == nullptr && !holdWholeLine(in, lineFeed)) return false;
  // Its bytes with the line end, as the field-at-a-time way counts them.
  const char* const lineEnd = lineFeed != nullptr ? lineFeed + 1 : input.end;
  if (static_cast<std::size_t>(lineEnd - input.cur) > in.heldLimit) in.overLimit = true;
  return !in.overLimit;
}

}  // namespace

// The line at input.cur, the quick way or a field at a time. False when the
// run ends: the input is done, or the line stops it.
bool convertNextLine(tableLoop& loop, quickWay& quick) {
  tableInput& in = loop.in;
  if (inputDone(in)) return false;
  const char* rowStart = nullptr;
  const char* rowEnd = nullptr;
  if (passCommentLine(in, loop.run.choices.comment)) return true;
  // The LF of a line just held is known to the quick way while it takes
  // the line, and only then.
  const auto takeQuickly = [&] {
    const bool done = in.whiteSpace ? takeWhiteSpaceLine(loop.run, in, quick, rowStart, rowEnd)
                                    : takeQuickLine(loop.run, in, quick, rowStart, rowEnd);
    quick.lineFeed = nullptr;
    return done;
  };
  // A line that may pass the limit is measured before it is taken; one
  // that the block's end cuts is held whole and tried again.
  bool taken = false;
  if (quick.enabled) {
    const blockInput& input = in.block;
    if (static_cast<std::size_t>(input.end - input.cur) > in.heldLimit &&
        !holdLine(in, quick.lineFeed))
      return false;
    taken = takeQuickly();
    const auto left = static_cast<std::size_t>(input.end - input.cur);
    if (!taken && input.blockSize >= holdingBlockSize &&
        std::memchr(input.cur, '\n', left) == nullptr) {
      if (!holdLine(in, quick.lineFeed)) return false;
      taken = takeQuickly();
    }
  }
  if (taken) {
    if (!writeOut(loop.outFile, rowStart, static_cast<std::size_t>(rowEnd - rowStart), true,
                  loop.writeError))
      return false;
    countRow(loop);
    return true;
  }
  if (passBlankLine(in)) return true;
  return takeLineByFields(loop);
}

// The lines after the first, each the quick way or a field at a time.
void convertRest(tableLoop& loop, quickWay& quick) {
  while (convertNextLine(loop, quick)) {
  }
}

// Where the quick way writes the pieces of a long line's row.
void writeRowsThrough(tableLoop& loop, quickWay& quick) {
  quick.output = &loop.outFile;
  quick.writeError = &loop.writeError;
}

namespace {


// The number of fields on the line [line, line + length) as the quick way
// finds them (one more than its delimiters, or its runs of other bytes
// than spaces and tabs), and in hints the characters of the line that may
// hint at another delimiter (otherDelimiter), each once: both in one pass
// over it, where a pass for each cost a line of 19 MB 3 ms more. A line
// that holds quotes or other white space may have another count, but the
// quick way does not take it.
std::int64_t scanFirstLine(const tableInput& in, const char* line, std::size_t length,
                           std::string& hints) {
  constexpr std::array<char, 5> candidates{'\t', ';', ',', '|', ' '};
  std::array<bool, candidates.size()> found{};
  // With white space, a byte counts when it starts a field: no blank after
  // a blank, or the line's start.
  const auto counts = [&](std::size_t at) {
    return in.whiteSpace ? !isBlank(line[at]) && (at == 0 || isBlank(line[at - 1]))
                         : line[at] == in.delimiter;
  };
  std::int64_t fields = in.whiteSpace ? 0 : 1;
  std::size_t at = 0;
  if (in.whiteSpace && length != 0) fields += counts(at++) ? 1 : 0;
#if defined(__SSE2__)
  // 16 bytes at a step, where std::count goes a byte at a time (a line of
  // 19 MB: 16 ms): each byte's count in a lane, up to 255 steps, then the
  // lanes summed.
  __m128i seen[candidates.size()] = {};
  const __m128i delimiter = _mm_set1_epi8(in.delimiter);
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const auto blanks = [&](__m128i bytes) {
    return _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab));
  };
  while (at + 16 <= length) {
    __m128i sums = _mm_setzero_si128();
    for (int step = 0; step < 255 && at + 16 <= length; ++step, at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
      for (std::size_t i = 0; i < candidates.size(); ++i)
        seen[i] = _mm_or_si128(seen[i], _mm_cmpeq_epi8(bytes, _mm_set1_epi8(candidates[i])));
      if (in.whiteSpace) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at - 1));
        sums = _mm_sub_epi8(sums, _mm_andnot_si128(blanks(bytes), blanks(before)));
      } else {
        sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, delimiter));
      }
    }
    const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
    fields += _mm_cvtsi128_si32(total) + _mm_extract_epi16(total, 4);
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) found[i] = _mm_movemask_epi8(seen[i]) != 0;
#endif
  for (; at < length; ++at) {
    fields += counts(at) ? 1 : 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
      found[i] = found[i] || line[at] == candidates[i];
  }
  hints.clear();
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (found[i]) hints += candidates[i];
  return fields;
}

// The first line goes the quick way from this length on.
constexpr std::size_t quickFirstLineLength = 64 * 1024;

// Whether the line's leading fields may number the columns (0, 1, 2 ... or
// 1, 2, 3 ...): three whole numbers in a row, each one more than the one
// before, among its first five fields. Such a line is left to the first
// line's rules (firstLineProblem); a row of data like it only goes the
// slower way.
bool mayNumberColumns(const tableInput& in, const char* line, std::size_t length) {
  std::int64_t run = 0;
  std::int64_t previous = -2;
  std::size_t at = 0;
  for (int field = 0; field < 5 && at <= length; ++field) {
    if (in.whiteSpace)
      while (at < length && isBlank(line[at])) ++at;
    std::size_t end = at;
    while (end < length && (in.whiteSpace ? !isBlank(line[end]) : line[end] != in.delimiter))
      ++end;
    std::int64_t number = -1;
    if (end > at && end - at <= 6) {
      number = 0;
      for (std::size_t i = at; i < end && number >= 0; ++i)
        number = line[i] >= '0' && line[i] <= '9' ? number * 10 + (line[i] - '0') : -1;
    }
    run = number >= 0 && number == previous + 1 ? run + 1 : 1;
    if (number >= 0 && run >= 3) return true;
    previous = number >= 0 ? number : -2;
    at = end + 1;
  }
  return false;
}

// The first line, when it is no header, the quick way: its layout from its
// count, then taken as any line after it, so that one long line goes the
// quick way as short ones do (not a value at a time). False, with the input where it
// was (but blank lines passed) and no layout, when the line must go the
// field-at-a-time way (readFirstLine), which tells what is wrong with it,
// or when it is longer than the limit (overLimit).
bool takeQuickFirstLine(tableLoop& loop, quickWay& quick, bool batchesPay) {
  tableInput& in = loop.in;
  const tableChoices& choices = loop.run.choices;
  if (choices.header || choices.rowsByCount) return false;
  for (;;) {
    if (inputDone(in)) return false;
    if (passCommentLine(in, choices.comment)) continue;
    if (!passBlankLine(in)) break;
  }
  const char* lineFeed = nullptr;
  if (!holdLine(in, lineFeed)) return false;
  const char* const line = in.block.cur;
  if (lineFeed == nullptr) return false;  // no LF: the other way tells what it holds
  const std::size_t length = static_cast<std::size_t>(lineTextEnd(line, lineFeed) - line);
  // Only a long line pays for this way; every other first line is read a
  // field at a time, where the first line's own rules (a line that numbers
  // the columns, names, the delimiter hints) are decided.
  if (length < quickFirstLineLength || mayNumberColumns(in, line, length) ||
      (in.whiteSpace && std::string_view(line, length).find("\t\t") != std::string_view::npos))
    return false;
  loop.run.firstLine = in.line;
  std::string hints;
  const std::int64_t found = scanFirstLine(in, line, length, hints);
  tableRun& run = loop.run;
  const char* rowStart = nullptr;
  const char* rowEnd = nullptr;
  const bool taken =
      layOutByCount(run, found, in.line).empty() && found == run.layout.columns &&
      (choices.attributes || run.layout.columns - 1 - run.layout.ignoredCount != 0) &&
      (prepareQuickWay(quick, run, batchesPay), writeRowsThrough(loop, quick), quick.enabled) &&
      (quick.lineFeed = lineFeed,
       in.whiteSpace ? takeWhiteSpaceLine(run, in, quick, rowStart, rowEnd)
                     : takeQuickLine(run, in, quick, rowStart, rowEnd));
  quick.lineFeed = nullptr;
  if (!taken) {
    run.layout = rowLayout{};
    quick = quickWay{};
    return false;
  }
  // Every attribute is a number: a hint of another delimiter can come from
  // the label and the ignored columns alone, which the line holds.
  run.otherDelimiter = otherDelimiter(choices, hints);
  if (writeOut(loop.outFile, rowStart, static_cast<std::size_t>(rowEnd - rowStart), true,
               loop.writeError))
    countRow(loop);
  return true;
}


conversionResult tableResult(const tableLoop& loop) {
  if (loop.writeError != 0) return {conversionStop::writeFailed, errorReason(loop.writeError)};
  if (loop.in.block.readError != 0)
    return {conversionStop::readFailed, errorReason(loop.in.block.readError)};
  const std::string note =
      loop.leftOut != 0 ? leftOutNote(loop.leftOut, loop.leftOutLines) : std::string();
  if (!loop.stop.empty())
    return {conversionStop::badInput, note.empty() ? loop.stop : loop.stop + "\n" + note};
  if (!loop.run.rowTaken) return {conversionStop::complete, noRowsNote()};
  return {conversionStop::complete, note};
}

void convertTable(tableLoop& loop, const tableChoices& choices);

}  // namespace

conversionResult formatTable(const inputReader& read, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress,
                             std::size_t blockSize) {
  assert(blockSize > 0);
  // A read that fails within a line leaves that line out (it is no row).
  heldLineTail tail;
  const inputReader wholeLines = holdingLineTails(read, tail);
  tableLoop loop{tableInput{startInput(wholeLines, blockSize, choices.adviseHeld), choices.delimiter,
                            choices.separator == fieldSeparator::whiteSpace,
                            choices.firstLineNumber, {},
                            choices.heldLineLimit, false},
                 tableRun{choices, {}, {}, {}, {}, {}, {}, 0, false, false, false, false},
                 outFile,
                 progress,
                 0,
                 0,
                 {},
                 0,
                 0,
                 0,
                 {},
                 {},
                 0,
                 false,
                 nullptr};
  // A piece from within a file (--first-line) does not start it: a byte
  // order mark there is data, as it is within the whole file.
  if (choices.firstLineNumber != 1) loop.in.block.cur = loop.in.block.block.data() + blockFrontRoom;
  try {
    convertTable(loop, choices);
  } catch (const std::bad_alloc&) {
    // A line within the limit that the memory cannot hold all the same.
    return {conversionStop::badInput, lineOutOfMemoryMessage(loop.in.line)};
  }
  return tableResult(loop);
}

namespace {

// The conversion of formatTable, on loop.
void convertTable(tableLoop& loop, const tableChoices& choices) {
  // White space numbers go in batches on a vector path only where batches
  // pay off at the start of the input; a file of short or undecided
  // values goes a value at a time throughout (in memory, on small
  // integers, 18.0 ns a value against 20.1 with the switch by stretches).
  const batchDecider decideBatch =
      rewritesNumbers(choices) ? batchDeciderFor(choices.path) : nullptr;
  const bool batchesPay =
      decideBatch != nullptr && batchesPayOff(decideBatch, loop.in.block.cur, loop.in.block.end);

  // UTF-16 is told at the start, before its bytes are read as fields; a
  // piece from within a file (--first-line) does not start it.
  readAhead(loop.in, 4, 1);
  const utf16Kind utf16 = choices.firstLineNumber == 1
                              ? utf16At(restAtHand(loop.in.block).substr(0, 4))
                              : utf16Kind::none;
  if (utf16 != utf16Kind::none) {
    loop.stop = utf16Message(utf16, loop.in.line);
    return;
  }

  for (std::int64_t skipped = 0; skipped < choices.skipLines && !inputDone(loop.in); ++skipped)
    passLine(loop.in);
  quickWay quick;
  bool laidOut = takeQuickFirstLine(loop, quick, batchesPay);
  if (!laidOut && !loop.in.overLimit) {
    std::vector<std::string> first;
    std::vector<std::string> row;
    std::int64_t firstLine = 0;
    std::int64_t rowLine = 0;
    std::string rowFault;
    laidOut = readFirstLine(loop, first, firstLine, row, rowLine, rowFault);
    if (laidOut) takeFirstLine(loop, first, firstLine, row, rowLine, rowFault);
    if (choices.columns && !loop.stop.empty())
      loop.stop = columnsMessage(std::move(loop.stop), firstLine);
    first.clear();
    first.shrink_to_fit();
    row.clear();
    row.shrink_to_fit();
    // The rest, the quick way or a field at a time.
    if (laidOut) {
      prepareQuickWay(quick, loop.run, batchesPay);
      writeRowsThrough(loop, quick);
    }
  }
  if (laidOut && choices.laidOut) {
    choices.laidOut(loop.run.layout.features, loop.run.layout.firstIndicator);
    loop.run.layout.features = {};
  }
  if (laidOut && loop.stop.empty() && loop.writeError == 0) {
    if (choices.jobs > 1 && !choices.rowsByCount)
      convertRestOnThreads(loop, quick, batchesPay);
    else
      convertRest(loop, quick);
  }
  if (loop.stop.empty() && loop.writeError == 0 && loop.in.block.readError == 0 &&
      choices.rowsByCount && loop.column != 0)
    loop.stop = endedInsideRowMessage(loop.run, loop.rowLine, loop.column);
  // A line cut short by the limit may have looked like any other fault.
  if (loop.in.overLimit && loop.writeError == 0 && loop.in.block.readError == 0)
    loop.stop = lineTooLongMessage(loop.in.line, loop.in.heldLimit);
}

}  // namespace

conversionResult formatTable(std::istream& inFile, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress,
                             std::size_t blockSize) {
  return formatTable(readerOfStream(inFile), outFile, choices, progress, blockSize);
}
