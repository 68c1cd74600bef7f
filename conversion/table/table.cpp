// The loop of the table reader: the first line, then each line the quick
// way (quick_lines.h) or a field at a time (fields.h), the values taken by
// the value rules (value_rules.h) and each row written whole.
#include "table.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "io/row_output.h"
#include "layout.h"
#include "messages.h"
#include "quick_lines.h"
#include "rows.h"
#include "value_rules.h"

namespace {

// A table's run: its input, the row being built, the output and how far
// it got.
struct tableLoop {
  tableInput in;
  tableRun run;
  std::ostream& outFile;
  const progressReport& progress;
  int writeError = 0;
  std::int64_t rows = 0;
  std::string stop;          // the message the run stops with
  std::int64_t column = 0;   // the place of the next value in its row
  std::int64_t rowLine = 0;  // the line a row by count began on
  // White space input: the empty cells between tabs of the first line
  // (emptyTabCells), held until the next line is compared with them
  // (tabCellsDiffer).
  std::vector<bool> firstTabCells;
  std::int64_t firstLine = 0;
  bool tabCellsPending = false;
};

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

// A row written: every 100th is reported.
void countRow(tableLoop& loop) {
  ++loop.rows;
  reportProgress(loop.progress, loop.rows, loop.in.block.bytesRead);
}

// Writes the row built, its class name numbered, with its line end, and
// flushes it. False when the namer or the write failed.
bool writeRow(tableLoop& loop) {
  tableRun& run = loop.run;
  if (run.choices.nameLabel) {
    std::string number;
    std::string failure;
    if (!numberOfName(run.choices, run.label, number, failure)) {
      loop.stop = failure;
      return false;
    }
    run.label = number;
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
    if (!writeRow(loop)) return false;
    loop.column = 0;
  }
  return true;
}

// The first line with anything on it: the header or the first row, read
// whole into first to find the count and the columns, and the layout from
// it. False when there is none, or when it stops the run.
bool readFirstLine(tableLoop& loop, std::vector<std::string>& first, std::int64_t& firstLine) {
  tableInput& in = loop.in;
  for (;;) {
    if (inputDone(in)) return false;
    if (passBlankLine(in)) continue;
    firstLine = in.line;
    const tableChoices& choices = loop.run.choices;
    if (in.whiteSpace && !choices.rowsByCount) {
      loop.tabCellsPending =
          wholeLineAhead(in) && emptyTabCells(lineAtHand(in.block), loop.firstTabCells);
    }
    loop.firstLine = firstLine;
    fieldText field;
    do {
      const fieldFault fault = readField(in, field);
      if (fault != fieldFault::none) {
        loop.stop = faultMessage(fault, in.line, static_cast<std::int64_t>(first.size()),
                                 quoteHint(in, fault, choices));
        return false;
      }
      first.emplace_back(field.text);
    } while (field.end == fieldEnd::delimiter);
    loop.run.otherDelimiter = otherDelimiter(loop.run.choices, first);
    loop.stop = layOut(loop.run, first, firstLine);
    if (!loop.stop.empty()) return false;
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

// The header's checks of the first line, and without a header its values.
void takeFirstLine(tableLoop& loop, const std::vector<std::string>& first,
                   std::int64_t firstLine) {
  loop.stop = firstLineProblem(loop.run, first, firstLine);
  if (!loop.stop.empty() || !tabCellsDiffer(loop) || loop.run.choices.header) return;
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
  std::int64_t found = 0;  // values on this line
  fieldText field;
  do {
    const fieldFault fault = readField(in, field);
    if (fault != fieldFault::none) {
      loop.stop = faultMessage(fault, in.line, byCount ? loop.column : found,
                               quoteHint(in, fault, run.choices));
      return false;
    }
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
    if (!writeRow(loop)) return false;
  }
  if (field.end == fieldEnd::lineEnd) ++in.line;
  return true;
}

// The lines after the first, each the quick way or a field at a time.
void convertRest(tableLoop& loop, quickWay& quick) {
  tableInput& in = loop.in;
  for (;;) {
    if (inputDone(in)) return;
    const char* rowStart = nullptr;
    const char* rowEnd = nullptr;
    if (quick.enabled && (in.whiteSpace ? takeWhiteSpaceLine(loop.run, in, quick, rowStart, rowEnd)
                                        : takeQuickLine(loop.run, in, quick, rowStart, rowEnd))) {
      if (!writeOut(loop.outFile, rowStart, static_cast<std::size_t>(rowEnd - rowStart), true,
                    loop.writeError))
        return;
      countRow(loop);
      continue;
    }
    if (passBlankLine(in)) continue;
    if (!takeLineByFields(loop)) return;
  }
}

conversionResult tableResult(const tableLoop& loop) {
  if (loop.writeError != 0) return {conversionStop::writeFailed, errorReason(loop.writeError)};
  if (loop.in.block.readError != 0)
    return {conversionStop::readFailed, errorReason(loop.in.block.readError)};
  if (!loop.stop.empty()) return {conversionStop::badInput, loop.stop};
  return {conversionStop::complete, {}};
}

}  // namespace

conversionResult formatTable(const inputReader& read, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress,
                             std::size_t blockSize) {
  assert(blockSize > 0);
  tableLoop loop{tableInput{startInput(read, blockSize), choices.delimiter,
                            choices.separator == fieldSeparator::whiteSpace, 1, {}},
                 tableRun{choices, {}, {}, {}, {}, {}, {}}, outFile, progress, 0, 0, {}, 0, 0, {}, 0, false};
  // White space numbers go in batches on a vector path only where batches
  // pay off at the start of the input; a file of short or undecided
  // values goes a value at a time throughout (in memory, on small
  // integers, 18.0 ns a value against 20.1 with the switch by stretches).
  const batchDecider decideBatch =
      rewritesNumbers(choices) ? batchDeciderFor(choices.path) : nullptr;
  const bool batchesPay =
      decideBatch != nullptr && batchesPayOff(decideBatch, loop.in.block.cur, loop.in.block.end);

  // UTF-16 is told at the start, before its bytes are read as fields.
  readAhead(loop.in, 4, 1);
  const utf16Kind utf16 = utf16At(restAtHand(loop.in.block).substr(0, 4));
  if (utf16 != utf16Kind::none) {
    loop.stop = utf16Message(utf16);
    return tableResult(loop);
  }

  std::vector<std::string> first;
  std::int64_t firstLine = 0;
  const bool laidOut = readFirstLine(loop, first, firstLine);
  if (laidOut) takeFirstLine(loop, first, firstLine);
  first.clear();
  first.shrink_to_fit();

  // The rest, the quick way or a field at a time.
  quickWay quick;
  if (laidOut) prepareQuickWay(quick, loop.run, batchesPay);
  if (laidOut && loop.stop.empty() && loop.writeError == 0) convertRest(loop, quick);
  if (loop.stop.empty() && loop.writeError == 0 && loop.in.block.readError == 0 &&
      choices.rowsByCount && loop.column != 0)
    loop.stop = endedInsideRowMessage(loop.run, loop.rowLine, loop.column);
  return tableResult(loop);
}

conversionResult formatTable(std::istream& inFile, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress,
                             std::size_t blockSize) {
  return formatTable(readerOfStream(inFile), outFile, choices, progress, blockSize);
}
