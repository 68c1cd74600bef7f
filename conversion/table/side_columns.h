// The columns beside the attributes that --qid and --weight name: each
// row's query id, written "qid:N" right after its label, and each row's
// weight, carried at the end of its row behind weightMark (table.h) to the
// writer of the output, which puts it in the weight file. Both columns
// leave the attributes as ignored columns do (-n does not count them).
// Every way a line is taken calls these: the field-at-a-time way through
// takeValue, the row's end through writeRow; the quick ways step aside
// when either is given (prepareQuickWay). Private to the table (table/).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rows.h"

// Whether the choices give a query id or a weight column.
inline bool hasSideColumns(const tableChoices& choices) {
  return choices.qidColumn.has_value() || choices.weightColumn.has_value();
}

// Whether an ignored column is the query id's or the weight's.
inline bool isSideColumn(const rowLayout& layout, std::int64_t column) {
  return column == layout.qidColumn || column == layout.weightColumn;
}

// A column named on the command line, as a column from 0 of the first
// line, by the option that names it: -1 with problem set when it names none
// (the layout's own rules for --label and --ignore).
using columnFinder =
    std::function<std::int64_t(const columnName& name, const char* option, std::string& problem)>;

// Finds the columns of --qid and --weight, sets them in layout and adds
// them to ignored. Returns the stop message when one names no column, the
// same column as the other, or one that --ignore leaves out; else empty.
[[gnu::cold]] std::string placeSideColumns(const tableChoices& choices, const columnFinder& find,
                                           std::vector<std::int64_t>& ignored, rowLayout& layout,
                                           std::int64_t line);

// Once the row's columns are known: the stop message when the label given
// (last, a number, a name) is the query id's or the weight's column, or
// when either lies beyond the columns of a row; else empty.
[[gnu::cold]] std::string sideColumnsProblem(const tableChoices& choices,
                                             const columnFinder& find, const rowLayout& layout,
                                             std::int64_t line);

// Takes the value of the query id's or the weight's column. False with
// run.fault set when it stops the run: a query id must be a whole number
// from 0 to 2^63 - 1, a weight a number from 0 up; neither may be missing.
bool takeSideValue(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column);

// Puts the row's query id after its label and its weight at the end of its
// pairs (before the line end that writeRow adds).
void addSideValues(tableRun& run);
