// The system side of the dialogue on Windows: the console, Ctrl-C and the
// identity of open files.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform.h"

namespace {

// The console mode that Ctrl-C or Ctrl-Break during a pause puts back before
// the program ends. The system runs a control handler on a thread of its own
// and hands it nothing but the event, so the mode waits here: this is the
// program's one value at file scope on Windows.
std::atomic<DWORD> modeToRestore{0};

BOOL WINAPI restoreConsoleMode(DWORD) {
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), modeToRestore.load());
  return FALSE;  // the next handler, the system's own, ends the program
}

// The console input mode of handle; nullopt when handle is no console (a
// pipe, a file, the NUL device, or none at all).
std::optional<DWORD> consoleMode(HANDLE handle) {
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    return std::nullopt;
  }
  return mode;
}

// Keys that only change what another key sends: the Ctrl pressed on the way
// to Ctrl-C must not end the wait.
bool isModifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// Which file handle leads to. A file on a disk has the serial number of its
// volume and its index there, which together tell it from every other. The
// devices have no such numbers, and stand for themselves under numbers that
// no disk file has (volume 0, the index of a volume's own system file): the
// console, whichever way it is named, is one file, and every other device
// (NUL, the serial ports) another. A pipe has no identity at all.
std::optional<fileIdentity> identityOfHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::nullopt;
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION information{};
      if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
      return fileIdentity{information.dwVolumeSerialNumber,
                          (std::uint64_t{information.nFileIndexHigh} << 32) |
                              information.nFileIndexLow};
    }
    case FILE_TYPE_CHAR:
      return fileIdentity{0, consoleMode(handle) ? 1 : 2};
    default:
      return std::nullopt;
  }
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

// Writing to a pipe whose reader has gone fails with an error on Windows; no
// signal ends the program, so there is nothing to ignore.
void ignoreWriteSignals() {}

bool standardInputIsTerminal() { return consoleMode(GetStdHandle(STD_INPUT_HANDLE)).has_value(); }

// One key press read from the console as an event: no line editing, no echo.
// Ctrl-C and Ctrl-Break stay control events, which end the program as they
// do anywhere else, with the console mode put back first.
void waitForKeyPress() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const std::optional<DWORD> saved = consoleMode(input);
  if (!saved) return;
  modeToRestore = *saved;
  SetConsoleCtrlHandler(restoreConsoleMode, TRUE);
  if (SetConsoleMode(input, ENABLE_PROCESSED_INPUT)) {
    for (;;) {
      INPUT_RECORD record{};
      DWORD count = 0;
      if (!ReadConsoleInputW(input, &record, 1, &count)) break;
      if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
          !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
        break;
      }
    }
    // The key's release and whatever came with it must not reach the next
    // read of the console.
    FlushConsoleInputBuffer(input);
    SetConsoleMode(input, *saved);
  }
  SetConsoleCtrlHandler(restoreConsoleMode, FALSE);
}

// Windows takes names of up to 32767 characters (with the \\?\ prefix), and
// a character takes at least one byte.
std::size_t pathLimit() { return 32767; }

std::optional<fileIdentity> identityOfFile(const std::string& name) {
  // Opened as the C library opens the program's files, so that the name is
  // read in the same way (the same code page, the same folder).
  const int fd = _open(name.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return std::nullopt;
  const std::optional<fileIdentity> identity = identityOfHandle(handleOf(fd));
  _close(fd);
  return identity;
}

std::optional<fileIdentity> identityOfStandardInput() {
  return identityOfHandle(GetStdHandle(STD_INPUT_HANDLE));
}

std::string emptyFile(const std::string& name, const fileIdentity& output) {
  const int fd = _open(name.c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return std::strerror(errno);
  std::string reason;
  const HANDLE handle = handleOf(fd);
  // Checked before it is emptied: only the file the output stream writes to
  // may lose its contents. A device has nothing to empty.
  if (identityOfHandle(handle) != output) {
    // The C library here has no ESTALE; this is the text POSIX systems give.
    reason = "Stale file handle";
  } else if (GetFileType(handle) == FILE_TYPE_DISK && _chsize_s(fd, 0) != 0) {
    reason = std::strerror(errno);
  }
  _close(fd);
  return reason;
}
