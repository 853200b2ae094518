// The screen as plain text: what piped mode prints when the program ends.
#pragma once

#include <string>

#include "platform/screen.h"

namespace zorva {

// The 25 rows as UTF-8 lines (each cell's code page 437 glyph), trailing blanks of each row
// trimmed, every row ended by `line_end`.
std::string ScreenAsText(const Screen& screen, std::string_view line_end = "\n");

}  // namespace zorva
