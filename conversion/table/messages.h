// The messages of the table reader and their hints: every stop message
// of a table but the failures of a read or a write, worded here. Private to
// the table (table/).
//
// Every function here is cold: a run builds a message once, when it stops
// or is told what to do, and compiled for size, out of the way of the
// conversion's own code, they keep the program's text as small as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "rows.h"
#include "value_rules.h"

// "1 value", "2 values".
[[gnu::cold]] std::string counted(std::int64_t count, const char* one, const char* many);

// A delimiter other than the one given that a text holds, as a hint for a
// line that does not read: "-d ';'", or empty. A blank inside a field of
// character delimited input hints at -d s.
[[gnu::cold]] std::string otherDelimiter(const tableChoices& choices, std::string_view text);
// The first such hint that the fields give.
[[gnu::cold]] std::string otherDelimiter(const tableChoices& choices,
                                        const std::vector<std::string>& fields);

// A value that stops the run, at a line and a column (from 0): a missing
// label, a missing value, a value that is no number (or with --no-check
// would break the row), a number out of the range of doubles.
[[gnu::cold]] std::string missingLabelMessage(std::int64_t line, std::int64_t column);
[[gnu::cold]] std::string missingValueMessage(std::string_view text, std::int64_t line,
                                             std::int64_t column);
[[gnu::cold]] std::string unreadableValueMessage(const tableRun& run, std::string_view text,
                                                std::int64_t line, std::int64_t column);
// A number that SVM readers refuse (value_rules.h): text as given, and
// written when the run's rewrite of it (number text) is what leaves the
// range, empty otherwise.
[[gnu::cold]] std::string refusedNumberMessage(std::string_view text, std::string_view written,
                                              readersRange range, std::int64_t line,
                                              std::int64_t column);

// A class name that the label map cannot hold (isMapName), at a line and a
// column (from 0).
// A value of a categorical column holding a CR, a LF, a tab or a NUL,
// which a line of the category map cannot hold.
[[gnu::cold]] std::string categoryValueMessage(std::string_view text, std::int64_t line,
                                               std::int64_t column);
[[gnu::cold]] std::string classNameMessage(std::string_view text, std::int64_t line,
                                          std::int64_t column);

// A line of found values where the layout wants another count.
[[gnu::cold]] std::string countMessage(const tableRun& run, std::int64_t line, std::int64_t found);

// A field that breaks the table's form, at a line and a column (from 0).
// hint, when not empty, is a second line (quoteFaultHint).
[[gnu::cold]] std::string faultMessage(fieldFault fault, std::int64_t line, std::int64_t column,
                                      const std::string& hint = {});

// The hint of text after a closing quote: the character there (rest is the
// input from it on, as far as it is at hand) when it is another delimiter,
// as in a write.csv2 file read with -d , ("-d ';' --decimal-comma" when
// the input at hand has decimal commas).
[[gnu::cold]] std::string quoteFaultHint(const tableChoices& choices, std::string_view rest);

// UTF-16 input, at its first line.
[[gnu::cold]] std::string utf16Message(utf16Kind kind, std::int64_t line);

// White space input whose line holds empty cells between tabs in the
// places where the first line holds them: a tab-separated file with an
// empty column, which white space delimiting reads a value short.
[[gnu::cold]] std::string emptyTabCellsMessage(std::int64_t line, std::int64_t firstLine);

// A first line that gives no attribute at all: nearly always a wrong
// delimiter, every line one field. It is converted only when -n 0 says so.
[[gnu::cold]] std::string noAttributeMessage(const tableRun& run, std::int64_t line);

// A header line of numbers that do not number the columns.
[[gnu::cold]] std::string headerIsARowMessage(std::int64_t line);

// A first line, without --header, that is not numbers and looks like names.
[[gnu::cold]] std::string namesWithoutHeaderMessage(const tableRun& run,
                                                   const std::vector<std::string>& fields,
                                                   std::int64_t line);

// The header and the lines around the table: a first line, without
// --header, that numbers the columns; a label given that --ignore leaves
// out too (column from 0; rowNames: R's header, one name short); the notes
// of a run that completed: no rows, and the rows left out for a missing
// label (their count and the first lines).
[[gnu::cold]] std::string numberedColumnsMessage(std::int64_t line);
[[gnu::cold]] std::string labelIgnoredMessage(const tableChoices& choices, std::int64_t column,
                                             std::int64_t line, bool rowNames);
[[gnu::cold]] std::string leftOutNote(std::int64_t rows, const std::vector<std::int64_t>& lines);

// A line longer than the most a row is built from (tableChoices'
// heldLineLimit, in bytes).
[[gnu::cold]] std::string lineTooLongMessage(std::int64_t line, std::size_t limit);

// A line within the limit that the memory could not hold.
[[gnu::cold]] std::string lineOutOfMemoryMessage(std::int64_t line);

// The input ended inside a row cut by count, after column of its values.
[[gnu::cold]] std::string endedInsideRowMessage(const tableRun& run, std::int64_t rowLine,
                                               std::int64_t column);

// A message about the header that --columns gives, which the reader
// numbers line: each "line N" of it names "--columns" instead.
[[gnu::cold]] std::string columnsMessage(std::string message, std::int64_t line);
