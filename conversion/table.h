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
// A row is written, with one write and a flush, once its line is complete
// and every value of it was taken: a line that stops the run writes nothing
// of itself, and the rows before it stay in the output. Memory grows with
// the longest field and the longest row, never with the input.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "number_paths.h"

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
  bool sparse = false;        // attributes equal to zero are left out
  bool exact = false;         // white space input: numbers copied as text, not rewritten
  bool zeroBased = false;     // attributes numbered from 0
  bool zeroLabel = false;     // a label equal to zero becomes -1
  bool check = true;          // every value must be a number
  bool rowsByCount = false;   // rows cut by counting values, across lines
  labelNamer nameLabel;       // set: every label is a class name, numbered by it
  numberPath path = bestNumberPath();  // how white space numbers are decided
};

// Converts a table. Character-delimited fields are copied as text (after
// the check); white space input is rewritten as number text unless exact.
conversionResult formatTable(const inputReader& input, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress = {},
                             std::size_t blockSize = inputBlockSize);
conversionResult formatTable(std::istream& inFile, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress = {},
                             std::size_t blockSize = inputBlockSize);


// Whether a number's text (isNumberText) is zero however written: every
// digit of its mantissa 0.
bool isZeroNumber(std::string_view number) noexcept;

// The first byte in [p, end) that is not a decimal digit, or end. Eight
// bytes a step where a word of them lies before end: a field of a table is
// mostly digits.
inline const char* skipDigits(const char* p, const char* end) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t highs = 0x8080808080808080u;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // A byte's high bit is set here when it is not a digit: below '0' the
      // subtraction borrows, above '9' the addition reaches 0x80, and a byte
      // of 0x80 or more has it already. A borrow or carry only moves up from
      // a non-digit, so the lowest flag is the first non-digit.
      const std::uint64_t flags =
          ((word - 0x3030303030303030u) | (word + 0x4646464646464646u) | word) & highs;
      if (flags != 0) return p + std::countr_zero(flags) / 8;
      p += 8;
    }
  }
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
  return p;
}

// The number grammar that SVM tools read, [+-]?(D+(.D*)?|.D+)([eE][+-]?D+)?:
// no inf, nan or hexadecimal. Inline: the quick way asks it of every value.
inline bool isNumberText(std::string_view text) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p != end && (*p == '+' || *p == '-')) ++p;
  const char* const integer = p;
  p = skipDigits(p, end);
  bool anyDigit = p != integer;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    p = skipDigits(p, end);
    anyDigit = anyDigit || p != fraction;
  }
  if (!anyDigit) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* const exponent = p;
    p = skipDigits(p, end);
    if (p == exponent) return false;
  }
  return p == end;
}
