// The 80x25 colour text screen as a pure model: cells of (code page 437 byte, attribute) with the
// console's semantics. It performs no I/O; a presenter draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorva {

// Attribute byte as on the PC: bits 0-3 text colour, bits 4-6 background, bit 7 blink.
constexpr uint8_t kStartAttribute = 0x07;  // light grey on black

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = kStartAttribute;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Screen() { Reset(); }

  // Writes one byte at the cursor and advances: 7 rings the bell, 8 moves one column left unless
  // at column 1, 10 is a line feed, 13 a carriage return; after column 80 the cursor wraps, and a
  // line feed on the last row scrolls up, the new row blank in the current attribute.
  void PutChar(uint8_t c);
  // Puts one byte in the cursor cell as its character, a control code too, and advances.
  void PutGlyph(uint8_t c);
  // The bytes one after another as PutChar writes them; a run of shown bytes fills its cells at
  // once, row by row.
  void Write(std::string_view bytes);
  // A carriage return and a line feed.
  void NewLine() {
    column_ = 1;
    LineFeed();
  }

  // A colour of 16 or more sets the blink bit; the text colour is taken modulo 16.
  void SetTextColour(int colour);
  void SetBackground(int colour);
  int TextColour() const { return attr_ & 0x0F; }
  int TextColourWithBlink() const { return (attr_ & 0x0F) | ((attr_ & 0x80) ? 0x80 : 0); }
  int Background() const { return (attr_ >> 4) & 0x07; }
  uint8_t Attribute() const { return attr_; }
  void SetAttribute(uint8_t attr) { attr_ = attr; }

  // Columns and rows count from 1; a position outside the screen leaves the cursor where it is.
  void MoveTo(int column, int row);
  int Column() const { return column_; }
  int Row() const { return row_; }

  void Clear();
  void ClearToEndOfRow();
  // Back to 80x25 text mode as at program start: start colours, cleared, cursor home.
  void Reset();

  const Cell& At(int column, int row) const { return RowCells(row)[column - 1]; }
  // The bytes of one row (1-25), 80 of them.
  std::string RowBytes(int row) const;
  // The rows from the cursor's down are the program's last lines: what a full-screen session
  // leaves on the terminal when it ends (the count of files used, the error that ended the run).
  // The mark scrolls with its text; clearing the screen drops it.
  void MarkLastLines() { last_lines_row_ = row_; }
  // The first row of the last lines, 0 when none are marked.
  int LastLinesRow() const { return last_lines_row_; }
  // Bells rung since the last TakeBells(); the presenter turns them into the terminal's bell.
  int TakeBells() {
    const int n = bells_;
    bells_ = 0;
    return n;
  }

 private:
  using CellRow = std::array<Cell, kColumns>;

  // Screen row `row` (1-25) is rows_[(top_ + row - 1) mod 25]: a scroll moves top_ on and blanks
  // the one row that comes in, instead of moving the other 24.
  CellRow& RowCells(int row) { return rows_[RingIndex(row)]; }
  const CellRow& RowCells(int row) const { return rows_[RingIndex(row)]; }
  int RingIndex(int row) const {
    const int index = top_ + row - 1;
    return index < kRows ? index : index - kRows;
  }

  // Puts shown bytes into the cursor's row from the cursor on; they fit in what is left of it.
  void PutGlyphsInRow(std::string_view glyphs);
  // The cursor moves `columns` on within its row, wrapping when it passes column 80.
  void Advance(int columns);
  void LineFeed();

  std::array<CellRow, kRows> rows_{};
  int top_ = 0;
  uint8_t attr_ = kStartAttribute;
  int column_ = 1;
  int row_ = 1;
  int bells_ = 0;
  int last_lines_row_ = 0;
};

}  // namespace zorva
