// The harness that runs the program for the end-to-end tests
// (run_program.h): a hang must fail a test, not block it.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using namespace std::string_literals;

TEST(Harness, TimeoutKillsAHangingChild) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/sleep", "30"}, ""s, *folder, std::chrono::milliseconds(200));
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(status, 128 + SIGKILL);
}

// A process that the child leaves behind with its output pipes open, as
// Wine's services are, does not hold the run once the child has ended.
// The process left behind is still running when the run comes back, however
// slow the machine.
TEST(Harness, ChildLeavesAProcessBehind) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/sh", "-c", "sleep 600 & echo $!"}, ""s, *folder,
                 std::chrono::seconds(300));
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(status, 0);
  const pid_t left = static_cast<pid_t>(std::atol(out.c_str()));
  ASSERT_GT(left, 0) << out;
  EXPECT_EQ(kill(left, 0), 0) << "the run waited for the process left behind";
  kill(left, SIGKILL);
}

TEST(Harness, ChildThatReadsNoInput) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/true"}, std::string(1 << 20, 'x'), *folder);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(status, 0);
}

// Failures of Wine itself, as CI recorded them, are told from the program's
// own: only the first two kinds may be run again.
TEST(Harness, WineOwnFailuresAreToldFromTheProgramsOwn) {
  const std::string loader =
      "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `ns != LM_ID_BASE || "
      "i == nloaded' failed!\n";
  struct recorded {
    const char* name;
    programRun run;
    std::optional<std::string> signature;
  };
  const std::vector<recorded> runs{
      {"loader's assertion after the rows", {"1 1:2\r\n", loader, 127, 0, false},
       "the ld.so _dl_fini assertion"},
      {"loader's assertion alone", {"", loader, 127, 0, false}, "the ld.so _dl_fini assertion"},
      {"ended silently, status 127", {"", "", 127, 0, false}, "exit status 127 before any output"},
      {"ended silently, status 3", {"", "", 3, 0, false}, "exit status 3 before any output"},
      {"a bad value: the program's failure",
       {"", "delim2svm: line 3, column 1: \"abc\" is not a number\r\n", 1, 0, false}, std::nullopt},
      {"status 1 with nothing written", {"", "", 1, 0, false}, "exit status 1 with nothing written"},
      {"status 1 after rows, no message", {"1 1:2\r\n", "", 1, 0, false}, std::nullopt},
      {"usage error", {"", "", 64, 0, false}, std::nullopt},
      {"input ended in the dialogue", {"", "", 2, 0, false}, std::nullopt},
      {"Ctrl-C", {"", "", 130, 0, false}, std::nullopt},
      {"status 127 with the program's message",
       {"", "delim2svm: cannot open in.csv\r\n", 127, 0, false}, std::nullopt},
      {"timed out", {"", "", 137, 0, true}, std::nullopt},
      {"the harness's own failure", {"", "runProgram: exec failed\n", -1, 0, false}, std::nullopt},
      {"another assertion of ld.so",
       {"", "Inconsistency detected by ld.so: rtld.c: 1234: dl_main: Assertion failed!\n", 127, 0,
        false},
       std::nullopt},
  };
  for (const recorded& one : runs) {
    EXPECT_EQ(wineOwnFailure(one.run), one.signature) << one.name;
  }
}

}  // namespace
