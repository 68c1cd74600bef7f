// The label map of a table whose class labels are names: each name gets a
// number, 1, 2, 3 ... in the order the names first appear, and the map file
// gets a line "NUMBER<tab>NAME" for each new name as it appears, written
// whole in one write, so that it is whole even after a stop. A map file
// that exists is read first: its numbers are kept (any whole numbers from
// -2^53 to 2^53, signs included: -1 and +1 name two classes) and new names
// get the numbers above its largest, so that a training file and a test
// file share their numbers. A label is written as the map writes its
// number.
//
// Runs may share one map at the same time: a run reads the map under a
// shared lock, and takes the exclusive lock only to append a new name,
// reading first the lines that other runs appended since (platform.h), so
// that runs whose names are all in the map never wait on each other.
//
// The category map (--category-map) is kept by the same functions, its kind
// told by mapKind: a line "NUMBER<tab>COLUMN<tab>VALUE" for each pair of a
// categorical column and one of its values, in the order they first appear.
// Its numbers follow from that order and are checked as it is read: an
// attribute number each (one-hot), one more than the line before, or a
// code from 1 within the column (--categorical-codes); a map of the other
// kind is refused. With --fixed-maps (fixed) a map is only read: a name or
// a value it does not hold stops the run, naming it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform.h"
#include "table.h"

// What a map numbers: class names, or the categories of columns as
// attribute numbers (one-hot) or as codes.
enum class mapKind { label, attributes, codes };

struct labelMap {
  std::string name;  // the map file's name, as given
  mapKind kind = mapKind::label;
  bool fixed = false;  // --fixed-maps: read, never extended (nor created)
  // The names known and the text of each one's number, as the map writes
  // it; both views into texts.
  std::unordered_map<std::string_view, std::string_view> labels;
  std::unordered_set<std::int64_t> numbers;  // the numbers given
  std::optional<std::int64_t> largest;       // none while the map is empty
  std::deque<std::string> texts;             // the bytes read and written, a piece each
  int file = -1;            // the open map; -1 when none
  bool appends = false;     // file is open for appending too
  std::uint64_t known = 0;  // the bytes of the map read so far
  std::int64_t lines = 0;   // the lines of the map read so far
  char lastByte = '\n';     // the last byte read ('\n' when there is none)
  bool saidWaiting = false; // the run said that it waits for the lock
  // Categories: the pairs in map order, each its number and its
  // "COLUMN<tab>VALUE" (a view into texts); the values each column has.
  std::vector<std::pair<std::int64_t, std::string_view>> pairs;
  std::unordered_map<std::string_view, std::int64_t> perColumn;
  // Called before a note on standard error: rubs out the progress line.
  std::function<void()> beforeNote;
};

// Checks and reads the map file, if it exists, or creates it: before the
// output is opened, so that a map that cannot be used leaves the output
// as it was. The map must be a regular file. An existing map is opened for
// reading only, and for appending when the first new name comes. Returns
// an empty string, or the message of what is wrong.
std::string openLabelMap(labelMap& map);

// Closes the map's file.
void closeLabelMap(labelMap& map);

// The number of a name, adding it to the map and its file when it is new.
labelNamer namerOf(labelMap& map);

// The number of a category, adding its pair to the map and its file when it
// is new: a map of kind attributes or codes.
categoryNamer categoryNamerOf(labelMap& map);
