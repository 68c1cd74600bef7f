// The label map of a table whose class labels are names: each name gets a
// number, 1, 2, 3 ... in the order the names first appear, and the map file
// gets a line "NUMBER<tab>NAME" for each new name as it appears (flushed at
// once, so that it is whole even after a stop). A map file that exists is
// read first: its numbers are kept and new names get the numbers after its
// largest, so that a training file and a test file share their numbers.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "table.h"

struct labelMap {
  std::string name;  // the map file's name, as given
  std::unordered_map<std::string, std::int64_t> numbers;
  std::int64_t largest = 0;
  std::ofstream file;  // open for appending
};

// Reads the map file, if it exists, and opens it for appending (creating
// it). Returns an empty string, or the message of what is wrong.
std::string openLabelMap(labelMap& map);

// The number of a name, adding it to the map and its file when it is new.
labelNamer namerOf(labelMap& map);
