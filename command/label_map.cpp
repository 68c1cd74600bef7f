#include "label_map.h"

#include <cerrno>
#include <charconv>

#include "platform.h"
#include "run.h"

namespace {

std::string mapName(const labelMap& map) { return "label map " + quotedName(map.name); }

}  // namespace

std::string openLabelMap(labelMap& map) {
  errno = 0;
  std::ifstream existing(pathOfName(map.name), std::ios::binary);
  if (existing.is_open()) {
    std::string line;
    std::int64_t lineNumber = 0;
    while (std::getline(existing, line)) {
      ++lineNumber;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      const std::size_t tab = line.find('\t');
      std::int64_t number = 0;
      const char* const digitsEnd = line.data() + (tab == std::string::npos ? 0 : tab);
      const auto [end, error] = std::from_chars(line.data(), digitsEnd, number);
      const std::string name = tab == std::string::npos ? std::string() : line.substr(tab + 1);
      const std::string where = "line " + std::to_string(lineNumber) + " of the " + mapName(map);
      if (tab == std::string::npos || tab == 0 || error != std::errc{} || end != digitsEnd ||
          number < 1 || name.empty()) {
        return where + " is not a number, a tab and a class name";
      }
      for (const auto& [known, knownNumber] : map.numbers) {
        if (knownNumber == number) {
          return where + " gives " + std::to_string(number) + " to a second class name";
        }
      }
      if (!map.numbers.emplace(name, number).second) {
        return where + " names a class that an earlier line numbers";
      }
      if (number > map.largest) map.largest = number;
    }
    if (existing.bad()) return "Unable to read the " + mapName(map) + ": " + failureReason();
    existing.close();
  }
  errno = 0;
  map.file.open(pathOfName(map.name), std::ios::out | std::ios::app);
  if (!map.file.is_open()) return "Unable to open the " + mapName(map) + ": " + failureReason();
  return {};
}

labelNamer namerOf(labelMap& map) {
  return [&map](std::string_view name, std::string& number, std::string& failure) {
    const auto found = map.numbers.find(std::string(name));
    if (found != map.numbers.end()) {
      number = std::to_string(found->second);
      return true;
    }
    const std::int64_t next = ++map.largest;
    errno = 0;
    map.file << next << '\t' << name << '\n' << std::flush;
    if (!map.file) {
      failure = "Unable to write to the " + mapName(map) + ": " + failureReason();
      return false;
    }
    map.numbers.emplace(std::string(name), next);
    number = std::to_string(next);
    return true;
  };
}
