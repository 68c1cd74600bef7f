#include "messages.h"

#include "numbers/number_grammar.h"
#include "value_rules.h"

std::string counted(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

namespace {

// "line 3, column 2: ", before a message about one value.
[[gnu::cold]] std::string lineColumn(std::int64_t line, std::int64_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ": ";
}

// Whether text, without its sign, is an infinity as other programs write
// one: inf, infinity (any case), and the 1.#INF of old Windows runtimes.
[[gnu::cold]] bool isInfinity(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  std::string lower;
  for (const char c : text)
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return lower == "inf" || lower == "infinity" || lower == "1.#inf";
}

// The currency signs a spreadsheet's cell format writes before or after an
// amount.
[[gnu::cold]] std::string_view currencySignAt(std::string_view text, bool atEnd) {
  for (const std::string_view sign : {"$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"}) {
    if (atEnd ? text.ends_with(sign) : text.starts_with(sign)) return sign;
  }
  return {};
}

// Whether text is a number written in a cell format: a currency sign or a
// percent sign around digits. cellFormat names the sign.
[[gnu::cold]] bool isFormattedNumber(std::string_view text, std::string& cellFormat) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  std::string_view rest = text;
  if (const std::string_view sign = currencySignAt(rest, false); !sign.empty()) {
    rest.remove_prefix(sign.size());
    cellFormat = "a currency sign";
  } else if (const std::string_view last = currencySignAt(rest, true); !last.empty()) {
    rest.remove_suffix(last.size());
    cellFormat = "a currency sign";
  } else if (rest.ends_with('%')) {
    rest.remove_suffix(1);
    cellFormat = "a percent sign";
  } else {
    return false;
  }
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '-')) rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return !rest.empty() && rest.front() >= '0' && rest.front() <= '9';
}

// The options that would read text as a number grouped in thousands
// (1,234.5 or 1.234,5 or 12 500 or 1'234.5), with the run's delimiter
// and decimal mark, or empty: "--thousands ," or "--decimal-comma
// --thousands .".
[[gnu::cold]] std::string thousandsOptions(const tableChoices& choices, std::string_view text) {
  const bool characterDelimited = choices.separator == fieldSeparator::character;
  for (const char separator : {',', '.', ' ', '\''}) {
    if (characterDelimited ? separator == choices.delimiter : separator == ' ') continue;
    tableChoices grouped;
    grouped.thousands = separator;
    grouped.decimalComma = separator == '.' || (choices.decimalComma && separator != ',');
    if (grouped.decimalComma && characterDelimited && choices.delimiter == ',') continue;
    bool separated = false;
    for (std::size_t at = 0; at < text.size() && !separated; ++at)
      separated = thousandsAt(grouped, text, at) != 0;
    std::string number;
    if (!separated || !localNumber(grouped, text, number)) continue;
    const std::string option = separator == ' '    ? std::string("--thousands ' '")
                               : separator == '\'' ? std::string("--thousands \"'\"")
                                                   : std::string("--thousands ") + separator;
    return grouped.decimalComma && !choices.decimalComma ? "--decimal-comma " + option : option;
  }
  return {};
}

// Whether text looks like a whole number grouped in thousands with a
// comma, a point, a blank or an apostrophe that no option of the run can
// read: 1-3 digits, then groups of three after one such separator.
[[gnu::cold]] bool looksGrouped(std::string_view text) {
  for (const char separator : {',', '.', ' ', '\''}) {
    tableChoices grouped;
    grouped.thousands = separator;
    grouped.decimalComma = separator == '.';
    std::string number;
    if (text.find(separator) != std::string_view::npos && localNumber(grouped, text, number))
      return true;
  }
  return false;
}

// Whether a comma at text[at] stands between digits as a decimal comma
// does: not before a group of three digits, which thousands have.
[[gnu::cold]] bool isDecimalCommaAt(std::string_view text, std::size_t at) {
  const auto digit = [&text](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  if (text[at] != ',' || at == 0 || !digit(at - 1) || !digit(at + 1)) return false;
  std::size_t digits = 0;
  while (digit(at + 1 + digits)) ++digits;
  return digits != 3;
}

// The second line of a message about a value that is not a number: what
// would most likely make it read.
[[gnu::cold]]
std::string notANumberHint(const tableRun& run, std::string_view text, std::int64_t column) {
  const tableChoices& choices = run.choices;
  // A line that starts with '#': numpy's header and footer lines.
  if (column == 0 && text.starts_with('#') && choices.comment != '#')
    return "if the lines that start with '#' are comments, give --comment '#'";
  if (std::string format; isFormattedNumber(text, format))
    return "it is written with " + format + ": export the values without their cell format";
  if (!choices.decimalComma && text.find(',') != std::string_view::npos &&
      !(choices.separator == fieldSeparator::character && choices.delimiter == ',')) {
    std::string pointed;
    commasMadePoints(text, pointed);
    if (isNumberText(pointed)) {
      // 1,234 reads either way: both are named.
      const std::string grouping =
          choices.thousands == '\0' ? thousandsOptions(choices, text) : std::string();
      return "if the comma is a decimal point, add --decimal-comma" +
             (grouping.empty() ? "" : "; if it separates thousands, add " + grouping);
    }
  }
  if (choices.thousands == '\0') {
    const std::string grouping = thousandsOptions(choices, text);
    if (!grouping.empty())
      return "it is grouped in thousands: add " + grouping +
             " (or export the values without their cell format)";
    if (looksGrouped(text))
      return "it is grouped in thousands: export the values without their cell format";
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

// Why a value that is no number under --decimal-comma or --thousands does
// not read, or empty when neither is the cause.
[[gnu::cold]] std::string localNumberProblem(const tableChoices& choices, std::string_view text) {
  const bool point = text.find('.') != std::string_view::npos;
  if (choices.decimalComma && point && choices.thousands != '.') {
    tableChoices grouped = choices;
    grouped.thousands = '.';
    std::string number;
    return std::string("\" holds a point, which --decimal-comma does not read\n") +
           (localNumber(grouped, text, number)
                ? "if the point separates thousands, add --thousands ."
                : "if the values have decimal points, leave --decimal-comma out");
  }
  if (choices.thousands == '\0') return {};
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (thousandsAt(choices, text, at) != 0)
      return "\" is not a number: its thousands separator (--thousands) does not stand "
             "between groups of three digits";
  }
  return {};
}

[[gnu::cold]] std::string expectedText(const rowLayout& layout) {
  const std::int64_t attributes = layout.columns - 1 - layout.ignoredCount;
  std::string text = "expected " + std::to_string(layout.columns) + " (a label";
  // The query id's and the weight's columns are told by name.
  if (layout.qidColumn >= 0 || layout.weightColumn >= 0) {
    const std::int64_t ignored = layout.ignoredCount - (layout.qidColumn >= 0 ? 1 : 0) -
                                 (layout.weightColumn >= 0 ? 1 : 0);
    std::vector<std::string> parts = {counted(attributes, "attribute", "attributes")};
    if (ignored != 0) parts.push_back(counted(ignored, "ignored column", "ignored columns"));
    if (layout.qidColumn >= 0) parts.emplace_back("a query id");
    if (layout.weightColumn >= 0) parts.emplace_back("a weight");
    for (std::size_t i = 0; i < parts.size(); ++i)
      text += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text + ")";
  }
  if (layout.ignoredCount == 0) return text + " and " + counted(attributes, "attribute)", "attributes)");
  return text + ", " + counted(attributes, "attribute", "attributes") + " and " +
         counted(layout.ignoredCount, "ignored column)", "ignored columns)");
}

// The delimiters a hint may name, each with its option.
constexpr std::pair<char, const char*> delimiterOptions[] = {
    {'\t', "-d tab"}, {';', "-d ';'"}, {',', "-d c"}, {'|', "-d '|'"}, {' ', "-d s"}};

// Whether a hint may name character: not the run's delimiter, not a blank or
// a tab with white space delimiting, not a comma that is a decimal comma.
[[gnu::cold]] bool mayName(const tableChoices& choices, char character) {
  const bool whiteSpace = choices.separator == fieldSeparator::whiteSpace;
  if (!whiteSpace && character == choices.delimiter) return false;
  if (whiteSpace && (character == '\t' || character == ' ')) return false;
  return !(character == ',' && choices.decimalComma);
}

// Whether text holds character as a delimiter: cut at it, every piece is a
// number or missing.
[[gnu::cold]] bool splitsIntoNumbers(std::string_view text, char character) {
  if (text.find(character) == std::string_view::npos) return false;
  for (;;) {
    const std::size_t cut = text.find(character);
    std::string_view piece = text.substr(0, cut);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    if (!isMissing(piece) && !isNumberText(piece)) {
      std::string pointed;
      commasMadePoints(piece, pointed);
      if (!isNumberText(pointed)) return false;
    }
    if (cut == std::string_view::npos) return true;
    text.remove_prefix(cut + 1);
  }
}

// ";" suggested for a line that a comma cut between digits is a write.csv2
// line: its commas are decimal commas.
[[gnu::cold]] std::string withDecimalComma(const tableChoices& choices, char character,
                                           const char* option, bool commaBetweenDigits) {
  if (character == ';' && commaBetweenDigits && !choices.decimalComma) {
    return std::string(option) + " --decimal-comma";
  }
  return option;
}

}  // namespace

std::string otherDelimiter(const tableChoices& choices, std::string_view text) {
  for (const auto& [character, option] : delimiterOptions) {
    if (!mayName(choices, character)) continue;
    if (!splitsIntoNumbers(text, character)) continue;
    bool commaBetweenDigits = false;
    for (std::size_t i = 0; i < text.size() && !commaBetweenDigits; ++i)
      commaBetweenDigits = isDecimalCommaAt(text, i);
    return withDecimalComma(choices, character, option, commaBetweenDigits);
  }
  return {};
}

std::string otherDelimiter(const tableChoices& choices, const std::vector<std::string>& fields) {
  // One field: the delimiter given is not on the line, and any other one
  // it holds is likely the right one. Several: the delimiter given cuts the
  // line, and another one counts only when it is in at least two fields
  // and half of them (a blank or a comma inside a value is no delimiter).
  const bool commaCut = choices.separator == fieldSeparator::character && choices.delimiter == ',';
  bool commaBetweenDigits = false;
  for (std::size_t i = 0; commaCut && i + 1 < fields.size(); ++i) {
    const std::string joined = fields[i] + "," + fields[i + 1];
    commaBetweenDigits = commaBetweenDigits || isDecimalCommaAt(joined, fields[i].size());
  }
  for (const auto& [character, option] : delimiterOptions) {
    if (!mayName(choices, character)) continue;
    std::size_t holding = 0;
    for (const std::string& field : fields)
      if (field.find(character) != std::string::npos) ++holding;
    if (holding == 0) continue;
    if (fields.size() == 1 ||
        (character != ' ' && holding >= 2 && holding * 2 >= fields.size()))
      return withDecimalComma(choices, character, option, commaBetweenDigits);
  }
  return {};
}

std::string missingLabelMessage(std::int64_t line, std::int64_t column) {
  return lineColumn(line, column) + "the label is missing; every row needs its class label";
}

std::string missingValueMessage(std::string_view text, std::int64_t line, std::int64_t column) {
  return lineColumn(line, column) +
         (text.empty() ? std::string("empty value")
                       : "missing value \"" + shownField(text) + "\"") +
         "; add --missing=skip to leave such values out";
}

std::string unreadableValueMessage(const tableRun& run, std::string_view text, std::int64_t line,
                                   std::int64_t column) {
  if (run.choices.check) {
    const std::string shown = lineColumn(line, column) + "\"" + shownField(text);
    if (isInfinity(text)) return shown + "\" is infinite, which SVM readers refuse";
    const std::string local = localNumberProblem(run.choices, text);
    if (!local.empty()) return shown + local;
    return shown + "\" is not a number\n" + notANumberHint(run, text, column);
  }
  return lineColumn(line, column) + "\"" + shownField(text) +
         "\" holds a blank, a control character, a ':' or a '#', which a row cannot hold";
}

std::string refusedNumberMessage(std::string_view text, std::string_view written,
                                 readersRange range, std::int64_t line, std::int64_t column) {
  std::string message = lineColumn(line, column) + "\"" + shownField(text) + "\" ";
  if (!written.empty()) message += "is written " + std::string(written) + ", which ";
  message += range == readersRange::tooLarge
                 ? "is too large for SVM readers, which refuse a number beyond the largest "
                   "double, 1.7976931348623157e308"
                 : "is too small for SVM readers, which refuse a number other than 0 nearer "
                   "to 0 than 2.2250738585072014e-308";
  if (!written.empty()) message += "\nadd -x to copy such numbers as they are written";
  return message;
}

namespace {

// What a name holds that a line of a map cannot.
[[gnu::cold]] const char* heldByName(std::string_view text) {
  if (text.find('\r') != std::string_view::npos) return "a carriage return (CR)";
  if (text.find('\n') != std::string_view::npos) return "a line feed (LF)";
  if (text.find('\t') != std::string_view::npos) return "a tab";
  return "a NUL byte";
}

}  // namespace

std::string classNameMessage(std::string_view text, std::int64_t line, std::int64_t column) {
  return lineColumn(line, column) + "the class name \"" + shownField(text) + "\" holds " +
         heldByName(text) + ", which a line of the label map cannot hold";
}

std::string categoryValueMessage(std::string_view text, std::int64_t line, std::int64_t column) {
  return lineColumn(line, column) + "the category \"" + shownField(text) + "\" holds " +
         heldByName(text) + ", which a line of the category map cannot hold";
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
  // Lines before the table (scikit-learn's count line): the first line
  // gave the count, or with -n was the header, and the first row after it
  // has another.
  const std::string first = std::to_string(run.firstLine);
  const bool countOfFirstLine = !run.choices.attributes && !run.rowTaken && line != run.firstLine;
  const bool headerOfCount = run.choices.attributes && run.choices.header && line == run.firstLine;
  if (run.hashLine && run.choices.comment != '#')
    message += "\nif the lines that start with '#' are comments, give --comment '#'";
  const bool otherHint =
      !run.otherDelimiter.empty() || run.choices.separator == fieldSeparator::whiteSpace;
  // A header given by --columns is a line of the file only when the
  // input's first line is not the file's first (a piece of a file).
  if (!run.choices.rowsByCount && !otherHint && (!run.choices.columns || run.firstLine >= 1) &&
      (countOfFirstLine || headerOfCount)) {
    message += "\nif line " + first + " is not part of the table, give --skip " + first;
    if (run.choices.header) message += " (and --header only if the names follow it)";
  }
  return message;
}

std::string faultMessage(fieldFault fault, std::int64_t line, std::int64_t column,
                         const std::string& hint) {
  switch (fault) {
    case fieldFault::lineEndInQuotes:
      return lineColumn(line, column) +
             "the line ends inside double quotes; a line end inside quotes is not read";
    case fieldFault::textAfterQuote:
      return lineColumn(line, column) + "text after the closing double quote" +
             (hint.empty() ? "" : "\n" + hint);
    case fieldFault::loneCarriageReturn:
    case fieldFault::none:
      break;
  }
  return "line " + std::to_string(line) +
         " ends in a CR with no LF after it, as lines of old Mac files do\n"
         "give the file LF line ends first, for example with tr '\\r' '\\n'";
}

std::string quoteFaultHint(const tableChoices& choices, std::string_view rest) {
  if (rest.empty()) return {};
  // The lines after it, as far as they are at hand, tell decimal commas
  // (a header of names has none).
  bool commaBetweenDigits = false;
  for (std::size_t i = 0; i < rest.size() && !commaBetweenDigits; ++i)
    commaBetweenDigits = isDecimalCommaAt(rest, i);
  for (const auto& [character, option] : delimiterOptions) {
    if (character == ' ' || character != rest[0] || !mayName(choices, character)) continue;
    return "if the values are separated by another character, give " +
           withDecimalComma(choices, character, option,
                            commaBetweenDigits && choices.separator == fieldSeparator::character &&
                                choices.delimiter == ',');
  }
  return {};
}

std::string utf16Message(utf16Kind kind, std::int64_t line) {
  const char* const how = kind == utf16Kind::marked
                              ? "it begins with a UTF-16 byte order mark"
                              : "its characters are two bytes each, one of them NUL";
  const char* const from = kind == utf16Kind::marked ? "UTF-16"
                           : kind == utf16Kind::littleEndian ? "UTF-16LE"
                                                             : "UTF-16BE";
  return "line " + std::to_string(line) + ": the input is UTF-16 text (" + how +
         "), which is not read\n" +
         "give the file UTF-8 first, for example with iconv -f " + from + " -t UTF-8";
}

std::string emptyTabCellsMessage(std::int64_t line, std::int64_t firstLine) {
  return "line " + std::to_string(line) + " has two tabs in a row where line " +
         std::to_string(firstLine) +
         " has them: an empty cell of a tab-separated file, which -d s and -d t skip\n"
         "if single tabs separate the values, give -d tab; if the tabs only line the values "
         "up, squeeze them first, for example with tr -s '\\t'";
}

std::string noAttributeMessage(const tableRun& run, std::int64_t line) {
  std::string message = "line " + std::to_string(line) + " has no attribute, only the label" +
                        (run.layout.ignoredCount != 0 ? " and ignored columns" : "") +
                        "; give -n 0 if that is right";
  if (!run.otherDelimiter.empty())
    message += "\nif its values are separated by another character, give " + run.otherDelimiter;
  return message;
}

std::string headerIsARowMessage(std::int64_t line) {
  return "line " + std::to_string(line) +
         " is numbers, not names, and --header would leave it out; if it is a row, leave "
         "--header out\nif the line is a header (numbers as names), give --skip " +
         std::to_string(line);
}

std::string namesWithoutHeaderMessage(const tableRun& run, const std::vector<std::string>& fields,
                                      std::int64_t line) {
  std::string message =
      "line " + std::to_string(line) + " is not numbers; if it names the columns, add --header";
  if (!run.otherDelimiter.empty())
    message += "\nif its values are separated by another character, give " + run.otherDelimiter;
  if (!fields.empty() && fields[0].starts_with('#'))
    message += "\nif the lines that start with '#' are comments, give --comment '#'";
  return message;
}

std::string numberedColumnsMessage(std::int64_t line) {
  return "line " + std::to_string(line) +
         " numbers the columns (0, 1, 2 ... or 1, 2, 3 ...), as pandas writes the header of a "
         "table without names\nadd --header to leave it out, or --no-header if it is a row";
}

std::string labelIgnoredMessage(const tableChoices& choices, std::int64_t column,
                                std::int64_t line, bool rowNames) {
  const std::string number = std::to_string(column + 1);
  if (rowNames && column == 0) {
    return "line " + std::to_string(line) + ": column 1 holds the rows' names (the header has " +
           "one name fewer than the rows) and is left out; --label " +
           (choices.labelColumn.name.empty() ? number : choices.labelColumn.name) +
           " names it\nthe columns are numbered as the rows have them: the header's first name is column 2";
  }
  const std::string given = choices.label == labelPlace::last ? std::string("last")
                            : choices.labelColumn.name.empty()
                                ? std::to_string(choices.labelColumn.number)
                                : shownField(choices.labelColumn.name);
  return "line " + std::to_string(line) + ": the label's column " + number + " (--label " +
         given + ") is left out by --ignore too\na label column cannot be left out: take it out " +
         "of --ignore, or give another --label";
}

std::string noRowsNote() { return "no rows in the input"; }

std::string leftOutNote(std::int64_t rows, const std::vector<std::int64_t>& lines) {
  std::string note = counted(rows, "row", "rows") + " left out, the label missing " +
                     "(--missing=skip): line" + (lines.size() == 1 ? " " : "s ");
  for (std::size_t i = 0; i < lines.size(); ++i)
    note += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  if (static_cast<std::int64_t>(lines.size()) < rows) note += " ...";
  return note;
}

std::string endedInsideRowMessage(const tableRun& run, std::int64_t rowLine, std::int64_t column) {
  return "the input ended inside the row that began on line " + std::to_string(rowLine) +
         ", after " + std::to_string(column) + " of its " + std::to_string(run.layout.columns) +
         " values\nif each line is a row, leave --rows-by-count out";
}

std::string lineTooLongMessage(std::int64_t line, std::size_t limit) {
  return "line " + std::to_string(line) + " is longer than " + std::to_string(limit) +
         " bytes, the longest line this build holds to make its row";
}

std::string lineOutOfMemoryMessage(std::int64_t line) {
  return "line " + std::to_string(line) + " is too long for the memory there is";
}

std::string columnsMessage(std::string message, std::int64_t line) {
  const std::string named = "line " + std::to_string(line);
  for (std::size_t at = message.find(named); at != std::string::npos;
       at = message.find(named, at)) {
    const std::size_t after = at + named.size();
    if (after < message.size() && message[after] >= '0' && message[after] <= '9') {
      at = after;
      continue;
    }
    message.replace(at, named.size(), "--columns");
    at += 9;
  }
  return message;
}
