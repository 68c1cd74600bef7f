// What the loop of the table reader (table.cpp) and its worker threads
// (table_threads.cpp) share: a run's state, the blocks of lines the
// workers convert, and the steps of the loop a worker takes each line with.
// Private to the table (table/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "fields.h"
#include "quick_lines.h"
#include "rows.h"
#include "table.h"


// A row that a worker thread converted: where it ends in its block's rows,
// and with --label-map its class name, numbered as the row is written.
struct blockRow {
  std::size_t end = 0;
  std::int64_t line = 0;  // its line, from 0 at the block's first
  std::string name;
  // Its categorical values, numbered as the row is written; with codes,
  // each at its place from the row's start.
  std::vector<pendingCategory> categories;
};

// A block of whole lines that a worker thread converts (tableChoices::jobs),
// and what came of it, held until the rows of every block before it are
// written.
struct lineBlock {
  // blockFrontRoom and blockSpare bytes, the lines, then blockPadding zeros.
  heldBytes bytes;
  std::size_t size = 0;  // bytes of lines; the input's last line may have no LF
  std::size_t tail = 0;  // the block being filled: bytes after the lines, a line begun
  std::string rows;      // the rows made of them, without their class numbers
  std::size_t rowCount = 0;
  // Each row, when each goes out on its own: with class names, or a row at
  // a time (not rowsInBlocks).
  bool marked = false;
  std::vector<blockRow> marks;
  std::string rowName;   // the class name of the row being made
  std::int64_t rowLine = 0;  // the line of the row being made
  std::int64_t lines = 0;  // line ends passed
  // Rows left out for a missing label: the line, from 0 at the block's
  // first, and the rows made before it.
  std::vector<std::pair<std::int64_t, std::size_t>> leftOut;
  bool rowTaken = false;
  bool hashLine = false;
  // A line that stopped the worker: the conversion on the run's own thread
  // takes the input again from it, and tells what is wrong with it.
  bool stopped = false;
  std::size_t stopAt = 0;  // its start among the lines
  bool done = false;       // the worker is done with the block (under the lock)
  std::int64_t number = 0;  // from 0, in input order
};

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
  // White space input: the empty cells between tabs of the first line
  // (emptyTabCells), held until the next line is compared with them
  // (tabCellsDiffer).
  std::vector<bool> firstTabCells;
  std::int64_t firstLine = 0;
  bool tabCellsPending = false;
  lineBlock* block = nullptr;  // set on a worker thread: the block whose rows it makes
};

// The lines of rows left out that the note names.
constexpr std::size_t leftOutLinesShown = 5;

// A row written: every 100th is reported.
void countRow(tableLoop& loop);

// The line at input.cur, the quick way or a field at a time. False when the
// run ends: the input is done, or the line stops it.
bool convertNextLine(tableLoop& loop, quickWay& quick);

// The lines after the first, each the quick way or a field at a time.
void convertRest(tableLoop& loop, quickWay& quick);

// Where the quick way writes the pieces of a long line's row.
void writeRowsThrough(tableLoop& loop, quickWay& quick);

// The lines after the first on choices.jobs worker threads, in blocks,
// their rows written in input order on this thread (table_threads.cpp).
void convertRestOnThreads(tableLoop& loop, quickWay& quick, bool batchesPay);
