#include "platform/screen_text.h"

#include "platform/cp437.h"

namespace zorva {

std::string ScreenAsText(const Screen& screen, std::string_view line_end) {
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) {
    int last = Screen::kColumns;
    while (last > 0 && (screen.At(last, row).ch == ' ' || screen.At(last, row).ch == 0)) --last;
    for (int column = 1; column <= last; ++column) AppendGlyphUtf8(text, screen.At(column, row).ch);
    text += line_end;
  }
  return text;
}

}  // namespace zorva
