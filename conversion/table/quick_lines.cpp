#include "quick_lines.h"

#include <algorithm>
#include <bit>
#include <type_traits>
#include <vector>

#include "io/row_output.h"
#include "stream/field_scan.h"
#include "side_columns.h"
#include "value_rules.h"

void prepareQuickWay(quickWay& quick, const tableRun& run, bool batchesPay) {
  const tableChoices& choices = run.choices;
  const std::int64_t columns = run.layout.columns;
  // The query id and the weight are taken the field-at-a-time way alone; a
  // categorical column's values are text, numbered as the row completes:
  // such tables go a field at a time.
  quick.enabled =
      !choices.rowsByCount && !hasSideColumns(choices) && choices.categorical.empty();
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
  // The longest run of attributes, between the few columns that are not.
  std::vector<std::size_t> others;
  for (std::size_t column = 0; column < named; ++column)
    if (quick.uses[column] != columnUse::attribute) others.push_back(column);
  if (labelColumn < count) others.push_back(labelColumn);
  std::sort(others.begin(), others.end());
  others.push_back(count);
  std::size_t from = 0;
  for (const std::size_t other : others) {
    if (other >= from && other - from > quick.plainTo - quick.plainFrom) {
      quick.plainFrom = from;
      quick.plainTo = other;
    }
    from = std::max(from, other + 1);
  }
  // quick.starts and quick.ends are sized by the scans that fill them: a
  // line decided in batches needs neither.
}

namespace {

// Whether the field of size bytes at text is a number: a sign first or
// not, digits, at most one point and a digit at least, then an exponent or
// not (e or E, a sign or not, a digit at least). Told from the field's bits
// (bit 0 for its first byte; size at most 48), with no loop over the
// field's bytes, so that no branch depends on how long the field is.
// surelyFits is set when the number is surely in the range of SVM readers
// (value_rules.h): at most 48 digits with no exponent or one of at most two
// digits.
[[gnu::always_inline]] inline bool isPlainNumber(std::uint64_t nonDigits, std::uint64_t points,
                                                 const char* text, std::size_t size,
                                                 bool& surelyFits) {
  const std::uint64_t field = (std::uint64_t{1} << size) - 1;
  nonDigits &= field;
  points &= field;
  const std::uint64_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
  const std::uint64_t others = nonDigits & ~points & ~sign;
  if (others == 0) {  // no exponent
    surelyFits = true;
    return (points & (points - 1)) == 0 && size > sign + static_cast<std::uint64_t>(points != 0);
  }
  surelyFits = false;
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
}

// The longest field told by its bits; a longer one by isNumberText.
constexpr std::size_t plainNumberLength = 48;

// What a pass over a delimited line does: take it whole (check its fields
// and build its row), check it alone, or write the row of a line already
// checked, in pieces.
enum class linePass { whole, check, write };

// How a pass ended.
enum class passEnd {
  taken,    // the line is whole in the block and every field is right
  refused,  // the line goes the field-at-a-time way
  long_,    // (whole) the row outgrew a piece: the line goes the long way
};

// The room a 64-byte step may fill: an index and a field ending at each of
// its bytes, the bytes of a field begun before it, and a short copy's
// overreach.
constexpr std::size_t stepRoom = 64 * quickIndexRoom + 2 * 64 + shortCopy;

// More room for the row being built, its bytes up to out kept; returns
// how far the row moved. (Its pointers are the caller's locals, kept in
// registers: passed by reference, they would live in memory.)
std::ptrdiff_t growRow(quickWay& quick, const char* out, std::size_t more) {
  const auto kept = static_cast<std::size_t>(out - quick.row.get());
  const std::size_t room = std::max(kept + more, quick.rowRoom * 2);
  auto grown = std::make_unique_for_overwrite<char[]>(room);
  if (quick.advise != nullptr && room >= advisedSize) quick.advise(grown.get(), room);
  std::memcpy(grown.get(), quick.row.get(), kept);
  const std::ptrdiff_t moved = grown.get() - quick.row.get();
  quick.row = std::move(grown);
  quick.rowRoom = room;
  return moved;
}

// " index:" of a column past those with index text made ahead, on a line
// of more columns than that, at out; returns the end. The index is the
// column's less a fixed offset (and the label's column, when it lies
// before), and a line's indexes only grow: their count of digits (digits,
// up to tenPower) is kept from one to the next, and the digits are two
// looked-up groups of four, as writeIndex makes them, with no branch on
// their count. Past 8 digits writeIndex writes them.
[[gnu::always_inline]] inline char* putFarIndex(char* out, std::int64_t index, std::size_t& digits,
                                                std::int64_t& tenPower) {
  if (index >= 100'000'000) {
    *out = ' ';
    return writeIndex(out + 1, index);
  }
  while (index >= tenPower) {
    ++digits;
    tenPower *= 10;
  }
  const auto number = static_cast<std::uint32_t>(index);
  const std::uint32_t high = number / 10000;
  const std::uint32_t low = number - high * 10000;
  std::uint32_t highDigits = 0;
  std::uint32_t lowDigits = 0;
  std::memcpy(&highDigits, digitQuads.data() + 4 * high, 4);
  std::memcpy(&lowDigits, digitQuads.data() + 4 * low, 4);
  const std::uint64_t all = std::uint64_t{highDigits} | std::uint64_t{lowDigits} << 32;
  *out = ' ';
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t shown = all >> (8 * (8 - digits));
    std::memcpy(out + 1, &shown, 8);
  } else {
    char bytes[8];
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>(all >> (8 * i));
    std::memcpy(out + 1, bytes + 8 - digits, digits);
  }
  out[1 + digits] = ':';
  return out + digits + 2;
}

// One pass over the line at line, whose block ends at end, 64 bytes a step:
// each step's bits (bitsAt) tell where its fields end, whether a byte of
// them sends the line the other way, and whether each attribute is a
// number; the same step builds the row, each field found as its end comes,
// with no list of field starts. A field that began in the step before is
// told from both steps' bits (one that began earlier still is longer than
// plainNumberLength). lineFeed is set to the line's LF, labelField to its
// label's field. Reads 64 bytes from each step's start, within the block
// and its padding.
//   whole  checks and builds in quick.row from pairs on (out: the row's
//          end); long_ when the row passes a piece and quick.output is set.
//   check  checks alone.
//   write  builds alone, the line known right: whenever the row passes a
//          piece it goes out (from piece on) and begins again at pairs.
template <linePass pass, auto bitsAt>
[[gnu::always_inline]] inline passEnd passLine(const tableRun& run, quickWay& quick,
                                               const char* line, const char* end, char delimiter,
                                               std::string_view& labelField, bool& labelPlain,
                                               const char*& lineFeed, char*& pairs, char*& out,
                                               const char*& piece) {
  constexpr bool check = pass != linePass::write;
  constexpr bool build = pass != linePass::check;
  const tableChoices& choices = run.choices;
  const bool refusePoints = choices.decimalComma;
  const bool sparse = choices.sparse;
  const std::size_t columns = quick.uses.size();
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  const columnUse* const uses = quick.uses.data();
  // The index texts made ahead, in locals: written through a char pointer,
  // what lies in memory would be read back after every pair.
  const char* const indexes = quick.indexes.data();
  const std::uint8_t* const indexLengths = quick.indexLengths.data();
  const std::size_t indexed = quick.indexLengths.size();
  char* rowBegin = pairs;
  char* o = out;
  const char* pieceStart = piece;
  const char* roomEnd = build ? quick.row.get() + quick.rowRoom - stepRoom : nullptr;
  const auto ended = [&](passEnd how) {
    pairs = rowBegin;
    out = o;
    piece = pieceStart;
    return how;
  };
  const auto writePiece = [&](const char* data, std::size_t size) {
    writeOut(*quick.output, data, size, false, *quick.writeError);
  };
  // The columns past those with index text and past the ignored ones the
  // layout names: their index is the column less farOffset, less one more
  // past the label.
  const rowLayout& layout = *quick.layout;
  const std::size_t farFrom = std::max(indexed, layout.ignoredBefore.size());
  const std::int64_t farOffset = layout.ignoredCount - layout.firstIndex;
  std::size_t farDigits = 1;
  std::int64_t farTenPower = 10;
  const std::size_t plainFrom = quick.plainFrom;
  const std::size_t plainSpan = quick.plainTo - quick.plainFrom;
  std::size_t column = 0;
  const char* fieldStart = line;
  std::uint64_t nonDigitsBefore = 0;
  std::uint64_t pointsBefore = 0;
  // The carries of the steps' checks from one step into the next, and
  // whether the step before was all plain.
  bool pointCarry = false;
  bool digitCarry = false;
  bool plainBefore = true;
  for (const char* step = line;; step += 64) {
    if (step >= end) return ended(passEnd::refused);  // no LF in the block
    const lineBits bits = bitsAt(step, delimiter);
    std::uint64_t stops = bits.stops;
    // Whether every field that ends in this step is a number, with no CR
    // and no exponent of more than two digits, as the step's bits alone
    // tell; then those of its fields in the run of attributes are taken
    // without a look at each. Told from the line's bytes up to its LF
    // (lineBytes), the fields' bytes (fieldBytes), their first bytes
    // (firsts) and the bytes right after an exponent's e (afterE), for all
    // its fields at once. A carry of a sum runs through the bytes of a
    // field from a bit set in it up to the next 0, its stop at the latest:
    //   fieldBytes + points: a point's carry that meets another point, a
    //     second point in the field;
    //   fieldBytes + exponents: the same for a second e, and the bytes it
    //     runs over are the exponent's, where no point may be;
    //   (non-digits but e in the field) + firsts + afterE: a carry from the
    //     field's start or from after its e through non-digits that reaches
    //     its stop or its e, a mantissa or an exponent with no digit.
    // A field begun in the step before goes on with the carries; one begun
    // in a step that was not all plain, or whose e lies in that step, is
    // looked at by itself.
    bool plainStep = !sparse && plainSpan != 0;
    std::uint64_t lineFeeds = bits.lineFeeds;
    if constexpr (check) {
      if (const auto left = static_cast<std::size_t>(end - step); left < 64) {
        const std::uint64_t inBlock = (std::uint64_t{1} << left) - 1;
        stops &= inBlock;
        lineFeeds &= inBlock;
      }
    }
    const std::uint64_t lineBytes = lineFeeds ^ (lineFeeds - 1);
    const std::uint64_t ends = stops & lineBytes;
    if constexpr (check) {
      // A quote, a blank or a control byte up to the line's LF.
      if (((bits.others | (refusePoints ? bits.points : 0)) & lineBytes) != 0)
        return ended(passEnd::refused);
      const std::uint64_t firsts = (ends << 1 | (fieldStart == step ? 1 : 0)) & lineBytes;
      const std::uint64_t fieldBytes = lineBytes & ~ends;
      const std::uint64_t points = bits.points & fieldBytes;
      const std::uint64_t exponents = bits.exponents & fieldBytes;
      const std::uint64_t afterE = exponents << 1 & lineBytes;
      const std::uint64_t nonDigits = bits.nonDigits & fieldBytes & ~exponents;
      std::uint64_t pointSum = 0;
      std::uint64_t digitSum = 0;
      const bool pointOver = __builtin_add_overflow(fieldBytes, points, &pointSum);
      const bool pointCarryOver = __builtin_add_overflow(pointSum, std::uint64_t{pointCarry}, &pointSum);
      const bool digitOver = __builtin_add_overflow(nonDigits, firsts | afterE, &digitSum);
      const bool digitCarryOver = __builtin_add_overflow(digitSum, std::uint64_t{digitCarry}, &digitSum);
      pointCarry = pointOver || pointCarryOver;
      digitCarry = digitOver || digitCarryOver;
      std::uint64_t wrong = (nonDigits & ~points & ~(bits.signs & (firsts | afterE))) |
                            (pointSum & points) | (digitSum & (ends | exponents)) |
                            (bits.returns & lineBytes);
      bool exponentOver = false;
      if (exponents != 0) {  // most steps have none: their checks are left out
        std::uint64_t exponentSum = 0;
        exponentOver = __builtin_add_overflow(fieldBytes, exponents, &exponentSum);
        const std::uint64_t inExponents = (exponentSum ^ fieldBytes) & fieldBytes & ~exponents;
        const std::uint64_t exponentDigits = inExponents & ~bits.nonDigits;
        wrong |= (exponentSum & exponents) | (inExponents & points) |
                 (exponentDigits & exponentDigits >> 1 & exponentDigits >> 2);
      }
      plainStep = plainStep && wrong == 0 && (plainBefore || fieldStart >= step);
      plainBefore = wrong == 0 && !exponentOver;
    }
    if constexpr (pass == linePass::whole) {
      if (o > roomEnd) {
        if (quick.output != nullptr && o - rowBegin > static_cast<std::ptrdiff_t>(quickPieceSize))
          return ended(passEnd::long_);
        const std::ptrdiff_t moved = growRow(quick, o, stepRoom);
        rowBegin += moved;
        o += moved;
        roomEnd = quick.row.get() + quick.rowRoom - stepRoom;
      }
    }
    // The fields of a plain step that end at a delimiter or at the LF (a
    // CR LF is left to the way below), while they are short and in the run
    // of attributes or the label's, are taken at once.
    const std::uint64_t quickEnds = plainStep ? ends & ~bits.returns : 0;
    if constexpr (pass == linePass::check) {
      // A long line's check, when every field that ends in the step would
      // be taken at once below and nothing more is done with them there:
      // no LF in it, every stop a field's quick end, every field in the run
      // of attributes and of at most shortCopy bytes (each field byte
      // within shortCopy of the stop before it, the first field counted
      // from its start). The fields are then counted, not gone through one
      // by one (a line of 2 million values: 63 of its 409 million
      // instructions).
      if (lineFeeds == 0 && stops != 0 && quickEnds == stops) {
        const auto count = static_cast<std::size_t>(std::popcount(stops));
        const auto first = static_cast<unsigned>(std::countr_zero(stops));
        const auto last = static_cast<unsigned>(63 - std::countl_zero(stops));
        std::uint64_t near = stops;  // the bytes up to shortCopy past a stop
        near |= near << 1;
        near |= near << 2;
        near |= near << 4;
        near |= near << 8;
        near |= near << 16;
        near |= near << 1;
        static_assert(shortCopy == 32);
        const std::uint64_t between =
            ((std::uint64_t{1} << last) - 1) & ~((std::uint64_t{1} << first) - 1);
        if (column - plainFrom < plainSpan && column + count - plainFrom <= plainSpan &&
            static_cast<std::size_t>(step + first - fieldStart) <= shortCopy &&
            (between & ~near) == 0) [[likely]] {
          column += count;
          fieldStart = step + last + 1;
          nonDigitsBefore = bits.nonDigits;
          pointsBefore = bits.points;
          continue;
        }
      }
    }
    if constexpr (pass == linePass::write) {
      // A piece goes out once a step begins past its size: the room after
      // it holds one step's pairs (stepRoom), and a field of the step that
      // goes out alone sends what came before it first.
      if (o - rowBegin >= static_cast<std::ptrdiff_t>(quickPieceSize)) {
        writePiece(pieceStart, static_cast<std::size_t>(o - pieceStart));
        pieceStart = o = rowBegin;
      }
    }
    while (stops != 0) {
      const auto at = static_cast<unsigned>(std::countr_zero(stops));
      const char* const stop = step + at;
      const auto size = static_cast<std::size_t>(stop - fieldStart);
      if ((quickEnds >> at & 1) != 0 && size <= shortCopy &&
          (column - plainFrom < plainSpan || column == labelColumn)) [[likely]] {
        if (column != labelColumn) [[likely]] {
          if constexpr (build) {
            if (column < indexed) {
              std::memcpy(o, indexes + column * quickIndexRoom, quickIndexRoom);
              o += indexLengths[column];
            } else if (column >= farFrom) {
              const auto place = static_cast<std::int64_t>(column);
              o = putFarIndex(o, place - farOffset - (column > labelColumn ? 1 : 0), farDigits,
                              farTenPower);
            } else {
              o = putIndex(quick, column, o);
            }
            std::memcpy(o, fieldStart, shortCopy);
            o += size;
          }
        } else {
          labelField = std::string_view(fieldStart, size);
          labelPlain = true;
        }
        ++column;
        fieldStart = stop + 1;
        stops &= stops - 1;
        if ((lineFeeds >> at & 1) != 0) {
          lineFeed = stop;
          return ended(check && column != columns ? passEnd::refused : passEnd::taken);
        }
        continue;
      }
      const char c = *stop;
      const bool lineEnds = c != delimiter;
      if constexpr (check) {
        // A CR ends the line only right before its LF (*end is 0).
        if (lineEnds && c == '\r' && stop[1] != '\n') return ended(passEnd::refused);
        if (column == columns) return ended(passEnd::refused);  // more fields than the first line
      }
      const std::string_view value(fieldStart, size);
      if (uses[column] == columnUse::attribute) {
        if constexpr (check) {
          bool surelyFits = false;
          bool plain = false;
          if (size - 1 < plainNumberLength) {  // 1 to 48 bytes
            std::uint64_t nonDigits = 0;
            std::uint64_t points = 0;
            if (fieldStart >= step) {
              const auto first = static_cast<unsigned>(fieldStart - step);
              nonDigits = bits.nonDigits >> first;
              points = bits.points >> first;
            } else {  // begun in the step before: 16 to 63 bytes into it
              const auto into = static_cast<unsigned>(fieldStart - (step - 64));
              nonDigits = nonDigitsBefore >> into | bits.nonDigits << (64 - into);
              points = pointsBefore >> into | bits.points << (64 - into);
            }
            plain = isPlainNumber(nonDigits, points, fieldStart, size, surelyFits);
          }
          if (!plain) {
            if (!isNumberText(value)) return ended(passEnd::refused);  // missing, text, a decimal comma
            surelyFits = false;
          }
          if (!surelyFits && !fitsReaders(value)) return ended(passEnd::refused);  // SVM readers refuse it
        }
        if constexpr (build) {
          if (!sparse || !isZeroText(value, false)) {
            if constexpr (pass == linePass::write) {
              if (o - rowBegin >= static_cast<std::ptrdiff_t>(quickPieceSize)) {
                writePiece(pieceStart, static_cast<std::size_t>(o - pieceStart));
                pieceStart = o = rowBegin;
              }
            }
            if (column < indexed) {
              std::memcpy(o, indexes + column * quickIndexRoom, quickIndexRoom);
              o += indexLengths[column];
            } else {
              o = putIndex(quick, column, o);
            }
            if (size <= shortCopy) [[likely]] {
              std::memcpy(o, fieldStart, shortCopy);
              o += size;
            } else if constexpr (pass == linePass::write) {
              writePiece(pieceStart, static_cast<std::size_t>(o - pieceStart));
              writePiece(fieldStart, size);
              pieceStart = o = rowBegin;
            } else {
              if (o + size > roomEnd) {
                const std::ptrdiff_t moved = growRow(quick, o, size + stepRoom);
                rowBegin += moved;
                o += moved;
                roomEnd = quick.row.get() + quick.rowRoom - stepRoom;
              }
              std::memcpy(o, fieldStart, size);
              o += size;
            }
          }
        }
      } else if (column == labelColumn) {
        labelField = value;
        labelPlain = false;
      }
      ++column;
      if (lineEnds) {
        lineFeed = c == '\r' ? stop + 1 : stop;
        // A line of fewer fields, or an empty one, goes the other way.
        if (check && (column != columns || stop == line)) return ended(passEnd::refused);
        return ended(passEnd::taken);
      }
      fieldStart = stop + 1;
      stops &= stops - 1;
    }
    nonDigitsBefore = bits.nonDigits;
    pointsBefore = bits.points;
  }
}

// The label of a line a pass took, as takeQuickLabel gives it; a label
// field that a plain step took (labelPlain: a number of at most 32 bytes,
// its exponent at most two digits, so in the readers' range) is not looked
// at again.
[[gnu::always_inline]] inline bool takeLineLabel(const tableChoices& choices,
                                                 std::string_view labelField, bool labelPlain,
                                                 std::string& number, std::string_view& label) {
  if (labelPlain && !choices.nameLabel) {
    // A label of one byte, as most are, is a digit: zero when it is '0'.
    if (labelField.size() == 1)
      label = choices.zeroLabel && labelField[0] == '0' ? std::string_view("-1") : labelField;
    else
      label = labelShown(choices, labelField, false);
    return true;
  }
  return takeQuickLabel(choices, labelField, false, nullptr, number, label);
}

// A line longer than a piece, taken the quick way without building its row
// whole: its fields are checked first, in one pass, and only then is the
// row written from the line held in the block, in pieces of quickPieceSize
// bytes, all but the last (left in [rowStart, rowEnd) for the caller's
// write and flush) at once. The line is then the one copy of the row's
// values in memory.
template <auto bitsAt, auto stopsAt>
[[gnu::always_inline]] inline bool takeLongLine(tableRun& run, tableInput& in, quickWay& quick,
                                                const char*& rowStart, const char*& rowEnd) {
  const char* const line = in.block.cur;
  std::string_view labelField;
  bool labelPlain = false;
  const char* lineFeed = nullptr;
  char* pairs = nullptr;
  char* out = nullptr;
  const char* piece = nullptr;
  if (passLine<linePass::check, bitsAt>(run, quick, line, in.block.end, in.delimiter, labelField,
                                        labelPlain, lineFeed, pairs, out, piece) != passEnd::taken)
    return false;
  std::string number;
  std::string_view label;
  if (!takeLineLabel(run.choices, labelField, labelPlain, number, label) ||
      label.size() > quickLabelRoom)
    return false;
  // Each pair fits the room after the piece (an index and a short copy), or
  // goes out by itself after the piece.
  pairs = rowPairs(quick, quickPieceSize + stepRoom);
  std::memcpy(pairs - label.size(), label.data(), label.size());
  piece = pairs - label.size();
  out = pairs;
  passLine<linePass::write, stopsAt>(run, quick, line, in.block.end, in.delimiter, labelField,
                                    labelPlain, lineFeed, pairs, out, piece);
  *out++ = '\n';
  rowStart = piece;
  rowEnd = out;
  in.block.cur = lineFeed + 1;
  ++in.line;
  return true;
}

// The short lines' pass of takeQuickLine with the steps' bits from bitsAt:
// long_ when the line goes the long way (takeLongLine).
template <auto bitsAt>
[[gnu::always_inline]] inline passEnd takeDelimitedLine(tableRun& run, tableInput& in,
                                                        quickWay& quick, const char*& rowStart,
                                                        const char*& rowEnd) {
  const char* const line = in.block.cur;
  // A line held whole is known: one longer than a piece goes the long way
  // at once.
  if (quick.lineFeed != nullptr && quick.output != nullptr &&
      static_cast<std::size_t>(quick.lineFeed - line) > quickPieceSize)
    return passEnd::long_;
  std::string_view labelField;
  bool labelPlain = false;
  const char* lineFeed = nullptr;
  char* pairs = rowPairs(quick, 2 * stepRoom);
  char* out = pairs;
  const char* piece = nullptr;
  const passEnd ended = passLine<linePass::whole, bitsAt>(run, quick, line, in.block.end,
                                                          in.delimiter, labelField, labelPlain,
                                                          lineFeed, pairs, out, piece);
  if (ended != passEnd::taken) return ended;
  std::string number;
  std::string_view label;
  if (!takeLineLabel(run.choices, labelField, labelPlain, number, label) ||
      !finishQuickRow(label, pairs, out, lineFeed, in, rowStart, rowEnd))
    return passEnd::refused;
  return passEnd::taken;
}

passEnd takeShortLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                      const char*& rowEnd) {
  return takeDelimitedLine<lineBitsIn64>(run, in, quick, rowStart, rowEnd);
}
bool takeLongLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                  const char*& rowEnd) {
  return takeLongLine<lineBitsIn64, lineStopsIn64>(run, in, quick, rowStart, rowEnd);
}

#if DELIM2SVM_X86_PATHS
[[DELIM2SVM_AVX2_TARGET]] passEnd takeShortLineAvx2(tableRun& run, tableInput& in,
                                                    quickWay& quick, const char*& rowStart,
                                                    const char*& rowEnd) {
  return takeDelimitedLine<lineBitsIn64Avx2>(run, in, quick, rowStart, rowEnd);
}
[[DELIM2SVM_AVX2_TARGET]] bool takeLongLineAvx2(tableRun& run, tableInput& in, quickWay& quick,
                                                const char*& rowStart, const char*& rowEnd) {
  return takeLongLine<lineBitsIn64Avx2, lineStopsIn64Avx2>(run, in, quick, rowStart, rowEnd);
}
#endif

}  // namespace

bool takeQuickLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                   const char*& rowEnd) {
#if DELIM2SVM_X86_PATHS
  if (run.choices.scan == byteScan::avx2) {
    const passEnd ended = takeShortLineAvx2(run, in, quick, rowStart, rowEnd);
    return ended == passEnd::long_ ? takeLongLineAvx2(run, in, quick, rowStart, rowEnd)
                                   : ended == passEnd::taken;
  }
#endif
  const passEnd ended = takeShortLine(run, in, quick, rowStart, rowEnd);
  return ended == passEnd::long_ ? takeLongLine(run, in, quick, rowStart, rowEnd)
                                 : ended == passEnd::taken;
}
