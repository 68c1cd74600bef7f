// Runs a program as a child process for the end-to-end tests: standard input
// fed from a string through a pipe, standard output and standard error
// collected, the exit status and the peak memory taken from wait4, and a
// timeout that kills the child, so that a hang fails a test instead of
// blocking the whole run.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

// What a run gave: standard output, standard error, the exit status (the
// exit code, or 128 plus the signal number when a signal ended the child),
// the peak resident memory in KiB (ru_maxrss), and whether the timeout
// killed it.
using programRun = std::tuple<std::string, std::string, int, long, bool>;

// Writes bytes as the whole of file, exactly (no line-end translation).
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

// The whole file; "<missing>" when it does not exist.
inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh empty folder for one test, named after prefix, removed with
// everything in it when the last copy of the handle goes. Without one no
// test can run, so a failure to make it ends the test program.
inline std::shared_ptr<const std::filesystem::path> freshDirectory(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return {new std::filesystem::path(pattern), [](const std::filesystem::path* folder) {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
            delete folder;
          }};
}

// The executable named name on PATH, as an absolute path; nullopt when there
// is none.
inline std::optional<std::filesystem::path> findOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
      return std::filesystem::absolute(candidate);
    }
  }
  return std::nullopt;
}

// The program under test: this build's own delim2svm, or the program that
// DELIM2SVM_PROGRAM names. A name ending in ".exe" is a Windows build, which
// is started through Wine (wine on PATH) and writes CR LF for every line end.
// The path is made absolute here, as the tests start the program in folders
// of their own.
inline std::string programPath() {
  const char* named = std::getenv("DELIM2SVM_PROGRAM");
  if (named == nullptr || *named == '\0') return DELIM2SVM_BINARY;
  return std::filesystem::absolute(named).string();
}

inline bool programIsWindows() { return programPath().ends_with(".exe"); }

// The command that starts the program under test.
inline std::vector<std::string> programCommand() {
  if (!programIsWindows()) return {programPath()};
  const std::optional<std::filesystem::path> wine = findOnPath("wine");
  return {wine ? wine->string() : "wine", programPath()};
}

// command started by env(1) with the environment variable name set to value,
// or taken out of the environment when value is nullopt; the rest of the
// environment is the test's own. Wine hands the variable on to a Windows
// program.
inline std::vector<std::string> withVariable(const std::string& name,
                                             const std::optional<std::string>& value,
                                             std::vector<std::string> command) {
  std::vector<std::string> env = {"/usr/bin/env"};
  if (value) {
    env.push_back(name + "=" + *value);
  } else {
    env.insert(env.end(), {"-u", name});
  }
  command.insert(command.begin(), env.begin(), env.end());
  return command;
}

// text as the program under test writes it to its console and to text files:
// unchanged, or with each LF turned into CR LF for a Windows build.
inline std::string asWritten(std::string_view text) {
  if (!programIsWindows()) return std::string(text);
  std::string written;
  for (const char c : text) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

// Whether a run of the Windows program under Wine failed in Wine itself
// rather than in the program, by one of two exact signatures: the assertion
// that Linux's loader (ld.so) fails in _dl_fini as Wine's process ends, on
// standard error; or the process ending before the program wrote anything,
// with an exit status that the program never gives (it gives 0, 1, 2, 64,
// and 128 + N for signal N), or with 1, which the program never gives
// without a message. The signature's name, or nullopt for a run that
// is the program's own (a timeout and the harness's own failures are).
inline std::optional<std::string> wineOwnFailure(const programRun& run) {
  const auto& [out, err, status, peakKiB, timedOut] = run;
  if (timedOut || status < 0) return std::nullopt;
  const std::size_t loader = err.find("Inconsistency detected by ld.so: dl-fini.c: ");
  if (loader != std::string::npos) {
    const std::size_t lineEnd = err.find('\n', loader);
    if (err.substr(loader, lineEnd - loader).find(": _dl_fini: Assertion ") != std::string::npos) {
      return "the ld.so _dl_fini assertion";
    }
  }
  const bool programStatus =
      status == 0 || status == 1 || status == 2 || status == 64 || (status > 128 && status <= 128 + 64);
  if (out.empty() && err.empty() && !programStatus) {
    return "exit status " + std::to_string(status) + " before any output";
  }
  // Every exit status 1 of the program comes with its message. Under Wine,
  // loaded, a run now and then ends with 1 and nothing written at all (seen
  // in 1 of about 300 label map runs, never on Linux, never run alone).
  if (status == 1 && out.empty() && err.empty()) return "exit status 1 with nothing written";
  return std::nullopt;
}

// For the Windows program, a run that failed in Wine itself is named on
// standard error with the test that made it, on a line of its own:
//   wine-failure Suite.Name: the ld.so _dl_fini assertion
// tests/run_windows_tests runs such a test again (and only such a test).
inline void reportWineOwnFailure(const programRun& run) {
  const std::optional<std::string> signature = wineOwnFailure(run);
  if (!signature) return;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name =
      test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "?";
  std::fprintf(stderr, "wine-failure %s: %s\n", name.c_str(), signature->c_str());
  std::fflush(stderr);
}

// Runs command (command[0] is the program's path; no shell and no PATH
// search) with directory as its working directory and the test's own
// environment. input: the bytes its standard input receives through a pipe,
// which is closed after the last byte, so that the child then sees the end of
// its input; nullopt starts the child with no standard input at all (fd 0
// closed). A child that exits without reading all of its input is fine.
// After timeout the child is killed with SIGKILL and the run is marked as
// timed out. Failures of the harness itself come back in the standard-error
// text with exit status -1.
inline programRun runChild(const std::vector<std::string>& command,
                           const std::optional<std::string>& input,
                           const std::filesystem::path& directory,
                           std::chrono::milliseconds timeout) {
  using clock = std::chrono::steady_clock;
  const auto endBy = clock::now() + timeout;
  if (command.empty()) return {"", "runProgram: no command", -1, 0, false};

  // Everything the child needs is made before fork: between fork and exec it
  // only makes system calls.
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const std::string folder = directory.string();
  constexpr std::string_view chdirFailed = "runProgram: chdir failed\n";
  constexpr std::string_view execFailed = "runProgram: exec failed\n";

  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* pipeEnds : {inPipe, outPipe, errPipe}) {
      for (int i = 0; i < 2; ++i) {
        if (pipeEnds[i] != -1) close(pipeEnds[i]);
        pipeEnds[i] = -1;
      }
    }
  };
  if ((input && pipe2(inPipe, O_CLOEXEC) != 0) || pipe2(outPipe, O_CLOEXEC) != 0 ||
      pipe2(errPipe, O_CLOEXEC) != 0) {
    const std::string reason = std::strerror(errno);
    closeAll();
    return {"", "runProgram: pipe: " + reason, -1, 0, false};
  }

  // Writing to a child that has stopped reading must give EPIPE here rather
  // than kill the test; the child itself gets the default back before exec.
  struct sigaction ignorePipe {};
  ignorePipe.sa_handler = SIG_IGN;
  sigemptyset(&ignorePipe.sa_mask);
  struct sigaction previousPipe {};
  sigaction(SIGPIPE, &ignorePipe, &previousPipe);
  auto restorePipe = [&] { sigaction(SIGPIPE, &previousPipe, nullptr); };

  const pid_t child = fork();
  if (child < 0) {
    const std::string reason = std::strerror(errno);
    closeAll();
    restorePipe();
    return {"", "runProgram: fork: " + reason, -1, 0, false};
  }
  if (child == 0) {
    struct sigaction defaultPipe {};
    defaultPipe.sa_handler = SIG_DFL;
    sigemptyset(&defaultPipe.sa_mask);
    sigaction(SIGPIPE, &defaultPipe, nullptr);
    if (input) {
      dup2(inPipe[0], STDIN_FILENO);
    } else {
      close(STDIN_FILENO);
    }
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) {
      [[maybe_unused]] const ssize_t shown =
          write(STDERR_FILENO, chdirFailed.data(), chdirFailed.size());
      _exit(127);
    }
    execv(argv[0], argv.data());
    [[maybe_unused]] const ssize_t shown =
        write(STDERR_FILENO, execFailed.data(), execFailed.size());
    _exit(127);
  }

  // The parent keeps only its own ends.
  close(outPipe[1]);
  outPipe[1] = -1;
  close(errPipe[1]);
  errPipe[1] = -1;
  int& inFd = inPipe[1];
  if (input) {
    close(inPipe[0]);
    inPipe[0] = -1;
    fcntl(inFd, F_SETFL, fcntl(inFd, F_GETFL) | O_NONBLOCK);
  }
  int& outFd = outPipe[0];
  int& errFd = errPipe[0];

  std::string out;
  std::string err;
  std::size_t written = 0;
  bool timedOut = false;
  auto closeFd = [](int& fd) {
    close(fd);
    fd = -1;
  };
  if (input && input->empty()) closeFd(inFd);

  auto millisecondsLeft = [&]() -> int {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(endBy - clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000000));
  };

  int status = 0;
  rusage usage{};
  bool ended = false;
  // Once the child has ended, all that it wrote is in the pipes, and what is
  // left there is read without waiting for their ends to close: a process
  // that the child started may hold them open long after (Wine starts its
  // services from the first program it runs).
  auto endedAndDrained = [&] {
    if (wait4(child, &status, WNOHANG, &usage) != child) return false;
    ended = true;
    for (int* fd : {&outFd, &errFd}) {
      if (*fd == -1) continue;
      fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) | O_NONBLOCK);
      char buffer[1 << 16];
      ssize_t n = 0;
      while ((n = read(*fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) (fd == &outFd ? out : err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    return true;
  };

  // Feed the input and drain both outputs until all three pipes are done,
  // or the child has ended and a tenth of a second has passed without a
  // byte.
  while (inFd != -1 || outFd != -1 || errFd != -1) {
    const int waitMilliseconds = std::min(millisecondsLeft(), 100);
    if (waitMilliseconds == 0) {
      timedOut = true;
      break;
    }
    pollfd fds[3];
    nfds_t count = 0;
    int* owners[3];
    if (inFd != -1) {
      fds[count] = {inFd, POLLOUT, 0};
      owners[count++] = &inFd;
    }
    if (outFd != -1) {
      fds[count] = {outFd, POLLIN, 0};
      owners[count++] = &outFd;
    }
    if (errFd != -1) {
      fds[count] = {errFd, POLLIN, 0};
      owners[count++] = &errFd;
    }
    const int ready = poll(fds, count, waitMilliseconds);
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0 && endedAndDrained()) break;
    if (ready <= 0) continue;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (&fd == &inFd) {
        const ssize_t n = write(fd, input->data() + written, input->size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // EPIPE: the child has closed its input or ended, and the rest is
        // not for it.
        if (written == input->size() || (n < 0 && errno != EAGAIN && errno != EINTR)) closeFd(fd);
        continue;
      }
      char buffer[1 << 16];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (&fd == &outFd ? out : err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        closeFd(fd);
      }
    }
  }

  // Wait for the child itself, which may still be running with its outputs
  // closed.
  if (timedOut) kill(child, SIGKILL);
  while (!ended) {
    const pid_t done = wait4(child, &status, timedOut ? 0 : WNOHANG, &usage);
    if (done == child) break;
    if (done < 0) {
      if (errno == EINTR) continue;
      const std::string reason = std::strerror(errno);
      closeAll();
      restorePipe();
      return {out, err + "runProgram: wait4: " + reason, -1, 0, timedOut};
    }
    if (millisecondsLeft() == 0) {
      timedOut = true;
      kill(child, SIGKILL);
    } else {
      usleep(1000);
    }
  }
  closeAll();
  restorePipe();
  const int exitStatus = WIFEXITED(status)     ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : -1;
  return {out, err, exitStatus, usage.ru_maxrss, timedOut};
}

// runChild, and for the Windows program a failure of Wine's own named on
// standard error (reportWineOwnFailure).
inline programRun runProgram(const std::vector<std::string>& command,
                             const std::optional<std::string>& input,
                             const std::filesystem::path& directory,
                             std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  programRun run = runChild(command, input, directory, timeout);
  if (programIsWindows()) reportWineOwnFailure(run);
  return run;
}
