// The tests' and the fuzzers' check of a vector path's batch decider. Text
// is laid in a block as the conversion lays its input (tokenLookBehind bytes
// of room before it, its 0 byte at the end, 64 readable bytes from there),
// and walked batch by batch as the conversion walks it: on after the last
// token a batch recorded, or, when it recorded none, past the token the
// exact path would take. Every batch must record exactly the runs between
// white space, in order, that end before the end of the text, up to
// tokenBatchSize of them and stopping at the first run of 64 bytes or more;
// every token it decides must have the exact path's number text and end.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "number_paths.h"
#include "numbers/number_reading.h"
#include "numbers/number_text.h"
#include "shown.h"

// White space, tested on its own here: ' ' and '\t' to '\r'.
inline bool isBatchSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The runs a batch from first must record, as offsets from first; worked
// out byte by byte.
inline std::vector<std::pair<std::size_t, std::size_t>> expectedBatch(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t at = 0;
  while (runs.size() < static_cast<std::size_t>(tokenBatchSize)) {
    while (at < text.size() && isBatchSpace(text[at])) ++at;
    std::size_t runEnd = at;
    while (runEnd < text.size() && !isBatchSpace(text[runEnd])) ++runEnd;
    if (runEnd == text.size() || runEnd - at >= 64) break;
    runs.emplace_back(at, runEnd);
    at = runEnd;
  }
  return runs;
}

// Walks text through decide; "" when every batch is right, else what went
// wrong first. filler fills the room before the text and the bytes after
// its 0 byte, so that a decider that looks outside the text reads it.
inline std::string batchFault(batchDecider decide, std::string_view text, char filler) {
  // Exactly the room the contract promises, so that AddressSanitizer sees
  // any read beyond it.
  std::vector<char> block;
  block.reserve(tokenLookBehind + text.size() + 64);
  block.assign(tokenLookBehind, filler);
  block.insert(block.end(), text.begin(), text.end());
  block.push_back('\0');
  block.insert(block.end(), 63, filler);
  const char* const first = block.data() + tokenLookBehind;
  const char* const end = first + text.size();

  const char* from = first;
  while (from < end) {
    decidedToken tokens[tokenBatchSize];
    const int count = decide(from, end, tokens);
    const auto runs = expectedBatch(std::string_view(from, static_cast<std::size_t>(end - from)));
    const std::string where = "batch from byte " + std::to_string(from - first);
    if (count < 0 || static_cast<std::size_t>(count) != runs.size())
      return where + ": " + std::to_string(count) + " tokens recorded, " +
             std::to_string(runs.size()) + " expected";
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const decidedToken& token = tokens[i];
      const std::string_view run(from + runs[i].first, runs[i].second - runs[i].first);
      const std::string which = where + ", token " + std::to_string(i) + " " + asLiteral(run);
      if (token.start != run.data() || token.end != run.data() + run.size())
        return which + ": recorded as bytes " + std::to_string(token.start - first) + " to " +
               std::to_string(token.end - first);
      if (token.length == 0) continue;
      const std::string_view decided(token.text, token.length);
      if (token.length > maxNumberTextLength)
        return which + ": text " + asLiteral(decided) + " is too long";
      double value = 0;
      const auto [ptr, ec] = readNumber(token.start, end, value);
      if (ec != std::errc{} || ptr != token.end)
        return which + ": decided as " + asLiteral(decided) +
               ", but the exact path does not read it whole as a number";
      char exact[maxNumberTextLength];
      const std::string_view exactText(
          exact, static_cast<std::size_t>(writeNumberText(exact, value) - exact));
      if (decided != exactText)
        return which + ": decided as " + asLiteral(decided) + ", the exact path writes " +
               asLiteral(exactText);
    }
    if (count > 0) {
      from = tokens[count - 1].end;
      continue;
    }
    // None recorded: the exact path takes the next run, unless it reaches end.
    while (from < end && isBatchSpace(*from)) ++from;
    while (from < end && !isBatchSpace(*from)) ++from;
  }
  return "";
}
