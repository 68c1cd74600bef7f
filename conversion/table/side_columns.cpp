/*
 * Finds the columns that hold a query id or a weight, checks them against the other options, and
 * carries their values from each row into its output. placeSideColumns sets the two column numbers
 * in the layout while it is being built, and sideColumnsProblem checks them again once the count
 * of columns is known. For a row, takeSideValue checks a value and keeps it in the run, from where
 * addSideValues puts it into the row's text. Problems come back as message text, empty when there
 * is none, or through run.fault.
 */
#include "side_columns.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "messages.h"
#include "value_rules.h"

namespace {

// Columns count from 0 in the code and from 1 in messages: column 0 is told as "column 1".
[[gnu::cold]] std::string atLineColumn(std::int64_t line, std::int64_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ": ";
}

// The hint of a query id that stops the run: the column left out instead,
// which converts the rest as it is.
[[gnu::cold]] std::string qidHint(std::int64_t column) {
  return "\ngive --ignore " + std::to_string(column + 1) +
         " in place of --qid to convert without query ids";
}

[[gnu::cold]] std::string badQidMessage(std::string_view text, std::int64_t line,
                                        std::int64_t column) {
  return atLineColumn(line, column) + "\"" + shownField(text) +
         "\" is not a query id (--qid), a whole number from 0 to " +
         std::to_string(std::numeric_limits<std::int64_t>::max()) + qidHint(column);
}

[[gnu::cold]] std::string missingSideMessage(bool qid, std::int64_t line, std::int64_t column) {
  return atLineColumn(line, column) +
         (qid ? "the query id is missing; every row needs its query id (--qid)" + qidHint(column)
              : std::string("the weight is missing; every row needs its weight (--weight)"));
}

[[gnu::cold]] std::string badWeightMessage(std::string_view text, std::int64_t line,
                                           std::int64_t column, bool negative) {
  return atLineColumn(line, column) + "\"" + shownField(text) + "\"" +
         (negative ? " is negative; a weight (--weight) is a number from 0 up"
                   : " is not a weight (--weight), a number from 0 up");
}

// The column as the user gave it: by its number when it has no name, else by the name in quotes.
[[gnu::cold]] std::string givenAs(const columnName& name) {
  return name.name.empty() ? std::to_string(name.number) : "\"" + shownField(name.name) + "\"";
}

}  // namespace

std::string placeSideColumns(const tableChoices& choices, const columnFinder& find,
                             std::vector<std::int64_t>& ignored, rowLayout& layout,
                             std::int64_t line) {
  std::string problem;
  const auto place = [&](const std::optional<columnName>& name, const char* option,
                         std::int64_t& column) {
    // An option not given leaves its column at -1, and a problem with --qid keeps --weight from
    // replacing the message.
    if (!name || !problem.empty()) return;
    column = find(*name, option, problem);
    if (column < 0) return;
    // For --qid itself, column is layout.qidColumn and would always equal it, so the addresses are
    // compared too. This test comes before the search of ignored, which holds the query id's
    // column by now: with both options on column 3, that search would blame --ignore.
    if (column == layout.qidColumn && &column != &layout.qidColumn) {
      problem = "line " + std::to_string(line) + ": --qid and --weight both name column " +
                std::to_string(column + 1) + "\na column holds either the query ids or the " +
                "weights: give one of them another column";
      return;
    }
    if (std::find(ignored.begin(), ignored.end(), column) != ignored.end()) {
      problem = "line " + std::to_string(line) + ": column " + std::to_string(column + 1) + " (" +
                option + " " + givenAs(*name) + ") is left out by --ignore too\ntake it out of " +
                "--ignore, or give " + option + " another column";
      return;
    }
    ignored.push_back(column);
  };
  place(choices.qidColumn, "--qid", layout.qidColumn);
  place(choices.weightColumn, "--weight", layout.weightColumn);
  return problem;
}

std::string sideColumnsProblem(const tableChoices& choices, const columnFinder& find,
                               const rowLayout& layout, std::int64_t line) {
  for (const auto& [column, option] :
       {std::pair{layout.qidColumn, "--qid"}, std::pair{layout.weightColumn, "--weight"}}) {
    // Columns count from 0, so with 4 values a row, column 4 is the first beyond it and is told as
    // 5. A column not given is -1 and passes.
    if (column >= layout.columns) {
      return "a row has " + counted(layout.columns, "value", "values") + "; " + option + " " +
             std::to_string(column + 1) + " names none";
    }
  }
  std::int64_t label = -1;
  std::string ignoredProblem;
  if (choices.label == labelPlace::last) label = layout.columns - 1;
  if (choices.label == labelPlace::named) label = find(choices.labelColumn, "--label", ignoredProblem);
  // The test for a label below 0 must come first: -1 would equal a side column that was not given.
  if (label < 0 || !isSideColumn(layout, label)) return {};
  const char* const option = label == layout.qidColumn ? "--qid" : "--weight";
  const std::string given = choices.label == labelPlace::last ? std::string("last")
                                                              : givenAs(choices.labelColumn);
  return "line " + std::to_string(line) + ": the label's column " + std::to_string(label + 1) +
         " (--label " + given + ") is the " + option + " column too\ngive another --label or " +
         option;
}

bool takeSideValue(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column) {
  const bool qid = column == run.layout.qidColumn;
  // Told before the value is parsed, so that a missing value gets its own message and not the one
  // for a malformed id or weight.
  if (isMissing(run.choices, text)) {
    run.fault = missingSideMessage(qid, line, column);
    return false;
  }
  if (qid) {
    // Digits alone, as readers of the format take a query id.
    std::int64_t number = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that does not fit, so "12a" fails on end, and a
    // number past the range fails on error. "-0" would read as 0, hence the test of the sign;
    // text[0] is reached only after digits were read.
    if (error != std::errc{} || end != text.data() + text.size() || text[0] == '-') {
      run.fault = badQidMessage(text, line, column);
      return false;
    }
    // Written anew from the number, so "007" becomes "7".
    run.qid = std::to_string(number);
    return true;
  }
  std::string_view number = text;
  // From here on the checks use number, as readsAsNumber leaves it, while the messages show text,
  // the field as it came.
  if (!readsAsNumber(run, number)) {
    run.fault = badWeightMessage(text, line, column, false);
    return false;
  }
  if (number[0] == '-' && !isZeroNumber(number)) {
    run.fault = badWeightMessage(text, line, column, true);
    return false;
  }
  if (!fitsReaders(number)) {
    run.fault = refusedNumberMessage(text, {}, rangeForReaders(number), line, column);
    return false;
  }
  run.weight.assign(number);
  return true;
}

// writeRow calls this after a class name in run.label has been numbered, as the query id would
// otherwise become part of the name. A label "1" with query id 7 becomes "1 qid:7", and the pairs
// follow it.
void addSideValues(tableRun& run) {
  if (run.layout.qidColumn >= 0) {
    run.label += " qid:";
    run.label += run.qid;
  }
  if (run.layout.weightColumn >= 0) {
    run.pairs += weightMark;
    run.pairs += run.weight;
  }
}
