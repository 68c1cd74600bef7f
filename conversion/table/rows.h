// A table's rows as the reader builds them: what each column is for, the
// layout found on the first line, and the state of a run. Private to the
// table (table/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table.h"

// What a column is for.
enum class columnUse : std::uint8_t { attribute, label, ignored, categorical };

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
  // --qid and --weight: their columns from 0, ignored ones too; -1 for none.
  std::int64_t qidColumn = -1;
  std::int64_t weightColumn = -1;
  // Up to the last categorical column: whether each is one, and the name
  // the category map knows it by. One-hot columns count among the ignored
  // ones before a column (ignoredBefore, oneHotCount), as their attributes
  // come after the numeric ones, numbered from firstIndicator.
  std::vector<bool> categorical;
  std::vector<std::string> categoryKeys;
  std::int64_t oneHotCount = 0;
  std::int64_t firstIndicator = 0;
  // With tableChoices::laidOut: the attributes that are no indicators, as
  // the feature map names them (let go once told).
  std::vector<featureName> features;
};

// What the column is for.
inline columnUse useOf(const rowLayout& layout, std::int64_t column) {
  if (column == layout.labelColumn) return columnUse::label;
  if (column < static_cast<std::int64_t>(layout.categorical.size()) &&
      layout.categorical[static_cast<std::size_t>(column)])
    return columnUse::categorical;
  return column < static_cast<std::int64_t>(layout.ignored.size()) &&
                 layout.ignored[static_cast<std::size_t>(column)]
             ? columnUse::ignored
             : columnUse::attribute;
}

// The index of the attribute in a column: the columns before it, less the
// label and the ignored ones among them.
inline std::int64_t indexOf(const rowLayout& layout, std::int64_t column) {
  const std::int64_t ignoredBefore =
      column < static_cast<std::int64_t>(layout.ignoredBefore.size())
          ? layout.ignoredBefore[static_cast<std::size_t>(column)]
          : layout.ignoredCount + layout.oneHotCount;
  return layout.firstIndex + column - ignoredBefore - (column > layout.labelColumn ? 1 : 0);
}

// The state of a conversion: the row being built and where it stands.
// A value of a categorical column in the row being built: numbered when
// the row is whole, so that a line that stops adds nothing to the map.
// at: with codes, where its code goes in the pairs.
struct pendingCategory {
  std::int64_t column = 0;
  std::size_t at = 0;
  std::string value;
};

struct tableRun {
  const tableChoices& choices;
  rowLayout layout;
  std::string label;       // the row's label text, as written (or its name)
  std::string pairs;       // " index:value" for each attribute written
  std::string fault;       // the first stop of the current line, while its values are counted
  std::string scratch;     // a field with its decimal comma made a point
  std::string otherDelimiter;  // one the first line holds, as a hint ("-d ';'")
  // The lines around the rows: the first line's number, whether a row was
  // taken yet, and the row being left out for its missing label.
  std::int64_t firstLine = 0;
  bool rowTaken = false;
  bool leftOut = false;
  bool rowNames = false;  // the header is one name short: each row's first field is its name
  bool hashLine = false;  // the first line, or the line being read, starts with '#'
  bool hashFirstLine = false;  // the first line (or the row after a header) does
  std::string qid{};     // --qid: the row's query id, as written
  std::string weight{};  // --weight: the row's weight, as written
  std::vector<pendingCategory> categories{};  // the row's categorical values
};
