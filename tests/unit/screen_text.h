// Reading a screen in tests (the test machine's unless another is given): the bytes of rows and
// the colours of cells. What piped mode prints, the screen as UTF-8, is the program's own:
// platform/screen_text.h.
#pragma once

#include <ostream>
#include <string>

#include "platform/machine.h"

namespace zorva {

inline const Screen& TestScreen() { return TheMachine().screen; }

// The bytes of a row (1-25) without its trailing blanks.
inline std::string ScreenRow(int row, const Screen& screen = TestScreen()) {
  std::string bytes = screen.RowBytes(row);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return bytes;
}

// Every row without its trailing blanks and ended by a newline, for messages and searches.
inline std::string ScreenRows(const Screen& screen = TestScreen()) {
  std::string rows;
  for (int row = 1; row <= Screen::kRows; ++row) rows += ScreenRow(row, screen) + "\n";
  return rows;
}

// The rows one after another, blanks and all, so that a message wrapped onto the next row reads
// as one.
inline std::string ScreenFlow(const Screen& screen = TestScreen()) {
  std::string flow;
  for (int row = 1; row <= Screen::kRows; ++row) flow += screen.RowBytes(row);
  return flow;
}

// `length` bytes of a row from `column` on, blanks included.
inline std::string ScreenText(int column, int row, int length,
                              const Screen& screen = TestScreen()) {
  return screen.RowBytes(row).substr(column - 1, length);
}

inline int CellColour(int column, int row, const Screen& screen = TestScreen()) {
  return screen.At(column, row).attr & 0x0F;
}
inline int CellBackground(int column, int row, const Screen& screen = TestScreen()) {
  return (screen.At(column, row).attr >> 4) & 0x07;
}
inline bool CellBlinks(int column, int row, const Screen& screen = TestScreen()) {
  return (screen.At(column, row).attr & 0x80) != 0;
}

struct CursorAt {
  int column;
  int row;
  bool operator==(const CursorAt&) const = default;
};
inline CursorAt ScreenCursor(const Screen& screen = TestScreen()) {
  return CursorAt{screen.Column(), screen.Row()};
}
inline std::ostream& operator<<(std::ostream& out, const CursorAt& at) {
  return out << "(" << at.column << "," << at.row << ")";
}

}  // namespace zorva
