// The number paths of the space/tab conversion on this machine, for bench/run:
//
//   number_path
//
// writes three lines: the path the program takes when none is forced, every
// path this build and this processor can run (separated by spaces), both as
// DELIM2SVM_NUMBER_PATH spells them, then the default path's own name.
#include <cstdio>
#include <string>

#include "number_paths.h"

namespace {

const char* variableSpelling(numberPath path) {
  switch (path) {
    case numberPath::portable:
      return "portable";
    case numberPath::avx512:
      return "avx512";
  }
  return "?";
}

}  // namespace

int main() {
  std::string supported;
  for (const numberPath path : allNumberPaths) {
    if (!numberPathSupported(path)) continue;
    if (!supported.empty()) supported += ' ';
    supported += variableSpelling(path);
  }
  const numberPath best = bestNumberPath();
  const std::string name(numberPathName(best));
  return std::printf("%s\n%s\n%s\n", variableSpelling(best), supported.c_str(), name.c_str()) > 0
             ? 0
             : 1;
}
