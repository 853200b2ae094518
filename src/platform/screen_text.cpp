/*
 * Turns rows of the screen model into UTF-8 text, either all of them or only the marked last
 * lines.
 */
#include "platform/screen_text.h"

#include "platform/cp437.h"

namespace zorva {

namespace {

// Columns up to the last that shows a character, 0 for an empty row.
int RowLength(const Screen& screen, int row) {
  // A cell holding byte 0 counts as blank like a space; colours are not looked at.
  int last = Screen::kColumns;
  while (last > 0 && (screen.At(last, row).ch == ' ' || screen.At(last, row).ch == 0)) --last;
  return last;
}

void AppendRows(const Screen& screen, int first, int last, std::string_view line_end, std::string& text) {
  for (int row = first; row <= last; ++row) {
    const int length = RowLength(screen, row);
    for (int column = 1; column <= length; ++column) AppendGlyphUtf8(text, screen.At(column, row).ch);
    text += line_end;
  }
}

}  // namespace

std::string ScreenAsText(const Screen& screen, std::string_view line_end) {
  std::string text;
  AppendRows(screen, 1, Screen::kRows, line_end, text);
  return text;
}

std::string LastLinesAsText(const Screen& screen, std::string_view line_end) {
  std::string text;
  const int first = screen.LastLinesRow();
  if (first == 0) return text;
  // If rows 24 and 25 are marked and both empty, `last` ends at 23, below `first`, and AppendRows
  // adds nothing.
  int last = Screen::kRows;
  while (last >= first && RowLength(screen, last) == 0) --last;
  AppendRows(screen, first, last, line_end, text);
  return text;
}

}  // namespace zorva
