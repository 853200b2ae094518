// The real terminal behind the presenter: the descriptor it is drawn on, its size, its resizes.
#pragma once

#include <string_view>

#include "platform/terminal_presenter.h"

namespace zorva {

// The descriptor to draw on when standard input is a terminal: standard output if it is that
// terminal too, else the controlling terminal itself, so that a redirected output does not
// receive the drawing.
int OpenTerminalOutput();

// True when both descriptors are the same terminal.
bool SameTerminal(int a, int b);

// Writes every byte, waiting where the descriptor is non-blocking; false on a failed write.
bool WriteAll(int fd, std::string_view bytes);

// The port of the terminal on `fd`; its size is taken as 80x25 where the terminal does not say.
TerminalPort TerminalPortOn(int fd);

}  // namespace zorva
