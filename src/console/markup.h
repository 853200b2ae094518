// The markup console writer: nearly every text of the program is written through WriteMarkup,
// whose escapes set colours ("^C14", "^S01"), move the cursor ("^X75", "^Y25") and end lines
// ("%n"). The escape rules are those of the program's stored texts.
#pragma once

#include <string>
#include <string_view>

namespace zorva {

void WriteMarkup(std::string_view text);
// The text a markup text shows, as code page 437 bytes: escapes removed, "%n" a line feed.
std::string MarkupAsText(std::string_view text);
// Writes an error message in markup, and gives the error log what it shows, on one line.
void WriteErrorMarkup(std::string_view text);

// Writes bytes as they are ('^' and '%' shown as themselves) through the console.
void WritePlain(std::string_view text);
// Writes each byte into one cell as its character: a bell, a backspace or a line feed is shown,
// not obeyed.
void WriteGlyphs(std::string_view text);

// Colour and cursor shorthands over the machine's screen, for the few places that set them
// directly rather than through markup.
void SetTextColour(int colour);
void SetBackground(int colour);
void WriteLineEnd();

}  // namespace zorva
