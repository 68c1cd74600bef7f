// The terminal line editor, built on libedit's own interface (histedit.h):
// unlike its readline emulation, it takes a pointer to this run's editor in
// every callback, so nothing here lives outside the editor that
// openLineEditor returns but the record of the signals that come while a
// line is edited (arrivedSignals). The editor reads the keys itself and acts
// on those signals, instead of libedit's own handling of them, which hands
// each one on to the whole process group.

#include <histedit.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "line_editor.h"
#include "name_completion.h"
#include "platform.h"

struct lineEditor {
  EditLine* editor = nullptr;
  HistoryW* fileNames = nullptr;
  HistoryW* answers = nullptr;
  // The user's character set while a line is edited (see openLineEditor).
  locale_t characters = nullptr;
  const char* prompt = "";
  // The line and the cursor as the last Tab left them: a second Tab on the
  // same line lists the choices.
  std::wstring lastTab;
  bool tabbed = false;
  // While Tab Tab asks whether to list the choices: the question, which is
  // what a stop or a resized window draws again instead of the line.
  std::string question;
  // The signals blocked while a line is edited but for the wait for a key.
  sigset_t waitMask{};
};

namespace {

// What ends, stops, continues or resizes the program while a line is
// edited, in the order they are acted on when several have come at once.
constexpr std::array<int, 7> editingSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT,
                                            SIGTSTP, SIGCONT, SIGWINCH};

// The signals of editingSignals that came while a line was edited and are
// not acted on yet, one bit each in that order. A signal handler may only do
// async-signal-safe work and gets no argument of the program's own, so it
// records the signal here and the wait for a key acts on it, with the
// terminal safe to touch: this is the editor's one value at file scope. The
// signals are blocked but inside that wait, and each handler blocks the
// others, so no two writes of it overlap.
volatile std::sig_atomic_t arrivedSignals = 0;

extern "C" void recordEditingSignal(int number) {
  for (std::size_t at = 0; at < editingSignals.size(); ++at) {
    if (editingSignals[at] == number) arrivedSignals = arrivedSignals | (1 << at);
  }
}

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

// U+DC00 plus a byte stands, in the line, for a byte of a name that begins
// no character in the user's character set (a name written in another one,
// such as Latin-1 where UTF-8 is expected). No character decodes to these
// values, so the name comes back byte for byte when the line is entered,
// and libedit shows them as "\U+DCxx".
constexpr wchar_t strayByte = 0xDC00;

// The characters of `bytes` in the user's character set that end within its
// first `length` bytes: a character cut by `length` is left out, as the
// common beginning of several names can end inside one.
std::wstring wideText(std::string_view bytes, std::size_t length) {
  std::wstring wide;
  std::mbstate_t state{};
  for (std::size_t at = 0; at < length;) {
    wchar_t character = 0;
    std::size_t size = std::mbrtowc(&character, bytes.data() + at, bytes.size() - at, &state);
    if (size == static_cast<std::size_t>(-1) || size == static_cast<std::size_t>(-2)) {
      character = static_cast<wchar_t>(strayByte + static_cast<unsigned char>(bytes[at]));
      size = 1;
      state = {};
    } else if (size == 0) {
      size = 1;
    }
    if (at + size > length) break;
    wide += character;
    at += size;
  }
  return wide;
}

std::wstring wideText(std::string_view bytes) { return wideText(bytes, bytes.size()); }

// The bytes of characters of the line, each strayByte value back to its byte.
std::string byteText(std::wstring_view wide) {
  std::string bytes;
  std::mbstate_t state{};
  std::array<char, MB_LEN_MAX> character{};
  for (const wchar_t one : wide) {
    if (one >= strayByte && one <= strayByte + 0xff) {
      bytes += static_cast<char>(one - strayByte);
      continue;
    }
    const std::size_t size = std::wcrtomb(character.data(), one, &state);
    if (size != static_cast<std::size_t>(-1)) bytes.append(character.data(), size);
  }
  return bytes;
}

// A character as libedit shows it in the line, a tab aside: a control
// character as "^X", one that cannot be shown (a stray byte among them) as
// "\U+XXXX", any other as itself.
std::wstring shownCharacter(wchar_t character) {
  const auto code = static_cast<wint_t>(character);
  if (code < 0x100 && std::iswcntrl(code)) {
    return {L'^', code == 0x7f ? L'?' : static_cast<wchar_t>(code | 0x40)};
  }
  if (std::iswprint(code)) return {character};
  constexpr std::wstring_view digits = L"0123456789ABCDEF";
  std::wstring shown = L"\\U+";
  for (int shift = code > 0xffff ? 16 : 12; shift >= 0; shift -= 4) {
    shown += digits[(code >> shift) & 0xf];
  }
  return shown;
}

// The row, counted from the prompt's, that libedit has put the cursor on
// with the terminal `columns` wide. It writes the prompt and the line as they
// are shown, a tab as blanks up to the next multiple of 8 columns, and goes
// on to the next row when one is full, or when a character of two columns
// does not fit at the end of one.
std::size_t cursorRow(EditLine* editor, const char* prompt, int columns) {
  const LineInfoW* line = el_wline(editor);
  std::wstring text = wideText(prompt);
  text.append(line->buffer, line->cursor);
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  std::size_t row = 0;
  std::size_t column = 0;
  const auto put = [&](std::size_t cells) {
    if (column + cells > width) {
      ++row;
      column = 0;
    }
    column += cells;
    if (column >= width) {
      ++row;
      column = 0;
    }
  };
  for (const wchar_t character : text) {
    if (character == L'\t') {
      do put(1);
      while (column % 8 != 0);
    } else if (character == L'\n') {
      ++row;
      column = 0;
    } else if (const std::wstring shown = shownCharacter(character); shown.size() > 1) {
      // Shown as several characters of a column each, which a row's end
      // may split.
      for (std::size_t cell = 0; cell < shown.size(); ++cell) put(1);
    } else {
      put(static_cast<std::size_t>(std::max(wcwidth(character), 0)));
    }
  }
  if (line->cursor < line->lastchar) {
    const int under = wcwidth(*line->cursor);
    if (under > 1 && column + static_cast<std::size_t>(under) > width) ++row;
  }
  return row;
}

// A control sequence of the terminal (a termcap capability), without the
// delays that some ask for on slow terminals ("$<5>"); "" when it has none.
std::string capability(EditLine* editor, const char* name) {
  char* value = nullptr;
  if (el_get(editor, EL_GETTC, name, &value, nullptr) != 0 || value == nullptr) return {};
  std::string text(value);
  for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

// Draws the prompt and the line again, or the question that Tab Tab asks,
// from the start of the row `up` rows above the cursor's, over what the
// screen shows from there on.
void drawAgain(EditLine* editor, const lineEditor& self, std::size_t up) {
  std::string moves = "\r";
  const std::string upOne = capability(editor, "up");
  for (std::size_t row = 0; row < up && !upOne.empty(); ++row) moves += upOne;
  const std::string toEndOfScreen = capability(editor, "cd");
  moves += toEndOfScreen.empty() ? capability(editor, "ce") : toEndOfScreen;
  FILE* out = nullptr;
  el_get(editor, EL_GETFP, 1, &out);
  std::fputs(moves.c_str(), out);
  if (!self.question.empty()) std::fputs(self.question.c_str(), out);
  std::fflush(out);
  if (self.question.empty()) el_set(editor, EL_REFRESH);
}

void setAction(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // A handler blocks the others while it records its signal.
  sigemptyset(&action.sa_mask);
  for (const int other : editingSignals) sigaddset(&action.sa_mask, other);
  sigaction(number, &action, nullptr);
}

// Ctrl-C and Ctrl-\ show as "^C" and "^\\" where the terminal echoes
// control characters, as they do without the editor, whose own mode echoes
// nothing. The terminal has its settings back by then.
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
}

// Continued after a stop: the editor's own terminal mode again, on the
// settings as they are now (stty may have changed them meanwhile), and the
// prompt and the line drawn again where the cursor is, below what the shell
// wrote meanwhile.
void goOn(EditLine* editor, const lineEditor& self) {
  el_set(editor, EL_PREP_TERM, 0);
  el_set(editor, EL_PREP_TERM, 1);
  drawAgain(editor, self, 0);
}

// The terminal's settings as they were before the editor's own mode, put
// back before a signal acts, even from the background (putTerminalBack).
void putBackSettings(EditLine* editor) {
  putTerminalBack([](void* context) { el_set(static_cast<EditLine*>(context), EL_PREP_TERM, 0); },
                  editor);
}

// Acts on the signals that came while a line was edited (arrivedSignals).
void actOnSignals(EditLine* editor, lineEditor& self) {
  const int arrived = arrivedSignals;
  arrivedSignals = 0;
  for (std::size_t at = 0; at < editingSignals.size(); ++at) {
    if ((arrived & (1 << at)) == 0) continue;
    const int number = editingSignals[at];
    if (number == SIGWINCH) {
      // libedit lays the line out anew for the new size; it is drawn again
      // from the row where the prompt was, as laid out for the old one.
      int columns = 0;
      int rows = 0;
      el_get(editor, EL_GETTC, "co", &columns, nullptr);
      el_get(editor, EL_GETTC, "li", &rows, nullptr);
      const std::size_t up = self.question.empty() ? cursorRow(editor, self.prompt, columns) : 0;
      el_resize(editor);
      int newColumns = 0;
      int newRows = 0;
      el_get(editor, EL_GETTC, "co", &newColumns, nullptr);
      el_get(editor, EL_GETTC, "li", &newRows, nullptr);
      if (newColumns != columns || newRows != rows) drawAgain(editor, self, up);
    } else if (number == SIGCONT) {
      // Stopped and continued from outside (SIGSTOP).
      goOn(editor, self);
    } else if (number == SIGTSTP) {
      putBackSettings(editor);
      actAsDefault(SIGTSTP);
      setAction(SIGTSTP, recordEditingSignal);
      // The SIGCONT that continued the program, waiting while it is blocked,
      // is taken here: this goes on once.
      sigset_t continued;
      sigemptyset(&continued);
      sigaddset(&continued, SIGCONT);
      const timespec now{};
      sigtimedwait(&continued, nullptr, &now);
      goOn(editor, self);
    } else {
      putBackSettings(editor);
      if (number == SIGINT || number == SIGQUIT) echoSignalKey(number);
      actAsDefault(number);
      // Only if the signal did not end the program: the line goes on.
      setAction(number, recordEditingSignal);
      el_set(editor, EL_PREP_TERM, 1);
    }
  }
}

// libedit's reading of a key, replaced so that the signals that come while
// a line is edited are acted on here, with the line kept, instead of by
// libedit's own handlers, which hand each signal on to the whole process
// group. Reads one character in the user's character set; as libedit does,
// it drops bytes that begin none.
int readCharacter(EditLine* editor, wchar_t* character) {
  lineEditor& self = editorOf(editor);
  std::array<char, MB_LEN_MAX> bytes{};
  std::size_t held = 0;
  for (;;) {
    if (arrivedSignals != 0) {
      actOnSignals(editor, self);
      continue;
    }
    // The signals are let in only during the wait, so that none can come
    // between the check above and the wait and leave it waiting.
    fd_set keys;
    FD_ZERO(&keys);
    FD_SET(STDIN_FILENO, &keys);
    if (pselect(STDIN_FILENO + 1, &keys, nullptr, nullptr, nullptr, &self.waitMask) < 0) {
      if (errno == EINTR) continue;
      *character = L'\0';
      return -1;
    }
    const ssize_t got = read(STDIN_FILENO, bytes.data() + held, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      *character = L'\0';
      return got == 0 ? 0 : -1;
    }
    ++held;
    for (;;) {
      std::mbstate_t state{};
      const std::size_t size = std::mbrtowc(character, bytes.data(), held, &state);
      if (size == static_cast<std::size_t>(-2) && held < bytes.size()) break;
      if (size != static_cast<std::size_t>(-1) && size != static_cast<std::size_t>(-2)) return 1;
      // Not a character: the last byte alone may begin one.
      if (held == 1 || size == static_cast<std::size_t>(-2)) {
        held = 0;
        break;
      }
      bytes[0] = bytes[held - 1];
      held = 1;
    }
  }
}

// The rest of a key that sends an escape sequence (an arrow key, a function
// key), which comes all at once: "[" or "O", then up to a final letter.
void dropRestOfKey(EditLine* editor) {
  const auto waiting = [] {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
  };
  wchar_t key = 0;
  if (!waiting() || el_wgetc(editor, &key) != 1 || (key != L'[' && key != L'O')) return;
  while (waiting() && el_wgetc(editor, &key) == 1 && (key < 0x40 || key > 0x7e)) {
  }
}

// The prompt and the line drawn again from the start of the row the cursor
// is on, below what was written after the line; libedit's own redisplay
// would first go up as many rows as the line took, into what was written.
unsigned char drawnBelow(EditLine* editor) {
  el_set(editor, EL_REFRESH);
  return CC_NORM;
}

// The choices in columns, down then across as ls shows them, within the
// terminal's width, each shown as the line shows it. When they would take
// more rows than the terminal has, with the line below them, it asks first,
// as shells do: "y" lists them, any other key goes back to the line.
unsigned char listChoices(EditLine* editor, lineEditor& self,
                          const std::vector<std::string>& choices) {
  std::vector<std::string> shown;
  std::vector<std::size_t> widths;
  for (const std::string& choice : choices) {
    std::wstring text;
    for (const wchar_t character : wideText(choice)) text += shownCharacter(character);
    const int cells = wcswidth(text.c_str(), text.size());
    shown.push_back(byteText(text));
    widths.push_back(cells < 0 ? text.size() : static_cast<std::size_t>(cells));
  }
  const std::size_t widest = *std::max_element(widths.begin(), widths.end());
  // The names across a row and the rows, for the terminal's width now.
  const auto layout = [&] {
    int columns = 80;
    el_get(editor, EL_GETTC, "co", &columns, nullptr);
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    const std::size_t across = std::max<std::size_t>(1, (width + 2) / (widest + 2));
    const std::size_t down = (choices.size() + across - 1) / across;
    // A name wider than the terminal takes several rows of it.
    std::size_t taken = down;
    if (across == 1) {
      taken = 0;
      for (const std::size_t cells : widths) {
        taken += std::max<std::size_t>(1, (cells + width - 1) / width);
      }
    }
    return std::tuple{across, down, taken};
  };

  FILE* out = nullptr;
  el_get(editor, EL_GETFP, 1, &out);
  int rows = 24;
  el_get(editor, EL_GETTC, "li", &rows, nullptr);
  if (std::get<2>(layout()) + 1 > static_cast<std::size_t>(std::max(rows, 1))) {
    self.question = "Display all " + std::to_string(choices.size()) + " possibilities? (y or n)";
    std::fputs(("\n" + self.question).c_str(), out);
    std::fflush(out);
    wchar_t answer = 0;
    const bool yes = el_wgetc(editor, &answer) == 1 && (answer == L'y' || answer == L'Y');
    self.question.clear();
    if (answer == L'\x1b') dropRestOfKey(editor);
    if (!yes) {
      std::fputs("\n", out);
      return drawnBelow(editor);
    }
  }
  // The window may have been resized while it asked.
  const auto [across, down, ignored] = layout();
  std::string text = "\n";
  for (std::size_t row = 0; row < down; ++row) {
    for (std::size_t column = 0; column < across; ++column) {
      const std::size_t at = column * down + row;
      if (at >= choices.size()) break;
      if (column > 0) text.append(widest + 2 - widths[at - down], ' ');
      text += shown[at];
    }
    text += '\n';
  }
  std::fputs(text.c_str(), out);
  return drawnBelow(editor);
}

// Tab at a file-name prompt. The text before the cursor is completed as
// bytes, so that a name that is not text in the user's character set
// completes too, with its stray bytes in the line.
unsigned char completeKey(EditLine* editor, int) {
  lineEditor& self = editorOf(editor);
  const LineInfoW* line = el_wline(editor);
  const std::wstring before(line->buffer, line->cursor);
  const char* home = std::getenv("HOME");
  const nameCompletion completion = completeName(byteText(before), home == nullptr ? "" : home);

  // Several choices: the common beginning, up to the last whole character
  // of the first choice that it holds.
  std::string whole = completion.typed;
  if (!completion.choices.empty()) {
    const std::size_t folder = completion.typed.rfind('/') + 1;
    whole = completion.typed.substr(0, folder) + completion.choices.front();
  }
  const std::wstring completed = wideText(whole, completion.typed.size());

  unsigned char outcome = CC_REFRESH_BEEP;
  if (completed != before) {
    el_wdeletestr(editor, static_cast<int>(before.size()));
    el_winsertstr(editor, completed.c_str());
    outcome = completion.choices.empty() ? CC_REFRESH : CC_REFRESH_BEEP;
  } else if (!completion.choices.empty() && self.tabbed && self.lastTab == lineAndCursor(editor)) {
    outcome = listChoices(editor, self, completion.choices);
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

HistoryW* makeHistory() {
  HistoryW* history = history_winit();
  if (history == nullptr) return nullptr;
  HistEventW event{};
  // The last 100 lines: more than a run usually has.
  history_w(history, &event, H_SETSIZE, 100);
  history_w(history, &event, H_SETUNIQUE, 1);
  return history;
}

}  // namespace

void closeLineEditor(lineEditor* editor) noexcept {
  if (editor == nullptr) return;
  if (editor->editor != nullptr) el_end(editor->editor);
  if (editor->fileNames != nullptr) history_wend(editor->fileNames);
  if (editor->answers != nullptr) history_wend(editor->answers);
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
  // Keys are read by readCharacter, which also acts on the signals that
  // come meanwhile (libedit's own handling of them, EL_SIGNAL, stays off).
  el_set(e, EL_GETCFN, readCharacter);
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
  HistoryW* history = fileName ? editor.fileNames : editor.answers;
  el_wset(e, EL_HIST, history_w, history);
  el_set(e, EL_BIND, "^I", fileName ? "delim2svm-complete" : "ed-insert", nullptr);
  editor.prompt = prompt;
  editor.tabbed = false;
  // Only while a line is edited, the signals that end, stop, continue or
  // resize the program are recorded, and readCharacter acts on them; they
  // are blocked but while it waits for a key. A signal the program was
  // started with ignored stays ignored.
  sigset_t editing;
  sigemptyset(&editing);
  for (const int number : editingSignals) sigaddset(&editing, number);
  sigset_t previousMask;
  sigprocmask(SIG_BLOCK, &editing, &previousMask);
  editor.waitMask = previousMask;
  for (const int number : editingSignals) sigdelset(&editor.waitMask, number);
  std::array<struct sigaction, editingSignals.size()> previous{};
  for (std::size_t at = 0; at < editingSignals.size(); ++at) {
    sigaction(editingSignals[at], nullptr, &previous[at]);
    if (previous[at].sa_handler != SIG_IGN) setAction(editingSignals[at], recordEditingSignal);
  }
  arrivedSignals = 0;
  int count = 0;
  const wchar_t* typed = el_wgets(e, &count);
  // A signal that comes from here on takes its usual course, on the
  // terminal with its settings back.
  for (std::size_t at = 0; at < editingSignals.size(); ++at) {
    sigaction(editingSignals[at], &previous[at], nullptr);
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  std::optional<std::string> line;
  if (typed != nullptr && count > 0) {
    std::wstring wide(typed, static_cast<std::size_t>(count));
    if (wide.ends_with(L'\n')) wide.pop_back();
    line = byteText(wide);
    HistEventW event{};
    if (!wide.empty()) history_w(history, &event, H_ENTER, wide.c_str());
  }
  uselocale(before);
  return line;
}
