// The program on the real machine: the terminal or a script as keyboard, the terminal or memory
// as screen, the system clock (its sleeps skipped for a script), the sound device, the command
// line as parameters.
#pragma once

#include <string>
#include <vector>

namespace zorva {

// What the command line asks of a run, read before anything is drawn or any terminal mode
// changed.
struct Opening {
  enum class Kind {
    kFullScreen,  // the program runs on the terminal's alternate screen
    kInPlace,     // the program runs drawn on the terminal's normal screen, left there at the end
    kAnswer,      // no screen: `out` and `err` are printed, and the run ends with `exit_code`
  };
  Kind kind = Kind::kFullScreen;
  std::string out, err;
  int exit_code = 0;
};

struct ProgramEntry {
  // Reads the command-line words after the program's name.
  Opening (*open)(const std::vector<std::string>& words);
  // The whole program on the machine installed: returns the exit code.
  int (*run)();
};

// Opens the run from the command line and, unless the opening answers at once, runs the
// program; returns the exit code for main().
//
// With standard input a terminal, the screen is drawn on standard output, which must be that
// terminal, and keys are read from it raw; when the program ends, however it ends, the terminal
// is given back (see TerminalSession). A terminal that cannot show the screen gets a line on
// standard error and exit code 1.
//
// Otherwise the input is a script of keys: the screen stays in memory, and when the program ends
// it is written to standard output as 25 lines of text; the errors it shows go to standard error
// as they are shown. At the end of the script the program ends at once, with a line on standard
// error and exit code 3. The waits that pace a person (the line editor's keys, the tones, the
// usage screen) take no time: the clock skips its sleeps.
//
// A termination signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) ends the program at its next wait for
// a key, with exit code 128 + the signal; SIGINT and SIGQUIT (Ctrl+C and Ctrl+\ on the
// terminal) also stop long work where it stands (see NoteWork).
int RunOnRealMachine(int argc, char** argv, ProgramEntry entry);

}  // namespace zorva
