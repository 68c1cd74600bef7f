// Where the answers come from: std::cin, or, when a person types on a
// terminal, the line editor. Either way an answer of one number or one
// letter is taken by formatted extraction, so whatever is left of a line
// answers the next prompt, and a line of blanks only is passed over.
#pragma once

#include <cstddef>
#include <istream>
#include <sstream>
#include <string>

#include "line_editor.h"

struct answerInput {
  lineEditorHandle editor;  // null: every answer is read from std::cin
  std::istringstream rest;  // with the editor: what is left of the last line
                            // typed, its line end included
};

// The editor when standard input is a terminal, std::cin otherwise.
answerInput openAnswerInput();

// Shows `prompt` and returns the stream to extract the answer from: std::cin,
// or the rest of a line typed into the editor that holds more than blanks.
// As on std::cin, a prompt whose answer is already waiting is written but
// does not wait, and blank lines are read without writing it again. At the
// end of the input, std::cin is returned in its fail state.
std::istream& answerStream(answerInput& input, const char* prompt);

// Shows `prompt` and reads one line into `line`, its line end dropped,
// keeping no more than its first `keep` bytes; with the editor, Tab
// completes it as a file name. Returns whether the line held more: the rest
// was read and dropped, so memory stays bounded however long it runs. At the
// end of the input `line` holds what came before it (with the editor,
// nothing) and std::cin is left in its fail state.
bool readLine(answerInput& input, const char* prompt, std::size_t keep, std::string& line);

// Drops what is left of the line that the last answer came from.
void dropRestOfLine(answerInput& input);
