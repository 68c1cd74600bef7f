// The ways the space/tab conversion can decide its number tokens. Each gives
// the same bytes; the vector ones are faster where the processor has them.
// A run takes the best one the processor offers, checked once when it
// starts, unless the environment names one (numberPathOfEnvironment, run.h);
// tests and fuzzers run every one the machine can.
//
// The numbers wing's public header. numbers/ owns the reading of numbers
// (number_reading.h, split_number.h for a number cut by a block's end), the
// number grammar as text (number_grammar.h), the six-digit number text
// (number_text.h), the tokens decided straight from their digits
// (number_token.h) and the vector kernels (x86/); those are private to the
// conversion target. Any file may include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "number_text.h"

enum class numberPath {
  portable,  // byte and word arithmetic (decideNumberText), on any processor
  avx512,    // eight tokens a step, mask registers: x86-64 with AVX-512 F, BW, VL, DQ, CD
             // (and AVX2, BMI2)
};

inline constexpr numberPath allNumberPaths[] = {numberPath::portable, numberPath::avx512};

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

// A batch's vector work pays off on tokens of six bytes and more that it
// decides itself. Short integers (up to four digits) the portable step
// takes faster, and a token the batch leaves undecided (an exponent, a
// long run) costs the batch's work on top of the exact path's. So after a
// full batch of short tokens, or one that leaves a quarter undecided, the
// tokens that follow go the portable way for a while (the space/tab
// conversion: the rest of that input block; a table: the lines that hold
// the next portableRun values), and then a batch looks again. (In memory,
// batches of small integers took 1.2 times the portable step's time, of
// exponents 1.4 times.) A whole input of such tokens goes the portable way
// from its start (batchesPayOff), as the portable loop is faster still.
inline constexpr int portableRun = 256;

// Rows of fewer values go the portable way: a batch that spans rows of a
// label and a value or two costs more in the rows' own steps than it saves
// (rows of a label and one value: 27.5 ns a value in batches, 25.0 one at
// a time).
inline constexpr std::int64_t fewestBatchedValues = 8;

// Whether batches pay off on most of the tokens from first to end (with
// the readable bytes around them that decideBatch needs): the start of an
// input, looked at before a conversion picks its way through it. True when
// it holds too few tokens to tell.
bool batchesPayOff(batchDecider decideBatch, const char* first, const char* end);

inline bool batchPaysOff(const decidedToken* tokens, int count) {
  if (count != tokenBatchSize) return true;  // a row's or a block's end came first
  int undecided = 0;
  for (int i = 0; i < count; ++i) undecided += tokens[i].length == 0 ? 1 : 0;
  constexpr std::ptrdiff_t shortBatchSpan = 6 * tokenBatchSize;
  return undecided < tokenBatchSize / 4 &&
         tokens[tokenBatchSize - 1].end - tokens[0].start >= shortBatchSpan;
}
