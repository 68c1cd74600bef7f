// A table's rows as the reader builds them: what each column is for, the
// layout found on the first line, and the state of a run. Private to the
// table (table/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table.h"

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
  // --qid and --weight: their columns from 0, ignored ones too; -1 for none.
  std::int64_t qidColumn = -1;
  std::int64_t weightColumn = -1;
};

// What the column is for.
inline columnUse useOf(const rowLayout& layout, std::int64_t column) {
  if (column == layout.labelColumn) return columnUse::label;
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
          : layout.ignoredCount;
  return layout.firstIndex + column - ignoredBefore - (column > layout.labelColumn ? 1 : 0);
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
};
