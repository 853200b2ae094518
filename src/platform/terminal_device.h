// The real terminal behind the presenter: whether it can show the screen, its size, its resizes.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal_presenter.h"

namespace zorva {

// Why the terminal cannot show the program's screen, as a line for standard error; empty when it
// can. `output_is_terminal`: standard output is a terminal; `term`: the TERM variable, or null.
std::string WhyNoScreen(bool output_is_terminal, const char* term);

// True when both descriptors are the same terminal.
bool SameTerminal(int a, int b);

// Writes every byte, waiting where the descriptor is non-blocking; false on a failed write.
bool WriteAll(int fd, std::string_view bytes);

// The port of the terminal on `fd`; its size is taken as 80x25 where the terminal does not say.
TerminalPort TerminalPortOn(int fd);

}  // namespace zorva
