#include "layout.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "messages.h"
#include "side_columns.h"
#include "value_rules.h"

namespace {

// The fewest attributes of a first line that numbers the columns for it to
// be taken for a header without --header: "0,1" may well be a row.
constexpr std::int64_t fewestNumberingColumns = 3;

// A header name that is the given name but for the case of its letters, as
// a hint for a name that the header lacks: names match exactly.
[[gnu::cold]] std::string otherCaseHint(const std::string& name,
                                        const std::vector<std::string>& names) {
  const auto lower = [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  };
  for (const std::string& other : names) {
    if (other.size() == name.size() &&
        std::equal(other.begin(), other.end(), name.begin(),
                   [&lower](char a, char b) { return lower(a) == lower(b); }))
      return "; the header has \"" + shownField(other) + "\"";
  }
  return {};
}

// A column named on the command line, as a column from 0 of a first line of
// the given names (empty without a header). Sets problem when it names none.
[[gnu::cold]] std::int64_t columnOf(const columnName& name, const std::vector<std::string>& names,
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
  if (found != names.end()) {
    const auto column = found - names.begin();
    const auto again = std::find(found + 1, names.end(), name.name);
    if (again == names.end()) return column;
    problem = "line " + std::to_string(line) + ": columns " + std::to_string(column + 1) +
              " and " + std::to_string(again - names.begin() + 1) + " are both named \"" +
              shownField(name.name) + "\", which " + option +
              " names\ngive the column's number instead of its name";
    return -1;
  }
  problem = "line " + std::to_string(line) + " names no column \"" + shownField(name.name) +
            "\" (" + option + ")" + otherCaseHint(name.name, names);
  return -1;
}

// A number that --label or --ignore gives, when the header names another
// column by that number (pandas' "0,1,2,3,4" above columns 1 to 5): which
// one is meant cannot be told. A column with no name is its number alone.
[[gnu::cold]] std::string numberAlsoNamed(const columnName& name,
                                          const std::vector<std::string>& names,
                                          std::int64_t line, const char* option) {
  if (name.number == 0 || name.number > static_cast<std::int64_t>(names.size())) return {};
  const std::string number = std::to_string(name.number);
  const std::string& own = names[static_cast<std::size_t>(name.number - 1)];
  if (own.empty() || own == number) return {};
  const auto other = std::find(names.begin(), names.end(), number);
  if (other == names.end()) return {};
  return std::string(option) + " " + number + " is column " + number + ", named \"" +
         shownField(own) + "\", but column " + std::to_string(other - names.begin() + 1) +
         " is named \"" + number + "\"\ngive --skip " + std::to_string(line) +
         " in place of --header, so that numbers name columns only";
}

// The columns that --ignore names, each once, as columns from 0; empty with
// problem set when one names none.
[[gnu::cold]] std::vector<std::int64_t> ignoredColumns(const tableChoices& choices,
                                         const std::vector<std::string>& names,
                                         std::int64_t reach, bool byCount, std::int64_t line,
                                         std::string& problem) {
  std::vector<std::int64_t> ignored;
  for (const columnName& name : choices.ignored) {
    problem = numberAlsoNamed(name, names, line, "--ignore");
    if (!problem.empty()) return {};
    const std::int64_t column = columnOf(name, names, reach, byCount, line, "--ignore", problem);
    if (column < 0) return {};
    if (std::find(ignored.begin(), ignored.end(), column) == ignored.end()) ignored.push_back(column);
  }
  return ignored;
}

// The label's column from 0 among columns, or -1 with problem set.
[[gnu::cold]]
std::int64_t labelColumnOf(const tableChoices& choices, const std::vector<std::int64_t>& ignored,
                           std::int64_t columns, const std::vector<std::string>& names,
                           std::int64_t reach, bool byCount, std::int64_t line, bool rowNames,
                           std::string& problem) {
  const auto isIgnored = [&ignored](std::int64_t column) {
    return std::find(ignored.begin(), ignored.end(), column) != ignored.end();
  };
  std::int64_t label = 0;
  switch (choices.label) {
    case labelPlace::first:
      // The first column not left out.
      while (isIgnored(label)) ++label;
      break;
    case labelPlace::last:
      label = columns - 1;
      break;
    case labelPlace::named:
      problem = numberAlsoNamed(choices.labelColumn, names, line, "--label");
      if (!problem.empty()) return -1;
      label = columnOf(choices.labelColumn, names, reach, byCount, line, "--label", problem);
      if (label < 0) return -1;
      break;
  }
  for (const std::int64_t column : ignored) {
    if (column >= columns) {
      problem = "a row has " + counted(columns, "value", "values") + "; --ignore " +
                std::to_string(column + 1) + " names none";
      return -1;
    }
  }
  if (label >= columns || (choices.label == labelPlace::first && isIgnored(label))) {
    problem = "line " + std::to_string(line) + ": no column is left for the label (--ignore)";
    return -1;
  }
  // A label given (last, a number, a name) that is also left out: which
  // the user meant cannot be told.
  if (isIgnored(label)) {
    problem = labelIgnoredMessage(choices, label, line, rowNames);
    return -1;
  }
  return label;
}

// Marks the ignored columns in the layout, with the count before each.
[[gnu::cold]] void markIgnored(rowLayout& layout, const std::vector<std::int64_t>& ignored) {
  std::int64_t lastIgnored = -1;
  for (const std::int64_t column : ignored) lastIgnored = std::max(lastIgnored, column);
  layout.ignored.assign(static_cast<std::size_t>(lastIgnored + 1), false);
  for (const std::int64_t column : ignored) layout.ignored[static_cast<std::size_t>(column)] = true;
  layout.ignoredBefore.assign(static_cast<std::size_t>(lastIgnored + 1), 0);
  for (std::size_t column = 1; column < layout.ignoredBefore.size(); ++column)
    layout.ignoredBefore[column] = layout.ignoredBefore[column - 1] + (layout.ignored[column - 1] ? 1 : 0);
}

// The name of a column as the maps and the feature map know it: its name
// on the header, or without one (or an empty one) its number from 1.
[[gnu::cold]] std::string keyOfColumn(const std::vector<std::string>& names,
                                      std::int64_t column) {
  const auto place = static_cast<std::size_t>(column);
  if (place < names.size() && !names[place].empty()) return names[place];
  return std::to_string(column + 1);
}

// Marks the categorical columns (--categorical) in the layout, with the
// name each is known by; one-hot ones also count among the columns before
// a column that take no index there. Returns the problem, or empty.
[[gnu::cold]] std::string markCategorical(tableRun& run, const std::vector<std::int64_t>& ignored,
                                          const std::vector<std::string>& names,
                                          std::int64_t reach, bool byCount, std::int64_t line) {
  const tableChoices& choices = run.choices;
  rowLayout& layout = run.layout;
  std::vector<std::int64_t> categorical;
  std::string problem;
  for (const columnName& name : choices.categorical) {
    problem = numberAlsoNamed(name, names, line, "--categorical");
    if (!problem.empty()) return problem;
    const std::int64_t column =
        columnOf(name, names, reach, byCount, line, "--categorical", problem);
    if (column < 0) return problem;
    if (column >= layout.columns) {
      return "a row has " + counted(layout.columns, "value", "values") + "; --categorical " +
             std::to_string(column + 1) + " names none";
    }
    const std::string shown = std::to_string(column + 1);
    if (column == layout.labelColumn) {
      return "line " + std::to_string(line) + ": column " + shown +
             " is the label and --categorical names it too: a label column is no attribute "
             "(class names take --label-map)";
    }
    if (column == layout.qidColumn || column == layout.weightColumn) {
      return "line " + std::to_string(line) + ": column " + shown + " holds the " +
             (column == layout.qidColumn ? "query ids (--qid)" : "weights (--weight)") +
             " and --categorical names it too\ngive --categorical another column";
    }
    if (std::find(ignored.begin(), ignored.end(), column) != ignored.end()) {
      return "line " + std::to_string(line) + ": column " + shown +
             " is left out by --ignore and --categorical names it too";
    }
    if (std::find(categorical.begin(), categorical.end(), column) == categorical.end())
      categorical.push_back(column);
  }
  if (categorical.empty()) return {};
  const std::int64_t last = *std::max_element(categorical.begin(), categorical.end());
  const auto size = static_cast<std::size_t>(last + 1);
  layout.categorical.assign(size, false);
  layout.categoryKeys.assign(size, std::string());
  for (const std::int64_t column : categorical) {
    layout.categorical[static_cast<std::size_t>(column)] = true;
    layout.categoryKeys[static_cast<std::size_t>(column)] = keyOfColumn(names, column);
  }
  if (!choices.categoryCodes) {
    // One-hot columns take no index among the numeric attributes.
    layout.oneHotCount = static_cast<std::int64_t>(categorical.size());
    if (layout.ignored.size() < size) {
      layout.ignored.resize(size, false);
      layout.ignoredBefore.resize(size, layout.ignoredCount);
    }
    std::int64_t before = 0;
    for (std::size_t column = 0; column < layout.ignoredBefore.size(); ++column) {
      layout.ignoredBefore[column] += before;
      if (column < size && layout.categorical[column]) ++before;
    }
  }
  layout.firstIndicator = layout.firstIndex + layout.columns - 1 - layout.ignoredCount -
                          layout.oneHotCount;
  return {};
}

// The names of the attributes that are not one-hot indicators, for the
// feature map: a line's with a header, else "column N".
[[gnu::cold]] void nameFeatures(tableRun& run, const std::vector<std::string>& names) {
  rowLayout& layout = run.layout;
  layout.features.clear();
  for (std::int64_t column = 0; column < layout.columns; ++column) {
    const columnUse use = useOf(layout, column);
    if (use == columnUse::label || use == columnUse::ignored) continue;
    if (use == columnUse::categorical && !run.choices.categoryCodes) continue;
    const auto place = static_cast<std::size_t>(column);
    featureName feature;
    feature.index = indexOf(layout, column);
    feature.name = place < names.size() && !names[place].empty()
                       ? names[place]
                       : "column " + std::to_string(column + 1);
    if (use == columnUse::categorical) feature.kind = "int";
    layout.features.push_back(std::move(feature));
  }
}

// Whether a first line numbers the columns, as pandas writes the header of
// a frame without names: its fields run 0, 1, 2 ... or 1, 2, 3 ..., leaving
// out an empty first one (the index column's), and a first or last one, a
// label or an ignored column that is not a number (a name such as
// "species"), with at least fewest attributes among them.
[[gnu::cold]] bool numbersTheColumns(const tableRun& run, const std::vector<std::string>& fields,
                                     std::int64_t fewest) {
  std::vector<std::string_view> numbers;
  std::int64_t attributes = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i == 0 && fields[i].empty()) continue;
    const columnUse use = useOf(run.layout, static_cast<std::int64_t>(i));
    if (!isNumberText(fields[i])) {
      if (use == columnUse::attribute && i != 0 && i + 1 != fields.size()) return false;
      continue;
    }
    numbers.push_back(fields[i]);
    if (use == columnUse::attribute) ++attributes;
  }
  if (attributes < fewest) return false;
  for (const int first : {0, 1}) {
    bool numbering = true;
    for (std::size_t i = 0; i < numbers.size() && numbering; ++i)
      numbering = numbers[i] == std::to_string(first + static_cast<int>(i));
    if (numbering) return true;
  }
  return false;
}

// A header line whose attributes are all numbers that do not number the
// columns is a row, whatever its label holds (class names, with sqlite3's
// or pandas' headers turned off), which --header would leave out.
[[gnu::cold]] bool headerIsARow(tableRun& run, const std::vector<std::string>& names) {
  std::int64_t attributes = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (useOf(run.layout, static_cast<std::int64_t>(i)) != columnUse::attribute) continue;
    std::string_view text = names[i];
    if (!readsAsNumber(run, text)) return false;
    ++attributes;
  }
  return attributes != 0 && !numbersTheColumns(run, names, 1);
}

// Whether a first line that is not all numbers looks like a header: two
// fields or more are not numbers, or it numbers the columns. A row with
// one value that fails (numpy's inf, a class name) does not.
[[gnu::cold]] bool looksLikeNames(tableRun& run, const std::vector<std::string>& fields) {
  std::int64_t names = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const columnUse use = useOf(run.layout, static_cast<std::int64_t>(i));
    if (use == columnUse::ignored || use == columnUse::categorical) continue;
    std::string_view text = fields[i];
    if (!isMissing(run.choices, text) && !readsAsNumber(run, text)) ++names;
  }
  return names >= 2 || numbersTheColumns(run, fields, fewestNumberingColumns);
}

// The first line's fields are all numbers (or missing), but the label when
// it is a name and the ignored columns: else it names the columns.
[[gnu::cold]] bool firstLineIsNumbers(tableRun& run, const std::vector<std::string>& fields) {
  for (std::size_t column = 0; column < fields.size(); ++column) {
    const auto place = static_cast<std::int64_t>(column);
    if (place >= run.layout.columns && !run.choices.rowsByCount) break;
    const std::int64_t inRow = run.choices.rowsByCount ? place % run.layout.columns : place;
    const columnUse use = useOf(run.layout, inRow);
    if (use == columnUse::ignored || use == columnUse::categorical ||
        (use == columnUse::label && run.choices.nameLabel))
      continue;
    std::string_view text = fields[column];
    if (!isMissing(run.choices, text) && !readsAsNumber(run, text)) return false;
  }
  return true;
}

// The layout from a first line of found fields, first holding them (with a
// header, the names) or nothing.
[[gnu::cold]] std::string layOutFrom(tableRun& run, std::int64_t found,
                                     const std::vector<std::string>& first, std::int64_t line) {
  const tableChoices& choices = run.choices;
  rowLayout& layout = run.layout;
  const std::vector<std::string> noNames;
  const std::vector<std::string>& names = choices.header ? first : noNames;
  std::string problem;
  // The columns a number may name: a line's, or with rows cut by count and
  // a count given, a row's (at most; an ignored column named twice counts
  // once).
  const std::int64_t reach =
      choices.rowsByCount && choices.attributes
          ? *choices.attributes + 1 + static_cast<std::int64_t>(choices.ignored.size()) +
                (choices.qidColumn ? 1 : 0) + (choices.weightColumn ? 1 : 0)
          : found;
  const bool byCount = choices.rowsByCount && choices.attributes;

  std::vector<std::int64_t> ignored =
      ignoredColumns(choices, names, reach, byCount, line, problem);
  if (!problem.empty()) return problem;
  // R's write.table: the rows' names, with no name in the header, are left
  // out.
  if (run.rowNames && std::find(ignored.begin(), ignored.end(), 0) == ignored.end())
    ignored.insert(ignored.begin(), 0);
  const columnFinder find = [&](const columnName& name, const char* option, std::string& wrong) {
    wrong = numberAlsoNamed(name, names, line, option);
    return wrong.empty() ? columnOf(name, names, reach, byCount, line, option, wrong) : -1;
  };
  problem = placeSideColumns(choices, find, ignored, layout, line);
  if (!problem.empty()) return problem;
  layout.ignoredCount = static_cast<std::int64_t>(ignored.size());
  layout.columns = choices.attributes ? *choices.attributes + 1 + layout.ignoredCount : found;
  if (layout.columns < 1) return "line " + std::to_string(line) + " has no column for the label";
  problem = sideColumnsProblem(choices, find, layout, line);
  if (!problem.empty()) return problem;
  layout.labelColumn = labelColumnOf(choices, ignored, layout.columns, names, reach, byCount, line,
                                     run.rowNames, problem);
  if (layout.labelColumn < 0) return problem;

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
  markIgnored(layout, ignored);
  layout.firstIndex = choices.zeroBased ? 0 : 1;
  problem = markCategorical(run, ignored, names, reach, byCount, line);
  if (!problem.empty()) return problem;
  if (choices.laidOut) nameFeatures(run, names);
  return {};
}

}  // namespace

std::string layOut(tableRun& run, const std::vector<std::string>& first, std::int64_t line) {
  return layOutFrom(run, static_cast<std::int64_t>(first.size()), first, line);
}

std::string layOutByCount(tableRun& run, std::int64_t found, std::int64_t line) {
  assert(!run.choices.header);
  return layOutFrom(run, found, {}, line);
}

std::string firstLineProblem(tableRun& run, const std::vector<std::string>& first,
                             std::int64_t line) {
  const tableChoices& choices = run.choices;
  const auto found = static_cast<std::int64_t>(first.size());
  const bool noAttribute =
      !choices.attributes && run.layout.columns - 1 - run.layout.ignoredCount == 0;
  if (choices.header) {
    if (choices.check && headerIsARow(run, first)) return headerIsARowMessage(line);
    if (noAttribute) return noAttributeMessage(run, line);
    if (choices.attributes && !choices.rowsByCount && found != run.layout.columns)
      return countMessage(run, line, found);
    return {};
  }
  if (choices.check) {
    // A first line that is not numbers stops here when it looks like
    // names; else its value that fails stops it, with that value's hint.
    if (!firstLineIsNumbers(run, first)) {
      if (looksLikeNames(run, first)) return namesWithoutHeaderMessage(run, first, line);
    } else if (!choices.noHeader && !choices.rowsByCount &&
               numbersTheColumns(run, first, fewestNumberingColumns)) {
      return numberedColumnsMessage(line);
    }
  }
  if (noAttribute) return noAttributeMessage(run, line);
  if (!choices.rowsByCount && found != run.layout.columns) return countMessage(run, line, found);
  return {};
}
