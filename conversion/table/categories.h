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

// Numbers a row's categorical values, taken from its line, and writes the
// row's attributes, pairs with their codes where categories says (with
// codes) and the indicators after them in index order (one-hot), to out.
// The row's values are numbered in column order. False with the message in
// failure when the namer failed (a value new to a fixed map, a write to
// the map).
bool numberCategories(const tableChoices& choices, const rowLayout& layout,
                      std::string_view pairs, const std::vector<pendingCategory>& categories,
                      std::int64_t line, std::string& out, std::string& failure);

// numberCategories of the row being built, into run.pairs.
bool numberCategories(tableRun& run, std::int64_t line, std::string& failure);
