// The program on the real machine: the terminal or a script as keyboard, the terminal or memory
// as screen, the system clock (its sleeps skipped for a script), the sound device, the command
// line as parameters.
#pragma once

namespace zorva {

// Runs `program` and returns the exit code for main().
//
// With standard input a terminal, the screen is drawn on it and keys are read from it raw; when
// the program ends, however it ends, the final screen stays visible and the terminal modes are
// put back.
//
// Otherwise the input is a script of keys: the screen stays in memory, and when the program ends
// it is written to standard output as 25 lines of text. At the end of the script the program
// ends at once, with a line on standard error and exit code 3. The waits that pace a person (the
// line editor's keys, the tones, the usage screen) take no time: the clock skips its sleeps.
//
// A termination signal (SIGTERM, SIGHUP, SIGINT) ends the program at its next wait for a key,
// with exit code 128 + the signal.
int RunOnRealMachine(int argc, char** argv, int (*program)());

}  // namespace zorva
