// The first line of a table and the layout of its rows: the columns that
// the choices name, the label's column, the ignored ones and the indexes;
// the header's checks (numbers where names should be, a pandas index
// column, names where numbers should be, the count). Private to the table
// (table/). All of it runs once a run, on the first line: cold, compiled
// for size (as messages.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rows.h"

// The layout of the rows from the first line: its fields (the header's
// names with a header). Returns an empty string, or the stop message.
[[gnu::cold]]
std::string layOut(tableRun& run, const std::vector<std::string>& first, std::int64_t line);

// The layout of the rows from the count of fields on a first line that is
// no header, found without reading them one by one (the quick first line
// of table.cpp). The same as layOut of that line.
[[gnu::cold]]
std::string layOutByCount(tableRun& run, std::int64_t found, std::int64_t line);

// The header's checks of a laid out first line (and without a header, of
// the first line as a row): an empty string when the run goes on, else the
// stop message. Its values are not taken here.
[[gnu::cold]] std::string firstLineProblem(tableRun& run, const std::vector<std::string>& first,
                                          std::int64_t line);
