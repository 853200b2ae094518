// Long work leaves the user able to see and to act. The loops that copy a file or read one
// through report how far they have got, at every buffer: a cheap call. At most every tenth of a
// second it reads what was typed on the terminal (so that Ctrl+C and Ctrl+Z act during the work)
// and shows the screen as it stands; once the program has been busy for a second without waiting
// for the user, it also shows how far the work has got, as a percentage after the text of the
// cursor's row ("ATTENDERE... 42%", "Creando il file LETTERA.BAK 42%"), which the screen itself
// never holds: the next frame without it puts the cells back.
//
// An interrupt (Ctrl+C, Ctrl+\, SIGINT, SIGQUIT) ends the program from here (ProgramEnd): the work
// stops where it stands and the clean-up of the end leaves the old content in place. Other
// requests to end let the work finish, and end the program at its next wait for a key.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace zorva {

// `done` bytes of `total` (0 when unknown: no percentage).
void NoteWork(uint64_t done, uint64_t total);
// A wait for the user has ended: the program is busy again from now on.
void NoteUserAnswered();

// The screen shown while work goes on: `screen` with "<percent>%" one blank after the last
// character of the cursor's row, where it fits, in the colours in force; the cursor where the
// screen has it.
Screen WithProgress(const Screen& screen, int percent);

}  // namespace zorva
