// Console dialogue: the main flow of a run, the prompts, file selection and
// the selection summary. Everything here talks to the console; the
// conversions it hands the files to never do.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "conversion.h"
#include "line_input.h"
#include "platform.h"

// Exit statuses of a run.
inline constexpr int exitConverted = 0;     // the whole input converted cleanly
inline constexpr int exitNotConverted = 1;  // the conversion stopped early or an I/O failed
inline constexpr int exitInputEnded = 2;    // standard input ended before all answers

// The whole run: file selection, the four questions, the optional summary,
// one conversion, closing, the completion message and the pause. Returns the
// exit status.
int runFormatter();

// Prints the banner, opens outFile (asking again while it cannot be created)
// and then inFile (asking again until a readable file other than the output
// opens). The output file is created if missing but keeps its contents: the
// caller empties it (emptyFile) when the conversion begins. Returns the
// record of the names typed: "Output: " and the output name, then
// "  Input: " and the name of every input attempt. The names that opened are
// left in outfilename and infilename for later messages, the output file's
// identity in output, and whether the input is the same file as standard
// input in standardInput. When standard input ends, returns early with
// std::cin in its fail state.
std::string selectFiles(answerInput& input, std::ifstream& inFile, std::ofstream& outFile,
                        std::string& outfilename, std::string& infilename, fileIdentity& output,
                        bool& standardInput);

// Each prompt asks once and returns the answer; when standard input ends or
// fails, std::cin is left in its fail state for the caller to see.
std::int32_t askAttributeCount(answerInput& input);  // 0 to 2147483646; asks again otherwise
bool askZeroConversion(answerInput& input);          // true for "y" or "Y"
char askDelimiter(answerInput& input);  // 's', 'S', 'c' or 'C' ('t' and 'T' become 's')
char askVerify(answerInput& input);     // the answer character as typed

// The summary of the selections, then the pause.
void showSummary(std::string files, std::int32_t rowLength, bool zeroLabel);

// "Press any key to continue . . ." then, on a terminal, waits for one key
// press (no Enter, no echo); elsewhere returns at once.
void pauseConsole();

// The choices a conversion runs with, the same whether the dialogue asked for
// them or a command line gave them.
struct conversionChoices {
  std::int32_t rowLength = 1;  // the attribute count plus one; never 0
  bool zeroLabel = false;      // a class label of 0 becomes -1
  char delimiter = 's';        // 's' or 'S': space or tab delimited; 'c' or 'C': comma
};

// The one conversion of a run, chosen by the delimiter.
conversionResult convertInput(std::istream& inFile, std::ostream& outFile,
                              const conversionChoices& choices, const progressReport& progress);

// The message of a conversion that did not complete: one or more lines, no
// line end after the last. input and output are the files as a message
// names them ("file named NAME").
std::string stopMessage(const conversionResult& result, const std::string& input,
                        const std::string& output);
