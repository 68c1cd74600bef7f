// The batch deciders of the vector number paths, defined in
// number_token_x86.cpp and compiled there for their instruction sets; only
// builds with DELIM2SVM_X86_PATHS have them (x86-64 with GCC or Clang).
// Call one only where numberPathSupported says the processor runs its path.
#pragma once

#include "number_paths.h"

#if DELIM2SVM_X86_PATHS
int decideTokensAvx2(const char* first, const char* end, decidedToken* tokens) noexcept;
int decideTokensAvx512(const char* first, const char* end, decidedToken* tokens) noexcept;
#endif
