// The platform seam (platform.h) on Windows: the console, Ctrl-C, which
// file an open file is, and names. The program keeps names in UTF-8; every
// file is opened here by its wide name (wideText), so that a name in any
// script opens its file whatever the ANSI code page.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <optional>
#include <string>

#include "platform.h"
#include "text_encoding.h"

namespace {

// The console mode that Ctrl-C or Ctrl-Break during a pause puts back before
// the program ends. The system runs a control handler on a thread of its own
// and hands it nothing but the event, so the mode waits here: this and
// readState below are the program's values at file scope on Windows.
std::atomic<DWORD> modeToRestore{0};

// The command's buffered mode (catchEndingSignals) and its reads: the
// control handler, on its own thread, and the main thread settle through
// this one value who ends the program. While the main thread waits in a
// read, everything complete is written already, and the system's handler
// ends the program at once, as without the buffered mode; while it
// converts, the event is recorded and the main thread, at its next read,
// writes the complete rows and ends the program itself.
enum : int { notCatching, converting, waiting, caught, ending };
std::atomic<int> readState{notCatching};

BOOL WINAPI recordControlEvent(DWORD event) {
  for (;;) {
    int state = readState.load();
    if (state == waiting) {
      if (readState.compare_exchange_weak(state, ending)) return FALSE;
    } else if (state == converting) {
      if (readState.compare_exchange_weak(state, caught)) {
        // The system ends a closed console's program once this returns.
        if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
        return TRUE;
      }
    } else {
      return FALSE;  // a second event: the system's handler ends the program now
    }
  }
}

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

// bytes as wide characters: their UTF-8 when they are valid UTF-8, as every
// name the program keeps is (commandLineArguments, nameOfBytes); anything
// else in the ANSI code page, as the system itself reads bytes.
std::wstring wideText(std::string_view bytes) {
  if (const std::optional<std::u16string> utf16 = utf16OfUtf8(bytes)) {
    return {utf16->begin(), utf16->end()};
  }
  if (bytes.empty() || bytes.size() > 0x7fffffff) return {};
  const int length = static_cast<int>(bytes.size());
  std::wstring wide(bytes.size(), L'\0');
  const int made = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), length);
  wide.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return wide;
}

std::string utf8OfWide(const wchar_t* text, std::size_t length) {
  return utf8OfUtf16(std::u16string(text, text + length));
}

// The C library's open of a file by its wide name.
int openByName(const std::string& name, int flags) {
  return _wopen(wideText(name).c_str(), flags);
}

}  // namespace

// Windows has no signal masks: the signal is raised with its default action.
void actAsDefault(int number) {
  std::signal(number, SIG_DFL);
  std::raise(number);
}

void putTerminalBack(void (*putBack)(void* context), void* context) { putBack(context); }

// Huge pages need a privilege that a user's program lacks: no advice.
void adviseLargeBuffer(void*, std::size_t) {}

// Writing to a pipe whose reader has gone fails with an error on Windows; no
// signal ends the program, so there is nothing to ignore.
void ignoreWriteSignals() {}

void endByBrokenPipe() {}

// The C runtime gives every standard stream a descriptor of its own, even
// one started without a handle, so no file opened later can take its place.
void holdClosedStandardStreams() {}

void readStandardInputAsBytes() {
  // A program started without a standard input has nothing to set.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE || standardInputIsTerminal()) return;
  _setmode(_fileno(stdin), _O_BINARY);
}

bool standardInputIsTerminal() { return consoleMode(GetStdHandle(STD_INPUT_HANDLE)).has_value(); }

// One key press read from the console as an event: no line editing, no echo.
// Ctrl-C and Ctrl-Break stay control events, which end the program as they
// do anywhere else, with the console mode put back first. A console that
// can no longer be read or set up (it has gone) ends the wait as ended
// input.
keyWait waitForKeyPress() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const std::optional<DWORD> saved = consoleMode(input);
  if (!saved) return keyWait::inputEnded;
  modeToRestore = *saved;
  SetConsoleCtrlHandler(restoreConsoleMode, TRUE);
  keyWait end = keyWait::inputEnded;
  if (SetConsoleMode(input, ENABLE_PROCESSED_INPUT)) {
    for (;;) {
      INPUT_RECORD record{};
      DWORD count = 0;
      if (!ReadConsoleInputW(input, &record, 1, &count)) break;
      if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
          !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
        end = keyWait::pressed;
        break;
      }
    }
    // The key's release and whatever came with it must not reach the next
    // read of the console.
    FlushConsoleInputBuffer(input);
    SetConsoleMode(input, *saved);
  }
  SetConsoleCtrlHandler(restoreConsoleMode, FALSE);
  return end;
}

// Lines wrap at the width of the console's screen buffer, which may be wider
// than the window that shows it.
std::size_t standardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &information) ||
      information.dwSize.X <= 0) {
    return 80;
  }
  return static_cast<std::size_t>(information.dwSize.X);
}

// Ctrl-C and Ctrl-Break end the program through the system's own control
// handler, on a thread of its own; rubbing the line out there would need
// the line's width in a second value at file scope beside modeToRestore, so
// the line is left where it stands.
void noteShownLine(std::size_t) {}

void forgetShownLine() {}

// Windows takes names of up to 32767 characters (with the \\?\ prefix), and
// a character takes at least one byte.
std::size_t pathLimit() { return 32767; }

std::optional<fileIdentity> identityOfFile(const std::string& name) {
  const int fd = openByName(name, _O_RDONLY | _O_BINARY);
  if (fd < 0) return std::nullopt;
  const std::optional<fileIdentity> identity = identityOfHandle(handleOf(fd));
  _close(fd);
  return identity;
}

std::optional<fileIdentity> identityOfStandardInput() {
  return identityOfHandle(GetStdHandle(STD_INPUT_HANDLE));
}

std::string emptyFile(const std::string& name, const fileIdentity& output) {
  const int fd = openByName(name, _O_WRONLY | _O_BINARY);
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

bool cutFile(const std::string& name, const fileIdentity& output, std::uint64_t size) {
  const int fd = openByName(name, _O_WRONLY | _O_BINARY);
  if (fd < 0) return false;
  const HANDLE handle = handleOf(fd);
  const bool cut = identityOfHandle(handle) == output && GetFileType(handle) == FILE_TYPE_DISK &&
                   _chsize_s(fd, static_cast<long long>(size)) == 0;
  _close(fd);
  return cut;
}

std::optional<std::uint64_t> standardOutputStart() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
    return std::nullopt;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) return std::nullopt;
  return static_cast<std::uint64_t>(position.QuadPart);
}

bool cutStandardOutput(std::uint64_t size) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

bool standardOutputIsTerminal() { return consoleMode(GetStdHandle(STD_OUTPUT_HANDLE)).has_value(); }

bool standardErrorIsTerminal() { return consoleMode(GetStdHandle(STD_ERROR_HANDLE)).has_value(); }

namespace {

// errno for the reason a system call failed, as the C library would set it
// for the same failure.
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// atStart: the facts of a file just opened by name, read from its start;
// otherwise of a standard stream, which may have been read part of the way.
std::optional<fileFacts> factsOfHandle(HANDLE handle, bool atStart) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return std::nullopt;
  }
  fileFacts facts;
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      // Wine cannot tell this of a standard stream handed over from Linux;
      // such a file is then taken as a pipe would be.
      BY_HANDLE_FILE_INFORMATION information{};
      if (!GetFileInformationByHandle(handle, &information)) break;
      facts.identity = *identityOfHandle(handle);
      if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts.kind = fileKind::folder;
        return facts;
      }
      facts.kind = fileKind::regular;
      const std::uint64_t size =
          (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
      LARGE_INTEGER position{};
      if (atStart) {
        facts.bytesLeft = size;
      } else if (SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT) &&
                 position.QuadPart >= 0 && static_cast<std::uint64_t>(position.QuadPart) < size) {
        facts.bytesLeft = size - static_cast<std::uint64_t>(position.QuadPart);
      }
      return facts;
    }
    case FILE_TYPE_CHAR:
      facts.identity = *identityOfHandle(handle);
      facts.kind = fileKind::characterDevice;
      return facts;
    default:
      break;
  }
  // A pipe has no identity the system can tell; while it is open no other
  // file has its handle, so the handle stands for it (above every number a
  // device has).
  facts.identity = {0, 3 + reinterpret_cast<std::uintptr_t>(handle)};
  return facts;
}

}  // namespace

std::optional<fileFacts> factsOfFile(const std::string& name) {
  // Opened only to be looked at, so that a folder opens too and no right to
  // read is needed. The console takes only opens that read or write, so a
  // name that will not open so is tried once more as the C library opens it.
  const HANDLE handle = CreateFileW(wideText(name).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    const std::optional<fileFacts> facts = factsOfHandle(handle, true);
    CloseHandle(handle);
    return facts;
  }
  const int error = errnoOf(GetLastError());
  const int fd = openByName(name, _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    errno = error;
    return std::nullopt;
  }
  const std::optional<fileFacts> facts = factsOfHandle(handleOf(fd), true);
  _close(fd);
  return facts;
}

std::optional<fileFacts> factsOfStandardInput() {
  return factsOfHandle(GetStdHandle(STD_INPUT_HANDLE), false);
}

std::optional<fileFacts> factsOfStandardOutput() {
  return factsOfHandle(GetStdHandle(STD_OUTPUT_HANDLE), false);
}

std::optional<int> openInputFile(const std::string& name) {
  const int fd = openByName(name, _O_RDONLY | _O_BINARY);
  if (fd < 0) return std::nullopt;
  return fd;
}

int standardInputFile() { return _fileno(stdin); }

void closeInputFile(int file) { _close(file); }

std::size_t readInput(int file, char* buffer, std::size_t size, int& error) {
  // _read takes an unsigned int count.
  const auto count = static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30));
  if (readState.load() != notCatching) {
    int state = converting;
    const bool wouldWait = !inputIsReady(file);
    if (readState.load() == caught ||
        (wouldWait && !readState.compare_exchange_strong(state, waiting))) {
      error = EINTR;
      return 0;
    }
    const int n = _read(file, buffer, count);
    const int readError = errno;
    state = waiting;
    if (wouldWait && !readState.compare_exchange_strong(state, converting)) {
      Sleep(INFINITE);  // the system's handler is ending the program
    }
    if (n >= 0) return static_cast<std::size_t>(n);
    error = readError != 0 ? readError : EIO;
    return 0;
  }
  for (;;) {
    const int n = _read(file, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    error = errno != 0 ? errno : EIO;
    return 0;
  }
}

// A pipe tells how many bytes wait in it; a console or a device that may
// wait is taken as not ready.
int processorsAvailable() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

bool inputIsReady(int file) {
  const HANDLE handle = handleOf(file);
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      return PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
    }
    default:
      return false;
  }
}

void catchEndingSignals() {
  readState = converting;
  SetConsoleCtrlHandler(recordControlEvent, TRUE);
}

int caughtEndingSignal() { return readState.load() == caught ? SIGINT : 0; }

// A block's write is taken as a wait: an event during it ends the program at
// once, the write given up. Once an event has been caught the writes of the
// rows held go on as they are.
void blockWriteBegins() {
  int state = converting;
  readState.compare_exchange_strong(state, waiting);
}

void blockWriteEnded() {
  int state = waiting;
  if (!readState.compare_exchange_strong(state, converting) && state == ending)
    Sleep(INFINITE);  // the system's handler is ending the program
}

void endByCaughtSignal() {
  if (readState.load() == caught) ExitProcess(STATUS_CONTROL_C_EXIT);
}

namespace {

// The byte that the locks of a shared file lock, 2^62: far past the end of
// any real file, so that a lock never keeps a program from the file's own
// bytes (a Windows lock refuses the reads and writes of other programs in
// the bytes it locks).
OVERLAPPED lockedByte() {
  OVERLAPPED place{};
  place.OffsetHigh = 0x40000000;
  return place;
}

DWORD lockFlags(lockKind kind) {
  return kind == lockKind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

}  // namespace

std::optional<int> openSharedFile(const std::string& name, sharedAccess access, fileKind& kind) {
  kind = fileKind::regular;
  if (const std::optional<fileFacts> facts = factsOfFile(name)) {
    kind = facts->kind;
    if (kind != fileKind::regular) return std::nullopt;
  } else if (errno != ENOENT || access == sharedAccess::read) {
    return std::nullopt;
  }
  const bool reads = access == sharedAccess::read;
  const HANDLE handle = CreateFileW(
      wideText(name).c_str(), reads ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      reads ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errnoOf(GetLastError());
    return std::nullopt;
  }
  const std::optional<fileFacts> opened = factsOfHandle(handle, true);
  kind = opened ? opened->kind : fileKind::other;
  if (kind != fileKind::regular) {
    CloseHandle(handle);
    errno = 0;
    return std::nullopt;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                 reads ? _O_RDONLY | _O_BINARY : _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
    return std::nullopt;
  }
  return fd;
}

void closeSharedFile(int file) { _close(file); }

std::optional<fileIdentity> identityOfSharedFile(int file) {
  return identityOfHandle(handleOf(file));
}

lockTaken tryLockSharedFile(int file, lockKind kind, int& error) {
  OVERLAPPED place = lockedByte();
  if (LockFileEx(handleOf(file), lockFlags(kind) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place))
    return lockTaken::taken;
  const DWORD failure = GetLastError();
  if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING) return lockTaken::busy;
  error = errnoOf(failure);
  return lockTaken::failed;
}

bool lockSharedFile(int file, lockKind kind, int& error) {
  // The handle is not overlapped: the call returns once the lock is taken.
  OVERLAPPED place = lockedByte();
  if (LockFileEx(handleOf(file), lockFlags(kind), 0, 1, 0, &place)) return true;
  error = errnoOf(GetLastError());
  return false;
}

void unlockSharedFile(int file) {
  OVERLAPPED place = lockedByte();
  UnlockFileEx(handleOf(file), 0, 1, 0, &place);
}

std::optional<std::uint64_t> lengthOfSharedFile(int file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handleOf(file), &size) || size.QuadPart < 0) {
    errno = errnoOf(GetLastError());
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t readSharedFile(int file, std::uint64_t offset, char* buffer, std::size_t size,
                           int& error) {
  OVERLAPPED place = at(offset);
  DWORD got = 0;
  const auto count = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(handleOf(file), buffer, count, &got, &place)) return got;
  const DWORD failure = GetLastError();
  if (failure != ERROR_HANDLE_EOF) error = errnoOf(failure);
  return 0;
}

bool appendToSharedFile(int file, std::string_view bytes, int& error) {
  const HANDLE handle = handleOf(file);
  const std::optional<std::uint64_t> before = lengthOfSharedFile(file);
  if (!before) {
    error = errno;
    return false;
  }
  std::uint64_t end = *before;
  while (!bytes.empty()) {
    OVERLAPPED place = at(end);
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const bool wrote = WriteFile(handle, bytes.data(), count, &written, &place);
    if (!wrote || written == 0) {
      error = wrote ? EIO : errnoOf(GetLastError());
      LARGE_INTEGER length{};
      length.QuadPart = static_cast<LONGLONG>(*before);
      if (SetFilePointerEx(handle, length, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
      return false;
    }
    bytes.remove_prefix(written);
    end += written;
  }
  return true;
}

std::string_view textLineEnd() { return "\r\n"; }

std::vector<std::string> commandLineArguments(int argc, char* argv[]) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(utf8OfWide(wide[i], std::wcslen(wide[i])));
  LocalFree(wide);
  return arguments;
}

std::string nameOfBytes(const std::string& bytes) {
  const std::wstring wide = wideText(bytes);
  return utf8OfWide(wide.data(), wide.size());
}

std::filesystem::path pathOfName(const std::string& name) { return wideText(name); }

std::optional<std::string> readTypedLine() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::u16string line;
  // A line longer than one read comes in several.
  while (line.empty() || line.back() != u'\n') {
    wchar_t buffer[1024];
    DWORD count = 0;
    SetLastError(0);
    if (!ReadConsoleW(input, buffer, 1024, &count, nullptr)) return std::nullopt;
    if (count == 0) {
      // Ctrl-C or Ctrl-Break cuts the read short; the control handler,
      // on a thread of its own, is ending the program meanwhile.
      if (GetLastError() != ERROR_OPERATION_ABORTED) return std::nullopt;
      Sleep(100);
      continue;
    }
    line.append(buffer, buffer + count);
  }
  return typedLine(line);
}

void writeConsoleText(standardStream stream, std::string_view text) {
  std::ostream& out = stream == standardStream::output ? std::cout : std::cerr;
  const HANDLE handle =
      GetStdHandle(stream == standardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (!consoleMode(handle)) {
    out << text << std::flush;
    return;
  }
  // What either stream holds goes first, as it would through the streams
  // (std::cerr flushes std::cout before each write).
  std::cout.flush();
  out.flush();
  // Each line end as the text mode of the C library writes it.
  std::wstring wide;
  for (const wchar_t c : wideText(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  for (std::size_t done = 0; done < wide.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}
