/*
 * Chooses how number tokens are decided and samples an input to see whether batching suits it. A
 * supported path is turned into a decider by batchDeciderFor, and batchesPayOff then runs that
 * decider over sample bytes. No state is kept between calls.
 */
#include "number_paths.h"

#include <cassert>

#include "x86/batch_deciders_x86.h"

std::string_view numberPathName(numberPath path) {
  switch (path) {
    case numberPath::portable:
      return "portable";
    case numberPath::avx512:
      return "AVX-512";
  }
  return "unknown";
}

bool numberPathSupported(numberPath path) {
  if (path == numberPath::portable) return true;
#if DELIM2SVM_X86_PATHS
  // The compiler's checks ask the operating system too: a processor's
  // AVX-512 counts only where the system saves its registers.
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("popcnt");
  if (path == numberPath::avx512)
    return avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512cd");
#endif
  return false;
}

numberPath bestNumberPath() {
  return numberPathSupported(numberPath::avx512) ? numberPath::avx512 : numberPath::portable;
}

batchDecider batchDeciderFor([[maybe_unused]] numberPath path) {
  // The caller must have checked support, since the assert vanishes under NDEBUG.
  assert(numberPathSupported(path));
#if DELIM2SVM_X86_PATHS
  if (path == numberPath::avx512) return decideTokensAvx512;
#endif
  return nullptr;
}

bool batchesPayOff(batchDecider decideBatch, const char* first, const char* end) {
  decidedToken tokens[tokenBatchSize];
  int paying = 0;
  int notPaying = 0;
  while (first < end) {
    const int count = decideBatch(first, end, tokens);
    // A partial batch casts no vote, so 40 tokens give two votes and the last 8 none.
    if (count != tokenBatchSize) break;  // the end, or a token of 64 bytes or more
    (batchPaysOff(tokens, count) ? paying : notPaying) += 1;
    // Resumes at the white space after the last token, so no token is split or counted twice.
    first = tokens[count - 1].end;
  }
  // A tie favours batches, including 0 to 0 when no batch was full.
  return paying >= notPaying;
}
