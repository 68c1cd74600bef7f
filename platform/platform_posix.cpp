// The platform seam (platform.h) on POSIX systems (Linux, the BSDs, macOS).

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <iostream>

#include "platform.h"

namespace {

// The signal that arrived during a pause's wait, 0 while none has. A signal
// handler may only do async-signal-safe work and gets no argument of the
// program's own, so it records the number here and the wait acts on it once
// the terminal is safe to touch: this, shownColumns, the caught values
// below and brokenPipeIgnoredAtStart are the program's only values at file
// scope.
volatile std::sig_atomic_t arrivedSignal = 0;

// How many columns of the command's progress line stand on standard error,
// 0 while none do. The handler that rubs the line out before a signal ends
// the program is handed nothing but the signal's number, so the count waits
// here, kept up to date by each redraw.
volatile std::sig_atomic_t shownColumns = 0;

// The command's buffered mode: -1 while the ending signals are not caught
// (catchEndingSignals), then 0 until one is, then its number; and whether
// it came from the keyboard, whose echo of it is rubbed out with the
// progress line. The handler only records them; the reads act on them.
volatile std::sig_atomic_t caughtSignal = -1;
volatile std::sig_atomic_t caughtFromKeyboard = 0;

// Whether the buffered mode is writing a block to an output that may wait
// (blockWriteBegins): a signal then gives the write up.
volatile std::sig_atomic_t blockWritePending = 0;

// Whether the program was started with the broken-pipe signal ignored,
// learned by ignoreWriteSignals before it ignores it: endByBrokenPipe then
// leaves it ignored, as the one who started the program asked.
volatile std::sig_atomic_t brokenPipeIgnoredAtStart = 0;

extern "C" void recordSignal(int number) { arrivedSignal = number; }

// What ends or suspends the program from the keyboard or from outside.
constexpr std::array<int, 5> pauseSignals{SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP};

// What ends the program while its progress line stands: Ctrl-C, the
// terminate signal, and the hangup signal of a closed window.
constexpr std::array<int, 3> lineSignals{SIGINT, SIGTERM, SIGHUP};

// What noteShownLine takes over to rub the line out first: those, and the
// broken pipe of a reader that left, once endByBrokenPipe lets it end the
// program (only the first three are caught by the buffered mode: a write to
// a reader that left can never complete).
constexpr std::array<int, 4> rubOutSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

fileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Single keys: no line editing, no echo, one byte ends a read. Signals from
// the keyboard stay on, so that Ctrl-C and Ctrl-Z work as anywhere else.
bool takeSingleKeys(const termios& saved) {
  termios oneKey = saved;
  oneKey.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  for (;;) {
    if (tcsetattr(STDIN_FILENO, TCSANOW, &oneKey) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void setAction(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}


// Writes size bytes of text to standard error as a signal handler may: a
// short write goes on with the rest, and a failed one (a terminal that has
// hung up) gives up.
void writeToStandardError(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDERR_FILENO, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Whether Ctrl-C or Ctrl-\ was typed at the keyboard: the kernel sent the
// signal, not kill, and the terminal echoes it.
bool sentByKeyboard(int number, const siginfo_t* info) {
  return (number == SIGINT || number == SIGQUIT) && info != nullptr && info->si_code == SI_KERNEL;
}

// Rubs the progress line out. It may run in a signal handler, in the middle
// of anything, a redraw included, so it makes only async-signal-safe calls
// (write, tcgetattr, ioctl) and allocates nothing.
//
// A signal typed at the keyboard is echoed by the terminal as "^C" or "^\"
// right after the line: those two columns are rubbed out too, and when the
// line filled its row (it is cut to the width less one) the echo wrapped
// onto the next row, which is cleared before the cursor goes back up to the
// line's own.
void rubOutLine(bool fromKeyboard) {
  std::size_t left = shownColumns > 0 ? static_cast<std::size_t>(shownColumns) : 0;
  if (left > 0) {
    termios settings{};
    const bool echoed = fromKeyboard && tcgetattr(STDERR_FILENO, &settings) == 0 &&
                        (settings.c_lflag & ECHO) != 0 && (settings.c_lflag & ECHOCTL) != 0;
    std::array<char, 64> blanks{};
    for (char& blank : blanks) blank = ' ';
    if (echoed) {
      left += 2;
      // TIOCGWINSZ is a plain ioctl, as tcgetattr is: safe in a handler.
      winsize size{};
      if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && left > size.ws_col) {
        constexpr std::string_view upFromTheEcho = "\r  \r\033[A";
        writeToStandardError(upFromTheEcho.data(), upFromTheEcho.size());
        left = size.ws_col;
      }
    }
    writeToStandardError("\r", 1);
    while (left > 0) {
      const std::size_t part = std::min(left, blanks.size());
      writeToStandardError(blanks.data(), part);
      left -= part;
    }
    writeToStandardError("\r", 1);
  }
}

// Rubs the progress line out, then lets the signal end the program as it
// would have without the line. The signal itself is blocked while this
// runs, which actAsDefault needs.
extern "C" void rubOutShownLine(int number, siginfo_t* info, void*) {
  rubOutLine(sentByKeyboard(number, info));
  actAsDefault(number);
}

// The buffered mode's handler: the first signal is recorded, and a second
// one ends the program at once; so does the first while a block's write to
// an output that may wait is pending, since its reader may have stopped
// reading and the write may never complete.
extern "C" void recordEndingSignal(int number, siginfo_t* info, void* context) {
  if (caughtSignal > 0 || blockWritePending != 0) {
    rubOutShownLine(number, info, context);
    return;
  }
  caughtFromKeyboard = sentByKeyboard(number, info) ? 1 : 0;
  caughtSignal = number;
}

bool isRegularFile(int file) {
  struct stat status {};
  return fstat(file, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void actAsDefault(int number) {
  setAction(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  raise(number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
}

void putTerminalBack(void (*putBack)(void* context), void* context) {
  sigset_t backgroundStop;
  sigemptyset(&backgroundStop);
  sigaddset(&backgroundStop, SIGTTOU);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &backgroundStop, &previous);
  putBack(context);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void adviseLargeBuffer(void* start, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  // Whole pages only, inside the buffer.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(page - 1);
  // Advice only: a system that refuses it runs as without it.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

void ignoreWriteSignals() {
  struct sigaction atStart {};
  brokenPipeIgnoredAtStart =
      sigaction(SIGPIPE, nullptr, &atStart) == 0 && atStart.sa_handler == SIG_IGN ? 1 : 0;
  setAction(SIGPIPE, SIG_IGN);
  setAction(SIGXFSZ, SIG_IGN);
}

void endByBrokenPipe() {
  if (brokenPipeIgnoredAtStart == 0) setAction(SIGPIPE, SIG_DFL);
}

void holdClosedStandardStreams() {
  // open takes the lowest free number, so going up from 0 fills each gap in
  // turn. Standard input is held open for writing only and the two outputs
  // for reading only: each then fails with EBADF, as when it was closed.
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    const int placeholder = open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (placeholder != -1 && placeholder != stream) close(placeholder);
  }
}

// Every stream is bytes here.
void readStandardInputAsBytes() {}

// A terminal that has hung up fails every request with EIO, where a file of
// any other kind fails with ENOTTY: it is a terminal still, one whose input
// has ended, and the wait for a key says so.
bool standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1 || errno == EIO; }

// The signals stay blocked except inside pselect, which unblocks them and
// waits for a key in one step, so none can slip in between the check and the
// wait. Their handlers only record them; the loop puts the terminal back and
// then lets each act as it would have without the pause. A closed window
// hangs the terminal up: from then on it reads as ended (read returns 0) and
// refuses to be set (EIO), and the hangup signal, when it comes, comes later
// (to a program that does not lead its session, only once the shell has
// gone), or never (under nohup): the wait must not take that for a key.
keyWait waitForKeyPress() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return keyWait::inputEnded;

  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int number : pauseSignals) sigaddset(&blocked, number);
  sigset_t previousMask;
  sigprocmask(SIG_BLOCK, &blocked, &previousMask);
  std::array<struct sigaction, pauseSignals.size()> previous{};
  for (std::size_t i = 0; i < pauseSignals.size(); ++i) {
    sigaction(pauseSignals[i], nullptr, &previous[i]);
    // A signal the program was started with ignored stays ignored.
    if (previous[i].sa_handler != SIG_IGN) setAction(pauseSignals[i], recordSignal);
  }
  sigset_t waitMask = previousMask;
  for (const int number : pauseSignals) sigdelset(&waitMask, number);
  arrivedSignal = 0;

  keyWait end = keyWait::inputEnded;
  while (takeSingleKeys(saved)) {
    fd_set keys;
    FD_ZERO(&keys);
    FD_SET(STDIN_FILENO, &keys);
    const int ready = pselect(STDIN_FILENO + 1, &keys, nullptr, nullptr, nullptr, &waitMask);
    if (ready < 0 && errno == EINTR) {
      const int number = arrivedSignal;
      arrivedSignal = 0;
      if (number == 0) continue;  // some other signal's handler ran
      putTerminalBack(
          [](void* settings) {
            tcsetattr(STDIN_FILENO, TCSANOW, static_cast<const termios*>(settings));
          },
          &saved);
      actAsDefault(number);
      if (number != SIGTSTP) break;  // only if the signal did not end the program
      // Continued: the settings may have been changed meanwhile (stty).
      setAction(SIGTSTP, recordSignal);
      if (tcgetattr(STDIN_FILENO, &saved) != 0) break;
      continue;
    }
    if (ready > 0) {
      char key = 0;
      ssize_t got = 0;
      while ((got = read(STDIN_FILENO, &key, 1)) < 0 && errno == EINTR) {
      }
      if (got == 1) {
        end = keyWait::pressed;
        // One key may send several bytes (arrows, function keys, UTF-8
        // letters): the rest must not end the next pause or reach the shell
        // afterwards.
        tcflush(STDIN_FILENO, TCIFLUSH);
      }
    }
    break;
  }

  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // A signal that came after the key press acts now, on the terminal as it
  // was before the pause.
  for (std::size_t i = 0; i < pauseSignals.size(); ++i) {
    sigaction(pauseSignals[i], &previous[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  return end;
}

std::size_t standardErrorColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void noteShownLine(std::size_t columns) {
  shownColumns = static_cast<std::sig_atomic_t>(
      std::min<std::size_t>(columns, static_cast<std::size_t>(SIG_ATOMIC_MAX)));
  if (columns == 0) return;
  for (const int number : rubOutSignals) {
    struct sigaction current {};
    // Only a default action is taken over: a signal the program was started
    // with ignored stays ignored, and one taken over already stays so.
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_sigaction = rubOutShownLine;
    action.sa_flags = SA_SIGINFO;
    // One signal rubs the line out; another coming meanwhile waits, and the
    // first ends the program.
    sigemptyset(&action.sa_mask);
    for (const int other : rubOutSignals) sigaddset(&action.sa_mask, other);
    sigaction(number, &action, nullptr);
  }
}

void forgetShownLine() {
  shownColumns = 0;
  for (const int number : rubOutSignals) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
        current.sa_sigaction == rubOutShownLine) {
      setAction(number, SIG_DFL);
    }
  }
}

std::size_t pathLimit() {
#ifdef PATH_MAX
  return PATH_MAX;
#else
  return 4096;
#endif
}

std::optional<fileIdentity> identityOfFile(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<fileIdentity> identityOfStandardInput() {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::string emptyFile(const std::string& name, const fileIdentity& output) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "";
  // Opened without O_TRUNC and checked before it is emptied: only the file
  // the output stream writes to may lose its contents.
  const int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string reason;
  if (fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (identityOf(status) != output) {
    reason = std::strerror(ESTALE);
  } else if (S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0) {
    reason = std::strerror(errno);
  }
  close(fd);
  return reason;
}

bool cutFile(const std::string& name, const fileIdentity& output, std::uint64_t size) {
  const int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  const bool cut = fstat(fd, &status) == 0 && identityOf(status) == output &&
                   S_ISREG(status.st_mode) && ftruncate(fd, static_cast<off_t>(size)) == 0;
  close(fd);
  return cut;
}

std::optional<std::uint64_t> standardOutputStart() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0) return std::nullopt;
  if ((flags & O_APPEND) != 0) return static_cast<std::uint64_t>(status.st_size);
  const off_t position = lseek(STDOUT_FILENO, 0, SEEK_CUR);
  if (position < 0) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

bool cutStandardOutput(std::uint64_t size) {
  return ftruncate(STDOUT_FILENO, static_cast<off_t>(size)) == 0 &&
         lseek(STDOUT_FILENO, static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

namespace {

// offset: where reading stands in the file, for the bytes left.
fileFacts factsOf(const struct stat& status, off_t offset) {
  fileFacts facts;
  facts.identity = identityOf(status);
  if (S_ISREG(status.st_mode)) {
    facts.kind = fileKind::regular;
    if (offset >= 0 && offset < status.st_size) {
      facts.bytesLeft = static_cast<std::uint64_t>(status.st_size - offset);
    }
  } else if (S_ISDIR(status.st_mode)) {
    facts.kind = fileKind::folder;
  } else if (S_ISCHR(status.st_mode)) {
    facts.kind = fileKind::characterDevice;
  }
  return facts;
}

// A standard stream open only the other way round (standard input only for
// writing, as the placeholder for a closed one is) cannot be used: it is
// taken as closed.
std::optional<fileFacts> factsOfStream(int fd, int wrongWay) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1 && (flags & O_ACCMODE) == wrongWay) {
    errno = EBADF;
    return std::nullopt;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::nullopt;
  // Standard input may have been read part of the way by whoever ran the
  // program; a pipe has no position, and then nothing is counted.
  return factsOf(status, S_ISREG(status.st_mode) ? lseek(fd, 0, SEEK_CUR) : -1);
}

}  // namespace

std::optional<fileFacts> factsOfFile(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return std::nullopt;
  return factsOf(status, 0);
}

std::optional<fileFacts> factsOfStandardInput() { return factsOfStream(STDIN_FILENO, O_WRONLY); }

std::optional<fileFacts> factsOfStandardOutput() { return factsOfStream(STDOUT_FILENO, O_RDONLY); }

std::optional<int> openInputFile(const std::string& name) {
  // A terminal named as the input must not become the program's controlling
  // terminal.
  const int fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return fd;
}

int standardInputFile() { return STDIN_FILENO; }

void closeInputFile(int file) { close(file); }

namespace {

// readInput once the ending signals are caught. They are blocked but inside
// ppoll, which unblocks them and waits in one step, so that none can come
// between the look at caughtSignal and the wait and be missed until more
// input comes. A regular file's read never waits.
std::size_t readUnlessCaught(int file, char* buffer, std::size_t size, int& error) {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int number : lineSignals) sigaddset(&ending, number);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &ending, &previous);
  const bool regular = isRegularFile(file);
  std::size_t got = 0;
  for (;;) {
    if (caughtSignal > 0) {
      error = EINTR;
      break;
    }
    if (!regular) {
      pollfd ready{file, POLLIN, 0};
      if (ppoll(&ready, 1, nullptr, &previous) < 0 && errno == EINTR) continue;
    }
    const ssize_t n = read(file, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      break;
    }
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    error = errno;
    break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return got;
}

}  // namespace

std::size_t readInput(int file, char* buffer, std::size_t size, int& error) {
  if (caughtSignal >= 0) return readUnlessCaught(file, buffer, size, error);
  for (;;) {
    const ssize_t n = read(file, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    // A descriptor left non-blocking by whoever started the program: wait
    // for input as a blocking one would.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{file, POLLIN, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    error = errno;
    return 0;
  }
}

bool inputIsReady(int file) {
  if (isRegularFile(file)) return true;
  pollfd ready{file, POLLIN, 0};
  return poll(&ready, 1, 0) > 0;
}

int processorsAvailable() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(std::min<long>(online, 1024)) : 1;
}

void catchEndingSignals() {
  caughtSignal = 0;
  for (const int number : lineSignals) {
    struct sigaction current {};
    // A signal the program was started with ignored stays ignored.
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = recordEndingSignal;
    // No SA_RESTART: a wait that the signal cuts short returns to readInput.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (const int other : lineSignals) sigaddset(&action.sa_mask, other);
    sigaction(number, &action, nullptr);
  }
}

int caughtEndingSignal() { return caughtSignal > 0 ? caughtSignal : 0; }

namespace {

// The deadline of the writes after a caught signal: the program ends by
// that signal, the rows not yet out given up.
extern "C" void endAtDeadline(int) {
  const int number = caughtSignal;
  if (number <= 0) return;
  rubOutLine(caughtFromKeyboard != 0);
  actAsDefault(number);
}

// The time the writes after a caught signal may take, from the first.
constexpr suseconds_t writeDeadlineMicroseconds = 500000;

}  // namespace

void blockWriteBegins() {
  if (caughtSignal <= 0) {
    blockWritePending = 1;
    return;
  }
  itimerval left{};
  if (getitimer(ITIMER_REAL, &left) == 0 &&
      (left.it_value.tv_sec != 0 || left.it_value.tv_usec != 0))
    return;  // armed by an earlier write
  setAction(SIGALRM, endAtDeadline);
  itimerval deadline{};
  deadline.it_value.tv_usec = writeDeadlineMicroseconds;
  setitimer(ITIMER_REAL, &deadline, nullptr);
}

void blockWriteEnded() { blockWritePending = 0; }

void endByCaughtSignal() {
  const int number = caughtSignal;
  if (number <= 0) return;
  rubOutLine(caughtFromKeyboard != 0);
  actAsDefault(number);
}

std::optional<int> openSharedFile(const std::string& name, sharedAccess access, fileKind& kind) {
  kind = fileKind::regular;
  struct stat status {};
  if (stat(name.c_str(), &status) == 0) {
    kind = factsOf(status, 0).kind;
    if (kind != fileKind::regular) return std::nullopt;
  } else if (errno != ENOENT || access == sharedAccess::read) {
    return std::nullopt;
  }
  // O_NONBLOCK: should the name have become a FIFO since, the open does not
  // wait for its other end.
  const int flags = (access == sharedAccess::read ? O_RDONLY : O_RDWR | O_APPEND | O_CREAT) |
                    O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = open(name.c_str(), flags, 0666);
  if (fd < 0) return std::nullopt;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = errno;
    kind = fstat(fd, &status) == 0 ? factsOf(status, 0).kind : fileKind::regular;
    close(fd);
    errno = kind == fileKind::regular ? error : 0;
    return std::nullopt;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void closeSharedFile(int file) { close(file); }

std::optional<fileIdentity> identityOfSharedFile(int file) {
  struct stat status {};
  if (fstat(file, &status) != 0) return std::nullopt;
  return identityOf(status);
}

lockTaken tryLockSharedFile(int file, lockKind kind, int& error) {
  const int operation = (kind == lockKind::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  for (;;) {
    if (flock(file, operation) == 0) return lockTaken::taken;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return lockTaken::busy;
    error = errno;
    return lockTaken::failed;
  }
}

bool lockSharedFile(int file, lockKind kind, int& error) {
  for (;;) {
    // A signal caught just before the wait began is not missed for long:
    // the wait ends when the lock comes.
    if (caughtSignal > 0) {
      error = EINTR;
      return false;
    }
    if (flock(file, kind == lockKind::shared ? LOCK_SH : LOCK_EX) == 0) return true;
    if (errno == EINTR) continue;
    error = errno;
    return false;
  }
}

void unlockSharedFile(int file) { flock(file, LOCK_UN); }

std::optional<std::uint64_t> lengthOfSharedFile(int file) {
  struct stat status {};
  if (fstat(file, &status) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::size_t readSharedFile(int file, std::uint64_t offset, char* buffer, std::size_t size,
                           int& error) {
  for (;;) {
    const ssize_t got = pread(file, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    error = errno;
    return 0;
  }
}

bool appendToSharedFile(int file, std::string_view bytes, int& error) {
  struct stat status {};
  if (fstat(file, &status) != 0) {
    error = errno;
    return false;
  }
  // A write to a regular file is cut short only when the rest cannot be
  // written (a full disk, the file-size limit): the next write of the rest
  // fails and tells why.
  while (!bytes.empty()) {
    const ssize_t written = write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : EIO;
      while (ftruncate(file, status.st_size) != 0 && errno == EINTR) {
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string_view textLineEnd() { return "\n"; }

// A name is its bytes, whatever they are: the system takes any of them but
// NUL and gives them back the same way.
std::vector<std::string> commandLineArguments(int argc, char* argv[]) {
  return {argv, argv + argc};
}

std::string nameOfBytes(const std::string& bytes) { return bytes; }

std::filesystem::path pathOfName(const std::string& name) { return name; }

std::optional<std::string> readTypedLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

void writeConsoleText(standardStream stream, std::string_view text) {
  (stream == standardStream::output ? std::cout : std::cerr) << text << std::flush;
}
