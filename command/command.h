// The command form of the program: every choice the dialogue asks for is
// given as an option instead, and the conversion runs with no prompt, no
// summary and no pause. Usage errors, help and version are decided from the
// options alone, before any file is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "run.h"

// The standard streams' name as an input or an output file.
inline constexpr const char* standardStreamName = "-";

// What a command line asks for.
enum class commandAction {
  convert,     // run the conversion with the options below
  showHelp,    // --help
  showVersion, // --version
  usageError,  // problem holds what is wrong with the command line
};

// The options of a command line, as plain data.
struct commandOptions {
  commandAction action = commandAction::convert;
  std::string problem;       // with usageError: one line, no "delim2svm: ", no line end
  std::string input;         // "-" for standard input
  std::string output;        // "-" for standard output
  std::optional<std::int32_t> attributes;  // -n; else the count is found on the first line
  bool zeroLabel = false;
  delimiterKind delimiter = delimiterKind::spaceOrTab;  // s, t or c; a character is comma
  char delimiterCharacter = ',';  // with a delimiter other than s or t: , ; | or tab
  bool quiet = false;
  bool buffered = false;  // -b: rows written in blocks (row_blocks.h)
  // How a table is read (table.h); labelMap names the map file, if any.
  tableChoices table;
  std::string labelMap;
};

// Whether the options ask for nothing but the dialogue's own conversion:
// rows cut by counting values (-n given), no other table option, and comma
// delimited text copied unchecked (space or tab delimited values are read
// as numbers there either way). It is run for them as it is.
bool isPlainCountedRun(const commandOptions& options);

// Reads the options of argv[1..argc) with getopt_long. Called once per
// process (getopt keeps its place in globals of the C library).
commandOptions readOptions(int argc, char* argv[]);

// The text of --help and of --version, each ending in a line end.
std::string usageText();
std::string versionText();

// The whole command: reads the options, then converts, reporting on
// standard error. Returns the exit status.
int runCommand(int argc, char* argv[]);

// The progress line of a command on a terminal, for example
//   "delim2svm: 123400 rows, 45.6 MB read (37%), 180.2 MB/s"
// inputSize is 0 when the size of the input is not known (a pipe), and the
// percent is then left out; so is the rate before half a second has passed.
std::string progressText(std::int64_t rows, std::uint64_t bytesRead, std::uint64_t inputSize,
                         double seconds);
