// The line editor that reads answers typed on a terminal: the arrow keys,
// Home, End, Backspace and Ctrl-W edit the line, up and down recall earlier
// lines of the run, and at the file-name prompts Tab completes names (a
// second Tab lists the choices, asking first when they would not fit the
// window). On a Windows console the console edits the line itself, and the
// editor only reads it, as wide characters. Where there is no terminal, or
// no editor on the platform, openLineEditor gives nothing and the answers
// are read from std::cin as they are.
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
// A file name completed with bytes that are not text in the user's
// character set shows each such byte as "\U+DCxx" and comes back with the
// byte itself, so that the name opens that file.
// Meanwhile Ctrl-C, Ctrl-\ and the hang-up, interrupt, quit and terminate
// signals end the program by that signal, raised in it alone, with the
// terminal's settings put back; Ctrl-Z suspends it with the settings put
// back, and once it is continued the prompt and the line are drawn again; a
// resized window has them drawn again for its new width. A signal that the
// program was started with ignored stays ignored.
std::optional<std::string> editLine(lineEditor& editor, const char* prompt, lineKind kind);
