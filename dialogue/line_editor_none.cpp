// No line editor: the console's own line editing is used, and every answer
// is read from std::cin.

#include "line_editor.h"

struct lineEditor {};

void closeLineEditor(lineEditor* editor) noexcept { delete editor; }

lineEditorHandle openLineEditor() { return {nullptr, closeLineEditor}; }

std::optional<std::string> editLine(lineEditor&, const char*, lineKind) { return std::nullopt; }
