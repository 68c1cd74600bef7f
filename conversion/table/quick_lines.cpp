#include "quick_lines.h"

#include <bit>
#include <type_traits>

#include "io/row_output.h"
#include "value_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void prepareQuickWay(quickWay& quick, const tableRun& run, bool batchesPay) {
  const tableChoices& choices = run.choices;
  const std::int64_t columns = run.layout.columns;
  quick.enabled = !choices.rowsByCount;
  quick.advise = choices.adviseHeld;
  // A missing word that is a number (-999) is told only the other way.
  if (choices.missingWords)
    for (const std::string& word : *choices.missingWords)
      if (isNumberText(word)) quick.enabled = false;
  if (!quick.enabled) return;
  if (!choices.exact && batchesPay && columns >= fewestBatchedValues)
    quick.decideBatch = batchDeciderFor(choices.path);
  const auto count = static_cast<std::size_t>(columns);
  const std::size_t indexed = std::min(count, quickIndexedColumns);
  quick.layout = &run.layout;
  // Every column an attribute, then the few that are not (as useOf tells
  // them, the label before an ignored column): a call of useOf for each of
  // 2 million columns took 3 ms.
  quick.uses.assign(count, columnUse::attribute);
  const std::size_t named = std::min(count, run.layout.ignored.size());
  for (std::size_t column = 0; column < named; ++column)
    if (run.layout.ignored[column]) quick.uses[column] = columnUse::ignored;
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  if (labelColumn < count) quick.uses[labelColumn] = columnUse::label;
  quick.indexes.assign(indexed * quickIndexRoom, ' ');
  quick.indexLengths.assign(indexed, 0);
  for (std::size_t column = 0; column < indexed; ++column) {
    const auto place = static_cast<std::int64_t>(column);
    if (quick.uses[column] != columnUse::attribute) continue;
    char* const text = quick.indexes.data() + column * quickIndexRoom;
    quick.indexLengths[column] =
        static_cast<std::uint8_t>(writeIndex(text + 1, indexOf(run.layout, place)) - text);
  }
  // quick.starts and quick.ends are sized by the scans that fill them: a
  // line decided in batches needs neither.
}

namespace {

// Whether the field of size bytes at text, byte start of the line, is a
// number: a sign first or not, digits, at most one point and a digit at
// least, then an exponent or not (e or E, a sign or not, a digit at least).
// Told from the line's bits, with no loop over the field's bytes, so that
// no branch depends on how long the field is; a field of more than 48
// bytes (or a build without SSE2) is told by isNumberText instead.
// surelyFits is set when the number is surely in the range of SVM readers
// (value_rules.h): at most 48 digits with no exponent or one of at most two
// digits.
inline bool isPlainNumber(const quickWay& quick, std::uint32_t start, const char* text,
                          std::size_t size, bool& surelyFits) {
  surelyFits = false;
#if defined(__SSE2__)
  if (size == 0 || size > 48) return false;
  const std::size_t entry = start / 16;
  const unsigned shift = start % 16;
  std::uint64_t nonDigits;
  std::uint64_t points;
  std::memcpy(&nonDigits, quick.nonDigits.data() + entry, 8);
  std::memcpy(&points, quick.points.data() + entry, 8);
  const std::uint64_t field = (std::uint64_t{1} << size) - 1;
  nonDigits = nonDigits >> shift & field;
  points = points >> shift & field;
  const std::uint64_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
  const std::uint64_t others = nonDigits & ~points & ~sign;
  if (others == 0) {  // no exponent
    surelyFits = true;
    return (points & (points - 1)) == 0 && size > sign + static_cast<std::uint64_t>(points != 0);
  }
  // The first other byte must start the exponent; the mantissa before it
  // follows the rule above, and after it come a sign or not and digits.
  const auto e = static_cast<unsigned>(std::countr_zero(others));
  if ((text[e] | 0x20) != 'e') return false;
  const std::uint64_t mantissa = (std::uint64_t{1} << e) - 1;
  if ((points & ~mantissa) != 0 || (points & (points - 1)) != 0 ||
      e <= sign + static_cast<std::uint64_t>(points != 0))
    return false;
  const std::size_t rest = size - e - 1;
  const std::uint64_t exponentSign =
      rest != 0 && (text[e + 1] == '-' || text[e + 1] == '+') ? 1 : 0;
  surelyFits = rest <= exponentSign + 2;
  return (others >> e >> 1 & ~exponentSign) == 0 && rest > exponentSign;
#else
  (void)quick;
  (void)start;
  (void)text;
  (void)size;
  return false;
#endif
}

// Where the fields of the line [line, line + length) start, in
// quick.starts (and one more past the last), their count in fields, with
// the bits of its digits and points for isPlainNumber; false when the line
// must go the field-at-a-time way: a quote, a blank or another control
// byte (but a tab that is the delimiter), or more fields than most. The
// bytes may be a window of a long line, from a field's start to a
// delimiter (left out). The steps read up to 15 bytes past them, within
// the block and its padding. Its length is the SSE2 scan beside the plain
// loop of a build without SSE2: one scan, whole. With refusePoints
// (--decimal-comma) a point sends the line the other way too. With
// justStarts, bytes already checked: the starts alone, no bits.
template <bool justStarts = false>
[[gnu::always_inline]] inline bool findQuickFields(const tableInput& in, quickWay& quick,
                                                   const char* line, std::size_t length,
                                                   bool refusePoints, std::size_t most,
                                                   std::size_t& fields) {
  const std::size_t room = std::min(most, length + 1) + 1;
  if (quick.starts.size() < room) quick.starts.resize(room);
  std::uint32_t* const starts = quick.starts.data();
  fields = 1;
  starts[0] = 0;
#if defined(__SSE2__)
  const __m128i delimiter = _mm_set1_epi8(in.delimiter);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i point = _mm_set1_epi8('.');
  const __m128i belowZero = _mm_set1_epi8('0' - 1);
  const __m128i aboveNine = _mm_set1_epi8('9' + 1);
  const std::size_t entries = length / 16 + 4;
  if (quick.nonDigits.size() < entries) {
    quick.nonDigits.resize(entries);
    quick.points.resize(entries);
  }
  std::uint16_t* const nonDigits = quick.nonDigits.data();
  std::uint16_t* const points = quick.points.data();
  for (std::size_t offset = 0; offset < length; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + offset));
    if constexpr (justStarts) {
      auto delimiters = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiter)));
      if (length - offset < 16) delimiters &= (1u << (length - offset)) - 1;
      while (delimiters != 0) {
        if (fields == most) return false;
        starts[fields++] = static_cast<std::uint32_t>(
            offset + static_cast<std::size_t>(std::countr_zero(delimiters)) + 1);
        delimiters &= delimiters - 1;
      }
      continue;
    }
    // Bytes of 0x80 and more are negative here, so below '0' too.
    const __m128i digits =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, belowZero), _mm_cmplt_epi8(bytes, aboveNine));
    nonDigits[offset / 16] = static_cast<std::uint16_t>(~_mm_movemask_epi8(digits));
    points[offset / 16] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, point)));
    auto delimiters = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiter)));
    // A quote, a blank or any other control byte (a CR, a VT, a NUL ...)
    // sends the line the other way, but a tab that is the delimiter.
    const __m128i controlOrSpace = _mm_cmpeq_epi8(_mm_min_epu8(bytes, space), bytes);
    auto others = static_cast<unsigned>(
                      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), controlOrSpace))) &
                  ~delimiters;
    if (refusePoints) others |= points[offset / 16];
    if (length - offset < 16) {
      const unsigned inLine = (1u << (length - offset)) - 1;
      delimiters &= inLine;
      others &= inLine;
    }
    if (others != 0) return false;
    while (delimiters != 0) {
      if (fields == most) return false;  // a longer line
      starts[fields++] = static_cast<std::uint32_t>(offset + static_cast<std::size_t>(std::countr_zero(delimiters)) + 1);
      delimiters &= delimiters - 1;
    }
  }
#else
  for (std::size_t offset = 0; offset < length; ++offset) {
    const char c = line[offset];
    if (c == in.delimiter) {
      if (fields == most) return false;
      starts[fields++] = static_cast<std::uint32_t>(offset + 1);
    } else if (c == '"' || static_cast<unsigned char>(c) <= ' ' || (refusePoints && c == '.')) {
      return false;
    }
  }
#endif
  starts[fields] = static_cast<std::uint32_t>(length + 1);
  return true;
}

// The length of the window of the line that starts at at and ends at
// lineEnd (quickWindowSize).
std::size_t windowLength(const char* at, const char* lineEnd, char delimiter) {
  const auto left = static_cast<std::size_t>(lineEnd - at);
  if (left <= quickWindowSize) return left;
  const auto* const cut =
      static_cast<const char*>(std::memchr(at + quickWindowSize, delimiter, left - quickWindowSize));
  return cut != nullptr ? static_cast<std::size_t>(cut - at) : left;
}

// Whether the fields of a window, found fields from column first on, are
// numbers that SVM readers take where they are attributes; the label's
// field is kept in label when the window holds it.
bool checkQuickWindow(const tableRun& run, const quickWay& quick, const char* window,
                      std::size_t first, std::size_t found, std::string_view& label) {
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  const std::uint32_t* const starts = quick.starts.data();
  for (std::size_t field = 0; field < found; ++field) {
    const char* const text = window + starts[field];
    const std::size_t size = starts[field + 1] - 1 - starts[field];
    const std::string_view value(text, size);
    if (quick.uses[first + field] != columnUse::attribute) {
      if (first + field == labelColumn) label = value;
      continue;
    }
    bool surelyFits = false;
    if (!isPlainNumber(quick, starts[field], text, size, surelyFits)) {
      if (!isNumberText(value)) return false;  // missing, text, a decimal comma
      surelyFits = false;
    }
    if (!surelyFits && !fitsReaders(value)) return false;  // a number SVM readers refuse
  }
  return true;
}

// A line longer than a piece, taken the quick way without building its row:
// its values are checked first, a window at a time, and only then is the
// row written from the line held in the block, window after window, in
// pieces of quickPieceSize bytes, all but the last (left in [rowStart,
// rowEnd) for the caller's write and flush) at once. The line is then the
// one copy of the row's values in memory.
bool streamQuickLine(tableRun& run, tableInput& in, quickWay& quick, const char* line,
                     std::size_t length, const char* lineFeed, const char*& rowStart,
                     const char*& rowEnd) {
  const tableChoices& choices = run.choices;
  const std::size_t columns = quick.uses.size();
  const char* const lineEnd = line + length;
  // Each window from a field's start; after the last, the line's end.
  const auto eachWindow = [&](auto justStarts, const auto& take) {
    std::size_t column = 0;
    for (const char* at = line;;) {
      const std::size_t size = windowLength(at, lineEnd, in.delimiter);
      std::size_t found = 0;
      if (column == columns ||
          !findQuickFields<decltype(justStarts)::value>(in, quick, at, size,
                                                        choices.decimalComma, columns - column,
                                                        found) ||
          !take(at, column, found))
        return false;
      column += found;
      if (at + size == lineEnd) return column == columns;
      at += size + 1;
    }
  };
  std::string_view labelField;
  if (!eachWindow(std::false_type{}, [&](const char* window, std::size_t first, std::size_t found) {
        return checkQuickWindow(run, quick, window, first, found, labelField);
      }))
    return false;
  std::string number;
  std::string_view label;
  if (!takeQuickLabel(choices, labelField, false, nullptr, number, label) ||
      label.size() > quickLabelRoom)
    return false;

  // Each pair fits the room after the piece (an index and a short copy), or
  // goes out by itself after the piece.
  char* const pairs = rowPairs(quick, quickPieceSize + quickIndexRoom + shortCopy);
  std::memcpy(pairs - label.size(), label.data(), label.size());
  const char* piece = pairs - label.size();
  char* out = pairs;
  const auto writePiece = [&](const char* data, std::size_t size) {
    writeOut(*quick.output, data, size, false, *quick.writeError);
  };
  // The second time the bytes are known to be right: their starts alone.
  eachWindow(std::true_type{}, [&](const char* window, std::size_t first, std::size_t found) {
    const std::uint32_t* const starts = quick.starts.data();
    for (std::size_t field = 0; field < found; ++field) {
      const std::size_t column = first + field;
      if (quick.uses[column] != columnUse::attribute) continue;
      const char* const text = window + starts[field];
      const std::size_t size = starts[field + 1] - 1 - starts[field];
      if (leavesOut(choices, std::string_view(text, size), false)) continue;
      if (out - pairs >= static_cast<std::ptrdiff_t>(quickPieceSize)) {
        writePiece(piece, static_cast<std::size_t>(out - piece));
        piece = out = pairs;
      }
      out = putIndex(quick, column, out);
      if (size <= shortCopy) {
        std::memcpy(out, text, shortCopy);
        out += size;
      } else {
        writePiece(piece, static_cast<std::size_t>(out - piece));
        writePiece(text, size);
        piece = out = pairs;
      }
    }
    return true;
  });
  *out++ = '\n';
  rowStart = piece;
  rowEnd = out;
  in.block.cur = lineFeed + 1;
  ++in.line;
  return true;
}

}  // namespace

bool takeQuickLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                   const char*& rowEnd) {
  const tableChoices& choices = run.choices;
  const char* const line = in.block.cur;
  const char* lineFeed = nullptr;
  const std::size_t length = wholeLineAt(in.block, quick, lineFeed);
  if (length == 0 || length > quickLineLength) return false;
  if (length > quickPieceSize && quick.output != nullptr)
    return streamQuickLine(run, in, quick, line, length, lineFeed, rowStart, rowEnd);
  const std::size_t columns = quick.uses.size();
  std::size_t found = 0;
  if (!findQuickFields(in, quick, line, length, choices.decimalComma, columns, found) ||
      found != columns)
    return false;
  const std::uint32_t* const starts = quick.starts.data();

  // The pairs: every value a number, each copied with one fixed-size copy
  // when short (reading past it, within the block and its padding).
  const std::size_t room = quickLabelRoom + length + columns * quickIndexRoom + shortCopy;
  char* const pairs = rowPairs(quick, room);
  char* out = pairs;
  for (std::size_t column = 0; column < columns; ++column) {
    if (quick.uses[column] != columnUse::attribute) continue;
    const char* const text = line + starts[column];
    const std::size_t size = starts[column + 1] - 1 - starts[column];
    const std::string_view value(text, size);
    bool surelyFits = false;
    if (!isPlainNumber(quick, starts[column], text, size, surelyFits)) {
      if (!isNumberText(value)) return false;  // missing, text, a decimal comma
      surelyFits = false;
    }
    if (!surelyFits && !fitsReaders(value)) return false;  // a number SVM readers refuse
    if (leavesOut(choices, value, false)) continue;
    out = putIndex(quick, column, out);
    if (size <= shortCopy) {
      std::memcpy(out, text, shortCopy);
    } else {
      std::memcpy(out, text, size);
    }
    out += size;
  }

  // The label, in the room before the pairs.
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  const std::string_view field(line + starts[labelColumn],
                               starts[labelColumn + 1] - 1 - starts[labelColumn]);
  std::string number;
  std::string_view label;
  if (!takeQuickLabel(choices, field, false, nullptr, number, label)) return false;
  return finishQuickRow(label, pairs, out, lineFeed, in, rowStart, rowEnd);
}
