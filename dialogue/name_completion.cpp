/*
 * Splits what was typed after its last slash, lists that folder and keeps the names that begin
 * with the rest. The number of matches then decides the result: the text unchanged, the one name,
 * or a common beginning with the choices.
 */
#include "name_completion.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

nameCompletion completeName(std::string_view typed, std::string_view home) {
  std::string path(typed);
  if (!home.empty() && typed.starts_with("~/")) {
    std::string_view folder = home;
    // The rest of the typed text keeps its slash, so home loses its own: "/home/me/" and "~/a"
    // give "/home/me/a", and a home of "/" gives "/a", not "//a".
    if (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
    path = std::string(folder == "/" ? "" : folder) + std::string(typed.substr(1));
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string_view start = std::string_view(path).substr(folder.size());

  std::vector<std::string> matches;
  std::error_code error;
  const auto options = std::filesystem::directory_options::skip_permission_denied;
  // A folder that cannot be opened sets error and the loop never runs, which ends as no match.
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, options, error),
       end;
       !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (!name.starts_with(start)) continue;
    if (name.starts_with('.') && !start.starts_with('.')) continue;
    std::error_code ignored;
    // A link to a folder completes as a folder, as the name will open one.
    if (std::filesystem::is_directory(entry->path(), ignored)) name += '/';
    matches.push_back(std::move(name));
  }
  // Returns typed, not path, so a "~/" that led nowhere stays as it was.
  if (matches.empty()) return {std::string(typed), {}};
  if (matches.size() == 1) return {folder + matches.front(), {}};

  std::sort(matches.begin(), matches.end());
  // Sorted, the first and the last differ soonest: their common beginning is
  // everyone's.
  const auto [common, ignored] = std::mismatch(matches.front().begin(), matches.front().end(),
                                               matches.back().begin(), matches.back().end());
  // The text is built before matches is moved from, as braces evaluate left to right; common
  // points into matches.front().
  return {folder + std::string(matches.front().begin(), common), std::move(matches)};
}
