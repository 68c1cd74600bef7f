// Runs a command and reports what it cost, for bench/run:
//
//   measure PROGRAM [ARG ...]
//
// runs PROGRAM with this process's standard streams and writes one line to
// file descriptor 3: wall-clock seconds, CPU seconds (user + system), peak
// resident memory in KiB, and the exit status (128 + N after signal N).
//
// Why not time it from bench/run itself: Linux carries a process's peak
// resident memory across exec, so a child started by the Python interpreter
// would report the interpreter's size. This program stays small (C library
// only), so the peak it reports is the command's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: measure PROGRAM [ARG ...]\n", stderr);
    return 2;
  }
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure: fork");
    return 1;
  }
  if (child == 0) {
    close(3);
    execvp(argv[1], argv + 1);
    std::perror("measure: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("measure: wait");
    return 1;
  }
  timespec ended{};
  clock_gettime(CLOCK_MONOTONIC, &ended);
  const double wall = static_cast<double>(ended.tv_sec - started.tv_sec) +
                      static_cast<double>(ended.tv_nsec - started.tv_nsec) * 1e-9;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  char line[128];
  const int length = std::snprintf(line, sizeof line, "%.6f %.6f %ld %d\n", wall, cpu,
                                   usage.ru_maxrss, exitStatus);
  return write(3, line, static_cast<std::size_t>(length)) == length ? 0 : 1;
}
