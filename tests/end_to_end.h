// What the end-to-end tests of the dialogue share: the built program as a
// user meets it, started in a fresh folder with its answers on a pipe, its
// standard output, standard error, output file and exit status compared byte
// for byte. Each *_test.cpp that includes this holds one group of cases.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

// Whether the program (built with the same flags as this test) runs under
// AddressSanitizer, whose shadow memory shows in the peak resident size.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitized = true;
#else
inline constexpr bool addressSanitized = false;
#endif
#else
inline constexpr bool addressSanitized = false;
#endif

// The console texts, as the program writes them.
inline constexpr std::string_view banner =
    "This program will take either space, tab or comma delimited\n"
    "files and put them into the required formatting for SVMlight.\n"
    "\n";
inline constexpr std::string_view outputPrompt =
    "Enter a file name for the new formatted text file: ";
inline constexpr std::string_view inputPrompt = "Enter the name of the input data file: ";
inline constexpr std::string_view countPrompt =
    "How many attributes (exlcuding the classifier) are in the input file? ";
inline constexpr std::string_view refusedCount =
    "Please enter a whole number from 0 to 2147483646.\n";
inline constexpr std::string_view zeroPrompt =
    "Would you like to convert the 0 classifications to -1? (y/n): ";
inline constexpr std::string_view delimiterMenu =
    "\n"
    "How is the current input file delimited: \n"
    "s: Space or Tab delimited\n"
    "c: Comma delimited\n";
inline constexpr std::string_view refusedDelimiter =
    "Incorrect entry, please choose s, t or c\n";
inline constexpr std::string_view verifyPrompt =
    "Do you want to verify your selections? (y/n)";
inline constexpr std::string_view completeLine = "File formatting complete.\n";
inline constexpr std::string_view pauseLine = "Press any key to continue . . .\n";
inline constexpr std::string_view inputEndedLine =
    "Standard input ended before all answers were given; nothing was converted.\n";
inline constexpr std::string_view stars =
    "******************************************************************";

inline std::string join(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined += piece;
  return joined;
}

// The console of a dialogue with no refused answer, up to the verification
// answer.
inline std::string dialogue() {
  return join({banner, outputPrompt, inputPrompt, countPrompt, zeroPrompt, delimiterMenu,
               verifyPrompt});
}

// The summary shown after "y" at the verification prompt, with its pause.
inline std::string summary(std::string_view files, std::string_view count,
                           std::string_view change) {
  return join({"\nHere is a summary of your Selections: \n", stars, "\n", files, "\n",
               "Number of Attributes (not including response): ", count, "\n",
               "Converting 0 values to -1 for classification: ", change, "\n", stars, "\n",
               pauseLine});
}

inline programRun runDelim2svm(const std::filesystem::path& folder,
                               const std::optional<std::string>& answers) {
  return runProgram(programCommand(), answers, folder);
}

// The program run in a fresh folder that holds in.txt with these bytes;
// output gets what it left in out.txt ("<missing>" when there is none).
inline programRun runOnInput(std::string_view input, const std::string& typed,
                             std::string& output) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", input);
  const programRun run = runDelim2svm(*folder, typed);
  output = readFile(*folder / "out.txt");
  return run;
}

inline void expectRun(const programRun& run, std::string_view out, std::string_view err,
                      int status) {
  const auto& [runOut, runErr, runStatus, peakKiB, timedOut] = run;
  EXPECT_FALSE(timedOut) << "the program did not end in time";
  EXPECT_EQ(runOut, asWritten(out));
  EXPECT_EQ(runErr, asWritten(err));
  EXPECT_EQ(runStatus, status);
}

// Answers for in.txt converted into out.txt, "n" at the verification prompt.
inline std::string answers(std::string_view count, char zero, char delimiter) {
  return join({"out.txt\nin.txt\n", count, "\n", std::string(1, zero), "\n",
               std::string(1, delimiter), "\nn\n"});
}

// The run converted the whole input.
inline void expectCompleted(const programRun& run, std::string_view progress = {}) {
  expectRun(run, join({dialogue(), progress, completeLine, pauseLine}), "", 0);
}

// The run stopped with message on standard error: the pause, no completion.
inline void expectStopped(const programRun& run, std::string_view message) {
  expectRun(run, join({dialogue(), pauseLine}), join({message, "\n"}), 1);
}

// name, input file, attribute count, zero-label answer, delimiter answer,
// output file, stop message (empty: the whole input converted)
using conversionCase =
    std::tuple<const char*, std::string, const char*, char, char, std::string, std::string>;

inline void checkConversions(const std::vector<conversionCase>& cases) {
  for (const auto& [name, input, count, zero, delimiter, file, message] : cases) {
    SCOPED_TRACE(name);
    std::string output;
    const programRun run = runOnInput(input, answers(count, zero, delimiter), output);
    if (message.empty()) {
      expectCompleted(run);
    } else {
      expectStopped(run, message);
    }
    EXPECT_EQ(output, asWritten(file));
  }
}

// The size of the fields, numbers and answer lines that memory must not
// follow.
inline constexpr std::size_t hundredMegabytes = 100'000'000;

// Writes prefix, then length bytes repeating chunk, then suffix.
inline void writeLongFile(const std::filesystem::path& file, std::string_view prefix,
                          const std::string& chunk, std::size_t length, std::string_view suffix) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(prefix.data(), static_cast<std::streamsize>(prefix.size()));
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(chunk.size(), length - done);
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    done += n;
  }
  out.write(suffix.data(), static_cast<std::streamsize>(suffix.size()));
  ASSERT_TRUE(out.good()) << file;
}

// The peak memory of a small conversion, to compare a large one with.
inline long smallRunPeakKiB(char delimiter) {
  const auto folder = freshDirectory("delim2svm-e2e");
  writeFile(*folder / "in.txt", "1,2\n");
  const programRun run = runDelim2svm(*folder, answers("1", 'n', delimiter));
  return std::get<3>(run);
}

inline void expectSmallPeak(long peakKiB, char delimiter) {
  const long baseKiB = smallRunPeakKiB(delimiter);
  EXPECT_LT(peakKiB, baseKiB + 16 * 1024) << "peak " << peakKiB << " KiB, small run " << baseKiB;
  if (!addressSanitized) {
    EXPECT_LT(peakKiB, 40 * 1024) << "peak KiB";
  }
}
