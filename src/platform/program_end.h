// How the program ends from wherever it stands, and the exit code each end gives.
#pragma once

namespace zorva {

// Every normal end, the usage screen, the help and the version included.
inline constexpr int kExitNormal = 0;
// The keys come from the terminal, but it cannot show the screen (TERM unset or "dumb", or no
// terminal on standard output).
inline constexpr int kExitNoScreen = 1;
// A chosen file cannot be opened.
inline constexpr int kExitFileNotOpened = 2;
// An option the program does not know: like a file that cannot be opened, what was asked cannot
// be done, so a script sees the same code.
inline constexpr int kExitUnknownOption = 2;
// The keys of piped mode ran out.
inline constexpr int kExitKeysRanOut = 3;
// A termination signal ended the program: 128 + its number, as a shell reports it.
constexpr int ExitCodeForSignal(int signal) { return 128 + signal; }

// Thrown to end the program from wherever it stands (the usage screen, a missing file, the end
// of piped input, a termination signal). Unwinding runs the clean-up of open operations.
struct ProgramEnd {
  int exit_code;
};

}  // namespace zorva
