// The start of a run, the same on every system: it calls the system's own
// parts of the seam.
#include <ios>

#include "platform.h"

void startRun() {
  std::ios::sync_with_stdio(false);
  holdClosedStandardStreams();
  readStandardInputAsBytes();
  ignoreWriteSignals();
}
