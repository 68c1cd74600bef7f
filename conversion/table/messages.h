// The messages of the table reader and their hints: every stop message
// of a table but the failures of a read or a write, worded here. Private to
// the table (table/).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "rows.h"

// "1 value", "2 values".
std::string counted(std::int64_t count, const char* one, const char* many);

// A delimiter other than the one given that a text holds, as a hint for a
// line that does not read: "-d ';'", or empty. A blank inside a field of
// character delimited input hints at -d s.
std::string otherDelimiter(const tableChoices& choices, std::string_view text);
// The first such hint that the fields give.
std::string otherDelimiter(const tableChoices& choices, const std::vector<std::string>& fields);

// A value that stops the run, at a line and a column (from 0): a missing
// label, a missing value, a value that is no number (or with --no-check
// would break the row), a number out of the range of doubles.
std::string missingLabelMessage(std::int64_t line, std::int64_t column);
std::string missingValueMessage(std::string_view text, std::int64_t line, std::int64_t column);
std::string unreadableValueMessage(const tableRun& run, std::string_view text, std::int64_t line,
                                   std::int64_t column);
std::string outOfRangeMessage(std::string_view text, std::int64_t line, std::int64_t column);

// A line of found values where the layout wants another count.
std::string countMessage(const tableRun& run, std::int64_t line, std::int64_t found);

// A field that breaks the table's form, at a line and a column (from 0).
std::string faultMessage(fieldFault fault, std::int64_t line, std::int64_t column);

// A first line that gives no attribute at all: nearly always a wrong
// delimiter, every line one field. It is converted only when -n 0 says so.
std::string noAttributeMessage(const tableRun& run, std::int64_t line);

// A header line of numbers that do not number the columns.
std::string headerIsARowMessage(std::int64_t line);

// A first line, without --header, that is not numbers.
std::string namesWithoutHeaderMessage(const tableRun& run, std::int64_t line);

// The input ended inside a row cut by count, after column of its values.
std::string endedInsideRowMessage(const tableRun& run, std::int64_t rowLine, std::int64_t column);
