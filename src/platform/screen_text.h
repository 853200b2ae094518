// The screen as plain text: what piped mode prints when the program ends, and the last lines a
// full-screen session leaves on the terminal.
#pragma once

#include <string>

#include "platform/screen.h"

namespace zorva {

// The 25 rows as UTF-8 lines (each cell's code page 437 glyph), trailing blanks of each row
// trimmed, every row ended by `line_end`.
std::string ScreenAsText(const Screen& screen, std::string_view line_end = "\n");

// The marked last lines (Screen::MarkLastLines) down to the last row that holds text, in the
// same form; empty when none are marked.
std::string LastLinesAsText(const Screen& screen, std::string_view line_end);

}  // namespace zorva
