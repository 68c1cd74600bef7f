// Options are read with getopt_long: it is part of the C library, so the
// program still builds with nothing but CMake and a compiler, and it gives
// the forms people expect of a command (-n13, -n 13, --attributes=13,
// --attr 13, -zq). Its own
// messages are turned off (opterr = 0) so that every problem is reported in
// one form, by the caller, with the program's name and the hint to --help.

#include <getopt.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"

#ifndef DELIM2SVM_VERSION
#error "DELIM2SVM_VERSION comes from the CMake project"
#endif

namespace {

constexpr int versionOption = 256;  // --version has no short form

constexpr option longOptions[] = {
    {"input", required_argument, nullptr, 'i'},
    {"output", required_argument, nullptr, 'o'},
    {"attributes", required_argument, nullptr, 'n'},
    {"delimiter", required_argument, nullptr, 'd'},
    {"zero-to-minus-one", no_argument, nullptr, 'z'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes a missing value come back as ':' rather than '?'.
constexpr const char* shortOptions = ":i:o:n:d:zqh";

// The option as the user wrote it: a long one from its argument (without
// any "=value"), a short one from its letter, which may have been one of
// several behind one "-".
std::string typedOption(const char* argument, int letter) {
  const std::string_view text = argument != nullptr ? argument : "";
  if (text.starts_with("--")) return std::string(text.substr(0, text.find('=')));
  return std::string("-") + static_cast<char>(letter);
}

commandOptions usageError(std::string problem) {
  commandOptions options;
  options.action = commandAction::usageError;
  options.problem = std::move(problem);
  return options;
}

}  // namespace

commandOptions readOptions(int argc, char* argv[]) {
  commandOptions options;
  bool haveInput = false;
  bool haveOutput = false;
  bool haveCount = false;
  bool haveDelimiter = false;
  opterr = 0;
  for (;;) {
    const int option = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
    if (option == -1) break;
    // After a long option, argv[optind - 1] is the argument it came in.
    const char* last = optind >= 1 && optind <= argc ? argv[optind - 1] : nullptr;
    switch (option) {
      case 'i':
        options.input = optarg;
        haveInput = true;
        break;
      case 'o':
        options.output = optarg;
        haveOutput = true;
        break;
      case 'n': {
        const std::string_view text = optarg;
        std::int32_t count = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
            count < 0 || count > maxAttributeCount) {
          return usageError("the attribute count must be a whole number from 0 to " +
                            std::to_string(maxAttributeCount) + ", not '" + escapedText(text) +
                            "'");
        }
        options.rowLength = count + 1;
        haveCount = true;
        break;
      }
      case 'd': {
        const std::string_view text = optarg;
        const std::optional<delimiterKind> delimiter =
            text.size() == 1 ? delimiterOfLetter(text[0]) : std::nullopt;
        if (!delimiter) {
          return usageError("the delimiter must be s, t or c, not '" + escapedText(text) + "'");
        }
        options.delimiter = *delimiter;
        haveDelimiter = true;
        break;
      }
      case 'z':
        options.zeroLabel = true;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'h':
        options.action = commandAction::showHelp;
        return options;
      case versionOption:
        options.action = commandAction::showVersion;
        return options;
      case ':':
        return usageError("option '" + escapedText(typedOption(last, optopt)) + "' needs a value");
      default:  // '?'
        if (optopt == 0) {
          return usageError("unknown option '" + escapedText(typedOption(last, optopt)) + "'");
        }
        if (last != nullptr && std::string_view(last).starts_with("--")) {
          return usageError("option '" + escapedText(typedOption(last, optopt)) + "' takes no value");
        }
        return usageError("unknown option '" + escapedText(typedOption(nullptr, optopt)) + "'");
    }
  }
  if (optind < argc) {
    return usageError("unexpected argument '" + escapedText(argv[optind]) + "'");
  }
  if (!haveInput) return usageError("no input file given (-i FILE, or -i - for standard input)");
  if (!haveOutput) {
    return usageError("no output file given (-o FILE, or -o - for standard output)");
  }
  if (!haveCount) return usageError("no attribute count given (-n N)");
  if (!haveDelimiter) return usageError("no delimiter given (-d s, -d t or -d c)");
  return options;
}

std::string usageText() {
  return std::string("Usage: delim2svm -i FILE -o FILE -n N -d s|t|c [-z] [-q]\n"
         "   or: delim2svm            (no arguments: a dialogue asks for each choice)\n"
         "Rewrite a space/tab or comma delimited data file into SVMlight rows,\n"
         "one example per row: the class label, then 1:v1 2:v2 ... N:vN.\n"
         "\n"
         "  -i, --input FILE          the data file to read; - reads standard input\n"
         "  -o, --output FILE         the file to write, created or emptied;\n"
         "                            - writes standard output\n"
         "  -n, --attributes N        values in each row besides the class label,\n"
         "                            0 to ") +
         std::to_string(maxAttributeCount) +
         "\n"
         "  -d, --delimiter s|t|c     s or t: numbers separated by spaces or tabs,\n"
         "                            rewritten as numbers; c: comma separated\n"
         "                            fields, copied as text\n"
         "  -z, --zero-to-minus-one   write a class label of 0 as -1\n"
         "  -q, --quiet               no progress line, even on a terminal\n"
         "  -h, --help                show this help and exit\n"
         "      --version             show the version and exit\n"
         "\n"
         "Rows are cut by counting values, not by the lines of the input. On a\n"
         "terminal a progress line on standard error shows the rows converted so far.\n"
         "\n"
         "Example:\n"
         "  zcat wine.csv.gz | delim2svm -i - -o - -n 13 -d c -z | gzip > wine.svm.gz\n"
         "\n"
         "Exit status:\n"
         "   0  the whole input was converted\n"
         "   1  the conversion stopped early, or a file could not be opened, read\n"
         "      or written; the reason is on standard error\n"
         "  64  the command line could not be used\n"
         "\n"
         "See delim2svm(1) for the row format and the number text.\n";
}

std::string versionText() { return "delim2svm " DELIM2SVM_VERSION "\n"; }
