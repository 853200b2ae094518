#include "platform/screen.h"

#include <algorithm>

namespace zorva {

void Screen::PutChar(uint8_t c) {
  switch (c) {
    case 7:
      ++bells_;
      return;
    case 8:
      if (column_ > 1) --column_;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      column_ = 1;
      return;
    default:
      PutGlyph(c);
  }
}

void Screen::PutGlyph(uint8_t c) {
  RowCells(row_)[column_ - 1] = Cell{c, attr_};
  if (++column_ > kColumns) {
    column_ = 1;
    LineFeed();
  }
}

void Screen::LineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  top_ = RingIndex(2);
  RowCells(kRows).fill(Cell{' ', attr_});
}

void Screen::SetTextColour(int colour) {
  const uint8_t blink = colour >= 16 ? 0x80 : 0;
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (colour & 0x0F) | blink);
}

void Screen::SetBackground(int colour) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void Screen::MoveTo(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void Screen::Clear() {
  for (CellRow& row : rows_) row.fill(Cell{' ', attr_});
  column_ = 1;
  row_ = 1;
}

void Screen::ClearToEndOfRow() {
  CellRow& cells = RowCells(row_);
  std::fill(cells.begin() + (column_ - 1), cells.end(), Cell{' ', attr_});
}

void Screen::Reset() {
  attr_ = kStartAttribute;
  Clear();
}

std::string Screen::RowBytes(int row) const {
  std::string bytes;
  bytes.reserve(kColumns);
  for (const Cell& cell : RowCells(row)) bytes.push_back(static_cast<char>(cell.ch));
  return bytes;
}

}  // namespace zorva
