// Categorical columns (--categorical): each value taken as text, trimmed,
// and numbered by the category map when its row is whole, one-hot (an
// indicator attribute per (column, value) pair, after the numeric ones) or
// as the value's code at the column's place. Private to the table (table/).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rows.h"

// Takes a value of a categorical column (not missing): kept in the run
// until the row is whole. False with run.fault set when the value cannot be
// a line of the category map.
bool takeCategory(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column);

// Numbers the row's categorical values and writes their attributes into
// run.pairs: codes where they were taken, indicators after the numeric
// attributes in index order. False with the message in failure when the
// namer failed (a value new to a fixed map, a write to the map).
bool numberCategories(tableRun& run, std::int64_t line, std::string& failure);
