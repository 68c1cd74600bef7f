// Tables as people export them: one row a line, a header, a label column
// anywhere, ignored columns, missing values, any one-character delimiter,
// fields in double quotes, decimal commas, sparse and exact output.
//
// Each line of the input is a row (rowsByCount cuts rows by counting values
// across lines instead). Blank lines (nothing, or only white space) are
// skipped; line numbers count every line, header and blank lines included.
// A line ends at LF, a CR just before it dropped; a UTF-8 byte order mark at
// the very start is skipped.
//
// A row is written, with one write and a flush (a row longer than 64 KiB
// in pieces, the flush after the last), once its line is complete and every
// value of it was taken: a line that stops the run writes nothing of
// itself, and the rows before it stay in the output. Memory holds one line
// at a time and never a row twice; a line longer than
// choices.heldLineLimit stops the run.
//
// The table wing's public header. table/ owns the table reader, cut by
// concern: the field reader (fields.h), the first line and the layout
// (layout.h), the value rules (value_rules.h: every row rule, once), the
// messages and hints (messages.h), the quick lines with their vector scans
// (quick_lines.h) and the loop (table.cpp); those are private to the
// conversion target. Any file may include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io.h"
#include "number_paths.h"

// The longest line, in bytes with its line end, that a row is built from:
// the line and its row are held in memory until the line is complete, and
// a longer line stops the run (rows cut by count are held a row at a time,
// and only a field longer than this stops them). Set at build time (DELIM2SVM_HELD_LINE_LIMIT).
#if defined(DELIM2SVM_HELD_LINE_LIMIT)
inline constexpr std::size_t defaultHeldLineLimit = DELIM2SVM_HELD_LINE_LIMIT;
#else
inline constexpr std::size_t defaultHeldLineLimit = std::size_t{1} << 30;
#endif

// The bytes of whole lines in a block that a worker thread converts
// (tableChoices::jobs): a few blocks per thread are held at once.
inline constexpr std::size_t defaultJobBlockSize = std::size_t{1} << 18;

// How the fields of a line are separated.
enum class fieldSeparator {
  whiteSpace,  // any run of spaces and tabs (and CR, VT, FF)
  character,   // one delimiter character between every two fields
};

// A column as the user names it: a number from 1, or (with a header) the
// name on its header line.
struct columnName {
  std::int64_t number = 0;  // 0 when the column is named
  std::string name;
};

// Where the class label is.
enum class labelPlace { first, last, named };

// The number of a class name, for a table whose labels are names: sets
// number to its text and returns true, or returns false with the message of
// what failed (a write to the map file) in failure.
using labelNamer =
    std::function<bool(std::string_view name, std::string& number, std::string& failure)>;

// Categorical columns: the number of a value (text as written, trimmed) of
// the categorical column named column (its header name, or its number from
// 1 without a header). With one-hot attributes the number is the
// attribute's, as written, and a new pair takes first when it is the first
// of all; with codes it is the value's code within its column, from 1.
// Sets number and returns true, or returns false with the message of what
// failed (the value is new to a fixed map, or a write to the map failed).
using categoryNamer = std::function<bool(std::string_view column, std::string_view value,
                                         std::int64_t first, std::int64_t& number,
                                         std::string& failure)>;

// An attribute as the feature map names it: its index as written, its name
// (the header's, or "column N") and its kind: "q" for a number, "int" for
// a column of codes.
struct featureName {
  std::int64_t index = 0;
  std::string name;
  const char* kind = "q";
};

struct tableChoices {
  fieldSeparator separator = fieldSeparator::character;
  char delimiter = ',';  // with fieldSeparator::character
  bool header = false;   // the first line names the columns
  labelPlace label = labelPlace::first;
  columnName labelColumn;             // with labelPlace::named
  std::vector<columnName> ignored;    // columns left out
  std::optional<std::int64_t> attributes;  // the count; else found on the first line
  bool skipMissing = false;   // a missing attribute is left out instead of stopping
  bool decimalComma = false;  // "1,5" reads as 1.5
  // --thousands: the character dropped between groups of three digits
  // ("1.234,5" with decimalComma), or none; ' ' stands for every blank a
  // number is grouped with (a space, U+00A0, U+202F).
  char thousands = '\0';
  bool sparse = false;        // attributes equal to zero are left out
  bool exact = false;         // white space input: numbers copied as text, not rewritten
  bool zeroBased = false;     // attributes numbered from 0
  bool zeroLabel = false;     // a label equal to zero becomes -1
  bool check = true;          // every value must be a number
  bool rowsByCount = false;   // rows cut by counting values, across lines
  labelNamer nameLabel;       // set: every label is a class name, numbered by it
  // --categorical: these columns hold categories, numbered by nameCategory
  // (set whenever they are). One attribute for each (column, value) pair,
  // after the numeric ones (one-hot), or with categoryCodes the value's code
  // at the column's place. categoryPairs: one-hot without sparse, the
  // pairs the fixed map holds, every one of them written in each row.
  std::vector<columnName> categorical;
  bool categoryCodes = false;
  categoryNamer nameCategory;
  std::int64_t categoryPairs = 0;
  // Set: told once the layout is known, of the attributes that are not
  // one-hot indicators, in index order, and of the first indicator's
  // index (the feature map).
  std::function<void(const std::vector<featureName>& names, std::int64_t firstIndicator)>
      laidOut;
  numberPath path = bestNumberPath();  // how white space numbers are decided
  byteScan scan = bestByteScan();      // how delimited lines are scanned for their fields
  std::size_t heldLineLimit = defaultHeldLineLimit;  // the longest line a row is built from
  memoryAdvice adviseHeld = nullptr;  // told of the large buffers a long line is held in
  // The lines around the table and what a missing value is.
  bool noHeader = false;         // a first line that numbers the columns is a row
  std::int64_t skipLines = 0;    // the first lines left out, whatever they hold
  char comment = 0;              // set: lines that start with it are left out
  // Set: the words read as missing instead of NA, N/A, NaN, null and ?
  // (in any case); the empty field is always missing.
  std::optional<std::vector<std::string>> missingWords;
  // A table cut at line ends into pieces, each converted on its own (on
  // other machines): columns, when set, is the header line, given apart
  // from the input, which holds rows only (header is set with it); it is
  // read and checked as a header line of the input is, and the messages
  // about it name "--columns" in place of a line. firstLineNumber is the
  // number in the whole file of the input's first line: every line a
  // message names counts from it.
  std::optional<std::string> columns;
  std::int64_t firstLineNumber = 1;
  // Threads: with jobs above 1 the lines after the first are cut into
  // blocks of whole lines of about jobBlockSize bytes, converted on jobs
  // worker threads and written in input order, with the same bytes, class
  // numbers and stop as on one thread. Rows cut by count stay on one
  // thread; a line longer than a block is converted alone, as one thread
  // does. writeBeforeRead, when set, is asked before each read of the
  // input: true (the read would wait, or the run is about to end) has every
  // row of the lines read so far written first.
  // rowsInBlocks: the output gathers rows into blocks of its own, so the
  // rows of a block of lines may go out with one write and one flush, not
  // one each.
  int jobs = 1;
  std::size_t jobBlockSize = defaultJobBlockSize;
  std::function<bool()> writeBeforeRead;
  bool rowsInBlocks = false;
  // --qid and --weight: the column of each row's query id, written "qid:N"
  // right after its label, and the column of its weight, which goes to a
  // file of its own beside the output (side_columns.h). Both leave the
  // attributes as ignored columns do.
  std::optional<columnName> qidColumn;
  std::optional<columnName> weightColumn;
  // Tests only: called on a worker thread as it takes each block, with the
  // block's number from 0 in input order, so that a test can hold a worker
  // until later blocks are handed out; a throw fails the block's first
  // line as a worker's memory running short does.
  std::function<void(std::int64_t block)> blockTaken;
};

// With weightColumn, each row carries its weight at its end, after this
// byte and before its line end, so that the weights go wherever the rows
// go (the blocks of the threads, the output's blocks) and stay in step with
// them; the writer of the output takes them off (no row can hold a NUL: a
// value with a control byte stops the run).
inline constexpr char weightMark = '\0';

// Converts a table. Character-delimited fields are copied as text (after
// the check); white space input is rewritten as number text unless exact.
conversionResult formatTable(const inputReader& input, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress = {},
                             std::size_t blockSize = inputBlockSize);
conversionResult formatTable(std::istream& inFile, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress = {},
                             std::size_t blockSize = inputBlockSize);

// The note of a conversion that completed with no row: an empty input, or
// a header alone. Every way of the command's that finds no row tells it.
std::string noRowsNote();

