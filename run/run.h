// The run layer: what the dialogue and the command share around the one
// conversion of a run. The plan a conversion runs with, the number path
// the environment asks for, the front door that picks the conversion from
// the plan, the exit statuses of a conversion, the messages of a conversion
// that stopped, the file names as the command's messages show them, and the
// close-and-check ending of the files.
// It uses the conversion (conversion.h) and the standard library only: no
// console, no system calls of its own.
#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <limits>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "conversion.h"
#include "number_paths.h"
#include "table.h"

// Exit statuses of a run that got as far as its files. The dialogue adds 2
// (standard input ended before all answers).
inline constexpr int exitConverted = 0;     // the whole input converted cleanly
inline constexpr int exitNotConverted = 1;  // the conversion stopped early or an I/O failed

// A run that cannot be used as asked (sysexits' EX_USAGE), so that it never
// looks like a conversion's 1 or the dialogue's 2: a command line that the
// command cannot use, or in either front end a number path that
// DELIM2SVM_NUMBER_PATH names and this program cannot take.
inline constexpr int exitUsage = 64;

// The largest attribute count: the row length, the count plus one, must fit
// a signed 32-bit integer (and a negative count would give rows nobody
// asked for).
inline constexpr std::int32_t maxAttributeCount = std::numeric_limits<std::int32_t>::max() - 1;

// How the input is delimited.
enum class delimiterKind {
  spaceOrTab,  // numbers separated by any white space, rewritten as number text
  comma,       // comma separated fields, copied as text
};

// The delimiter a letter names: s or t for space or tab, c for comma, in
// either case; nullopt for any other.
std::optional<delimiterKind> delimiterOfLetter(char letter);

// The plan of a conversion: every choice of how the input is read and its
// rows written, whichever front end filled it in (the dialogue from its
// answers, the command from its options). Its path is the number path of
// the run; nameLabel is set when the labels are class names.
using conversionPlan = tableChoices;

// The plan of the dialogue's answers: rows of the label and attributes
// values (0 to maxAttributeCount), cut by counting values across lines; a
// label of 0 becomes -1 when zeroLabel; values separated by spaces or tabs
// are read as numbers on path, comma delimited ones copied unchecked. The
// front door runs it on the dialogue's own conversion, which writes each
// row as it reads it.
conversionPlan countedRowsPlan(std::int64_t attributes, bool zeroLabel, delimiterKind delimiter,
                               numberPath path);

// Whether a plan asks for nothing but what the dialogue's own conversion
// (formatCommaDelimited, formatSpaceDelimited) does: rows cut by counting
// values, the count given, the label first, no other table option, and
// comma delimited text copied unchecked (values separated by spaces or tabs
// are read as numbers there either way).
bool isCountedRowsPlan(const conversionPlan& plan);

// The number path of a run: the one that the environment variable
// DELIM2SVM_NUMBER_PATH names (portable or avx512, exactly so), to
// diagnose a path or time it from outside; when the variable is unset or
// empty, the best one the processor offers. problem is empty when the path
// can be taken, else it says why not (one line, no "delim2svm: ", no line
// end), and the run goes no further.
struct numberPathChoice {
  numberPath path = numberPath::portable;
  std::string problem;
};

// The choice that value (the variable's text, nullptr when it is unset)
// makes, supported telling which paths this build and processor can run.
numberPathChoice chooseNumberPath(const char* value,
                                  bool (*supported)(numberPath) = numberPathSupported);

// chooseNumberPath of this process's DELIM2SVM_NUMBER_PATH; read once, as a
// run starts.
numberPathChoice numberPathOfEnvironment();

// The front door of a conversion: converts the rows of input to out as plan
// asks, on the conversion that the plan picks: a counted rows plan
// (isCountedRowsPlan) on the dialogue's own conversion, every other one on
// the table reader (formatTable). The one place where a conversion is
// chosen.
conversionResult convert(const inputReader& input, std::ostream& out, const conversionPlan& plan,
                         const progressReport& progress);

// The message of a conversion that did not complete: one or more lines, no
// line end after the last. input and output are the files as a message
// names them ("file named NAME", "standard input").
std::string stopMessage(const conversionResult& result, const std::string& input,
                        const std::string& output);

// A file name as the command's messages show it: in double quotes, with
// bytes below 0x20, 0x7F, the control characters U+0080 to U+009F and bytes
// that are not part of valid UTF-8 written as \xNN (upper-case hex), so that
// a name can neither move the cursor or clear the screen nor hide a blank.
// Letters of every script stay as they are, and so does a backslash, of
// which Windows paths are full.
std::string quotedName(std::string_view name);

// The same escaping without the quotes: for text that the command's usage
// messages show in single quotes (an unexpected argument, often a name).
std::string escapedText(std::string_view name);

// The reason a call just failed, as the system words it ("No space left on
// device"); "Input/output error" when it left no errno value.
std::string failureReason();

// The end of a conversion, on the output side: outFile is closed when
// output is outFile, else output (standard output, which stays open) is
// flushed. A failure there, the last bytes not written, makes the result a
// writeFailed one, unless the conversion had stopped at a failed write
// already. Returns the result the run ends with.
conversionResult closeOutput(conversionResult result, std::ofstream& outFile,
                             std::ostream& output);

// The stream buffer a conversion writes its rows to, over the output's own:
// every byte goes straight on, and each flush the output took marks the end
// of the rows written whole (a conversion flushes exactly when a row is
// complete), so that a file whose write failed part way can be cut back to
// its last whole row. A std::streambuf subclass is the standard library's
// one way to learn of a stream's flush; it keeps counts only.
struct wholeRowsBuffer : std::streambuf {
  explicit wholeRowsBuffer(std::streambuf* to) : output(to) {}
  std::streambuf* output;
  std::uint64_t passed = 0;     // bytes the output took
  std::uint64_t wholeRows = 0;  // of them, those up to the last flush that succeeded

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int_type overflow(int_type c) override;
  int sync() override;
};
