#include "value_rules.h"

#include <algorithm>
#include <cstring>

#include "io/row_output.h"
#include "messages.h"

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

bool readsAsNumber(tableRun& run, std::string_view& text) {
  if (isNumberText(text)) return true;
  if (run.choices.decimalComma && text.find(',') != std::string_view::npos) {
    commasMadePoints(text, run.scratch);
    if (isNumberText(run.scratch)) {
      text = run.scratch;
      return true;
    }
  }
  return false;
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
  if (use == columnUse::ignored) return true;
  if (isMissing(choices, text)) return takeMissing(run, text, line, column, use);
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
  const bool rewritten = isNumber && rewritesNumbers(choices);
  if (!appendValue(number, rewritten, out)) {
    out.resize(start);
    run.fault = outOfRangeMessage(text, line, column);
    return false;
  }
  if (!isNumber) return true;  // text that --no-check copies is no zero
  const std::string_view written(out.data() + valueStart, out.size() - valueStart);
  if (isLabel) {
    const std::string_view shown = labelShown(choices, written, rewritten);
    if (shown.data() != written.data()) out = std::string(shown);
  } else if (leavesOut(choices, written, rewritten)) {
    out.resize(start);
  }
  return true;
}
