// The ways the space/tab conversion can decide its number tokens. Each gives
// the same bytes; the vector ones are faster where the processor has them.
// A run takes the best one the processor offers, checked once when it
// starts, unless the environment names one (numberPathOfEnvironment, run.h);
// tests and fuzzers run every one the machine can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion.h"

enum class numberPath {
  portable,  // byte and word arithmetic (decideNumberText), on any processor
  avx2,      // 32-byte vectors: x86-64 with AVX2 and BMI2
  avx512,    // eight tokens a step, mask registers: x86-64 with AVX-512 F, BW, VL, DQ, CD
};

inline constexpr numberPath allNumberPaths[] = {numberPath::portable, numberPath::avx2,
                                                numberPath::avx512};

std::string_view numberPathName(numberPath path);

// Whether this build and this processor can run the path.
bool numberPathSupported(numberPath path);

// The fastest path this processor can run.
numberPath bestNumberPath();

// Bytes that a vector path may read before a token's start: the
// conversion's block keeps this much room in front of its first byte.
inline constexpr std::size_t tokenLookBehind = 32;

// A token decided ahead, in a batch.
struct decidedToken {
  const char* start;
  const char* end;               // the white space after it
  char text[2 * numberTextRoom];  // its number text, length bytes, then scratch
  std::uint8_t length;           // 0: left to the token-by-token paths
};

// Tokens decided in one batch at most.
inline constexpr int tokenBatchSize = 16;

// Decides the tokens from first on (first is at a token or at white space,
// end is the end of the input in the block, with tokenLookBehind readable
// bytes before first and 64 after end): each token that starts and ends before end, up to
// tokenBatchSize of them, in order, stopping at the first token that may go
// on past end or that is 64 bytes or longer. Returns how many it recorded;
// a recorded token's text, when its length is not 0, is the one that
// decideNumberText or the exact path gives.
using batchDecider = int (*)(const char* first, const char* end, decidedToken* tokens) noexcept;

// The batch decider of a vector path; nullptr for the portable path.
batchDecider batchDeciderFor(numberPath path);
