#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "dialogue.h"

// No command processor: the prompt is written here, and on a terminal one
// key press (without Enter, not echoed) ends the wait. Off a terminal there
// is nobody to press a key, so a scripted run never hangs here.
void pauseConsole() {
  std::cout << "Press any key to continue . . ." << std::endl;
  if (!isatty(STDIN_FILENO)) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios oneKey = saved;
  // Without ISIG, Ctrl-C is a key press like any other, so the settings are
  // always put back.
  oneKey.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &oneKey) != 0) return;
  char key = 0;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  // One key may send several bytes (arrows, function keys, UTF-8 letters):
  // the rest must not end the next pause or reach the shell afterwards.
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
