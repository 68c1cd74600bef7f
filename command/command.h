// The command form of the program: every choice the dialogue asks for is
// given as an option instead, and the conversion runs with no prompt, no
// summary and no pause. Usage errors, help and version are decided from the
// options alone, before any file is touched.
#pragma once

#include <string>

#include "progress_line.h"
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
  bool quiet = false;
  bool buffered = true;   // rows written in blocks (row_blocks.h); -u: one write a row
  int jobs = 0;           // -j: threads that convert; 0 for the processors the program may use
  // How the input is read and its rows written: the delimiter, -n, -z and
  // the table's options. The run sets its number path, and the namer of the
  // label map that labelMap names, if any.
  conversionPlan plan;
  std::string labelMap;
  std::string weightFile;  // --weight-file: the file the weights of --weight go to
  // --category-map, --feature-map and --fixed-maps (the label map and the
  // category map only read).
  std::string categoryMap;
  std::string featureMap;
  bool fixedMaps = false;
};

// The most threads -j takes.
inline constexpr int maxJobs = 256;

// Reads the options of argv[1..argc) with getopt_long. Called once per
// process (getopt keeps its place in globals of the C library).
commandOptions readOptions(int argc, char* argv[]);

// The text of --help and of --version, each ending in a line end.
std::string usageText();
std::string versionText();

// The whole command: reads the options, then converts, reporting on
// standard error. Returns the exit status.
int runCommand(int argc, char* argv[]);
