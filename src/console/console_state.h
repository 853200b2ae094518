// The console's run-wide state: the tone switch, the time tables and mark, the editor settings.
#pragma once

namespace zorva {

// Puts every console global at its start value: tones off, time tables built, mark at midnight,
// and the editor settings of program start (line end after Enter, blank fill, a white-on-cyan
// cursor cell, a proposed text cleared by the first key). Called when the program starts and
// before each test.
void ResetConsoleState();

}  // namespace zorva
