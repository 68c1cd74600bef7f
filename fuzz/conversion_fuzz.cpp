// Each conversion on arbitrary bytes, against the slow in-memory reference:
// the same output bytes, the same console text and the same result (how the
// conversion stopped, with its message word for word), whatever block size
// the program reads its input in. A crash or a hang is a finding too.
//
// FuzzedDataProvider takes the choices from the end of the data, one byte
// each, the last byte first; the input is what is left at the front. A
// corpus file is therefore its input followed by four bytes:
//   block size byte:  1 to 64 is the block size, 65 to 191 wrap round to
//                     1 to 64, 0 and 192 to 255 the program's own block size
//   zero-label byte:  odd for on
//   row length byte:  rowLengths[byte % 16]
//   conversion byte:  odd for comma delimited, even for space/tab delimited

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "conversion.h"
#include "fuzz_common.h"
#include "reference.h"

namespace {

// Mostly 1 to 6; sometimes negative (acting as the magnitude); and the
// extremes: a row that never closes and the one magnitude int32 lacks.
constexpr std::array<std::int32_t, 16> rowLengths = {
    2, 1, 2, 3, 4, 5, 6, 3, std::numeric_limits<std::int32_t>::max(),
    -1, -2, -3, -4, -5, -6, std::numeric_limits<std::int32_t>::min()};

std::size_t blockSizeFor(std::uint8_t byte) {
  if (byte == 0 || byte >= 192) return inputBlockSize;
  return 1 + (byte - 1u) % 64;
}

std::string describeRun(const conversionResult& result, const std::string& output,
                        const std::string& console) {
  const char* const stops[] = {"complete", "badInput", "writeFailed", "readFailed"};
  const auto stop = static_cast<std::size_t>(result.first);
  return std::string(stop < 4 ? stops[stop] : "unknown stop") + " " + quoted(result.second) +
         "\n  output:  " + quoted(output) + "\n  console: " + quoted(console);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider provider(data, size);
  const bool comma = provider.ConsumeBool();
  const std::int32_t rowLength = rowLengths[provider.ConsumeIntegral<std::uint8_t>() % 16];
  const bool zeroLabel = provider.ConsumeBool();
  const std::size_t blockSize = blockSizeFor(provider.ConsumeIntegral<std::uint8_t>());
  const std::string input = provider.ConsumeRemainingBytesAsString();

  std::istringstream inFile(input);
  std::ostringstream outFile;
  std::ostringstream console;
  const conversionResult result =
      comma ? formatCommaDelimited(inFile, outFile, rowLength, zeroLabel, console, blockSize)
            : formatSpaceDelimited(inFile, outFile, rowLength, zeroLabel, console, blockSize);

  std::string expectedOutput;
  std::string expectedConsole;
  const conversionResult expected =
      comma ? referenceCommaDelimited(input, rowLength, zeroLabel, expectedOutput, expectedConsole)
            : referenceSpaceDelimited(input, rowLength, zeroLabel, expectedOutput, expectedConsole);

  const std::string choices = std::string(comma ? "comma" : "space") + ", row length " +
                              std::to_string(rowLength) + ", zero label " +
                              (zeroLabel ? "on" : "off") + ", block size " +
                              std::to_string(blockSize) + ", input " + quoted(input) + "\n  ";
  FUZZ_CHECK(result == expected && outFile.str() == expectedOutput &&
                 console.str() == expectedConsole,
             whole, choices + describeRun(result, outFile.str(), console.str()),
             describeRun(expected, expectedOutput, expectedConsole));
  return 0;
}
