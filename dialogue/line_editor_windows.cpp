// The line editor on Windows is the console's own (the arrow keys, Home,
// End, F7's list of earlier lines); only the reading of the line is the
// program's: as wide characters through the platform seam (readTypedLine),
// so that a name typed in any script comes through whole, whatever the
// console's code page. Tab does not complete names.

#include <iostream>

#include "line_editor.h"
#include "platform.h"

struct lineEditor {};

void closeLineEditor(lineEditor* editor) noexcept { delete editor; }

lineEditorHandle openLineEditor() {
  if (!standardInputIsTerminal()) return {nullptr, closeLineEditor};
  return {new lineEditor{}, closeLineEditor};
}

std::optional<std::string> editLine(lineEditor&, const char* prompt, lineKind) {
  std::cout << prompt << std::flush;
  return readTypedLine();
}
