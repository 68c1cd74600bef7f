// Completing a file name typed at a prompt, the way a shell's Tab does it.
// The whole answer is the name, blanks included, so the text from the start
// of the answer up to the cursor is what gets completed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct nameCompletion {
  std::string typed;                 // the text to put in place of what was typed
  std::vector<std::string> choices;  // when several names match: all of them, sorted,
                                     // folders ending in "/"; otherwise empty
};

// Completes `typed` from the names in its folder (the current folder when it
// has no "/"). One match gives the whole name, a folder's with its "/"
// after it; several give their longest common beginning; none leave `typed`
// as it is. Names starting with "." match only when `typed`'s last part does
// too. A leading "~/" stands for the folder `home` when `home` is not empty,
// and is replaced by it in the result whenever something matches.
nameCompletion completeName(std::string_view typed, std::string_view home);
