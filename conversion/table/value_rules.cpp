#include "value_rules.h"

#include <algorithm>
#include <cstring>

#include "categories.h"
#include "io/row_output.h"
#include "messages.h"
#include "side_columns.h"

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

bool isMissing(const tableChoices& choices, std::string_view text) {
  if (!choices.missingWords) return isMissing(text);
  if (text.empty()) return true;
  const auto sameWord = [text](const std::string& word) {
    return word.size() == text.size() &&
           std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
             const auto lower = [](char c) {
               return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
             };
             return lower(a) == lower(b);
           });
  };
  return std::any_of(choices.missingWords->begin(), choices.missingWords->end(), sameWord);
}

void commasMadePoints(std::string_view text, std::string& pointed) {
  pointed.assign(text);
  std::replace(pointed.begin(), pointed.end(), ',', '.');
}

readersRange rangeForReaders(std::string_view number) {
  double value = 0;
  const char* const end = number.data() + number.size();
  if (readNumber(number.data(), end, value).ec != std::errc::result_out_of_range)
    return readersRange::fits;
  // Out of range: its decimal order, from the first digit that is not zero
  // and the exponent, tells too large from too small.
  std::size_t i = number[0] == '+' || number[0] == '-' ? 1 : 0;
  std::int64_t order = 0;
  bool point = false;
  bool seen = false;  // a digit that is not zero
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') {
      point = true;
    } else if (!seen && number[i] == '0') {
      if (point) --order;
    } else {
      if (!seen && point) --order;
      seen = true;
      if (!point) ++order;
    }
  }
  std::int64_t exponent = 0;
  if (i < number.size()) {
    const char* p = number.data() + i + 1;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; p != end && exponent < 100000; ++p) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  return order + exponent > 0 ? readersRange::tooLarge : readersRange::tooSmall;
}

std::size_t thousandsAt(const tableChoices& choices, std::string_view text, std::size_t at) {
  const char separator = choices.thousands;
  if (separator == '\0') return 0;
  const std::string_view rest = text.substr(at);
  if (separator != ' ') return !rest.empty() && rest[0] == separator ? 1 : 0;
  if (rest.starts_with(' ')) return 1;
  if (rest.starts_with("\xC2\xA0")) return 2;       // U+00A0 NO-BREAK SPACE
  if (rest.starts_with("\xE2\x80\xAF")) return 3;  // U+202F NARROW NO-BREAK SPACE
  return 0;
}

bool localNumber(const tableChoices& choices, std::string_view text, std::string& out) {
  out.clear();
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) out += text[i++];
  std::size_t group = 0;  // digits since the last separator
  bool grouped = false;   // a separator was met
  bool integer = true;    // in the integer part
  while (i < text.size()) {
    const char c = text[i];
    if (integer) {
      if (c >= '0' && c <= '9') {
        out += c;
        ++group;
        ++i;
        continue;
      }
      if (const std::size_t length = thousandsAt(choices, text, i)) {
        if (group == 0 || group > 3 || (grouped && group != 3)) return false;
        grouped = true;
        group = 0;
        i += length;
        continue;
      }
      if (grouped && group != 3) return false;
      integer = false;
    }
    if (thousandsAt(choices, text, i) != 0) return false;
    if (choices.decimalComma && c == '.') return false;
    out += choices.decimalComma && c == ',' ? '.' : c;
    ++i;
  }
  if (grouped && integer && group != 3) return false;
  return isNumberText(out);
}

bool readsAsNumber(tableRun& run, std::string_view& text) {
  const tableChoices& choices = run.choices;
  if (!choices.decimalComma && choices.thousands == '\0') return isNumberText(text);
  if (!localNumber(choices, text, run.scratch)) return false;
  text = run.scratch;
  return true;
}

namespace {

// A field that --no-check copies must not break the row: no blank (a blank
// separates pairs, a line end rows), no other control byte (the readers of
// the format refuse them), no ':' (it separates index and value) and no '#'
// (the rest of the row would be read as a comment).
bool breaksRow(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f' || c == ':' || c == '#') return true;
  return false;
}

// Appends the text of a value at the end of out: the text itself when it is
// copied, else its number text. False when the rewrite finds it out of
// range of the doubles.
bool appendValue(std::string_view text, bool rewrite, std::string& out) {
  if (!rewrite) {
    out.append(text);
    return true;
  }
  // A token of common length is copied into a buffer of zeros first, for
  // rewriteNumber reads on past it; a longer one is read as its double.
  constexpr std::size_t quickTokenLength = 40;
  char digits[numberTextRoom];
  char* textEnd = nullptr;
  if (text.size() <= quickTokenLength) {
    char token[quickTokenLength + 24] = {};
    std::memcpy(token, text.data(), text.size());
    if (!rewriteNumber(token, text.size(), digits, textEnd)) return false;
  } else if (!numberTextOf(text.data(), text.size(), digits, textEnd)) {
    return false;
  }
  out.append(digits, static_cast<std::size_t>(textEnd - digits));
  return true;
}

// A missing value: left out with skipMissing, else (and always for the
// label) the stop of the run. Returns false with run.fault set then.
bool takeMissing(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column,
                 columnUse use) {
  if (use == columnUse::label) {
    // With skipMissing the row is left out, and the run tells how many.
    if (run.choices.skipMissing) {
      run.leftOut = true;
      return true;
    }
    run.fault = missingLabelMessage(line, column);
    return false;
  }
  if (run.choices.skipMissing) return true;
  run.fault = missingValueMessage(text, line, column);
  return false;
}

}  // namespace

bool takeValue(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column) {
  const tableChoices& choices = run.choices;
  const columnUse use = useOf(run.layout, column);
  if (use == columnUse::ignored)
    return !isSideColumn(run.layout, column) || takeSideValue(run, text, line, column);
  if (isMissing(choices, text)) return takeMissing(run, text, line, column, use);
  if (use == columnUse::categorical) return takeCategory(run, text, line, column);
  const bool isLabel = use == columnUse::label;
  if (isLabel && choices.nameLabel) {
    if (!isMapName(text)) {
      run.fault = classNameMessage(text, line, column);
      return false;
    }
    run.label.assign(text);  // numbered when the row is complete
    return true;
  }
  std::string_view number = text;
  const bool isNumber = readsAsNumber(run, number);
  if (!isNumber && (choices.check || breaksRow(text))) {
    run.fault = unreadableValueMessage(run, text, line, column);
    return false;
  }
  std::string& out = isLabel ? run.label : run.pairs;
  if (isLabel) out.clear();
  const std::size_t start = out.size();
  if (!isLabel) {
    out += ' ';
    char index[maxIndexLength + 1];
    out.append(index, static_cast<std::size_t>(writeIndex(index, indexOf(run.layout, column)) - index));
  }
  const std::size_t valueStart = out.size();
  bool rewritten = isNumber && rewritesNumbers(choices);
  if (!appendValue(number, rewritten, out)) {
    if (choices.check) {
      out.resize(start);
      run.fault = refusedNumberMessage(text, {}, rangeForReaders(number), line, column);
      return false;
    }
    rewritten = false;  // --no-check copies what it cannot rewrite
    out.resize(valueStart);
    out.append(number);
  }
  const std::string_view written(out.data() + valueStart, out.size() - valueStart);
  // Text that --no-check copies is no zero, unless SVM readers read it as a
  // number all the same: "0." under --decimal-comma is still their zero.
  if (!isNumber && !isNumberText(written)) return true;
  if (choices.check && !(rewritten ? writtenFits(written) : fitsReaders(written))) {
    // A rewrite that leaves the range (2.2250738585072014e-308 is written
    // 2.22507e-308) is told apart from a number out of it as given.
    const std::string shown(written);
    out.resize(start);
    run.fault = refusedNumberMessage(text, rewritten && fitsReaders(number) ? shown : "",
                                     rangeForReaders(shown), line, column);
    return false;
  }
  if (isLabel) {
    const std::string_view shown = labelShown(choices, written, rewritten);
    if (shown.data() != written.data()) out = std::string(shown);
  } else if (leavesOut(choices, written, rewritten)) {
    out.resize(start);
  }
  return true;
}
