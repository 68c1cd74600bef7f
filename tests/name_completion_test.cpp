// Completing file names with Tab, on a folder of known names: what replaces
// the typed text, and the choices listed when several names match.

#include "name_completion.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One row of the table. The marker in typed, home and completed is filled in before use, while
// choices are compared just as written.
struct completionCase {
  const char* name;
  std::string typed;  // "{dir}" stands for the folder made for the test
  // Empty stands for no home folder, and then a leading ~ is expected to stay an ordinary
  // character.
  std::string home;
  // Equal to typed where no name matches or nothing can be added.
  std::string completed;
  // Bare names without their folder, a folder's with a slash at its end. Empty when one name or
  // none matches.
  std::vector<std::string> choices;
};

TEST(NameCompletion, Table) {
  // mkdtemp overwrites the six X's in place, so this has to be a modifiable string that ends in
  // them.
  std::string pattern = (fs::temp_directory_path() / "delim2svm-names-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  // data1.csv, data2.csv and the folder dataset share just "data", so "{dir}/da" grows to
  // "{dir}/data" and stops there with three choices.
  for (const char* file : {"data1.csv", "data2.csv", "in.txt", ".hidden", "my data.csv",
                           "sub/rows.txt", "sub/rows2.txt", "only/one.txt"}) {
    fs::create_directories((dir / file).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // name is looked up.
    std::ofstream(dir / file) << "1\n";
  }
  fs::create_directory(dir / "dataset");
  fs::create_directory_symlink(dir / "sub", dir / "linked");

  const std::string d = dir.string();
  // Vectors compare element by element, so the order of the choices is checked too.
  const std::vector<completionCase> cases = {
      {"unique file", "{dir}/i", "", "{dir}/in.txt", {}},
      {"whole name stays", "{dir}/in.txt", "", "{dir}/in.txt", {}},
      {"unique folder gains its slash", "{dir}/su", "", "{dir}/sub/", {}},
      {"link to a folder gains a slash", "{dir}/lin", "", "{dir}/linked/", {}},
      {"several: common beginning and the choices",
       "{dir}/da",
       "",
       "{dir}/data",
       {"data1.csv", "data2.csv", "dataset/"}},
      {"nothing to add: the same choices",
       "{dir}/data",
       "",
       "{dir}/data",
       {"data1.csv", "data2.csv", "dataset/"}},
      {"inside a folder", "{dir}/sub/", "", "{dir}/sub/rows", {"rows.txt", "rows2.txt"}},
      {"the one name in a folder", "{dir}/only/", "", "{dir}/only/one.txt", {}},
      {"a blank is part of the name", "{dir}/my", "", "{dir}/my data.csv", {}},
      {"hidden names only when asked for", "{dir}/.h", "", "{dir}/.hidden", {}},
      {"hidden names not listed otherwise",
       "{dir}/d",
       "",
       "{dir}/data",
       {"data1.csv", "data2.csv", "dataset/"}},
      {"no match: unchanged", "{dir}/zzz", "", "{dir}/zzz", {}},
      {"no such folder: unchanged", "{dir}/nowhere/a", "", "{dir}/nowhere/a", {}},
      {"home folder", "~/su", "{dir}", "{dir}/sub/", {}},
      {"home folder with its slash", "~/su", "{dir}/", "{dir}/sub/", {}},
      {"home folder, no match: unchanged", "~/zzz", "{dir}", "~/zzz", {}},
      {"no home folder: ~ is a name", "~/su", "", "~/su", {}},
      {"~ not at the start is a name", "{dir}/~/su", "{dir}", "{dir}/~/su", {}},
  };
  const auto placed = [&](std::string text) {
    // Replaces the first marker only, 5 being its length; text without one, such as "~/su" or an
    // empty home, comes back unchanged.
    if (const auto at = text.find("{dir}"); at != std::string::npos) text.replace(at, 5, d);
    return text;
  };
  for (const completionCase& one : cases) {
    SCOPED_TRACE(one.name);
    const nameCompletion result = completeName(placed(one.typed), placed(one.home));
    EXPECT_EQ(result.typed, placed(one.completed));
    EXPECT_EQ(result.choices, one.choices);
  }
  // Reached even after a mismatch, since the EXPECT checks in the loop don't end the test. The
  // link is removed itself, not followed.
  fs::remove_all(dir);
}

}  // namespace
