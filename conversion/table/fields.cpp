#include "fields.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "numbers/number_reading.h"

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether c may be part of a blank line: white space but the LF that ends
// it, or with a character delimiter that delimiter.
inline bool isBlankLineByte(const tableInput& in, char c) {
  return c != '\n' && (isNumberSpace(c) || (!in.whiteSpace && c == in.delimiter));
}

// A byte that separates white space delimited fields: white space but LF.
inline bool isSeparator(char c) { return c != '\n' && isNumberSpace(c); }

// Moves [mark, end) to the front of the block and reads more after it,
// growing the block when [mark, end) fills it: a field is always whole in
// the block when it is read. mark and p (which lies in [mark, end]) follow
// the bytes. False at the end of the input or when the read failed.
bool readOn(tableInput& in, const char*& mark, const char*& p) {
  blockInput& input = in.block;
  if (input.ended || in.overLimit) return false;
  const auto kept = static_cast<std::size_t>(input.end - mark);
  if (kept > in.heldLimit) {
    in.overLimit = true;
    return false;
  }
  const auto offset = static_cast<std::size_t>(mark - input.block.data());
  const auto at = static_cast<std::size_t>(p - mark);
  const std::size_t needed = blockFrontRoom + kept + input.blockSize + blockPadding;
  // Room at eight times the size (but not far past the limit), so that a
  // long line is copied a few times only, each copy touching fresh memory;
  // only the bytes read are touched (the block's bytes are not zero-filled),
  // so that memory holds the line and no more.
  if (input.block.size() < needed) {
    if (input.block.capacity() < needed) {
      const std::size_t most = std::max(in.heldLimit, input.blockSize) + needed - kept;
      const std::size_t grown = std::max(needed, std::min(input.block.capacity() * 8, most));
      // A line past the size of advised buffers is given room up to the
      // limit at once, where the system allows it: only the pages read into
      // are touched, where each step of eight copied the line into fresh
      // memory again (a line of 19 MB filled 37 MB, each page cleared by
      // the system first; a line of 201 MB took 0.30 s of system time, now
      // 0.08).
      bool reserved = false;
      if (input.block.get_allocator().advise != nullptr && grown >= advisedSize && most > grown) {
        try {
          input.block.reserve(most);
          reserved = true;
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
      }
      if (!reserved) input.block.reserve(grown);
      std::fill_n(input.block.data(), blockFrontRoom, '\0');
    }
    input.block.resize(needed);
  }
  char* const first = input.block.data() + blockFrontRoom;
  if (offset != blockFrontRoom) std::memmove(first, input.block.data() + offset, kept);
  const std::size_t n = loadBlock(input, kept, input.blockSize);
  mark = first;
  p = first + at;
  return n != 0;
}

}  // namespace

bool holdWholeLine(tableInput& in, const char*& lineFeed) {
  blockInput& input = in.block;
  const char* mark = input.cur;
  std::size_t looked = 0;  // bytes of the line that hold no LF
  lineFeed = nullptr;
  for (;;) {
    lineFeed = static_cast<const char*>(
        std::memchr(mark + looked, '\n', static_cast<std::size_t>(input.end - mark) - looked));
    if (lineFeed != nullptr) break;
    looked = static_cast<std::size_t>(input.end - mark);
    const char* p = input.end;
    if (!readOn(in, mark, p)) break;
  }
  input.cur = mark;
  return !in.overLimit;
}

bool passBlankLine(tableInput& in) {
  blockInput& input = in.block;
  const char* mark = input.cur;
  const char* p = mark;
  for (;;) {
    if (p == input.end) {
      if (!readOn(in, mark, p)) {
        input.cur = p;
        return true;  // white space up to the end of the input
      }
      continue;
    }
    const char c = *p;
    if (c == '\n') {
      input.cur = p + 1;
      ++in.line;
      return true;
    }
    if (!isBlankLineByte(in, c)) break;
    ++p;
  }
  input.cur = mark;
  return false;
}

void readAhead(tableInput& in, std::size_t count, int lineEnds) {
  const char* mark = in.block.cur;
  const char* p = mark;
  const auto enough = [&] {
    const std::string_view rest(mark, static_cast<std::size_t>(in.block.end - mark));
    if (rest.size() >= count) return true;
    std::size_t at = 0;
    for (int found = 0; found < lineEnds; ++found, ++at) {
      at = rest.find('\n', at);
      if (at == std::string_view::npos) return false;
    }
    return true;
  };
  while (!enough() && readOn(in, mark, p)) {
  }
  in.block.cur = mark;
}

utf16Kind utf16At(std::string_view start) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF"))
    return utf16Kind::marked;
  const std::string_view line = start.substr(0, start.find('\n'));
  const std::size_t nul = line.find('\0');
  if (nul == std::string_view::npos) return utf16Kind::none;
  return nul % 2 == 1 ? utf16Kind::littleEndian : utf16Kind::bigEndian;
}

bool emptyTabCells(std::string_view line, std::vector<bool>& empty) {
  empty.clear();
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  bool between = false;    // an empty cell between two tabs
  bool singleTab = false;  // two values with one tab between them
  for (;;) {
    const std::size_t tab = line.find('\t');
    const std::string_view cell = line.substr(0, tab);
    const bool blank = cell.find_first_not_of(' ') == std::string_view::npos;
    singleTab = singleTab || (!blank && !empty.empty() && !empty.back());
    empty.push_back(blank);
    if (tab == std::string_view::npos) return between && singleTab;
    between = between || (blank && empty.size() > 1);
    line.remove_prefix(tab + 1);
  }
}

namespace {

// A field in double quotes at mark (its opening quote): "" inside is one
// quote, a line end inside ends it badly. On return p is just past the
// closing quote and text holds the field's text.
fieldFault readQuoted(tableInput& in, const char*& mark, const char*& p, std::string_view& text) {
  blockInput& input = in.block;
  p = mark + 1;
  bool escaped = false;  // a "" was met: the text is built in in.unquoted
  const char* piece = p;  // the start of the text not yet in in.unquoted
  for (;;) {
    if (p == input.end) {
      const auto pieceAt = static_cast<std::size_t>(piece - mark);
      if (!readOn(in, mark, p)) return fieldFault::lineEndInQuotes;
      piece = mark + pieceAt;
      continue;
    }
    const char c = *p;
    if (c == '\n') return fieldFault::lineEndInQuotes;
    if (c != '"') {
      ++p;
      continue;
    }
    // A quote: one more after it makes one quote of the text.
    if (p + 1 == input.end) {
      const auto pieceAt = static_cast<std::size_t>(piece - mark);
      if (readOn(in, mark, p)) {
        piece = mark + pieceAt;
        continue;  // the block now holds what follows the quote
      }
      piece = mark + pieceAt;
    } else if (p[1] == '"') {
      if (!escaped) in.unquoted.clear();
      escaped = true;
      in.unquoted.append(piece, static_cast<std::size_t>(p + 1 - piece));
      p += 2;
      piece = p;
      continue;
    }
    if (escaped) {
      in.unquoted.append(piece, static_cast<std::size_t>(p - piece));
      text = in.unquoted;
    } else {
      text = std::string_view(mark + 1, static_cast<std::size_t>(p - mark - 1));
    }
    ++p;
    return fieldFault::none;
  }
}

// After a field's text at p (or past a closing quote): white space, then
// the delimiter, the line end or the end of the input, which tells how the
// field ended; anything else right after a closing quote is text after it.
// Moves input.cur past what it read. Reading on moves the block, and mark
// and p with it.
fieldFault finishField(tableInput& in, const char*& mark, const char*& p, fieldEnd& end) {
  blockInput& input = in.block;
  bool passedSpace = false;
  for (;;) {
    if (p == input.end) {
      if (!readOn(in, mark, p)) {
        input.cur = p;
        end = fieldEnd::inputEnd;
        return fieldFault::none;
      }
      continue;
    }
    const char c = *p;
    if (c == '\n') {
      input.cur = p + 1;
      end = fieldEnd::lineEnd;
      return fieldFault::none;
    }
    if (!in.whiteSpace && c == in.delimiter) {
      input.cur = p + 1;
      end = fieldEnd::delimiter;
      return fieldFault::none;
    }
    if (c == '\r') {
      // A CR is white space before a LF; between two values it is the line
      // end of a file whose lines end in CR alone, which would otherwise
      // come out as one long row.
      if (p + 1 == input.end && readOn(in, mark, p)) continue;
      if (p + 1 != input.end && p[1] != '\n') {
        input.cur = p;
        return fieldFault::loneCarriageReturn;
      }
    }
    if (in.whiteSpace ? isSeparator(c) : (isBlank(c) || c == '\r')) {
      ++p;
      passedSpace = true;
      continue;
    }
    if (in.whiteSpace && passedSpace) {
      input.cur = p;
      end = fieldEnd::delimiter;
      return fieldFault::none;
    }
    input.cur = p;
    return fieldFault::textAfterQuote;
  }
}

// Passes the blanks before a field's text from input.cur on; returns where
// the text starts, with mark there too.
const char* passBlanksBefore(tableInput& in, const char*& mark) {
  blockInput& input = in.block;
  const char* p = mark;
  for (;;) {
    if (p == input.end) {
      if (!readOn(in, mark, p)) break;
      continue;
    }
    if (!(in.whiteSpace ? isSeparator(*p) : (*p == ' ' || (*p == '\t' && in.delimiter != '\t'))))
      break;
    ++p;
  }
  mark = p;
  return p;
}

// Plain text from p, up to the delimiter or the line end: p ends at what
// ended it, and the return says what that was.
fieldEnd passPlainText(tableInput& in, const char*& mark, const char*& p) {
  blockInput& input = in.block;
  for (;;) {
    if (p == input.end) {
      if (!readOn(in, mark, p)) return fieldEnd::inputEnd;
      continue;
    }
    const char c = *p;
    if (c == '\n') return fieldEnd::lineEnd;
    if (in.whiteSpace ? isSeparator(c) : c == in.delimiter) return fieldEnd::delimiter;
    ++p;
  }
}

}  // namespace

fieldFault readField(tableInput& in, fieldText& field) {
  blockInput& input = in.block;
  const char* mark = input.cur;
  const char* p = passBlanksBefore(in, mark);
  if (p != input.end && *p == '"') {
    std::string_view text;
    const fieldFault fault = readQuoted(in, mark, p, text);
    if (fault != fieldFault::none) {
      input.cur = p;
      return fault;
    }
    // What follows may need more input, which moves the block: the text is
    // kept in in.unquoted first when it lies in the block.
    if (text.data() != in.unquoted.data()) {
      in.unquoted.assign(text);
    }
    field.text = in.unquoted;
    return finishField(in, mark, p, field.end);
  }
  field.end = passPlainText(in, mark, p);
  const char* last = p;
  if (in.whiteSpace) {
    const auto size = static_cast<std::size_t>(last - mark);
    if (field.end == fieldEnd::delimiter) {
      // White space after the text may run up to the line end. Reading on
      // moves the block, and mark with it: the text is measured from mark.
      const fieldFault fault = finishField(in, mark, p, field.end);
      field.text = std::string_view(mark, size);
      return fault;
    }
    field.text = std::string_view(mark, size);
  } else {
    if (field.end != fieldEnd::delimiter) last = lineTextEnd(mark, last);
    // A CR left in the text is no line end's: lines that end in CR alone.
    if (std::memchr(mark, '\r', static_cast<std::size_t>(last - mark)) != nullptr) {
      input.cur = static_cast<const char*>(std::memchr(mark, '\r', static_cast<std::size_t>(last - mark)));
      return fieldFault::loneCarriageReturn;
    }
    while (last != mark && (last[-1] == ' ' || (last[-1] == '\t' && in.delimiter != '\t'))) --last;
    field.text = std::string_view(mark, static_cast<std::size_t>(last - mark));
  }
  input.cur = field.end == fieldEnd::inputEnd ? p : p + 1;
  return fieldFault::none;
}
