// The line editor that reads answers typed on a terminal: the arrow keys,
// Home, End, Backspace and Ctrl-W edit the line, up and down recall earlier
// lines of the run, and at the file-name prompts Tab completes names. On a
// Windows console the console edits the line itself, and the editor only
// reads it, as wide characters. Where there is no terminal, or no editor on
// the platform, openLineEditor gives nothing and the answers are read from
// std::cin as they are.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct lineEditor;
void closeLineEditor(lineEditor* editor) noexcept;
using lineEditorHandle = std::unique_ptr<lineEditor, decltype(&closeLineEditor)>;

// An editor when standard input and standard output are both a terminal
// that echoes what is typed (on Windows, when standard input is a console);
// null otherwise.
lineEditorHandle openLineEditor();

// File names complete with Tab; each kind recalls its own earlier lines.
enum class lineKind { fileName, answer };

// Shows `prompt` and returns the line typed after it, without its line end.
// Nothing when the input ends (Ctrl-D on an empty line) or cannot be read.
std::optional<std::string> editLine(lineEditor& editor, const char* prompt, lineKind kind);
