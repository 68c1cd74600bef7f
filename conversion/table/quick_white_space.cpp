// The quick lines of white space input (quick_lines.h): in batches of the
// vector number path while they pay off, else a value at a time.
#include <algorithm>
#include <bit>

#include "quick_lines.h"
#include "value_rules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// The bytes of a 16-byte step that the field reader takes for white space
// but a quick line may not hold: a quote, a CR, a VT or a FF.
[[gnu::always_inline]] inline unsigned otherSpaceBits(__m128i bytes) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i verticalTab = _mm_set1_epi8('\v');
  const __m128i formFeed = _mm_set1_epi8('\f');
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, carriageReturn)),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, verticalTab), _mm_cmpeq_epi8(bytes, formFeed)))));
}

// The pairs of the line [line, line + length) decided in batches, at out,
// and the label's token in label. False when the line must go another way:
// a count that is off, a field of 64 bytes or more, a value that is no
// number, other text after the last field.
[[gnu::always_inline]] inline bool takeBatches(const tableRun& run, quickWay& quick,
                                               const char* line, std::size_t length,
                                               const char* lineFeed, char*& out,
                                               decidedToken& label) {
  const std::size_t columns = quick.uses.size();
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  decidedToken batch[tokenBatchSize];
  bool paysOff = true;
  std::size_t column = 0;
  const char* at = line;
  while (column < columns) {
    const int count = quick.decideBatch(at, lineFeed + 1, batch);
    if (count == 0) return false;  // fewer fields, or one of 64 bytes or more
    paysOff = paysOff && batchPaysOff(batch, count);
    for (int i = 0; i < count; ++i, ++column) {
      if (column == columns) return false;  // a longer line
      const decidedToken& token = batch[i];
      if (quick.uses[column] != columnUse::attribute) {
        if (column == labelColumn) label = token;
        continue;
      }
      char* const mark = out;
      out = putIndex(quick, column, out);
      char* const value = out;
      if (token.length != 0) {
        std::memcpy(out, token.text, numberTextRoom);
        out += token.length;
      } else if (!rewriteNumber(token.start, static_cast<std::size_t>(token.end - token.start),
                                out, out)) {
        return false;
      }
      const std::string_view written(value, static_cast<std::size_t>(out - value));
      if (!writtenFits(written)) return false;  // a number SVM readers refuse
      if (leavesOut(run.choices, written, true)) out = mark;
    }
    at = batch[count - 1].end;
  }
  // Only blanks after the last field.
  const char* const lineEnd = line + length;
  while (at != lineEnd && (*at == ' ' || *at == '\t')) ++at;
  if (at != lineEnd) return false;
  if (!paysOff) quick.portableLeft = portableRun;
  return true;
}

// The quick way through a plain line of white space input on a vector path
// (numbers rewritten, at least fewestBatchedValues columns): the batch
// decider finds the fields and decides their numbers, 16 at a time, and the
// row is built as the batches come. False, with nothing read, when the line
// must go another way: a quote, a CR, VT or FF in it, or what takeBatches
// does not take. A batch that does not pay off (batchPaysOff) sends the
// next portableRun values (whole lines) the portable way.
bool takeBatchedWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick,
                               const char*& rowStart, const char*& rowEnd) {
  const char* const line = in.block.cur;
  const char* lineFeed = nullptr;
  const std::size_t length = wholeLineAt(in.block, quick, lineFeed);
  if (length == 0 || length > quickLineLength) return false;
  for (std::size_t offset = 0; offset < length; offset += 16) {
    unsigned others = otherSpaceBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + offset)));
    if (length - offset < 16) others &= (1u << (length - offset)) - 1;
    if (others != 0) return false;
  }
  const std::size_t room =
      quickLabelRoom + quick.uses.size() * (quickIndexRoom + numberTextRoom) + length;
  char* const pairs = rowPairs(quick, room);
  char* out = pairs;
  decidedToken labelToken{};
  if (!takeBatches(run, quick, line, length, lineFeed, out, labelToken)) return false;

  const std::string_view field(labelToken.start,
                               static_cast<std::size_t>(labelToken.end - labelToken.start));
  char labelRoom[quickLabelRoom];
  std::string number;
  std::string_view label;
  if (!takeQuickLabel(run.choices, field, true, labelRoom, number, label)) return false;
  return finishQuickRow(label, pairs, out, lineFeed, in, rowStart, rowEnd);
}

// Where the values of the line [line, line + length) start and end, in
// quick.starts and quick.ends, and how many there are in fields: a start
// is a byte that is not a blank after one that is (or the line's start),
// an end a blank after one that is not; the bytes past the line count as
// blanks. The bytes may be a window of a long line that ends before a
// blank. False when the line must go another way: a quote, a CR, VT or FF
// in it, or more values than most.
[[gnu::always_inline]] inline bool findWhiteSpaceFields(quickWay& quick, const char* line,
                                                        std::size_t length, std::size_t most,
                                                        std::size_t& fields) {
  const std::size_t room = std::min(most, length + 1) + 1;
  if (quick.starts.size() < room) {
    quick.starts.resize(room);
    quick.ends.resize(room);
  }
  std::uint32_t* const starts = quick.starts.data();
  std::uint32_t* const ends = quick.ends.data();
  fields = 0;
  std::size_t fieldEnds = 0;
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  unsigned blankBefore = 1;
  for (std::size_t offset = 0; offset < length; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + offset));
    auto blanks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab))));
    unsigned others = otherSpaceBits(bytes);
    if (length - offset < 16) {
      const unsigned inLine = (1u << (length - offset)) - 1;
      blanks |= ~inLine & 0xFFFFu;
      others &= inLine;
    }
    if (others != 0) return false;
    const unsigned before = (blanks << 1 | blankBefore) & 0xFFFFu;
    unsigned startBits = ~blanks & before & 0xFFFFu;
    unsigned endBits = blanks & ~before & 0xFFFFu;
    blankBefore = blanks >> 15 & 1;
    while (startBits != 0) {
      if (fields == most) return false;  // a longer line
      starts[fields++] =
          static_cast<std::uint32_t>(offset + static_cast<std::size_t>(std::countr_zero(startBits)));
      startBits &= startBits - 1;
    }
    while (endBits != 0) {
      ends[fieldEnds++] =
          static_cast<std::uint32_t>(offset + static_cast<std::size_t>(std::countr_zero(endBits)));
      endBits &= endBits - 1;
    }
  }
  if (fieldEnds < fields) ends[fieldEnds++] = static_cast<std::uint32_t>(length);
  return true;
}

// The length of the window of a long line that starts at at and ends at
// lineEnd: up to the first blank from quickWindowSize bytes on, or the rest
// of the line.
std::size_t blankWindowLength(const char* at, const char* lineEnd) {
  const auto left = static_cast<std::size_t>(lineEnd - at);
  if (left <= quickWindowSize) return left;
  const char* cut = at + quickWindowSize;
  while (cut != lineEnd && !isBlank(*cut)) ++cut;
  return static_cast<std::size_t>(cut - at);
}

// Whether the line [line, line + length) holds a quote, a CR, VT or FF,
// 16 bytes a step.
[[gnu::always_inline]] inline bool holdsOtherSpace(const char* line, std::size_t length) {
  for (std::size_t offset = 0; offset < length; offset += 16) {
    unsigned others =
        otherSpaceBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + offset)));
    if (length - offset < 16) others &= (1u << (length - offset)) - 1;
    if (others != 0) return true;
  }
  return false;
}

// The end of the field at at: its first blank, or lineEnd.
[[gnu::always_inline]] inline const char* fieldEnd(const char* at, const char* lineEnd) {
  while (at != lineEnd && !isBlank(*at)) ++at;
  return at;
}

// The quick way through a plain line of white space input whose numbers
// are rewritten, as takeQuickWhiteSpaceLine below takes it, but without
// finding the fields first: each value is decided where it starts, and
// the decider's end is its field's end when a blank or the line's end
// follows it (else the field is read from its double, or sends the line
// the other way). One pass over the bytes: the field starts and ends that
// the scan below stores cost the mix about a sixth of the line's
// instructions.
bool takeDecidedWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick,
                               const char*& rowStart, const char*& rowEnd) {
  const tableChoices& choices = run.choices;
  const char* const line = in.block.cur;
  const char* lineFeed = nullptr;
  const std::size_t length = wholeLineAt(in.block, quick, lineFeed);
  if (length == 0 || length > quickLineLength || holdsOtherSpace(line, length)) return false;
  const std::size_t columns = quick.uses.size();
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  const std::size_t room = quickLabelRoom + columns * (quickIndexRoom + numberTextRoom) + length;
  char* const pairs = rowPairs(quick, room);
  char* out = pairs;
  std::string_view field;
  const char* const lineEnd = line + length;
  const char* at = line;
  for (std::size_t column = 0; column < columns; ++column) {
    while (at != lineEnd && isBlank(*at)) ++at;
    if (at == lineEnd) return false;  // fewer values
    if (quick.uses[column] != columnUse::attribute) {
      const char* const end = fieldEnd(at, lineEnd);
      if (column == labelColumn) field = std::string_view(at, static_cast<std::size_t>(end - at));
      at = end;
      continue;
    }
    char* const mark = out;
    out = putIndex(quick, column, out);
    char* textEnd = nullptr;
    const char* end = decideNumberText(at, out, textEnd);
    if (end == nullptr || (end != lineEnd && !isBlank(*end))) [[unlikely]] {
      // Not decided from its digits, or no number: read whole.
      end = fieldEnd(at, lineEnd);
      if (!numberTextOf(at, static_cast<std::size_t>(end - at), out, textEnd)) return false;
    }
    at = end;
    const std::string_view written(out, static_cast<std::size_t>(textEnd - out));
    // A number SVM readers refuse goes the other way, which tells it.
    if (!writtenFits(written)) return false;
    out = textEnd;
    if (leavesOut(choices, written, true)) out = mark;
  }
  while (at != lineEnd && isBlank(*at)) ++at;
  if (at != lineEnd) return false;  // more values

  char labelRoom[quickLabelRoom];
  std::string number;
  std::string_view label;
  if (!takeQuickLabel(choices, field, true, labelRoom, number, label)) return false;
  return finishQuickRow(label, pairs, out, lineFeed, in, rowStart, rowEnd);
}

// The quick way through a plain line of white space input: spaces and tabs
// between the values, no quote, no other white space, the count right and
// every value a number. Each value is rewritten straight from its digits
// where decideNumberText takes it (it reads on past the token, within the
// block and its padding), else from its double; with -x it is copied.
bool takeQuickWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick,
                             const char*& rowStart, const char*& rowEnd) {
  const tableChoices& choices = run.choices;
  const char* const line = in.block.cur;
  const char* lineFeed = nullptr;
  const std::size_t length = wholeLineAt(in.block, quick, lineFeed);
  if (length == 0 || length > quickLineLength) return false;
  const std::size_t columns = quick.uses.size();
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);

  const bool rewrite = rewritesNumbers(choices);
  const std::size_t room = quickLabelRoom + columns * (quickIndexRoom + numberTextRoom) + length;
  char* const pairs = rowPairs(quick, room);
  char* out = pairs;
  // A window at a time (a line within quickWindowSize is one), so that
  // the starts and ends of a long line's fields stay few and in the cache.
  std::string_view field;
  std::size_t column = 0;
  const char* const lineEnd = line + length;
  for (const char* window = line;;) {
    const std::size_t windowSize = blankWindowLength(window, lineEnd);
    std::size_t found = 0;
    if (!findWhiteSpaceFields(quick, window, windowSize, columns - column, found)) return false;
    const std::uint32_t* const starts = quick.starts.data();
    const std::uint32_t* const ends = quick.ends.data();
    for (std::size_t place = 0; place < found; ++place, ++column) {
      const char* const text = window + starts[place];
      const std::size_t size = ends[place] - starts[place];
      if (quick.uses[column] != columnUse::attribute) {
        if (column == labelColumn) field = std::string_view(text, size);
        continue;
      }
      char* const mark = out;
      out = putIndex(quick, column, out);
      // The value's text, rewritten or copied; no number sends the line on.
      char* textEnd = out + size;
      if (rewrite) {
        if (!rewriteNumber(text, size, out, textEnd)) return false;
      } else {
        if (!isNumberText(std::string_view(text, size))) return false;
        std::memcpy(out, text, size);
      }
      const std::string_view written(out, static_cast<std::size_t>(textEnd - out));
      // A number SVM readers refuse goes the other way, which tells it.
      if (rewrite ? !writtenFits(written) : !fitsReaders(written)) return false;
      out = textEnd;
      if (leavesOut(choices, written, rewrite)) out = mark;
    }
    if (window + windowSize == lineEnd) break;
    window += windowSize;
  }
  if (column != columns) return false;

  char labelRoom[quickLabelRoom];
  std::string number;
  std::string_view label;
  if (!takeQuickLabel(choices, field, rewrite, labelRoom, number, label)) return false;
  return finishQuickRow(label, pairs, out, lineFeed, in, rowStart, rowEnd);
}
#endif

}  // namespace

bool takeWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                        const char*& rowEnd) {
#if defined(__SSE2__)
  if (run.choices.decimalComma) {
    // A point under the decimal comma is told by the other way.
    const char* lineFeed = nullptr;
    const std::size_t length = wholeLineAt(in.block, quick, lineFeed);
    if (std::memchr(in.block.cur, '.', length) != nullptr) return false;
  }
  if (quick.decideBatch != nullptr) {
    if (quick.portableLeft == 0) {
      if (takeBatchedWhiteSpaceLine(run, in, quick, rowStart, rowEnd)) return true;
    } else {
      quick.portableLeft -= static_cast<int>(
          std::min(static_cast<std::size_t>(quick.portableLeft), quick.uses.size()));
    }
  }
  if (!rewritesNumbers(run.choices))
    return takeQuickWhiteSpaceLine(run, in, quick, rowStart, rowEnd);
  return takeDecidedWhiteSpaceLine(run, in, quick, rowStart, rowEnd);
#else
  (void)run;
  (void)in;
  (void)quick;
  (void)rowStart;
  (void)rowEnd;
  return false;
#endif
}
