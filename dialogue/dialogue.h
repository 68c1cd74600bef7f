// Console dialogue: the main flow of a run, the prompts, file selection and
// the selection summary. Everything here talks to the console; the
// conversions it hands the files to never do.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "line_input.h"
#include "platform.h"
#include "run.h"

// The dialogue's own exit status, beside the run's 0 and 1: standard input
// ended before all answers were given, and nothing was converted.
inline constexpr int exitInputEnded = 2;

// The whole run: file selection, the four questions, the optional summary,
// one conversion, closing, the completion message and the pause. Returns the
// exit status.
int runFormatter();

// Prints the banner, opens outFile (asking again while it cannot be created)
// and then inFile, a descriptor (asking again until a readable file other
// than the output opens). The output file is created if missing but keeps
// its contents: the caller empties it (emptyFile) when the conversion
// begins. Returns the record of the names typed: "Output: " and the output
// name, then
// "  Input: " and the name of every input attempt; past 101 attempts, the
// first 100, then "  Input: ... (N more)" for the N left out and the last
// one, so that the record stays small however many are refused. The names
// that opened are left in outfilename and infilename for later messages, the
// output file's identity in output, and whether the input is the same file
// as standard input in standardInput. When standard input ends, returns
// early with std::cin in its fail state.
std::string selectFiles(answerInput& input, std::optional<int>& inFile, std::ofstream& outFile,
                        std::string& outfilename, std::string& infilename, fileIdentity& output,
                        bool& standardInput);

// Each prompt asks once and returns the answer; when standard input ends or
// fails, std::cin is left in its fail state for the caller to see.
std::int32_t askAttributeCount(answerInput& input);  // 0 to maxAttributeCount; asks again otherwise
bool askZeroConversion(answerInput& input);          // true for "y" or "Y"
delimiterKind askDelimiter(answerInput& input);  // s, t or c in either case; asks again otherwise
char askVerify(answerInput& input);              // the answer character as typed

// The summary of the selections, then the pause. Returns what the pause
// returns.
bool showSummary(std::string files, std::int32_t rowLength, bool zeroLabel);

// "Press any key to continue . . ." then, on a terminal, waits for one key
// press (no Enter, no echo); elsewhere returns at once. Returns false when
// nobody can press a key any more on the terminal (its window was closed),
// true otherwise.
bool pauseConsole();

// The dialogue's progress report: "Reading Row: N.." on a line of its own,
// flushed, on console.
progressReport rowCountLines(std::ostream& console);
