#include "table.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "number_reading.h"
#include "number_text.h"
#include "number_token.h"
#include "split_number.h"
#include "streaming.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How a field ended.
enum class fieldEnd {
  delimiter,  // another field of the line follows
  lineEnd,    // the line ended after it
  inputEnd,   // the input ended after it (or failed)
};

// What a read of a field gave: its text, valid until the next read.
struct fieldText {
  std::string_view text;
  fieldEnd end = fieldEnd::delimiter;
};

// A field that breaks the table's form.
enum class fieldFault {
  none,
  lineEndInQuotes,
  textAfterQuote,
  loneCarriageReturn,  // white space input: a CR that no LF follows
};

// The input side of a table: the block, the line being read, and the text of
// a quoted field with its "" made one quote.
struct tableInput {
  blockInput block;
  char delimiter;   // with a character delimiter
  bool whiteSpace;  // fields separated by white space instead
  std::int64_t line = 1;
  std::string unquoted;
};

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A byte that separates white space delimited fields: white space but LF.
inline bool isSeparator(char c) { return c != '\n' && isNumberSpace(c); }

// Moves [mark, end) to the front of the block and reads more after it,
// growing the block when [mark, end) fills it: a field is always whole in
// the block when it is read. mark and p (which lies in [mark, end]) follow
// the bytes. False at the end of the input or when the read failed.
bool readOn(tableInput& in, const char*& mark, const char*& p) {
  blockInput& input = in.block;
  if (input.ended) return false;
  const auto kept = static_cast<std::size_t>(input.end - mark);
  const auto offset = static_cast<std::size_t>(mark - input.block.data());
  const auto at = static_cast<std::size_t>(p - mark);
  const std::size_t needed = blockFrontRoom + kept + input.blockSize + blockPadding;
  if (input.block.size() < needed) input.block.resize(std::max(needed, input.block.size() * 2));
  char* const first = input.block.data() + blockFrontRoom;
  std::memmove(first, input.block.data() + offset, kept);
  const std::size_t n = loadBlock(input, kept, input.blockSize);
  mark = first;
  p = first + at;
  return n != 0;
}

// Whether the input has no byte left; reads on when the block is used up.
bool inputDone(tableInput& in) {
  blockInput& input = in.block;
  return input.cur == input.end && !refill(input);
}

// A line of nothing but white space at input.cur is passed over, with its
// line end; returns true then. Otherwise input.cur stays where it was (with
// white space delimited input it moves past the leading white space).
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
    if (!isNumberSpace(c)) break;
    ++p;
  }
  input.cur = in.whiteSpace ? p : mark;
  return false;
}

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
    if (in.whiteSpace && c == '\r') {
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

// Reads the field at input.cur, which is not at a line end of a line that
// has no more fields. Character delimited: spaces and tabs around it are
// dropped (not the delimiter itself), and so is a CR before the line end.
fieldFault readField(tableInput& in, fieldText& field) {
  blockInput& input = in.block;
  const char* mark = input.cur;
  const char* p = mark;
  // Blanks before the text.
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
  // Plain text, up to the delimiter or the line end.
  for (;;) {
    if (p == input.end) {
      if (!readOn(in, mark, p)) {
        field.end = fieldEnd::inputEnd;
        break;
      }
      continue;
    }
    const char c = *p;
    if (c == '\n') {
      field.end = fieldEnd::lineEnd;
      break;
    }
    if (in.whiteSpace ? isSeparator(c) : c == in.delimiter) {
      field.end = fieldEnd::delimiter;
      break;
    }
    ++p;
  }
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
    if (field.end != fieldEnd::delimiter && last != mark && last[-1] == '\r') --last;
    while (last != mark && (last[-1] == ' ' || (last[-1] == '\t' && in.delimiter != '\t'))) --last;
    field.text = std::string_view(mark, static_cast<std::size_t>(last - mark));
  }
  input.cur = field.end == fieldEnd::inputEnd ? p : p + 1;
  return fieldFault::none;
}

// Missing values: an empty field, NA, N/A, NaN, null and ?, in any case.
bool isMissing(std::string_view text) {
  if (text.empty() || text == "?") return true;
  if (text.size() > 4 || (text[0] | 0x20) != 'n') return false;  // a number, nearly always
  char lower[4];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    lower[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  const std::string_view word(lower, text.size());
  return word == "na" || word == "n/a" || word == "nan" || word == "null";
}

// What a column is for.
enum class columnUse : std::uint8_t { attribute, label, ignored };

// The layout of a row, known once the first line is read.
struct rowLayout {
  std::int64_t columns = 0;      // values a row holds, ignored ones included
  std::int64_t labelColumn = 0;  // from 0
  // Up to the last ignored column (columns the user named, within the
  // first line): whether each is ignored, and how many are before it. The
  // label is told by its number alone, so that a label column far out (the
  // last of a count given) takes no memory.
  std::vector<bool> ignored;
  std::vector<std::int64_t> ignoredBefore;
  std::int64_t ignoredCount = 0;
  std::int64_t firstIndex = 1;  // the index of an attribute in column 0
};

columnUse useOf(const rowLayout& layout, std::int64_t column) {
  if (column == layout.labelColumn) return columnUse::label;
  return column < static_cast<std::int64_t>(layout.ignored.size()) &&
                 layout.ignored[static_cast<std::size_t>(column)]
             ? columnUse::ignored
             : columnUse::attribute;
}

// The index of the attribute in a column: the columns before it, less the
// label and the ignored ones among them.
std::int64_t indexOf(const rowLayout& layout, std::int64_t column) {
  const std::int64_t ignoredBefore =
      column < static_cast<std::int64_t>(layout.ignoredBefore.size())
          ? layout.ignoredBefore[static_cast<std::size_t>(column)]
          : layout.ignoredCount;
  return layout.firstIndex + column - ignoredBefore - (column > layout.labelColumn ? 1 : 0);
}

std::string counted(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The state of a conversion: the row being built and where it stands.
struct tableRun {
  const tableChoices& choices;
  rowLayout layout;
  std::string label;       // the row's label text, as written (or its name)
  std::string pairs;       // " index:value" for each attribute written
  std::string fault;       // the first stop of the current line, while its values are counted
  std::string scratch;     // a field with its decimal comma made a point
  std::string otherDelimiter;  // one the first line holds, as a hint ("-d ';'")
};

// The value of a field as a number's text, with the decimal comma made a
// point; returns whether it is a number, and zero.
bool readsAsNumber(tableRun& run, std::string_view& text, bool& zero) {
  if (isNumberText(text)) {
    zero = isZeroNumber(text);
    return true;
  }
  if (run.choices.decimalComma && text.find(',') != std::string_view::npos) {
    run.scratch.assign(text);
    std::replace(run.scratch.begin(), run.scratch.end(), ',', '.');
    if (isNumberText(run.scratch)) {
      text = run.scratch;
      zero = isZeroNumber(text);
      return true;
    }
  }
  return false;
}

std::string at(std::int64_t line, std::int64_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ": ";
}

// A field that --no-check copies must not break the row: no blank (a blank
// separates pairs, a line end rows), no other control byte (the readers of
// the format refuse them), no ':' (it separates index and value) and no '#'
// (the rest of the row would be read as a comment).
bool breaksRow(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f' || c == ':' || c == '#') return true;
  return false;
}

// Appends the number text of a value at the end of out: the text itself
// when it is copied, else the value rewritten with six significant digits.
// False when the rewrite finds it out of range of the doubles.
bool appendValue(std::string_view text, bool rewrite, std::string& out, bool& zero) {
  if (!rewrite) {
    out.append(text);
    return true;
  }
  // The common token straight from its digits, as the space/tab conversion
  // takes it (decideNumberText reads on past the token: it is copied into a
  // buffer of zeros first); any other by reading its double.
  constexpr std::size_t quickTokenLength = 40;
  if (text.size() <= quickTokenLength) {
    char token[quickTokenLength + 24] = {};
    std::memcpy(token, text.data(), text.size());
    char digits[numberTextRoom];
    char* textEnd = nullptr;
    if (decideNumberText(token, digits, textEnd) == token + text.size()) {
      zero = textEnd - digits == 1 && digits[0] == '0';
      out.append(digits, static_cast<std::size_t>(textEnd - digits));
      return true;
    }
  }
  double value = 0;
  const auto [ptr, error] = readNumber(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || ptr != text.data() + text.size()) return false;
  zero = value == 0;
  char digits[maxNumberTextLength];
  out.append(digits, writeNumberText(digits, value));
  return true;
}

// A delimiter other than the one given that a text holds, as a hint for a
// line that does not read: "-d ';'", or empty. A blank inside a field of
// character delimited input hints at -d s.
std::string otherDelimiter(const tableChoices& choices, std::string_view text) {
  const bool whiteSpace = choices.separator == fieldSeparator::whiteSpace;
  const std::pair<char, const char*> candidates[] = {
      {'\t', "-d tab"}, {';', "-d ';'"}, {',', "-d c"}, {'|', "-d '|'"}, {' ', "-d s"}};
  for (const auto& [character, option] : candidates) {
    if (!whiteSpace && character == choices.delimiter) continue;
    if (whiteSpace && (character == '\t' || character == ' ')) continue;
    if (character == ',' && choices.decimalComma) continue;  // in the numbers
    if (text.find(character) != std::string_view::npos) return option;
  }
  return {};
}

std::string otherDelimiter(const tableChoices& choices, const std::vector<std::string>& fields) {
  for (const std::string& field : fields) {
    const std::string option = otherDelimiter(choices, field);
    if (!option.empty()) return option;
  }
  return {};
}

// The second line of a message about a value that is not a number: what
// would most likely make it read.
std::string notANumberHint(const tableRun& run, std::string_view text, std::int64_t column) {
  const tableChoices& choices = run.choices;
  if (!choices.decimalComma && text.find(',') != std::string_view::npos &&
      !(choices.separator == fieldSeparator::character && choices.delimiter == ',')) {
    std::string pointed(text);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (isNumberText(pointed)) return "if the comma is a decimal point, add --decimal-comma";
  }
  const std::string other = otherDelimiter(choices, text);
  if (!other.empty()) return "if the values are separated by another character, give " + other;
  if (useOf(run.layout, column) == columnUse::label)
    return "if the labels are class names, add --label-map FILE";
  const std::string number = std::to_string(column + 1);
  const std::string place = column + 1 == run.layout.columns ? "last" : number;
  return "if column " + number + " holds the class names, give --label " + place +
         " --label-map FILE; --ignore " + number + " leaves it out";
}

// Takes one value of the row: column is its place in the row (from 0).
// Returns false with run.fault set when the value stops the run.
bool takeValue(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column) {
  const tableChoices& choices = run.choices;
  const columnUse use = useOf(run.layout, column);
  if (use == columnUse::ignored) return true;
  const bool rewrite = choices.separator == fieldSeparator::whiteSpace && !choices.exact;
  if (isMissing(text)) {
    if (use == columnUse::label) {
      run.fault = at(line, column) + "the label is missing; every row needs its class label";
      return false;
    }
    if (choices.skipMissing) return true;
    run.fault = at(line, column) +
                (text.empty() ? std::string("empty value")
                              : "missing value \"" + shownField(text) + "\"") +
                "; add --missing=skip to leave such values out";
    return false;
  }
  if (use == columnUse::label && choices.nameLabel) {
    run.label.assign(text);  // numbered when the row is complete
    return true;
  }
  bool zero = false;
  std::string_view number = text;
  bool isNumber = readsAsNumber(run, number, zero);
  if (!isNumber) {
    if (choices.check) {
      run.fault = at(line, column) + "\"" + shownField(text) + "\" is not a number\n" +
                  notANumberHint(run, text, column);
      return false;
    }
    if (breaksRow(text)) {
      run.fault = at(line, column) + "\"" + shownField(text) +
                  "\" holds a blank, a control character, a ':' or a '#', which a row cannot "
                  "hold";
      return false;
    }
  }
  const bool isLabel = use == columnUse::label;
  std::string& out = isLabel ? run.label : run.pairs;
  if (isLabel) out.clear();
  const std::size_t start = out.size();
  if (!isLabel) {
    out += ' ';
    char index[maxIndexLength + 1];
    out.append(index, static_cast<std::size_t>(writeIndex(index, indexOf(run.layout, column)) - index));
  }
  if (!appendValue(number, isNumber && rewrite, out, zero)) {
    out.resize(start);
    run.fault = at(line, column) + "\"" + shownField(text) +
                "\" is out of the range of doubles\nadd -x to copy such numbers as they are";
    return false;
  }
  if (!isNumber) zero = false;
  if (isLabel) {
    if (choices.zeroLabel && zero) out = "-1";
  } else if (choices.sparse && zero) {
    out.resize(start);
  }
  return true;
}

std::string expectedText(const rowLayout& layout) {
  const std::int64_t attributes = layout.columns - 1 - layout.ignoredCount;
  std::string text = "expected " + std::to_string(layout.columns) + " (a label";
  if (layout.ignoredCount == 0) return text + " and " + counted(attributes, "attribute)", "attributes)");
  return text + ", " + counted(attributes, "attribute", "attributes") + " and " +
         counted(layout.ignoredCount, "ignored column)", "ignored columns)");
}

std::string countMessage(const tableRun& run, std::int64_t line, std::int64_t found) {
  std::string message = "line " + std::to_string(line) + " has " +
                        counted(found, "value", "values") + "; " + expectedText(run.layout) + "\n";
  if (!run.otherDelimiter.empty()) {
    message += "the first line holds another delimiter: if it separates the values, give " +
               run.otherDelimiter;
  } else if (run.choices.separator == fieldSeparator::whiteSpace) {
    message += "if empty cells lie between tabs, use -d tab";
  } else if (run.choices.attributes) {
    message += "leave -n out to take the count from the first line";
  } else {
    message +=
        "the count comes from the first line; a field that holds the delimiter must be in double "
        "quotes";
  }
  return message;
}

std::string faultMessage(fieldFault fault, std::int64_t line, std::int64_t column) {
  switch (fault) {
    case fieldFault::lineEndInQuotes:
      return at(line, column) + "the line ends inside double quotes";
    case fieldFault::textAfterQuote:
      return at(line, column) + "text after the closing double quote";
    case fieldFault::loneCarriageReturn:
    case fieldFault::none:
      break;
  }
  return "line " + std::to_string(line) +
         " ends in a CR with no LF after it, as lines of old Mac files do\n"
         "give the file LF line ends first, for example with tr '\\r' '\\n'";
}

// A column named on the command line, as a column from 0 of a first line of
// the given names (empty without a header). Sets problem when it names none.
std::int64_t columnOf(const columnName& name, const std::vector<std::string>& names,
                      std::int64_t columns, bool byCount, std::int64_t line, const char* option,
                      std::string& problem) {
  if (name.number != 0) {
    if (name.number <= columns) return name.number - 1;
    problem = (byCount ? "a row has " + counted(columns, "value", "values")
                       : "line " + std::to_string(line) + " has " +
                             counted(columns, "column", "columns")) +
              "; " + option + " " + std::to_string(name.number) + " names none";
    return -1;
  }
  const auto found = std::find(names.begin(), names.end(), name.name);
  if (found != names.end()) return found - names.begin();
  problem = "line " + std::to_string(line) + " names no column \"" + shownField(name.name) +
            "\" (" + option + ")";
  return -1;
}

// The layout of the rows from the first line: its fields (the header's
// names with a header). Returns an empty string, or the stop message.
std::string layOut(tableRun& run, const std::vector<std::string>& first, std::int64_t line) {
  const tableChoices& choices = run.choices;
  rowLayout& layout = run.layout;
  const auto found = static_cast<std::int64_t>(first.size());
  const std::vector<std::string> noNames;
  const std::vector<std::string>& names = choices.header ? first : noNames;
  std::string problem;
  // The columns a number may name: a line's, or with rows cut by count and
  // a count given, a row's (at most; an ignored column named twice counts
  // once).
  const std::int64_t reach =
      choices.rowsByCount && choices.attributes
          ? *choices.attributes + 1 + static_cast<std::int64_t>(choices.ignored.size())
          : found;
  const bool byCount = choices.rowsByCount && choices.attributes;

  std::vector<std::int64_t> ignored;
  for (const columnName& name : choices.ignored) {
    const std::int64_t column = columnOf(name, names, reach, byCount, line, "--ignore", problem);
    if (column < 0) return problem;
    if (std::find(ignored.begin(), ignored.end(), column) == ignored.end()) ignored.push_back(column);
  }
  layout.ignoredCount = static_cast<std::int64_t>(ignored.size());
  layout.columns = choices.attributes ? *choices.attributes + 1 + layout.ignoredCount : found;
  if (layout.columns < 1) return "line " + std::to_string(line) + " has no column for the label";

  std::int64_t label = 0;
  switch (choices.label) {
    case labelPlace::first:
      // The first column not left out.
      while (std::find(ignored.begin(), ignored.end(), label) != ignored.end()) ++label;
      break;
    case labelPlace::last:
      label = layout.columns - 1;
      while (label > 0 && std::find(ignored.begin(), ignored.end(), label) != ignored.end()) --label;
      break;
    case labelPlace::named:
      label = columnOf(choices.labelColumn, names, reach, byCount, line, "--label", problem);
      if (label < 0) return problem;
      break;
  }
  for (const std::int64_t column : ignored) {
    if (column >= layout.columns) {
      return "a row has " + counted(layout.columns, "value", "values") + "; --ignore " +
             std::to_string(column + 1) + " names none";
    }
  }
  if (label >= layout.columns ||
      std::find(ignored.begin(), ignored.end(), label) != ignored.end()) {
    return "line " + std::to_string(line) + ": no column is left for the label (--ignore)";
  }
  layout.labelColumn = label;

  // A header whose first name is empty: the index column that pandas writes
  // unless told not to. Taken as data it would give every row a wrong label
  // or a wrong first attribute.
  const bool labelNamedFirst = choices.label == labelPlace::named &&
                               choices.labelColumn.number == 1;
  if (choices.header && !first.empty() && first[0].empty() &&
      std::find(ignored.begin(), ignored.end(), 0) == ignored.end() && !labelNamedFirst) {
    return "line " + std::to_string(line) +
           ": column 1 has no name, as the index column of a pandas export\n"
           "add --ignore 1 to leave it out";
  }

  std::int64_t lastIgnored = -1;
  for (const std::int64_t column : ignored) lastIgnored = std::max(lastIgnored, column);
  layout.ignored.assign(static_cast<std::size_t>(lastIgnored + 1), false);
  for (const std::int64_t column : ignored) layout.ignored[static_cast<std::size_t>(column)] = true;
  layout.ignoredBefore.assign(static_cast<std::size_t>(lastIgnored + 1), 0);
  for (std::size_t column = 1; column < layout.ignoredBefore.size(); ++column)
    layout.ignoredBefore[column] = layout.ignoredBefore[column - 1] + (layout.ignored[column - 1] ? 1 : 0);
  layout.firstIndex = choices.zeroBased ? 0 : 1;
  return {};
}

// A first line that gives no attribute at all: nearly always a wrong
// delimiter, every line one field. It is converted only when -n 0 says so.
std::string noAttributeMessage(const tableRun& run, std::int64_t line) {
  std::string message = "line " + std::to_string(line) + " has no attribute, only the label" +
                        (run.layout.ignoredCount != 0 ? " and ignored columns" : "") +
                        "; give -n 0 if that is right";
  if (!run.otherDelimiter.empty())
    message += "\nif its values are separated by another character, give " + run.otherDelimiter;
  return message;
}

// A header line of numbers that do not number the columns (0, 1, 2 ... or
// 1, 2, 3 ..., as pandas writes for a table without names, after an empty
// first name or not) is a row, which --header would leave out.
bool headerIsARow(const std::vector<std::string>& names) {
  std::vector<std::string_view> numbers;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i == 0 && names[i].empty()) continue;
    if (!isNumberText(names[i])) return false;
    numbers.push_back(names[i]);
  }
  if (numbers.empty()) return false;
  for (const int first : {0, 1}) {
    bool numbering = true;
    for (std::size_t i = 0; i < numbers.size() && numbering; ++i)
      numbering = numbers[i] == std::to_string(first + static_cast<int>(i));
    if (numbering) return false;
  }
  return true;
}

// The first line's fields are all numbers (or missing), but the label when
// it is a name and the ignored columns: else it names the columns.
bool firstLineIsNumbers(tableRun& run, const std::vector<std::string>& fields) {
  for (std::size_t column = 0; column < fields.size(); ++column) {
    const auto place = static_cast<std::int64_t>(column);
    if (place >= run.layout.columns && !run.choices.rowsByCount) break;
    const std::int64_t inRow = run.choices.rowsByCount ? place % run.layout.columns : place;
    const columnUse use = useOf(run.layout, inRow);
    if (use == columnUse::ignored || (use == columnUse::label && run.choices.nameLabel)) continue;
    std::string_view text = fields[column];
    bool zero = false;
    if (!isMissing(text) && !readsAsNumber(run, text, zero)) return false;
  }
  return true;
}


// The quick way through a line of a character delimited table that is
// plain, as nearly every line is: whole in the block, no quote, no blank,
// no CR but before the line end, the count right and every value kept a
// number. It is found with 16 bytes a step, and the row is built in one
// buffer, the label in room kept before the pairs. Any other line goes the
// field-at-a-time way, which tells what is wrong with it.
struct quickWay {
  bool enabled = false;
  std::vector<columnUse> uses;          // the use of every column
  std::vector<char> indexes;            // " index:" of every column, quickIndexRoom bytes each
  std::vector<std::uint8_t> indexLengths;
  std::vector<std::uint32_t> starts;    // where each field of the line starts, and one more
  std::vector<std::uint32_t> ends;      // white space input: where each field ends
  // One bit a byte of the line, 16 bytes an entry: the bytes that are not
  // digits, and the points among them (with 3 entries to spare after the
  // line, so that a field's 64 bits are read in one load).
  std::vector<std::uint16_t> nonDigits;
  std::vector<std::uint16_t> points;
  std::vector<char> row;                // quickLabelRoom bytes, then the pairs
  batchDecider decideBatch = nullptr;   // white space numbers rewritten on a vector path
  int portableLeft = 0;                 // values to decide one at a time before a batch
};

inline constexpr std::size_t quickIndexRoom = 16;  // " ", 10 digits, ":"
inline constexpr std::size_t quickLabelRoom = 64;  // a longer label goes the other way
inline constexpr std::int64_t quickColumns = std::int64_t{1} << 16;

void prepareQuickWay(quickWay& quick, const tableRun& run, bool batchesPay) {
  const tableChoices& choices = run.choices;
  const std::int64_t columns = run.layout.columns;
  quick.enabled = !choices.rowsByCount && columns <= quickColumns;
  if (!quick.enabled) return;
  if (!choices.exact && batchesPay && columns >= fewestBatchedValues)
    quick.decideBatch = batchDeciderFor(choices.path);
  const auto count = static_cast<std::size_t>(columns);
  quick.uses.resize(count);
  quick.indexes.assign(count * quickIndexRoom, ' ');
  quick.indexLengths.assign(count, 0);
  for (std::size_t column = 0; column < count; ++column) {
    const auto place = static_cast<std::int64_t>(column);
    quick.uses[column] = useOf(run.layout, place);
    if (quick.uses[column] != columnUse::attribute) continue;
    char* const text = quick.indexes.data() + column * quickIndexRoom;
    quick.indexLengths[column] =
        static_cast<std::uint8_t>(writeIndex(text + 1, indexOf(run.layout, place)) - text);
  }
  quick.starts.resize(count + 1);
  quick.ends.resize(count + 1);
}

// The length of the line at input.cur without its line end (LF, or CR LF)
// when the line lies whole in the block, with lineFeed set to its LF; 0
// when it does not, or is empty: either goes the field-at-a-time way.
std::size_t wholeLineAt(const blockInput& input, const char*& lineFeed) {
  const char* const line = input.cur;
  lineFeed =
      static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(input.end - line)));
  if (lineFeed == nullptr) return 0;
  const char* lineEnd = lineFeed;
  if (lineEnd != line && lineEnd[-1] == '\r') --lineEnd;
  return static_cast<std::size_t>(lineEnd - line);
}

// Ends a line taken the quick way: its label in the room kept before the
// pairs, [pairs, out), and the line end after them make the row
// [rowStart, rowEnd), and the input moves past the line. False, with
// nothing read, when the label is longer than its room.
inline bool finishQuickRow(std::string_view label, char* pairs, char* out, const char* lineFeed,
                           tableInput& in, const char*& rowStart, const char*& rowEnd) {
  if (label.size() > quickLabelRoom) return false;
  std::memcpy(pairs - label.size(), label.data(), label.size());
  *out++ = '\n';
  rowStart = pairs - label.size();
  rowEnd = out;
  in.block.cur = lineFeed + 1;
  ++in.line;
  return true;
}

// The number text of the number [text, text + size) at out (numberTextRoom
// bytes), straight from its digits where decideNumberText takes it (it
// reads on past the token, within the block and its padding), else from its
// double; false when it is no number.
inline bool rewriteNumber(const char* text, std::size_t size, char* out, char*& textEnd) {
  if (decideNumberText(text, out, textEnd) == text + size) return true;
  double number = 0;
  const auto [ptr, error] = readNumber(text, text + size, number);
  if (error != std::errc{} || ptr != text + size) return false;
  textEnd = writeNumberText(out, number);
  return true;
}

// The quick way through a plain line of white space input on a vector path
// (numbers rewritten, at least fewestBatchedValues columns): the batch
// decider finds the fields and decides their numbers, 16 at a time, and the
// row is built as the batches come. False, with nothing read, when the line
// must go another way: a quote, a CR, VT or FF in it, a count that is off,
// a field of 64 bytes or more, a value that is no number. A batch that does
// not pay off (batchPaysOff) sends the next portableRun values (whole lines)
// the portable way.
bool takeBatchedWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick,
                               const char*& rowStart, const char*& rowEnd) {
#if defined(__SSE2__)
  const tableChoices& choices = run.choices;
  blockInput& input = in.block;
  const char* const line = input.cur;
  const char* lineFeed = nullptr;
  const std::size_t length = wholeLineAt(input, lineFeed);
  if (length == 0) return false;

  // What the decider would take for white space but the line's fields may
  // not hold.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i verticalTab = _mm_set1_epi8('\v');
  const __m128i formFeed = _mm_set1_epi8('\f');
  for (std::size_t offset = 0; offset < length; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + offset));
    auto others = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, carriageReturn)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, verticalTab), _mm_cmpeq_epi8(bytes, formFeed)))));
    if (length - offset < 16) others &= (1u << (length - offset)) - 1;
    if (others != 0) return false;
  }

  const std::size_t columns = quick.uses.size();
  const std::size_t room = quickLabelRoom + columns * (quickIndexRoom + numberTextRoom) + length;
  if (quick.row.size() < room) quick.row.resize(room);
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  char* const pairs = quick.row.data() + quickLabelRoom;
  char* out = pairs;
  decidedToken batch[tokenBatchSize];
  decidedToken label{};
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
      std::memcpy(out, quick.indexes.data() + column * quickIndexRoom, quickIndexRoom);
      out += quick.indexLengths[column];
      if (token.length != 0) {
        std::memcpy(out, token.text, numberTextRoom);
        out += token.length;
      } else if (!rewriteNumber(token.start, static_cast<std::size_t>(token.end - token.start),
                                out, out)) {
        return false;
      }
      if (choices.sparse && out - mark == quick.indexLengths[column] + 1 && out[-1] == '0')
        out = mark;
    }
    at = batch[count - 1].end;
  }
  // Only blanks after the last field.
  const char* const lineEnd = line + length;
  while (at != lineEnd && (*at == ' ' || *at == '\t')) ++at;
  if (at != lineEnd) return false;
  if (!paysOff) quick.portableLeft = portableRun;

  const std::size_t labelSize = static_cast<std::size_t>(label.end - label.start);
  std::string number;
  char labelText[quickLabelRoom];
  std::string_view labelTaken;
  if (choices.nameLabel) {
    const std::string_view name(label.start, labelSize);
    std::string failure;
    if (isMissing(name) || !choices.nameLabel(name, number, failure)) return false;
    labelTaken = number;
  } else {
    if (labelSize > quickLabelRoom - numberTextRoom) return false;
    char* labelEnd = labelText + label.length;
    if (label.length != 0) {
      std::memcpy(labelText, label.text, label.length);
    } else if (!rewriteNumber(label.start, labelSize, labelText, labelEnd)) {
      return false;
    }
    labelTaken = std::string_view(labelText, static_cast<std::size_t>(labelEnd - labelText));
    if (choices.zeroLabel && labelTaken == "0") labelTaken = "-1";
  }
  return finishQuickRow(labelTaken, pairs, out, lineFeed, in, rowStart, rowEnd);
#else
  (void)run;
  (void)in;
  (void)quick;
  (void)rowStart;
  (void)rowEnd;
  return false;
#endif
}

// The quick way through a plain line of white space input: spaces and tabs
// between the values, no quote, no other white space, the count right and
// every value a number. Each value is rewritten straight from its digits
// where decideNumberText takes it (it reads on past the token, within the
// block and its padding), else from its double; with -x it is copied.
bool takeQuickWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick,
                             const char*& rowStart, const char*& rowEnd) {
#if defined(__SSE2__)
  const tableChoices& choices = run.choices;
  blockInput& input = in.block;
  const char* const line = input.cur;
  const char* lineFeed = nullptr;
  const std::size_t length = wholeLineAt(input, lineFeed);
  if (length == 0) return false;

  // Where the values start and end: a start is a byte that is not a blank
  // after one that is (or the line's start), an end a blank after one that
  // is not; the bytes past the line count as blanks.
  const std::size_t columns = quick.uses.size();
  std::uint32_t* const starts = quick.starts.data();
  std::uint32_t* const ends = quick.ends.data();
  std::size_t fields = 0;
  std::size_t fieldEnds = 0;
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i verticalTab = _mm_set1_epi8('\v');
  const __m128i formFeed = _mm_set1_epi8('\f');
  unsigned blankBefore = 1;
  for (std::size_t offset = 0; offset < length; offset += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + offset));
    auto blanks = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab))));
    auto others = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, carriageReturn)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, verticalTab), _mm_cmpeq_epi8(bytes, formFeed)))));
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
      if (fields == columns) return false;  // a longer line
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
  if (fields != columns) return false;

  const bool rewrite = !choices.exact;
  const std::size_t room = quickLabelRoom + columns * (quickIndexRoom + numberTextRoom) + length;
  if (quick.row.size() < room) quick.row.resize(room);
  // A value's text at out, rewritten or copied; false when it is no number.
  auto value = [&](std::size_t column, char* out, char*& textEnd) {
    const char* const text = line + starts[column];
    const std::size_t size = ends[column] - starts[column];
    if (!rewrite) {
      if (!isNumberText(std::string_view(text, size))) return false;
      std::memcpy(out, text, size);
      textEnd = out + size;
      return true;
    }
    return rewriteNumber(text, size, out, textEnd);
  };

  char* const pairs = quick.row.data() + quickLabelRoom;
  char* out = pairs;
  for (std::size_t column = 0; column < columns; ++column) {
    if (quick.uses[column] != columnUse::attribute) continue;
    char* const mark = out;
    std::memcpy(out, quick.indexes.data() + column * quickIndexRoom, quickIndexRoom);
    out += quick.indexLengths[column];
    char* textEnd = nullptr;
    if (!value(column, out, textEnd)) return false;
    const std::string_view written(out, static_cast<std::size_t>(textEnd - out));
    out = textEnd;
    if (choices.sparse && (rewrite ? written == "0" : isZeroNumber(written))) out = mark;
  }

  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  char label[quickLabelRoom];
  char* labelEnd = nullptr;
  std::string number;
  std::string_view labelText;
  if (choices.nameLabel) {
    const std::string_view name(line + starts[labelColumn], ends[labelColumn] - starts[labelColumn]);
    std::string failure;
    if (isMissing(name) || !choices.nameLabel(name, number, failure)) return false;
    labelText = number;
  } else {
    if (ends[labelColumn] - starts[labelColumn] > quickLabelRoom - numberTextRoom) return false;
    if (!value(labelColumn, label, labelEnd)) return false;
    labelText = std::string_view(label, static_cast<std::size_t>(labelEnd - label));
    if (choices.zeroLabel && (rewrite ? labelText == "0" : isZeroNumber(labelText))) labelText = "-1";
  }
  return finishQuickRow(labelText, pairs, out, lineFeed, in, rowStart, rowEnd);
#else
  (void)run;
  (void)in;
  (void)quick;
  (void)rowStart;
  (void)rowEnd;
  return false;
#endif
}

// A plain white space line the quick way: in batches on a vector path
// while they pay off, else (and when the batches cannot take the line) a
// value at a time.
bool takeWhiteSpaceLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                        const char*& rowEnd) {
  if (quick.decideBatch != nullptr) {
    if (quick.portableLeft == 0) {
      if (takeBatchedWhiteSpaceLine(run, in, quick, rowStart, rowEnd)) return true;
    } else {
      quick.portableLeft -= static_cast<int>(
          std::min(static_cast<std::size_t>(quick.portableLeft), quick.uses.size()));
    }
  }
  return takeQuickWhiteSpaceLine(run, in, quick, rowStart, rowEnd);
}

// Whether the field of size bytes at text, byte start of the line, is a
// number: a sign first or not, digits, at most one point and a digit at
// least, then an exponent or not (e or E, a sign or not, a digit at least).
// Told from the line's bits, with no loop over the field's bytes, so that
// no branch depends on how long the field is; a field of more than 48
// bytes (or a build without SSE2) is told by isNumberText instead.
inline bool isPlainNumber(const quickWay& quick, std::uint32_t start, const char* text,
                          std::size_t size) {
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
  if (others == 0)  // no exponent
    return (points & (points - 1)) == 0 && size > sign + static_cast<std::uint64_t>(points != 0);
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
  return (others >> e >> 1 & ~exponentSign) == 0 && rest > exponentSign;
#else
  (void)quick;
  (void)start;
  (void)text;
  (void)size;
  return false;
#endif
}

// Takes the line at input.cur the quick way and builds its row in
// [rowStart, rowEnd); false, with nothing read, when the line must go the
// other way.
bool takeQuickLine(tableRun& run, tableInput& in, quickWay& quick, const char*& rowStart,
                   const char*& rowEnd) {
  const tableChoices& choices = run.choices;
  blockInput& input = in.block;
  const char* const line = input.cur;
  const char* lineFeed = nullptr;
  const std::size_t length = wholeLineAt(input, lineFeed);
  if (length == 0) return false;

  // Where the fields start. The steps read up to 15 bytes past the line,
  // within the block and its padding.
  const std::size_t columns = quick.uses.size();
  std::uint32_t* const starts = quick.starts.data();
  std::size_t fields = 1;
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
    if (length - offset < 16) {
      const unsigned inLine = (1u << (length - offset)) - 1;
      delimiters &= inLine;
      others &= inLine;
    }
    if (others != 0) return false;
    while (delimiters != 0) {
      if (fields == columns) return false;  // a longer line
      starts[fields++] = static_cast<std::uint32_t>(offset + static_cast<std::size_t>(std::countr_zero(delimiters)) + 1);
      delimiters &= delimiters - 1;
    }
  }
#else
  for (std::size_t offset = 0; offset < length; ++offset) {
    const char c = line[offset];
    if (c == in.delimiter) {
      if (fields == columns) return false;
      starts[fields++] = static_cast<std::uint32_t>(offset + 1);
    } else if (c == '"' || static_cast<unsigned char>(c) <= ' ') {
      return false;
    }
  }
#endif
  if (fields != columns) return false;
  starts[fields] = static_cast<std::uint32_t>(length + 1);

  // The pairs: every value a number, each copied with one fixed-size copy
  // when short (reading past it, within the block and its padding).
  const std::size_t room = quickLabelRoom + length + columns * quickIndexRoom + shortCopy;
  if (quick.row.size() < room) quick.row.resize(room);
  char* const pairs = quick.row.data() + quickLabelRoom;
  char* out = pairs;
  for (std::size_t column = 0; column < columns; ++column) {
    if (quick.uses[column] != columnUse::attribute) continue;
    const char* const text = line + starts[column];
    const std::size_t size = starts[column + 1] - 1 - starts[column];
    const std::string_view value(text, size);
    if (!isPlainNumber(quick, starts[column], text, size) && !isNumberText(value))
      return false;  // missing, text, a decimal comma
    if (choices.sparse && isZeroNumber(value)) continue;
    std::memcpy(out, quick.indexes.data() + column * quickIndexRoom, quickIndexRoom);
    out += quick.indexLengths[column];
    if (size <= shortCopy) {
      std::memcpy(out, text, shortCopy);
    } else {
      std::memcpy(out, text, size);
    }
    out += size;
  }

  // The label, in the room before the pairs.
  const auto labelColumn = static_cast<std::size_t>(run.layout.labelColumn);
  std::string_view label(line + starts[labelColumn],
                         starts[labelColumn + 1] - 1 - starts[labelColumn]);
  std::string number;
  if (choices.nameLabel) {
    std::string failure;
    if (isMissing(label) || !choices.nameLabel(label, number, failure)) return false;
    label = number;
  } else {
    if (!isNumberText(label)) return false;
    if (choices.zeroLabel && isZeroNumber(label)) label = "-1";
  }
  return finishQuickRow(label, pairs, out, lineFeed, in, rowStart, rowEnd);
}

}  // namespace

bool isZeroNumber(std::string_view number) noexcept {
  for (const char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

conversionResult formatTable(const inputReader& read, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress,
                             std::size_t blockSize) {
  assert(blockSize > 0);
  const std::size_t largestLoad = std::max(blockSize, byteOrderMark.size());
  tableInput in{blockInput{read, std::vector<char>(blockFrontRoom + largestLoad + blockPadding),
                           blockSize, nullptr, nullptr, 0, 0, false},
                choices.delimiter, choices.separator == fieldSeparator::whiteSpace, 1, {}};
  loadFirstBlock(in.block);
  // White space numbers go in batches on a vector path only where batches
  // pay off at the start of the input; a file of short or undecided
  // values goes a value at a time throughout (in memory, on small
  // integers, 18.0 ns a value against 20.1 with the switch by stretches).
  const batchDecider decideBatch = in.whiteSpace && !choices.exact ? batchDeciderFor(choices.path)
                                                                    : nullptr;
  const bool batchesPay =
      decideBatch != nullptr && batchesPayOff(decideBatch, in.block.cur, in.block.end);
  tableRun run{choices, {}, {}, {}, {}, {}, {}};
  int writeError = 0;
  std::int64_t rows = 0;
  std::string stop;

  // A row written: every 100th is reported.
  auto countRow = [&]() {
    ++rows;
    if (rows % progressInterval == 0 && progress) progress(rows, in.block.bytesRead);
  };

  // Writes the row built, with its line end, and flushes it.
  auto writeRow = [&]() {
    if (run.choices.nameLabel) {
      std::string number;
      std::string failure;
      if (!run.choices.nameLabel(run.label, number, failure)) {
        stop = failure;
        return false;
      }
      run.label = number;
    }
    run.pairs += '\n';
    if (!writeOut(outFile, run.label.data(), run.label.size(), false, writeError) ||
        !writeOut(outFile, run.pairs.data(), run.pairs.size(), true, writeError))
      return false;
    run.label.clear();
    run.pairs.clear();
    countRow();
    return true;
  };

  // The first line with anything on it: the header or the first row, read
  // whole to find the count and the columns.
  bool laidOut = false;
  std::vector<std::string> firstFields;
  std::int64_t firstLine = 0;
  while (!laidOut) {
    if (inputDone(in)) break;
    if (passBlankLine(in)) continue;
    firstLine = in.line;
    fieldText field;
    do {
      const fieldFault fault = readField(in, field);
      if (fault != fieldFault::none) {
        stop = faultMessage(fault, in.line, static_cast<std::int64_t>(firstFields.size()));
        break;
      }
      firstFields.emplace_back(field.text);
    } while (field.end == fieldEnd::delimiter);
    if (!stop.empty()) break;
    run.otherDelimiter = otherDelimiter(choices, firstFields);
    stop = layOut(run, firstFields, firstLine);
    if (!stop.empty()) break;
    laidOut = true;
    if (field.end == fieldEnd::lineEnd) ++in.line;
  }

  std::int64_t column = 0;     // the place of the next value in its row
  std::int64_t rowLine = 0;    // the line a row by count began on
  if (laidOut && choices.header && choices.check && headerIsARow(firstFields)) {
    stop = "line " + std::to_string(firstLine) +
           " is numbers, not names, and --header would leave it out; if it is a row, leave "
           "--header out";
  } else if (laidOut && choices.header && !choices.attributes &&
             run.layout.columns - 1 - run.layout.ignoredCount == 0) {
    stop = noAttributeMessage(run, firstLine);
  } else if (laidOut && choices.header && choices.attributes && !choices.rowsByCount &&
      static_cast<std::int64_t>(firstFields.size()) != run.layout.columns) {
    stop = countMessage(run, firstLine, static_cast<std::int64_t>(firstFields.size()));
  } else if (laidOut && !choices.header) {
    if (choices.check && !firstLineIsNumbers(run, firstFields)) {
      stop = "line " + std::to_string(firstLine) +
             " is not numbers; if it names the columns, add --header";
      if (!run.otherDelimiter.empty()) {
        stop += "\nif its values are separated by another character, give " + run.otherDelimiter;
      }
    } else if (!choices.attributes && run.layout.columns - 1 - run.layout.ignoredCount == 0) {
      stop = noAttributeMessage(run, firstLine);
    } else if (!choices.rowsByCount &&
               static_cast<std::int64_t>(firstFields.size()) != run.layout.columns) {
      stop = countMessage(run, firstLine, static_cast<std::int64_t>(firstFields.size()));
    } else {
      for (const std::string& text : firstFields) {
        if (column == 0) rowLine = firstLine;
        if (!takeValue(run, text, firstLine, column)) {
          stop = run.fault;
          break;
        }
        if (++column == run.layout.columns) {
          if (!writeRow()) break;
          column = 0;
        }
      }
    }
  }
  firstFields.clear();
  firstFields.shrink_to_fit();

  // The rest, the quick way or a field at a time.
  quickWay quick;
  if (laidOut) prepareQuickWay(quick, run, batchesPay);
  if (laidOut && stop.empty() && writeError == 0) {
    for (;;) {
      if (inputDone(in)) break;
      const char* rowStart = nullptr;
      const char* rowEnd = nullptr;
      if (quick.enabled && (in.whiteSpace ? takeWhiteSpaceLine(run, in, quick, rowStart, rowEnd)
                                          : takeQuickLine(run, in, quick, rowStart, rowEnd))) {
        if (!writeOut(outFile, rowStart, static_cast<std::size_t>(rowEnd - rowStart), true,
                      writeError))
          break;
        countRow();
        continue;
      }
      if (passBlankLine(in)) continue;
      if (!choices.rowsByCount) column = 0;
      std::int64_t found = 0;  // values on this line
      fieldText field;
      do {
        const fieldFault fault = readField(in, field);
        if (fault != fieldFault::none) {
          stop = faultMessage(fault, in.line, choices.rowsByCount ? column : found);
          break;
        }
        ++found;
        if (choices.rowsByCount) {
          if (column == 0) rowLine = in.line;
          if (!takeValue(run, field.text, in.line, column)) {
            stop = run.fault;
            break;
          }
          if (++column == run.layout.columns) {
            if (!writeRow()) break;
            column = 0;
          }
        } else if (column < run.layout.columns) {
          if (run.fault.empty() && !takeValue(run, field.text, in.line, column)) {
            // Kept until the values of the line are counted: a line of
            // another count is told as that.
          }
          ++column;
        }
      } while (field.end == fieldEnd::delimiter);
      if (!stop.empty() || writeError != 0) break;
      if (!choices.rowsByCount) {
        if (found != run.layout.columns) {
          stop = countMessage(run, in.line, found);
          break;
        }
        if (!run.fault.empty()) {
          stop = run.fault;
          break;
        }
        if (!writeRow()) break;
      }
      if (field.end == fieldEnd::lineEnd) ++in.line;
    }
  }
  if (stop.empty() && writeError == 0 && in.block.readError == 0 && choices.rowsByCount &&
      column != 0) {
    stop = "the input ended inside the row that began on line " + std::to_string(rowLine) +
           ", after " + std::to_string(column) + " of its " + std::to_string(run.layout.columns) +
           " values\nif each line is a row, leave --rows-by-count out";
  }

  if (writeError != 0) return {conversionStop::writeFailed, errorReason(writeError)};
  if (in.block.readError != 0) return {conversionStop::readFailed, errorReason(in.block.readError)};
  if (!stop.empty()) return {conversionStop::badInput, stop};
  return {conversionStop::complete, {}};
}

conversionResult formatTable(std::istream& inFile, std::ostream& outFile,
                             const tableChoices& choices, const progressReport& progress,
                             std::size_t blockSize) {
  return formatTable(readerOfStream(inFile), outFile, choices, progress, blockSize);
}
