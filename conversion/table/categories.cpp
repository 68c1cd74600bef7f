/*
 * Turns the categorical fields of a row into attribute text in two steps. While a line is read,
 * takeCategory checks each value and queues it in run.categories; with codes it also writes the
 * index into run.pairs and remembers where the code belongs. Once the row is whole,
 * numberCategories asks choices.nameCategory for the numbers, then either inserts them as codes or
 * appends indicators after the other pairs.
 */
#include "categories.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "io/row_output.h"
#include "messages.h"
#include "value_rules.h"

namespace {

// A category's value: the field without the blanks around it.
std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// " index:value" at the end of out.
void appendPair(std::string& out, std::int64_t index, const char* value) {
  char text[maxIndexLength + 1];
  out += ' ';
  out.append(text, static_cast<std::size_t>(writeIndex(text, index) - text));
  out += value;
}

}  // namespace

bool takeCategory(tableRun& run, std::string_view text, std::int64_t line, std::int64_t column) {
  const std::string_view value = trimmed(text);
  if (!isMapName(value)) {
    run.fault = categoryValueMessage(value, line, column);
    return false;
  }
  pendingCategory& taken = run.categories.emplace_back();
  taken.column = column;
  taken.value.assign(value);
  if (run.choices.categoryCodes) {
    std::string& out = run.pairs;
    out += ' ';
    char index[maxIndexLength + 1];
    out.append(index,
               static_cast<std::size_t>(writeIndex(index, indexOf(run.layout, column)) - index));
    // An offset, not a pointer, since later appends to the string may move its bytes.
    taken.at = out.size();
  }
  return true;
}

bool numberCategories(const tableChoices& choices, const rowLayout& layout,
                      std::string_view pairs, const std::vector<pendingCategory>& categories,
                      std::int64_t line, std::string& out, std::string& failure) {
  const bool oneHot = !choices.categoryCodes;
  std::vector<std::int64_t> numbers;
  numbers.reserve(categories.size());
  for (const pendingCategory& taken : categories) {
    std::int64_t number = 0;
    const std::string& key = layout.categoryKeys[static_cast<std::size_t>(taken.column)];
    // Every number is obtained before out is touched, so a failure here leaves out as it was.
    if (!choices.nameCategory(key, taken.value, layout.firstIndicator, number, failure)) {
      failure = "line " + std::to_string(line) + ": " + failure;
      return false;
    }
    numbers.push_back(number);
  }
  out.clear();
  if (!oneHot) {
    // Each code in its place, the pairs around them as they were.
    out.reserve(pairs.size() + 8 * numbers.size());
    // Nothing of pairs is dropped, only inserted into, and the offsets must not decrease. With "
    // 1:3 2: 3:7", at 7 and code 4, the result is " 1:3 2:4 3:7".
    std::size_t from = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const std::size_t at = categories[i].at;
      out.append(pairs.substr(from, at - from));
      out += std::to_string(numbers[i]);
      from = at;
    }
    out.append(pairs.substr(from));
  } else {
    out.assign(pairs);
    // SVM readers take the indexes of a row in increasing order.
    std::sort(numbers.begin(), numbers.end());
    if (choices.sparse || choices.categoryPairs == 0) {
      for (const std::int64_t number : numbers) appendPair(out, number, "1");
    } else {
      // One forward walk over the sorted numbers: firstIndicator 5, categoryPairs 3 and number 6
      // give " 5:0 6:1 7:0". Equal numbers are passed together and give one indicator.
      auto next = numbers.begin();
      for (std::int64_t pair = 0; pair < choices.categoryPairs; ++pair) {
        const std::int64_t index = layout.firstIndicator + pair;
        const bool held = next != numbers.end() && *next == index;
        while (next != numbers.end() && *next == index) ++next;
        appendPair(out, index, held ? "1" : "0");
      }
    }
  }
  return true;
}

bool numberCategories(tableRun& run, std::int64_t line, std::string& failure) {
  // One-hot with a pair count goes on even without values, as a dense row still needs its zeros.
  if (run.categories.empty() && (run.choices.categoryCodes || run.choices.categoryPairs == 0))
    return true;
  // A separate string, because the call reads run.pairs through a view while it fills out.
  std::string pairs;
  if (!numberCategories(run.choices, run.layout, run.pairs, run.categories, line, pairs, failure))
    return false;
  run.pairs = std::move(pairs);
  run.categories.clear();
  return true;
}
