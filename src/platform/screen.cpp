#include "platform/screen.h"

#include <algorithm>

namespace zorva {
namespace {

// 1 for the bytes that PutChar obeys instead of showing (bell, backspace, line feed, carriage
// return), else 0. Without branches, so that a loop over it checks many bytes at a time.
constexpr uint8_t ControlBit(char c) {
  return (c == 7 ? 1 : 0) | (c == 8 ? 1 : 0) | (c == 10 ? 1 : 0) | (c == 13 ? 1 : 0);
}

// How many bytes from the start are shown, up to the first control byte. Most runs hold none: a
// pass without an early exit tells that at vector speed, and only a run that holds one is searched.
size_t ShownPrefixLength(std::string_view bytes) {
  uint8_t controls = 0;
  for (const char c : bytes) controls |= ControlBit(c);
  if (controls == 0) return bytes.size();
  return static_cast<size_t>(std::find_if(bytes.begin(), bytes.end(), ControlBit) - bytes.begin());
}

}  // namespace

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
  Advance(1);
}

// Each run of shown bytes stops at a control byte or at the end of the cursor's row, so filling it
// at once and then advancing is what PutGlyph does byte by byte: the wrap can only come last.
void Screen::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t shown = ShownPrefixLength(bytes.substr(0, static_cast<size_t>(kColumns - column_ + 1)));
    if (shown == 0) {
      PutChar(static_cast<uint8_t>(bytes.front()));
      bytes.remove_prefix(1);
    } else {
      PutGlyphsInRow(bytes.substr(0, shown));
      bytes.remove_prefix(shown);
    }
  }
}

void Screen::PutGlyphsInRow(std::string_view glyphs) {
  Cell* cell = RowCells(row_).data() + (column_ - 1);
  for (const char c : glyphs) *cell++ = Cell{static_cast<uint8_t>(c), attr_};
  Advance(static_cast<int>(glyphs.size()));
}

void Screen::Advance(int columns) {
  column_ += columns;
  if (column_ > kColumns) {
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
  if (last_lines_row_ > 1) --last_lines_row_;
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
  last_lines_row_ = 0;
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
