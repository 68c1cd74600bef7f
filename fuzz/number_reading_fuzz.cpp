// Reading a value, against the slow reference. The whole input is one token:
//   - readNumber over the whole token yields a value exactly when
//     referenceReadNumber does, and the same double bit for bit;
//   - ptr and ec agree with each other: a value or an out-of-range number
//     ends where no character could continue it, and the reference reads the
//     same prefix the same way;
//   - readSplitNumber, fed the same token in two blocks through its refill,
//     ends at the same place with the same outcome, value and consumed text;
//   - decideNumberText, the conversion's fast path, when it decides the
//     token (followed by 0 bytes, as in the conversion's block), ends where
//     readNumber ends, on a value, and writes exactly writeNumberText's text;
//   - each vector path's batch decider, given the token followed by white
//     space and, apart, the token running into the block's 0 byte, records
//     the runs between white space and decides each as the exact path does
//     (batchFault in batch_check.h).

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "batch_check.h"
#include "fuzz_common.h"
#include "number_paths.h"
#include "numbers/number_reading.h"
#include "numbers/number_text.h"
#include "numbers/number_token.h"
#include "numbers/split_number.h"
#include "reference.h"

namespace {

std::string describeOutcome(std::errc ec, double value, std::size_t end) {
  std::string text = ec == std::errc{}                        ? "value " + describeDouble(value)
                     : ec == std::errc::invalid_argument      ? std::string("invalid_argument")
                     : ec == std::errc::result_out_of_range   ? std::string("result_out_of_range")
                                                              : std::string("unexpected errc");
  return text + ", ends after " + std::to_string(end) + " chars";
}

// Whether next can extend the complete number text: a digit always, a point
// when there is neither a point nor an exponent yet, an exponent letter when
// there is none yet. A sign never can.
bool canGoOn(std::string_view number, char next) {
  const bool hasExponent = number.find_first_of("eE") != std::string_view::npos;
  if (next >= '0' && next <= '9') return true;
  if (next == '.') return !hasExponent && number.find('.') == std::string_view::npos;
  if (next == 'e' || next == 'E') return !hasExponent;
  return false;
}

// readSplitNumber over token cut at split, each part in a buffer of its own
// exact size so that AddressSanitizer sees a read past either.
void checkSplit(std::string_view token, std::size_t split, std::errc wholeEc, double wholeValue,
                std::size_t wholeEnd) {
  const std::string_view parts[2] = {token.substr(0, split), token.substr(split)};
  std::unique_ptr<char[]> buffers[2];
  for (int i = 0; i < 2; ++i) {
    buffers[i] = std::make_unique<char[]>(parts[i].size());
    parts[i].copy(buffers[i].get(), parts[i].size());
  }
  int loaded = 0;  // how many parts have been handed out
  const char* cur = buffers[0].get();
  const char* end = cur;
  auto refill = [&]() -> bool {
    while (loaded < 2) {
      const int i = loaded++;
      if (parts[i].empty()) continue;  // a refill never hands out an empty block
      cur = buffers[i].get();
      end = cur + parts[i].size();
      return true;
    }
    return false;
  };
  refill();

  double value = 0;
  std::string consumed;
  const std::errc ec = readSplitNumber(cur, end, refill, value, consumed);
  // Where cur stopped, counted from the start of the token.
  std::size_t stopped = token.size();
  if (cur != end) {
    const int i = loaded - 1;
    stopped = (i == 0 ? 0 : split) + static_cast<std::size_t>(cur - buffers[i].get());
  }

  const std::string program = describeOutcome(ec, value, stopped) + " (split at " +
                              std::to_string(split) + ", consumed " + asLiteral(consumed) + ")";
  const std::string whole = "readNumber: " + describeOutcome(wholeEc, wholeValue, wholeEnd);
  FUZZ_CHECK(ec == wholeEc && stopped == wholeEnd, token, program, whole);
  FUZZ_CHECK(ec != std::errc{} || sameBits(value, wholeValue), token, program, whole);
  FUZZ_CHECK(consumed == token.substr(0, std::min<std::size_t>(stopped, 20)), token, program,
             whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const char* const first = token.data();
  const char* const last = first + token.size();

  double value = 0;
  const auto [ptr, ec] = readNumber(first, last, value);
  const auto readTo = static_cast<std::size_t>(ptr - first);
  const std::string program = describeOutcome(ec, value, readTo);

  FUZZ_CHECK(ptr >= first && ptr <= last, token, program, "a pointer inside the token");
  FUZZ_CHECK(ec == std::errc{} || ec == std::errc::invalid_argument ||
                 ec == std::errc::result_out_of_range,
             token, program, "one of the three outcomes");

  // The whole token as one value.
  const std::optional<double> wholeProgram =
      ec == std::errc{} && ptr == last ? std::optional<double>(value) : std::nullopt;
  const std::optional<double> wholeReference = referenceReadNumber(token);
  FUZZ_CHECK(wholeProgram.has_value() == wholeReference.has_value() &&
                 (!wholeProgram || sameBits(*wholeProgram, *wholeReference)),
             token, program, describeDouble(wholeReference));

  // The prefix the read took, when it took a number.
  if (ec != std::errc::invalid_argument) {
    const std::string_view number = token.substr(0, readTo);
    const std::optional<double> prefixReference = referenceReadNumber(number);
    const std::string reference = "prefix " + asLiteral(number) + ": " + describeDouble(prefixReference);
    FUZZ_CHECK(readTo > 0, token, program, reference);
    FUZZ_CHECK(ptr == last || !canGoOn(number, *ptr), token, program,
               "the number to go on through " + asLiteral(token.substr(readTo, 1)));
    if (ec == std::errc{}) {
      FUZZ_CHECK(prefixReference && sameBits(value, *prefixReference), token, program, reference);
    } else {
      FUZZ_CHECK(!prefixReference, token, program, reference);
    }
  }

  // The fast path, on the token followed by 0 bytes.
  {
    const std::string padded = std::string(token) + std::string(9, '\0');
    char text[numberTextRoom];
    char* textEnd = nullptr;
    const char* const decidedEnd = decideNumberText(padded.data(), text, textEnd);
    if (decidedEnd != nullptr) {
      char exact[maxNumberTextLength];
      const std::string_view exactText(exact,
                                       static_cast<std::size_t>(writeNumberText(exact, value) - exact));
      const std::string fast = "fast path: " + asLiteral(std::string_view(
                                   text, static_cast<std::size_t>(textEnd - text))) +
                               ", ends after " +
                               std::to_string(decidedEnd - padded.data()) + " chars";
      FUZZ_CHECK(ec == std::errc{} && static_cast<std::size_t>(decidedEnd - padded.data()) == readTo,
                 token, fast, program);
      FUZZ_CHECK(std::string_view(text, static_cast<std::size_t>(textEnd - text)) == exactText,
                 token, fast, "writeNumberText: " + asLiteral(exactText));
    }
  }

  // The batch deciders of the vector paths this processor runs, with digits
  // around the text: in the room before it and after its 0 byte.
  for (const numberPath path : allNumberPaths) {
    if (!numberPathSupported(path) || batchDeciderFor(path) == nullptr) continue;
    for (const std::string& text : {std::string(token) + ' ', std::string(token)}) {
      const std::string fault = batchFault(batchDeciderFor(path), text, '7');
      FUZZ_CHECK(fault.empty(), token,
                 std::string(numberPathName(path)) + " batch on " + asLiteral(text) + ": " + fault,
                 program);
    }
  }

  // The same token across two blocks: every split point of a short token,
  // where signs, points and exponents sit close to a boundary; one point of
  // a long token, chosen by its bytes (FNV-1a), so that mutations move it.
  if (token.size() <= 24) {
    for (std::size_t split = 0; split <= token.size(); ++split)
      checkSplit(token, split, ec, value, readTo);
  } else {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : token) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    checkSplit(token, hash % (token.size() + 1), ec, value, readTo);
  }
  return 0;
}
