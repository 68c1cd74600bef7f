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

std::string mapName(const labelMap& map) { return "label map " + quotedName(map.name); }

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

// Takes one line of the map, without its line end. Returns the problem
// with it, or empty.
std::string takeLine(labelMap& map, std::string_view line) {
  ++map.lines;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return {};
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
  if (!file) return "Unable to open the " + mapName(map) + " to add a class name: " +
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

// Adds name to the map and its file, unless another run added it since:
// number gets the text of its number. False with the message in failure.
bool addName(labelMap& map, std::string_view name, std::string& number, std::string& failure) {
  failure = openForAppending(map);
  if (failure.empty()) failure = readLocked(map, lockKind::exclusive);
  if (!failure.empty()) return false;
  const auto known = map.labels.find(name);
  if (known != map.labels.end()) {
    unlockSharedFile(map.file);
    number.assign(known->second);
    return true;
  }
  const std::int64_t next = map.largest ? *map.largest + 1 : 1;
  if (next > largestLabel) {
    unlockSharedFile(map.file);
    failure = "The " + mapName(map) + " has no number left for a new class name: its largest, " +
              std::to_string(*map.largest) + ", is 2^53, the largest whole number that a label " +
              "read as a double holds exactly";
    return false;
  }
  // A last line without a line end is whole: the line end comes first.
  std::string line;
  if (map.lastByte == '\r') {
    line = "\n";
  } else if (map.lastByte != '\n') {
    line = textLineEnd();
  }
  number = std::to_string(next);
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
  map.appends = !file && kind == fileKind::regular && errno == ENOENT;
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
    return addName(map, name, number, failure);
  };
}
