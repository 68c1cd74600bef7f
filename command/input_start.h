// The start of the command's input, read before the output is touched to
// learn whether the input is compressed, and given back to the conversion
// as the first bytes it reads.
#pragma once

#include <string>

#include "compressed.h"
#include "conversion.h"

struct inputStart {
  std::string bytes;   // the bytes read so far, not yet given back
  bool ended = false;  // the input ended (or its read failed) within them
  int error = 0;       // the errno value of that failed read
  compression format = compression::none;
};

// Reads the start of file: one read, and more only while the bytes are the
// beginning of a compressed format's magic number, so that a plain input
// costs no read of its own and a terminal no wait.
inputStart readInputStart(int file);

// A reader that gives start's bytes first, then what file's reads give (in
// the way readInput does). start must outlive it.
inputReader readerAfterStart(int file, inputStart& start);
