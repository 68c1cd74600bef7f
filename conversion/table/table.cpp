// The loop of the table reader: the first line, then each line the quick
// way (quick_lines.h) or a field at a time (fields.h), the values taken by
// the value rules (value_rules.h) and each row written whole.
#include "table.h"

#include <cassert>
#include <cstring>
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
  // The rows left out for a missing label: how many, and the first lines.
  std::int64_t leftOut = 0;
  std::vector<std::int64_t> leftOutLines;
};

// The lines of rows left out that the note names.
constexpr std::size_t leftOutLinesShown = 5;

// A row written: every 100th is reported.
void countRow(tableLoop& loop) {
  ++loop.rows;
  loop.run.rowTaken = true;
  reportProgress(loop.progress, loop.rows, loop.in.block.bytesRead);
}

// Writes the row built, its class name numbered, with its line end, and
// flushes it; a row whose label is missing under --missing=skip is left
// out, and counted with its line. False when the namer or the write failed.
bool writeRow(tableLoop& loop, std::int64_t line) {
  tableRun& run = loop.run;
  if (run.leftOut) {
    run.leftOut = false;
    run.label.clear();
    run.pairs.clear();
    run.rowTaken = true;
    ++loop.leftOut;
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
    fieldText field;
    do {
      const fieldFault broken = readField(in, field);
      if (broken != fieldFault::none) {
        fault = faultMessage(broken, in.line, static_cast<std::int64_t>(fields.size()));
        return false;
      }
      fields.emplace_back(field.text);
    } while (field.end == fieldEnd::delimiter);
    if (fields[0].starts_with('#')) loop.run.hashLine = true;
    if (field.end == fieldEnd::lineEnd) ++in.line;
    return true;
  }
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
  if (!readWholeLine(loop, first, firstLine, loop.stop)) return false;
  loop.run.firstLine = firstLine;
  if (choices.header && !choices.rowsByCount) {
    readWholeLine(loop, row, rowLine, rowFault);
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
      loop.stop = faultMessage(fault, in.line, byCount ? loop.column : found);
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

// The lines after the first, each the quick way or a field at a time.
void convertRest(tableLoop& loop, quickWay& quick) {
  tableInput& in = loop.in;
  for (;;) {
    if (inputDone(in)) return;
    const char* rowStart = nullptr;
    const char* rowEnd = nullptr;
    if (loop.run.choices.comment != 0 && *in.block.cur == loop.run.choices.comment) {
      passLine(in);
      continue;
    }
    if (quick.enabled && (in.whiteSpace ? takeWhiteSpaceLine(loop.run, in, quick, rowStart, rowEnd)
                                        : takeQuickLine(loop.run, in, quick, rowStart, rowEnd))) {
      if (!writeOut(loop.outFile, rowStart, static_cast<std::size_t>(rowEnd - rowStart), true,
                    loop.writeError))
        return;
      countRow(loop);
      continue;
    }
    if (passCommentLine(in, loop.run.choices.comment)) continue;
    if (passBlankLine(in)) continue;
    if (!takeLineByFields(loop)) return;
  }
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

}  // namespace

conversionResult formatTable(const inputReader& read, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress,
                             std::size_t blockSize) {
  assert(blockSize > 0);
  tableLoop loop{tableInput{startInput(read, blockSize), choices.delimiter,
                            choices.separator == fieldSeparator::whiteSpace, 1, {}},
                 tableRun{choices, {}, {}, {}, {}, {}, {}, 0, false, false, false, false},
                 outFile,
                 progress,
                 0,
                 0,
                 {},
                 0,
                 0,
                 0,
                 {}};
  // White space numbers go in batches on a vector path only where batches
  // pay off at the start of the input; a file of short or undecided
  // values goes a value at a time throughout (in memory, on small
  // integers, 18.0 ns a value against 20.1 with the switch by stretches).
  const batchDecider decideBatch =
      rewritesNumbers(choices) ? batchDeciderFor(choices.path) : nullptr;
  const bool batchesPay =
      decideBatch != nullptr && batchesPayOff(decideBatch, loop.in.block.cur, loop.in.block.end);

  for (std::int64_t skipped = 0; skipped < choices.skipLines && !inputDone(loop.in); ++skipped)
    passLine(loop.in);
  std::vector<std::string> first;
  std::vector<std::string> row;
  std::int64_t firstLine = 0;
  std::int64_t rowLine = 0;
  std::string rowFault;
  const bool laidOut = readFirstLine(loop, first, firstLine, row, rowLine, rowFault);
  if (laidOut) takeFirstLine(loop, first, firstLine, row, rowLine, rowFault);
  first.clear();
  first.shrink_to_fit();
  row.clear();
  row.shrink_to_fit();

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
