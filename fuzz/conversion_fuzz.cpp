// Each conversion on arbitrary bytes, against the slow in-memory reference:
// the same output bytes, the same console text and the same result (how the
// conversion stopped, with its message word for word), whatever block size
// the program reads its input in, and for the space/tab conversion on every
// number path the processor runs. A crash or a hang is a finding too.
//
// FuzzedDataProvider takes the choices from the end of the data, one byte
// each, the last byte first; the input is what is left at the front. A
// corpus file is therefore its input followed by five bytes:
//   repeat byte:      255 repeats the input up to 72 KiB, so that a row can
//                     outgrow the program's 64 KiB row buffer (rarely, as
//                     such a run takes a hundred times as long); any other
//                     value leaves the input as it is
//   block size byte:  1 to 64 is the block size, 65 to 191 wrap round to
//                     1 to 64, 0 and 192 to 255 the program's own block size
//   zero-label byte:  odd for on
//   row length byte:  rowLengths[byte % 16]
//   conversion byte:  odd for comma delimited, even for space/tab delimited

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "conversion.h"
#include "fuzz_common.h"
#include "number_paths.h"
#include "stream.h"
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
                        const std::string& console, const std::string& otherOutput,
                        const std::string& otherConsole) {
  return describe(result) + "\n  output:  " + shown(output, otherOutput) + "\n  console: " +
         shown(console, otherConsole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider provider(data, size);
  const bool comma = provider.ConsumeBool();
  const std::int32_t rowLength = rowLengths[provider.ConsumeIntegral<std::uint8_t>() % 16];
  const bool zeroLabel = provider.ConsumeBool();
  const std::size_t blockSize = blockSizeFor(provider.ConsumeIntegral<std::uint8_t>());
  const std::uint8_t repeatByte = provider.ConsumeIntegral<std::uint8_t>();
  const std::string payload = provider.ConsumeRemainingBytesAsString();
  const std::size_t repeats = repeatsFor(repeatByte, payload.size());
  std::string input;
  input.reserve(payload.size() * repeats);
  for (std::size_t i = 0; i < repeats; ++i) input += payload;

  std::string expectedOutput;
  std::string expectedConsole;
  const conversionResult expected =
      comma ? referenceCommaDelimited(input, rowLength, zeroLabel, expectedOutput, expectedConsole)
            : referenceSpaceDelimited(input, rowLength, zeroLabel, expectedOutput, expectedConsole);

  std::string choices = std::string(comma ? "comma" : "space") + ", row length " +
                              std::to_string(rowLength) + ", zero label " +
                              (zeroLabel ? "on" : "off") + ", block size " +
                              std::to_string(blockSize) + ", input " + asLiteral(payload);
  // Appended one by one: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary.
  if (repeats > 1) {
    choices += ' ';
    choices += std::to_string(repeats);
    choices += " times";
  }

  // The space/tab conversion on every number path this processor runs; the
  // comma conversion, which has no number paths, on every field scan.
  // Each once with reads that fill the block, once with reads of uneven
  // sizes (as a pipe gives what has arrived), up to the block size.
  const std::size_t readSizes[] = {1u + repeatByte % 7u, blockSize, 1, 3u + repeatByte % 61u};
  for (const numberPath path : allNumberPaths) {
    if (comma ? path != numberPath::portable : !numberPathSupported(path)) continue;
    for (const byteScan scan : allByteScans) {
      if (comma ? !byteScanSupported(scan) : scan != byteScan::portable) continue;
      for (const bool uneven : {false, true}) {
        std::istringstream inFile(input);
        std::ostringstream outFile;
        std::ostringstream console;
        const progressReport progress = referenceProgress(console);
        std::size_t at = 0;
        std::size_t turn = 0;
        const inputReader reader =
            uneven ? inputReader([&](char* buffer, std::size_t wanted, int&) {
              const std::size_t n = std::min({wanted, readSizes[turn++ % 4], input.size() - at});
              std::copy_n(input.data() + at, n, buffer);
              at += n;
              return n;
            })
                   : readerOfStream(inFile);
        const conversionResult result =
            comma ? formatCommaDelimitedOn(scan, reader, outFile, rowLength, zeroLabel, progress,
                                           blockSize)
                  : formatSpaceDelimitedOn(path, reader, outFile, rowLength, zeroLabel, progress,
                                           blockSize);
        std::string run = choices;
        if (!comma) {
          run += ", ";
          run += numberPathName(path);
          run += " path";
        } else {
          run += ", ";
          run += byteScanName(scan);
          run += " scan";
        }
        if (uneven) run += ", uneven reads";
        run += "\n  ";
        FUZZ_CHECK(result == expected && outFile.str() == expectedOutput &&
                       console.str() == expectedConsole,
                   whole,
                   run + describeRun(result, outFile.str(), console.str(), expectedOutput,
                                     expectedConsole),
                   describeRun(expected, expectedOutput, expectedConsole, outFile.str(),
                               console.str()));
      }
    }
  }
  return 0;
}
