// Large inputs, end to end (end_to_end.h): memory does not follow the
// length of a field or a number.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>

#include "end_to_end.h"

namespace {

namespace fs = std::filesystem;

// Every byte but ',', '\n' and '\r', so that a field of it runs on; 253
// values, a period that no power-of-two block size divides.
std::string fieldBytes() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) {
    if (value == ',' || value == '\n' || value == '\r') continue;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// A chunk of whole periods of fieldBytes, about 1 MB.
std::string fieldChunk() {
  std::string chunk;
  const std::string period = fieldBytes();
  while (chunk.size() < (std::size_t{1} << 20)) chunk += period;
  return chunk;
}

// Whether file holds exactly prefix, then length bytes repeating chunk, then
// suffix; read a chunk at a time.
::testing::AssertionResult holdsLongFile(const fs::path& file, std::string_view prefix,
                                         const std::string& chunk, std::size_t length,
                                         std::string_view suffix) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return ::testing::AssertionFailure() << file << ": " << error.message();
  if (size != prefix.size() + length + suffix.size()) {
    return ::testing::AssertionFailure() << "size " << size << ", expected "
                                         << prefix.size() + length + suffix.size();
  }
  std::ifstream in(file, std::ios::binary);
  std::string buffer(std::max({chunk.size(), prefix.size(), suffix.size()}), '\0');
  auto matches = [&](std::string_view expected, std::size_t offset) {
    in.read(buffer.data(), static_cast<std::streamsize>(expected.size()));
    if (std::string_view(buffer.data(), expected.size()) == expected) return true;
    std::size_t at = 0;
    while (buffer[at] == expected[at]) ++at;
    ADD_FAILURE() << "first difference at byte " << offset + at;
    return false;
  };
  if (!matches(prefix, 0)) return ::testing::AssertionFailure() << "prefix differs";
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(chunk.size(), length - done);
    if (!matches(std::string_view(chunk).substr(0, n), prefix.size() + done)) {
      return ::testing::AssertionFailure() << "body differs";
    }
    done += n;
  }
  if (!matches(suffix, prefix.size() + length)) return ::testing::AssertionFailure() << "end differs";
  return ::testing::AssertionSuccess();
}

TEST(LargeInput, HundredMegabyteCommaField) {
  const auto folder = freshDirectory("delim2svm-e2e");
  const std::string chunk = fieldChunk();
  writeLongFile(*folder / "in.txt", "7,", chunk, hundredMegabytes, "\n0,x\n");
  const programRun run = runDelim2svm(*folder, answers("1", 'y', 'c'));
  expectCompleted(run);
  EXPECT_TRUE(holdsLongFile(*folder / "out.txt", "7 1:", chunk, hundredMegabytes,
                            asWritten("\n-1 1:x\n")));
  expectSmallPeak(std::get<3>(run), 'c');
}

// One number of 100 MB of digits; a second row shows the reading went on
// after it.
TEST(LargeInput, HundredMegabyteNumber) {
  const auto folder = freshDirectory("delim2svm-e2e");
  std::string digits;
  while (digits.size() < (std::size_t{1} << 20)) digits += "14159265358979323846";
  writeLongFile(*folder / "in.txt", "3.", digits, hundredMegabytes, " 7\n0 8\n");
  const programRun run = runDelim2svm(*folder, answers("1", 'y', 's'));
  expectCompleted(run);
  EXPECT_EQ(readFile(*folder / "out.txt"), asWritten("3.14159 1:7\n-1 1:8\n"));
  expectSmallPeak(std::get<3>(run), 's');
}

}  // namespace
