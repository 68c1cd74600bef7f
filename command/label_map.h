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
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform.h"
#include "table.h"

struct labelMap {
  std::string name;  // the map file's name, as given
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
