// The terminal line editor, built on libedit's own interface (histedit.h):
// unlike its readline emulation, it takes a pointer to this run's editor in
// every callback, so nothing here lives outside the editor that
// openLineEditor returns.

#include <histedit.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <optional>
#include <vector>

#include "line_editor.h"
#include "name_completion.h"

struct lineEditor {
  EditLine* editor = nullptr;
  History* fileNames = nullptr;
  History* answers = nullptr;
  // The user's character set while a line is edited (see openLineEditor).
  locale_t characters = nullptr;
  const char* prompt = "";
  // The line and the cursor as the last Tab left them: a second Tab on the
  // same line lists the choices.
  std::wstring lastTab;
  bool tabbed = false;
};

namespace {

lineEditor& editorOf(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return *static_cast<lineEditor*>(data);
}

char* promptOf(EditLine* editor) { return const_cast<char*>(editorOf(editor).prompt); }

std::wstring lineAndCursor(EditLine* editor) {
  const LineInfoW* line = el_wline(editor);
  std::wstring text(line->buffer, line->lastchar);
  text += L'\0';
  text += static_cast<wchar_t>(line->cursor - line->buffer);
  return text;
}

// The text in the user's character set as wide characters; nothing when it
// is not text in that set.
std::optional<std::wstring> wideText(const std::string& text) {
  std::mbstate_t state{};
  const char* from = text.c_str();
  std::wstring wide(text.size() + 1, L'\0');
  const std::size_t length = std::mbsrtowcs(wide.data(), &from, wide.size(), &state);
  if (length == static_cast<std::size_t>(-1)) return std::nullopt;
  wide.resize(length);
  return wide;
}

// The columns a name takes on the screen.
std::size_t shownWidth(const std::string& name) {
  const std::optional<std::wstring> wide = wideText(name);
  if (!wide) return name.size();
  const int width = wcswidth(wide->c_str(), wide->size());
  return width < 0 ? wide->size() : static_cast<std::size_t>(width);
}

// The choices in columns, down then across as ls shows them, within the
// terminal's width.
void listChoices(EditLine* editor, const std::vector<std::string>& choices) {
  int columns = 80;
  el_get(editor, EL_GETTC, "co", &columns, nullptr);
  std::vector<std::size_t> widths;
  for (const std::string& choice : choices) widths.push_back(shownWidth(choice));
  const std::size_t widest = *std::max_element(widths.begin(), widths.end());
  const std::size_t across =
      std::max<std::size_t>(1, (static_cast<std::size_t>(std::max(columns, 1)) + 2) / (widest + 2));
  const std::size_t down = (choices.size() + across - 1) / across;
  std::string text = "\n";
  for (std::size_t row = 0; row < down; ++row) {
    for (std::size_t column = 0; column < across; ++column) {
      const std::size_t at = column * down + row;
      if (at >= choices.size()) break;
      if (column > 0) text.append(widest + 2 - widths[at - down], ' ');
      text += choices[at];
    }
    text += '\n';
  }
  FILE* out = nullptr;
  el_get(editor, EL_GETFP, 1, &out);
  std::fputs(text.c_str(), out);
}

// Tab at a file-name prompt.
unsigned char completeKey(EditLine* editor, int) {
  lineEditor& self = editorOf(editor);
  const LineInfo* narrow = el_line(editor);
  const std::string typed(narrow->buffer, narrow->cursor);
  const char* home = std::getenv("HOME");
  const nameCompletion completion = completeName(typed, home == nullptr ? "" : home);

  unsigned char outcome = CC_REFRESH_BEEP;
  if (completion.typed != typed) {
    // A name that is not text in the user's character set cannot be shown
    // or edited: the line stays as it is.
    const std::optional<std::wstring> wide = wideText(completion.typed);
    if (!wide) return CC_ERROR;
    const LineInfoW* line = el_wline(editor);
    el_wdeletestr(editor, static_cast<int>(line->cursor - line->buffer));
    el_winsertstr(editor, wide->c_str());
    outcome = completion.choices.empty() ? CC_REFRESH : CC_REFRESH_BEEP;
  } else if (!completion.choices.empty() && self.tabbed && self.lastTab == lineAndCursor(editor)) {
    listChoices(editor, completion.choices);
    outcome = CC_REDISPLAY;
  }
  self.lastTab = lineAndCursor(editor);
  self.tabbed = true;
  return outcome;
}

// Ctrl-D: the end of the input on an empty line, as on a terminal without
// the editor (and without showing "^D"); elsewhere it deletes the character
// under the cursor.
unsigned char endOrDeleteKey(EditLine* editor, int) {
  const LineInfoW* line = el_wline(editor);
  if (line->buffer == line->lastchar) return CC_EOF;
  if (line->cursor == line->lastchar) return CC_ERROR;
  el_cursor(editor, 1);
  el_deletestr(editor, 1);
  return CC_REFRESH;
}

// Ctrl-C and Ctrl-\ show as "^C" and "^\\" where the terminal echoes
// control characters, as they do without the editor, whose own mode echoes
// nothing. libedit's handler has put the terminal back when it hands the
// signal on to this one, which then lets the signal end the program.
void echoSignalKey(int signal) {
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) == 0 && (settings.c_lflag & ECHO) != 0) {
    const unsigned char key = settings.c_cc[signal == SIGINT ? VINTR : VQUIT];
    const char shown[2] = {'^', static_cast<char>(key ^ 0x40)};
    if (key == _POSIX_VDISABLE) {
    } else if ((settings.c_lflag & ECHOCTL) != 0 && (key < 0x20 || key == 0x7f)) {
      (void)!write(STDOUT_FILENO, shown, sizeof shown);
    } else {
      (void)!write(STDOUT_FILENO, &key, 1);
    }
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

History* makeHistory() {
  History* history = history_init();
  if (history == nullptr) return nullptr;
  HistEvent event{};
  // The last 100 lines: more than a run usually has.
  ::history(history, &event, H_SETSIZE, 100);
  ::history(history, &event, H_SETUNIQUE, 1);
  return history;
}

}  // namespace

void closeLineEditor(lineEditor* editor) noexcept {
  if (editor == nullptr) return;
  if (editor->editor != nullptr) el_end(editor->editor);
  if (editor->fileNames != nullptr) history_end(editor->fileNames);
  if (editor->answers != nullptr) history_end(editor->answers);
  if (editor->characters != nullptr) freelocale(editor->characters);
  delete editor;
}

lineEditorHandle openLineEditor() {
  lineEditorHandle none(nullptr, closeLineEditor);
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return none;
  termios settings{};
  // A terminal that does not echo is asking for no editor either.
  if (tcgetattr(STDIN_FILENO, &settings) != 0 || (settings.c_lflag & ECHO) == 0) return none;

  lineEditorHandle editor(new lineEditor, closeLineEditor);
  // The program runs in the "C" locale, where libedit drops every byte
  // outside ASCII; while it edits a line it uses the user's character set
  // instead, or UTF-8 when the user's locale is "C" too. Only this thread's
  // locale changes, and only around libedit's calls.
  editor->characters = newlocale(LC_CTYPE_MASK, "", nullptr);
  if (editor->characters != nullptr &&
      std::strcmp(nl_langinfo_l(CODESET, editor->characters), "ANSI_X3.4-1968") == 0) {
    freelocale(editor->characters);
    editor->characters = nullptr;
  }
  if (editor->characters == nullptr) {
    editor->characters = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  }
  if (editor->characters == nullptr) return none;
  const locale_t before = uselocale(editor->characters);

  editor->fileNames = makeHistory();
  editor->answers = makeHistory();
  editor->editor = el_init("delim2svm", stdin, stdout, stderr);
  EditLine* e = editor->editor;
  if (e == nullptr || editor->fileNames == nullptr || editor->answers == nullptr) {
    uselocale(before);
    return none;
  }
  el_set(e, EL_CLIENTDATA, editor.get());
  el_set(e, EL_PROMPT, promptOf);
  el_set(e, EL_EDITOR, "emacs");
  // Ctrl-C, Ctrl-\, Ctrl-Z and a hang-up while a line is edited put the
  // terminal back before the signal takes its usual course; a resized
  // window is redrawn.
  el_set(e, EL_SIGNAL, 1);
  // The wide form: the narrow one copies the two texts and never frees them.
  el_wset(e, EL_ADDFN, L"delim2svm-complete", L"Complete a file name", completeKey);
  el_wset(e, EL_ADDFN, L"delim2svm-end-or-delete", L"End the input on an empty line, else delete",
          endOrDeleteKey);
  el_set(e, EL_BIND, "^D", "delim2svm-end-or-delete", nullptr);
  el_set(e, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
  // Home and End as terminals of the VT220 kind send them.
  el_set(e, EL_BIND, "\\e[1~", "ed-move-to-beg", nullptr);
  el_set(e, EL_BIND, "\\e[4~", "ed-move-to-end", nullptr);
  el_set(e, EL_BIND, "\\e[7~", "ed-move-to-beg", nullptr);
  el_set(e, EL_BIND, "\\e[8~", "ed-move-to-end", nullptr);
  uselocale(before);
  return editor;
}

std::optional<std::string> editLine(lineEditor& editor, const char* prompt, lineKind kind) {
  // Whatever the program wrote before must be on the screen before the
  // editor draws.
  std::cout.flush();
  const locale_t before = uselocale(editor.characters);
  EditLine* e = editor.editor;
  const bool fileName = kind == lineKind::fileName;
  History* history = fileName ? editor.fileNames : editor.answers;
  el_set(e, EL_HIST, ::history, history);
  el_set(e, EL_BIND, "^I", fileName ? "delim2svm-complete" : "ed-insert", nullptr);
  editor.prompt = prompt;
  editor.tabbed = false;
  // Only while a line is edited: elsewhere the terminal echoes the keys.
  struct sigaction echoing {};
  echoing.sa_handler = echoSignalKey;
  sigemptyset(&echoing.sa_mask);
  struct sigaction interrupt {};
  struct sigaction quit {};
  sigaction(SIGINT, nullptr, &interrupt);
  sigaction(SIGQUIT, nullptr, &quit);
  if (interrupt.sa_handler == SIG_DFL) sigaction(SIGINT, &echoing, nullptr);
  if (quit.sa_handler == SIG_DFL) sigaction(SIGQUIT, &echoing, nullptr);
  int count = 0;
  const char* typed = el_gets(e, &count);
  sigaction(SIGINT, &interrupt, nullptr);
  sigaction(SIGQUIT, &quit, nullptr);
  std::optional<std::string> line;
  if (typed != nullptr && count > 0) {
    line.emplace(typed, static_cast<std::size_t>(count));
    if (line->ends_with('\n')) line->pop_back();
    HistEvent event{};
    if (!line->empty()) ::history(history, &event, H_ENTER, line->c_str());
  }
  uselocale(before);
  return line;
}
