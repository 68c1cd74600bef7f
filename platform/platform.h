// The platform seam: what the two front ends, the dialogue (dialogue/) and
// the command (command/), need of the operating system, in one place. It
// depends on the system and the standard library only; the conversion and
// the run layer never call it, they work on the readers and streams they
// are handed.
// Each system has one file that implements it (platform_posix.cpp,
// platform_windows.cpp), but for the start of a run, which is the same on
// every system (run_start.cpp); nothing else in the program calls the system
// directly, but for the dialogue's line editor, which has a seam of its own
// (dialogue/line_editor.h), and getopt, which reads the command's options.
//
// Its parts, in order: the start of a run; the terminal; files named in the
// dialogue and their identity; what the command learns of a file before it
// opens it; reading the input; a file that runs share (the label map);
// names and the console's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- The start of a run ----

// Called once, first thing in a run of either front end: the standard
// streams leave the C library's stdio, then the three calls below are made
// in their order. Off stdio, standard input is read in large blocks, a
// failed read shows as a read error instead of an early end of the input,
// and what std::cin reads ahead of the dialogue's answers is in its own
// buffer, where the rows of standard input can take it from.
void startRun();

// Called once, first thing in a run. A write to a pipe or FIFO whose reader
// has left, or past the file-size limit, then fails with an error that the
// program reports ("Unable to write to file named ...") instead of ending
// the program by a signal with no word and the last row cut.
void ignoreWriteSignals();

// Called by the command when it writes its rows to standard output (-o -),
// before it writes: a reader there that leaves early (`| head`) now ends the
// program by the broken-pipe signal, with no message, as the system's own
// commands end, so that a shell's pipefail sees the signal. A program
// started with that signal ignored keeps the failed write and its message,
// and so does Windows, which has no such signal.
void endByBrokenPipe();

// Called once, first thing in a run. A standard stream the program was
// started with closed (`2>&-`) gets a placeholder that fails every read or
// write as the closed one would, so that no file opened later takes its
// number: otherwise messages meant for the console could land in the output
// file, and an output named "-" could be taken for the input file.
void holdClosedStandardStreams();

// Called once, first thing in a run, before standard input is read: a file
// or a pipe there is read as bytes, the answers as the rows (on Windows no
// text mode, so a Ctrl-Z byte is data and a CR before a LF reaches the
// program, which drops it itself). A console keeps its own way of giving
// lines, where Ctrl-Z at the start of a line ends what is typed.
void readStandardInputAsBytes();

// ---- The terminal ----

// Delivers signal number, which the caller has blocked until now, with its
// default action, raised in this process alone (never its whole process
// group, which holds the shell script or the make that started it): the
// program ends by it, or for SIGTSTP stops until it is continued and then
// returns with number blocked again. Async-signal-safe.
void actAsDefault(int number);

// Runs putBack, which puts the terminal's settings back before a signal
// acts, even when the shell has taken the terminal away meanwhile: Ctrl-Z
// stops the whole foreground group, and a script or make in it stops at
// once, so the user's shell may take the terminal back before this program
// has put its settings back. Setting the terminal from the background would
// stop the program halfway (SIGTTOU), and the continue of `fg` would be
// spent on that stop, leaving the program stopped for good by its own
// SIGTSTP after it. (SIGTTOU is blocked meanwhile; on Windows it just runs.)
void putTerminalBack(void (*putBack)(void* context), void* context);

// Whether standard input is a terminal (on Windows a console), where someone
// can press a key. A terminal that has hung up (its window closed) still
// counts: a wait for a key there ends at once with keyWait::inputEnded.
bool standardInputIsTerminal();

// How a wait for a key press ended.
enum class keyWait {
  pressed,     // a key was pressed
  inputEnded,  // nobody can press one any more: the input ended or failed,
               // or the terminal can no longer be set up (it hung up)
};

// On a terminal: waits for one key press, taken without Enter and not
// echoed; a key that sends several bytes is one press. The terminal's
// settings are put back however the wait ends. Ctrl-C, Ctrl-\ or a hangup,
// interrupt, quit or terminate signal during the wait ends the program as
// that signal would, with the settings put back first; Ctrl-Z suspends it
// with the settings put back, and once it resumes the wait goes on. Returns
// inputEnded at once when the terminal's input ends or fails (a closed
// window: the hangup signal may end the program first) or the terminal
// cannot be set up for single keys.
keyWait waitForKeyPress();

// The width in columns of the terminal (on Windows the console) that
// standard error writes to, as it is now: a window may be resized at any
// time. 80 when it cannot be learned.
std::size_t standardErrorColumns();

// Says that a line of `columns` columns (0: none) now stands on standard
// error, not ended, with nothing after it: the command's progress line.
// The first call takes over Ctrl-C (the interrupt signal), the terminate
// signal and the hangup signal (and the broken-pipe signal once
// endByBrokenPipe let it end the program), where their action is the
// default one (a signal the program was started with ignored stays
// ignored): from then on
// each first rubs the line out (a carriage return, a blank over each of its
// columns, a carriage return) and then ends the program as it would have
// without it. On Windows the line is left as it is.
void noteShownLine(std::size_t columns);

// No line stands on standard error any more: the signals that
// noteShownLine took over get their default action back.
void forgetShownLine();

// ---- Files named in the dialogue, and their identity ----

// The longest file name the system takes, in bytes (PATH_MAX where there is
// one); the dialogue reads no more of a name than this.
std::size_t pathLimit();

// Which file an open file is: the device and the file's number on it (on
// Windows the volume's serial number and the file's index on it). Two
// names lead to the same file exactly when their identities are equal,
// whatever the kind of file (a regular file, a FIFO, a pipe, a terminal, a
// device) and however the names are spelled (links, /dev/fd/N, /dev/stdin).
using fileIdentity = std::pair<std::uint64_t, std::uint64_t>;

// The identity of the file that name leads to, learned right after the
// dialogue opened it; nullopt when it cannot be learned.
std::optional<fileIdentity> identityOfFile(const std::string& name);

// The identity of what standard input reads; nullopt when it is closed.
std::optional<fileIdentity> identityOfStandardInput();

// Empties the regular file named name, when it is still the file with the
// identity output; any other kind of file (a FIFO, a pipe, a device) has
// nothing to empty. Returns "" or the reason it failed.
std::string emptyFile(const std::string& name, const fileIdentity& output);

// Cuts the regular file named name, when it is still the file with the
// identity output, back to its first size bytes: after a write that failed
// part way, the file ends at the last row written whole. Any other kind of
// file (a FIFO, a pipe, a device) is left as it is. False when it could not
// be cut.
bool cutFile(const std::string& name, const fileIdentity& output, std::uint64_t size);

// Where the next byte written to standard output lands when it is a regular
// file (its end when it was opened for appending); nullopt for any other
// kind of file, which is never cut.
std::optional<std::uint64_t> standardOutputStart();

// Cuts the regular file that standard output writes to back to size bytes
// and sets its position there, so that whatever writes to it next (a shell
// sharing it) follows the last row written whole. False when it could not.
bool cutStandardOutput(std::uint64_t size);

// ---- What the command learns of a file before it opens it ----

// Whether standard output, or standard error, is a terminal.
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

// What the command learns of a file before it reads or writes it.
enum class fileKind { regular, folder, characterDevice, other };
struct fileFacts {
  fileIdentity identity{};
  fileKind kind = fileKind::other;
  std::uint64_t bytesLeft = 0;  // a regular file: from the read position to its end; else 0
};

// The facts of the file that name leads to, or of what standard input reads
// or standard output writes; nullopt when there is no such file or the
// stream is closed, with errno telling why.
std::optional<fileFacts> factsOfFile(const std::string& name);
std::optional<fileFacts> factsOfStandardInput();
std::optional<fileFacts> factsOfStandardOutput();

// ---- Reading the input ----

// The input file of a run is read through a descriptor, its bytes as they
// are (on Windows too: no text mode, so a Ctrl-Z byte or a CR is data).

// Opens the file named name for reading; nullopt, with errno telling why,
// when it cannot be opened.
std::optional<int> openInputFile(const std::string& name);

// The descriptor of standard input, read as bytes since the start of the
// run (readStandardInputAsBytes).
int standardInputFile();

void closeInputFile(int file);

// Asks the system to back the large buffer [start, start + size), not yet
// touched, with huge pages where it can (Linux: madvise MADV_HUGEPAGE, for
// a long line held whole); elsewhere nothing.
void adviseLargeBuffer(void* start, std::size_t size);

// What one read of file gives, at most size bytes into buffer: a regular
// file fills the buffer, a pipe, a FIFO or a terminal gives what has
// arrived, waiting only while nothing has. Returns how many bytes, 0 at the
// end of the input; a failed read returns 0 with error set to its errno
// value. An interrupted read is tried again; but once catchEndingSignals has
// been called, a signal it caught, before the read or while it waits, makes
// it return 0 with error set to EINTR, at once and on every later call.
std::size_t readInput(int file, char* buffer, std::size_t size, int& error);

// Whether a read of file would give something (bytes, the end of the input
// or a failure) without waiting: always for a regular file; for a pipe, a
// FIFO or a terminal whether something has arrived. False when it cannot be
// told.
bool inputIsReady(int file);

// The processors this process may run on: on Linux those of its affinity
// mask (taskset, a container's CPU set), on Windows those of its process
// affinity; at least 1.
int processorsAvailable();

// Called once, before the input is read, by the command's buffered mode,
// which holds complete rows that it has not yet written: Ctrl-C, the
// interrupt, terminate and hangup signals (those the program was not started
// with ignored; on Windows Ctrl-C, Ctrl-Break and closing the console) no
// longer end the program at once. The first is recorded, for
// caughtEndingSignal, and ends any wait of readInput; a second one, while
// the first is acted on (say an output pipe that nobody reads), ends the
// program at once, the progress line rubbed out first. On Windows one that
// comes while readInput waits ends the program at once, as it would have,
// since the rows were written before the wait began.
void catchEndingSignals();

// The signal caught since catchEndingSignals (on Windows SIGINT for any of
// its events), or 0 while none has been.
int caughtEndingSignal();

// Called by the buffered mode around each write of a block to an output that
// may wait (a pipe, a FIFO, a terminal; never a regular file): an ending
// signal that comes while the write is pending (its reader may have stopped
// reading) ends the program at once, the write given up and none started
// after it. Once a signal has been caught with no write pending, the rows
// held still go out, but the writes that begin get half a second from the
// first before the program ends by that signal all the same (not on
// Windows).
void blockWriteBegins();
void blockWriteEnded();

// Ends the program by the signal that was caught, as that signal would have
// ended it: the progress line rubbed out first (noteShownLine), the status
// 128 + N to a shell; on Windows the status that Ctrl-C gives.
void endByCaughtSignal();

// ---- A file that runs share: the label map ----

// Runs started at the same time may read and extend one label map. Each
// reads it under a shared lock and appends to it under an exclusive one
// (flock on POSIX; LockFileEx on Windows, on one byte far past any real
// end, so that no read or write of the file's own bytes is ever refused by
// a lock): a run never reads a line that another is writing, and two never
// append at once. The locks are the runs' agreement; another program that
// writes the file ignores them. A shared file is a descriptor, on Windows
// the C library's over the system's handle.

// How a shared file is opened: to read it, or to read and append to it,
// created when it does not exist yet.
enum class sharedAccess { read, readAndAppend };

// Opens the file named name, which must be a regular file, without ever
// waiting: a FIFO is looked at first and never opened, and what was opened
// is looked at again (the name may have changed meanwhile). Returns the
// descriptor, with kind fileKind::regular; or nullopt, with kind telling
// what name leads to instead (a folder, a device, a FIFO) and nothing
// opened, or with kind fileKind::regular and errno telling why it could not
// be opened (ENOENT: there is none, with sharedAccess::read).
std::optional<int> openSharedFile(const std::string& name, sharedAccess access, fileKind& kind);

void closeSharedFile(int file);

// The identity of an open shared file; nullopt when it cannot be learned.
std::optional<fileIdentity> identityOfSharedFile(int file);

enum class lockKind { shared, exclusive };
enum class lockTaken { taken, busy, failed };

// Takes a lock of kind on file without waiting: taken; busy when another
// run holds a lock in the way; failed with error its reason. A file holds
// one lock at a time: unlock it before taking the other kind.
lockTaken tryLockSharedFile(int file, lockKind kind, int& error);

// Takes a lock of kind on file, waiting as long as another run holds one
// in the way. False with error its reason when it failed; EINTR when a
// signal that catchEndingSignals caught cut the wait short (a signal that
// is not to end the run lets the wait go on).
bool lockSharedFile(int file, lockKind kind, int& error);

void unlockSharedFile(int file);

// The length of file in bytes; nullopt with errno telling why.
std::optional<std::uint64_t> lengthOfSharedFile(int file);

// Reads up to size bytes of file from offset into buffer: how many, 0 at
// the end; 0 with error its errno when the read failed.
std::size_t readSharedFile(int file, std::uint64_t offset, char* buffer, std::size_t size,
                           int& error);

// Appends bytes to the end of file (opened sharedAccess::readAndAppend,
// under an exclusive lock) in one write, whole or not at all: after a write
// that fails or is cut short the file is cut back to its length before,
// and false is returned with error the reason the bytes could not all be
// written (for a write cut short, the reason the rest could not: ENOSPC,
// EFBIG).
bool appendToSharedFile(int file, std::string_view bytes, int& error);

// The line end of the text files the program writes: LF, on Windows CR LF.
std::string_view textLineEnd();

// ---- Names and the console's text ----

// The program keeps every file name as bytes: on POSIX the name's own bytes,
// on Windows its UTF-8, which the functions above turn back into the wide
// name that the system's files are opened by, so that a name in any script
// opens its file.

// The arguments of the command line, argv[0] first: on Windows in UTF-8,
// from the wide command line (argv holds them in the ANSI code page, where a
// character it lacks is lost); on POSIX argv's own bytes.
std::vector<std::string> commandLineArguments(int argc, char* argv[]);

// A name read as bytes from standard input (a pipe or a file), as the
// program keeps names: on POSIX the bytes themselves; on Windows the bytes
// when they are valid UTF-8, else the bytes read in the ANSI code page and
// written in UTF-8.
std::string nameOfBytes(const std::string& bytes);

// The path that opens the file named name, for std::ofstream and
// std::filesystem: on Windows built from the wide name.
std::filesystem::path pathOfName(const std::string& name);

// One line typed at the console that is standard input, without its line
// end: on Windows read as wide characters and written in UTF-8, so that a
// name typed in any script comes through whole; on POSIX a line of std::cin.
// nullopt when what is typed ends (on Windows a line that begins with
// Ctrl-Z) or cannot be read.
std::optional<std::string> readTypedLine();

enum class standardStream { output, error };

// Writes text, with the program's names in it, to standard output or
// standard error, and flushes it after what the stream held before. On a
// Windows console as wide characters, so that every name shows as it was
// given whatever the console's code page; to a pipe or a file, and on POSIX,
// its bytes as they are.
void writeConsoleText(standardStream stream, std::string_view text);
