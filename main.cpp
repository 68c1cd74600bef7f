#include "command/command.h"
#include "dialogue/dialogue.h"

// With no arguments the dialogue asks for every choice; with any, the
// command line gives them.
int main(int argc, char* argv[]) { return argc > 1 ? runCommand(argc, argv) : runFormatter(); }
