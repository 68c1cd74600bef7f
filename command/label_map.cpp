#include "label_map.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "run.h"

namespace {

// SVM readers read a label as a double, which holds every whole number up
// to 2^53 exactly and not all of those beyond.
constexpr std::int64_t largestLabel = std::int64_t{1} << 53;

// The largest attribute number a category map gives: an index that SVM
// readers take in a signed 32-bit integer.
constexpr std::int64_t largestAttribute = std::int64_t{2147483646};

std::string mapName(const labelMap& map) {
  return (map.kind == mapKind::label ? "label map " : "category map ") + quotedName(map.name);
}

// What the map numbers, one of them.
const char* entryOf(const labelMap& map) {
  return map.kind == mapKind::label ? "class name" : "category";
}

std::string lineOfMap(const labelMap& map) {
  return "line " + std::to_string(map.lines) + " of the " + mapName(map);
}

// The number of a map line's number text: an optional sign and digits.
// nullopt when the text is not such a number, or one beyond what a label
// holds exactly (tooLarge set).
std::optional<std::int64_t> numberOfText(std::string_view text, bool& tooLarge) {
  tooLarge = false;
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (error != std::errc{} || magnitude > static_cast<std::uint64_t>(largestLabel)) {
    tooLarge = true;
    return std::nullopt;
  }
  const auto number = static_cast<std::int64_t>(magnitude);
  return text.front() == '-' ? -number : number;
}

// Takes one line "NUMBER<tab>COLUMN<tab>VALUE" of a category map. Its
// number follows from the lines before it: one more than the largest for
// attribute numbers (the first any), the column's next code for codes. A
// number that fits the other kind and not this one tells a map of the
// other kind. Returns the problem with it, or empty.
std::string takeCategoryLine(labelMap& map, std::string_view line) {
  const std::size_t tab = line.find('\t');
  const std::string_view text = line.substr(0, tab == std::string_view::npos ? line.size() : tab);
  const std::string_view pair =
      tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
  const std::size_t second = pair.find('\t');
  bool tooLarge = false;
  const std::optional<std::int64_t> number = numberOfText(text, tooLarge);
  const bool digitsOnly = !text.empty() && text.front() >= '0' && text.front() <= '9';
  if (!number || !digitsOnly || *number > largestAttribute || second == 0 ||
      second == std::string_view::npos || second + 1 == pair.size()) {
    return lineOfMap(map) + " is not a number from 0 to 2147483646, a tab, a column, a tab " +
           "and a value";
  }
  const std::string_view column = pair.substr(0, second);
  const auto counted = map.perColumn.find(column);
  const std::int64_t nextCode = counted == map.perColumn.end() ? 1 : counted->second + 1;
  const bool fitsCodes = *number == nextCode;
  const bool fitsAttributes = !map.largest || *number == *map.largest + 1;
  const bool codes = map.kind == mapKind::codes;
  if (codes ? !fitsCodes : !fitsAttributes) {
    if (codes ? fitsAttributes : fitsCodes) {
      return "The " + mapName(map) + " holds " +
             (codes ? "attribute numbers, one for each value (one-hot), not the codes that "
                      "--categorical-codes writes"
                    : "codes, as --categorical-codes writes them, not the attribute numbers "
                      "of one-hot attributes") +
             " (" + lineOfMap(map) + ")";
    }
    return lineOfMap(map) + " numbers its pair " + std::string(text) + " where " +
           std::to_string(codes ? nextCode : *map.largest + 1) + " comes next";
  }
  if (!map.labels.emplace(pair, text).second) {
    return lineOfMap(map) + " gives a column a value that an earlier line numbers";
  }
  map.perColumn[column] = nextCode;
  map.pairs.emplace_back(*number, pair);
  if (!map.largest || *number > *map.largest) map.largest = *number;
  return {};
}

// Takes one line of the map, without its line end. Returns the problem
// with it, or empty.
std::string takeLine(labelMap& map, std::string_view line) {
  ++map.lines;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return {};
  if (map.kind != mapKind::label) return takeCategoryLine(map, line);
  const std::size_t tab = line.find('\t');
  const std::string_view text = line.substr(0, tab == std::string_view::npos ? line.size() : tab);
  const std::string_view name =
      tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
  bool tooLarge = false;
  const std::optional<std::int64_t> number = numberOfText(text, tooLarge);
  if (tooLarge && !name.empty()) {
    return lineOfMap(map) + " numbers a class " + std::string(text) +
           ", beyond 2^53 (9007199254740992): labels are read as doubles, which hold whole "
           "numbers exactly only up to 2^53";
  }
  if (!number || name.empty()) {
    return lineOfMap(map) + " is not a whole number, a tab and a class name";
  }
  if (!map.numbers.insert(*number).second) {
    return lineOfMap(map) + " gives " + std::string(text) + " to a second class name";
  }
  if (!map.labels.emplace(name, text).second) {
    return lineOfMap(map) + " names a class that an earlier line numbers";
  }
  if (!map.largest || *number > *map.largest) map.largest = *number;
  return {};
}

// Takes the lines of bytes, the map's bytes that follow those read so far:
// a last line without a line end is a whole line too. Returns the problem
// with one, or empty.
std::string takeBytes(labelMap& map, std::string&& bytes) {
  if (bytes.empty()) return {};
  const std::string_view text = map.texts.emplace_back(std::move(bytes));
  std::size_t start = 0;
  // A UTF-8 byte order mark at the very start, as an editor may save, is
  // no part of the first line.
  if (map.known == 0 && text.starts_with("\xEF\xBB\xBF")) start = 3;
  // The map ended without a line end where this run read it last: what
  // comes now must begin with the line end that closes that line.
  if (map.lastByte != '\n') {
    const std::size_t lineFeed = text.find('\n');
    const std::string_view rest = text.substr(0, lineFeed);
    if (!rest.empty() && rest != "\r") {
      return lineOfMap(map) + " was extended while this run read it";
    }
    start = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
  }
  map.known += text.size();
  map.lastByte = text.back();
  // Room for many lines at once (the whole map, as a run begins): a map of
  // a million names loads without its tables growing step by step.
  const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (lineCount > map.labels.size()) {
    map.labels.reserve(map.labels.size() + lineCount + 1);
    map.numbers.reserve(map.numbers.size() + lineCount + 1);
  }
  while (start < text.size()) {
    const std::size_t lineFeed = text.find('\n', start);
    const std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
    std::string problem = takeLine(map, text.substr(start, end - start));
    if (!problem.empty()) return problem;
    start = end + 1;
  }
  return {};
}

// Reads the map from where this run read it last to its end, under a lock.
// Returns the problem, or empty.
std::string readNewBytes(labelMap& map) {
  errno = 0;
  const std::optional<std::uint64_t> length = lengthOfSharedFile(map.file);
  if (!length) return "Unable to read the " + mapName(map) + ": " + failureReason();
  if (*length <= map.known) return {};
  std::string bytes(*length - map.known, '\0');
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const std::size_t got =
        readSharedFile(map.file, map.known + done, bytes.data() + done, bytes.size() - done, error);
    if (got == 0) break;
    done += got;
  }
  if (error != 0) return "Unable to read the " + mapName(map) + ": " + std::strerror(error);
  bytes.resize(done);
  return takeBytes(map, std::move(bytes));
}

// Takes a lock of kind on the map, saying once in the run that it waits
// when another run holds one in the way. Returns the problem, or empty.
std::string lockMap(labelMap& map, lockKind kind) {
  int error = 0;
  const lockTaken taken = tryLockSharedFile(map.file, kind, error);
  if (taken == lockTaken::taken) return {};
  if (taken == lockTaken::busy) {
    if (!map.saidWaiting) {
      map.saidWaiting = true;
      if (map.beforeNote) map.beforeNote();
      writeConsoleText(standardStream::error, "delim2svm: waiting for the lock on the " +
                                                  mapName(map) + " (another run is using it)\n");
    }
    if (lockSharedFile(map.file, kind, error)) return {};
  }
  return "Unable to lock the " + mapName(map) + ": " + std::strerror(error);
}

// Reads the map's new lines under a lock of kind. The exclusive lock is
// kept for the append that follows; a shared one is let go.
std::string readLocked(labelMap& map, lockKind kind) {
  std::string problem = lockMap(map, kind);
  if (!problem.empty()) return problem;
  problem = readNewBytes(map);
  if (kind == lockKind::shared || !problem.empty()) unlockSharedFile(map.file);
  return problem;
}

// Opens the map for appending too, when it is open for reading only: the
// first new name. It must still be the file that was read.
std::string openForAppending(labelMap& map) {
  if (map.appends) return {};
  fileKind kind = fileKind::regular;
  errno = 0;
  const std::optional<int> file = openSharedFile(map.name, sharedAccess::readAndAppend, kind);
  if (!file) return "Unable to open the " + mapName(map) + " to add a " + entryOf(map) + ": " +
                    (kind == fileKind::regular ? failureReason() : "it is not a regular file");
  if (identityOfSharedFile(*file) != identityOfSharedFile(map.file)) {
    closeSharedFile(*file);
    return "The " + mapName(map) + " was replaced by another file while this run used it";
  }
  closeSharedFile(map.file);
  map.file = *file;
  map.appends = true;
  return {};
}

// The number a new entry takes: for a category its column's next code, or
// the number after the largest (first when the map is empty); nullopt with
// failure set when there is none left.
std::optional<std::int64_t> nextNumber(const labelMap& map, std::string_view name,
                                       std::int64_t first, std::string& failure) {
  if (map.kind == mapKind::codes) {
    const auto counted = map.perColumn.find(name.substr(0, name.find('\t')));
    return counted == map.perColumn.end() ? 1 : counted->second + 1;
  }
  if (map.kind == mapKind::attributes) {
    const std::int64_t next = map.largest ? *map.largest + 1 : first;
    if (next <= largestAttribute) return next;
    failure = "The " + mapName(map) + " has no number left for a new category: its largest, " +
              std::to_string(*map.largest) + ", is the largest attribute number";
    return std::nullopt;
  }
  const std::int64_t next = map.largest ? *map.largest + 1 : 1;
  if (next <= largestLabel) return next;
  failure = "The " + mapName(map) + " has no number left for a new class name: its largest, " +
            std::to_string(*map.largest) + ", is 2^53, the largest whole number that a label " +
            "read as a double holds exactly";
  return std::nullopt;
}

// A name that a fixed map (--fixed-maps) does not hold: the lines other runs
// added since are read first. False with the message in failure when it
// holds it still not; else number gets its number's text.
bool findInFixedMap(labelMap& map, std::string_view name, std::string& number,
                    std::string& failure) {
  failure = readLocked(map, lockKind::shared);
  if (!failure.empty()) return false;
  const auto known = map.labels.find(name);
  if (known != map.labels.end()) {
    number.assign(known->second);
    return true;
  }
  if (map.kind == mapKind::label) {
    failure = "The class name \"" + escapedText(name) + "\" is not in the " + mapName(map) +
              ", which --fixed-maps keeps as it is";
  } else {
    const std::size_t tab = name.find('\t');
    failure = "the value \"" + escapedText(name.substr(tab + 1)) + "\" of column \"" +
              escapedText(name.substr(0, tab)) + "\" is not in the " + mapName(map) +
              ", which --fixed-maps keeps as it is";
  }
  return false;
}

// Adds name to the map and its file, unless another run added it since:
// number gets the text of its number (first: an attribute number when the
// map is empty). False with the message in failure.
bool addName(labelMap& map, std::string_view name, std::int64_t first, std::string& number,
             std::string& failure) {
  if (map.fixed) return findInFixedMap(map, name, number, failure);
  failure = openForAppending(map);
  if (failure.empty()) failure = readLocked(map, lockKind::exclusive);
  if (!failure.empty()) return false;
  const auto known = map.labels.find(name);
  if (known != map.labels.end()) {
    unlockSharedFile(map.file);
    number.assign(known->second);
    return true;
  }
  const std::optional<std::int64_t> next = nextNumber(map, name, first, failure);
  if (!next) {
    unlockSharedFile(map.file);
    return false;
  }
  // A last line without a line end is whole: the line end comes first.
  std::string line;
  if (map.lastByte == '\r') {
    line = "\n";
  } else if (map.lastByte != '\n') {
    line = textLineEnd();
  }
  number = std::to_string(*next);
  line += number;
  line += '\t';
  line += name;
  line += textLineEnd();
  int error = 0;
  if (!appendToSharedFile(map.file, line, error)) {
    unlockSharedFile(map.file);
    failure = "Unable to write to the " + mapName(map) + ": " + std::strerror(error);
    return false;
  }
  failure = takeBytes(map, std::move(line));
  unlockSharedFile(map.file);
  return failure.empty();
}

}  // namespace

std::string openLabelMap(labelMap& map) {
  fileKind kind = fileKind::regular;
  errno = 0;
  std::optional<int> file = openSharedFile(map.name, sharedAccess::read, kind);
  map.appends = !file && kind == fileKind::regular && errno == ENOENT && !map.fixed;
  if (map.appends) {
    errno = 0;
    file = openSharedFile(map.name, sharedAccess::readAndAppend, kind);
  }
  if (!file) {
    switch (kind) {
      case fileKind::regular:
        return "Unable to open the " + mapName(map) + ": " + failureReason();
      case fileKind::folder:
        return "Unable to open the " + mapName(map) + ": " + std::strerror(EISDIR);
      case fileKind::characterDevice:
        return "The " + mapName(map) + " is a terminal or a device; it must be a regular file";
      case fileKind::other:
        return "The " + mapName(map) + " is a FIFO, a pipe or a socket; it must be a regular file";
    }
  }
  map.file = *file;
  return readLocked(map, lockKind::shared);
}

void closeLabelMap(labelMap& map) {
  if (map.file >= 0) closeSharedFile(map.file);
  map.file = -1;
}

labelNamer namerOf(labelMap& map) {
  return [&map](std::string_view name, std::string& number, std::string& failure) {
    const auto found = map.labels.find(name);
    if (found != map.labels.end()) {
      number.assign(found->second);
      return true;
    }
    return addName(map, name, 1, number, failure);
  };
}

categoryNamer categoryNamerOf(labelMap& map) {
  return [&map, key = std::string()](std::string_view column, std::string_view value,
                                     std::int64_t first, std::int64_t& number,
                                     std::string& failure) mutable {
    // A map of attribute numbers made for another table (other numeric
    // columns, or --zero-based or not) gives its pairs numbers this one
    // would not.
    if (map.kind == mapKind::attributes && !map.pairs.empty() &&
        map.pairs.front().first != first) {
      failure = "the " + mapName(map) + " numbers its first pair " +
                std::to_string(map.pairs.front().first) + ", but this table's first category " +
                "attribute is " + std::to_string(first) +
                ": a map of another table, or of a run with --zero-based or without";
      return false;
    }
    key.assign(column);
    key += '\t';
    key += value;
    std::string text;
    const auto found = map.labels.find(key);
    if (found != map.labels.end()) {
      text.assign(found->second);
    } else if (!addName(map, key, first, text, failure)) {
      return false;
    }
    number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return true;
  };
}
