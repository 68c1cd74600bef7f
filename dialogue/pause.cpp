#include <iostream>

#include "dialogue.h"
#include "platform.h"

// No command processor: the prompt is written here, and on a terminal one
// key press (without Enter, not echoed) ends the wait. Off a terminal there
// is nobody to press a key, so a scripted run never hangs here.
bool pauseConsole() {
  std::cout << "Press any key to continue . . ." << std::endl;
  return !standardInputIsTerminal() || waitForKeyPress() == keyWait::pressed;
}
