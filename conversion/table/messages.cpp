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

// The second line of a message about a value that is not a number: what
// would most likely make it read.
[[gnu::cold]]
std::string notANumberHint(const tableRun& run, std::string_view text, std::int64_t column) {
  const tableChoices& choices = run.choices;
  // A line that starts with '#': numpy's header and footer lines.
  if (column == 0 && text.starts_with('#') && choices.comment != '#')
    return "if the lines that start with '#' are comments, give --comment '#'";
  if (!choices.decimalComma && text.find(',') != std::string_view::npos &&
      !(choices.separator == fieldSeparator::character && choices.delimiter == ',')) {
    std::string pointed;
    commasMadePoints(text, pointed);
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

[[gnu::cold]] std::string expectedText(const rowLayout& layout) {
  const std::int64_t attributes = layout.columns - 1 - layout.ignoredCount;
  std::string text = "expected " + std::to_string(layout.columns) + " (a label";
  if (layout.ignoredCount == 0) return text + " and " + counted(attributes, "attribute)", "attributes)");
  return text + ", " + counted(attributes, "attribute", "attributes") + " and " +
         counted(layout.ignoredCount, "ignored column)", "ignored columns)");
}

}  // namespace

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
    return lineColumn(line, column) + "\"" + shownField(text) + "\" is not a number\n" +
           notANumberHint(run, text, column);
  }
  return lineColumn(line, column) + "\"" + shownField(text) +
         "\" holds a blank, a control character, a ':' or a '#', which a row cannot hold";
}

std::string outOfRangeMessage(std::string_view text, std::int64_t line, std::int64_t column) {
  return lineColumn(line, column) + "\"" + shownField(text) +
         "\" is out of the range of doubles\nadd -x to copy such numbers as they are";
}

std::string classNameMessage(std::string_view text, std::int64_t line, std::int64_t column) {
  const char* held = "a NUL byte";
  if (text.find('\r') != std::string_view::npos) {
    held = "a carriage return (CR)";
  } else if (text.find('\n') != std::string_view::npos) {
    held = "a line feed (LF)";
  } else if (text.find('\t') != std::string_view::npos) {
    held = "a tab";
  }
  return lineColumn(line, column) + "the class name \"" + shownField(text) + "\" holds " + held +
         ", which a line of the label map cannot hold";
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
  if (!run.choices.rowsByCount && !otherHint && (countOfFirstLine || headerOfCount)) {
    message += "\nif line " + first + " is not part of the table, give --skip " + first;
    if (run.choices.header) message += " (and --header only if the names follow it)";
  }
  return message;
}

std::string faultMessage(fieldFault fault, std::int64_t line, std::int64_t column) {
  switch (fault) {
    case fieldFault::lineEndInQuotes:
      return lineColumn(line, column) + "the line ends inside double quotes";
    case fieldFault::textAfterQuote:
      return lineColumn(line, column) + "text after the closing double quote";
    case fieldFault::loneCarriageReturn:
    case fieldFault::none:
      break;
  }
  return "line " + std::to_string(line) +
         " ends in a CR with no LF after it, as lines of old Mac files do\n"
         "give the file LF line ends first, for example with tr '\\r' '\\n'";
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
