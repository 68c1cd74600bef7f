// The batch decider of the vector number path, defined in
// number_token_x86.cpp and compiled there for its instruction set; only
// builds with DELIM2SVM_X86_PATHS have it (x86-64 with GCC or Clang). Call
// it only where numberPathSupported says the processor runs its path.
//
// Private to the numbers wing (numbers/).
#pragma once

#include "number_paths.h"

#if DELIM2SVM_X86_PATHS
int decideTokensAvx512(const char* first, const char* end, decidedToken* tokens) noexcept;
#endif
