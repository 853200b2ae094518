// ZORVA: starts the program on the real terminal (or on piped keys).
#include "control/start.h"
#include "platform/real_machine.h"

int main(int argc, char** argv) {
  return zorva::RunOnRealMachine(argc, argv, {zorva::ReadCommandLine, zorva::RunProgram});
}
