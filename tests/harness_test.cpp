// The harness that runs the program for the end-to-end tests
// (run_program.h): a hang must fail a test, not block it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
TEST(Harness, ChildLeavesAProcessBehind) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto start = std::chrono::steady_clock::now();
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/sh", "-c", "sleep 5 & echo started"}, ""s, *folder,
                 std::chrono::seconds(20));
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(out, "started\n");
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(Harness, ChildThatReadsNoInput) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const auto [out, err, status, peakKiB, timedOut] =
      runProgram({"/bin/true"}, std::string(1 << 20, 'x'), *folder);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(status, 0);
}

}  // namespace
