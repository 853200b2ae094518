#include "platform/screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "screen_text.h"

namespace zorva {
namespace {

// Everything a screen shows or reports, one line a row (its bytes, then its attributes in hex),
// then the cursor, the attribute in force and the bells; a difference shows as the rows that differ.
std::string Everything(Screen& screen) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) {
    text += screen.RowBytes(row) + " ";
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const uint8_t attr = screen.At(column, row).attr;
      text += kHexDigits[attr >> 4];
      text += kHexDigits[attr & 0x0F];
    }
    text += "\n";
  }
  return text + "cursor " + std::to_string(screen.Column()) + "," + std::to_string(screen.Row()) + " attribute " +
         std::to_string(screen.Attribute()) + " bells " + std::to_string(screen.TakeBells()) + "\n";
}

// A screen whose every row differs from the others in its bytes and its colours, so that a row
// moved to the wrong place or a cell left unwritten shows.
Screen Patterned() {
  Screen screen;
  for (int row = 1; row <= Screen::kRows; ++row) {
    screen.SetAttribute(static_cast<uint8_t>(row * 0x13));
    for (int column = 1; column <= Screen::kColumns; ++column) {
      screen.PutGlyph(static_cast<uint8_t>('A' + (row + column) % 26));
    }
  }
  return screen;
}

// The same bytes written in one call and one byte at a time, from the same screen, cursor and
// attribute, leave the same screen.
void ExpectOneCallWritesAsByteByByte(const Screen& start, std::string_view bytes) {
  Screen at_once = start;
  Screen by_bytes = start;
  at_once.Write(bytes);
  for (const char c : bytes) by_bytes.PutChar(static_cast<uint8_t>(c));
  EXPECT_EQ(Everything(at_once), Everything(by_bytes));
}

TEST(ScreenWrite, OneCallWritesAsByteByByte) {
  const std::string full_row(80, 'r');
  struct Case {
    const char* name;
    int column, row;
    uint8_t attribute;
    std::string bytes;
  } cases[] = {
      {"nothing", 1, 1, 0x07, ""},
      {"a short run", 5, 3, 0x1E, "ciao"},
      {"a run that fills the row", 1, 4, 0x2F, full_row},
      {"a run that wraps at column 80", 70, 4, 0x2F, full_row},
      {"runs longer than several rows", 33, 2, 0x4A, std::string(250, 'x')},
      {"a wrap on the last row scrolls", 75, 25, 0x1E, "abcdefghij"},
      {"a full last row scrolls once", 1, 25, 0x3C, full_row},
      {"line feeds at the bottom scroll in the background in force", 10, 24, 0x5B, "uno\n\ndue\n\n\ntre"},
      {"CR LF lines", 1, 20, 0x70, "riga\r\nriga due\r\n\r\nfine"},
      {"LF CR and lone CRs", 40, 10, 0x07, "ab\n\rcd\rXY\n\n\rz"},
      {"a CR after a wrap stays on the new row", 78, 12, 0x07, "abc\rD"},
      {"BS at column 1 stays", 1, 6, 0x07, "\b\b\bab\b\bc"},
      {"BS after a wrap stays at column 1", 79, 6, 0x07, "xy\bz"},
      {"BS inside a run", 20, 7, 0x07, "abc\b\bXYZ"},
      {"control bytes late in a row's run", 1, 5, 0x07, std::string(75, 'p') + "\b\bq\r\n" + std::string(90, 's')},
      {"bells between runs ring and take no cell", 1, 8, 0x07, "\a\aa\ab\a"},
      {"other control codes are shown", 1, 9, 0x07, std::string("\x01\x1A\x1B\t\x0C\x7F\xFF\0x", 9)},
      {"a run cut by a control byte at column 80", 78, 25, 0x61, "ab\r\ncd\bef"},
  };
  const Screen patterned = Patterned();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen start = patterned;
    start.MoveTo(c.column, c.row);
    start.SetAttribute(c.attribute);
    ExpectOneCallWritesAsByteByByte(start, c.bytes);
  }
}

// Random byte strings rich in control bytes, from random cursors and colours over a patterned
// screen.
TEST(ScreenWrite, OneCallWritesAsByteByByteForRandomBytes) {
  std::mt19937 random(20240607);
  const char controls[] = {7, 8, 10, 13};
  const Screen patterned = Patterned();
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(std::uniform_int_distribution<size_t>(0, 400)(random), ' ');
    for (char& c : bytes) {
      c = random() % 4 == 0 ? controls[random() % 4] : static_cast<char>(random() % 256);
    }
    Screen start = patterned;
    start.MoveTo(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1);
    start.SetAttribute(static_cast<uint8_t>(random() % 256));
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectOneCallWritesAsByteByByte(start, bytes);
    if (HasFailure()) return;
  }
}

// Line k is written in background k mod 8, so each row's colours tell which line it holds and in
// which background it came in: the one in force at the line feed that scrolled it in.
TEST(ScreenScroll, RowsStayInOrderAsTheyScrollAway) {
  Screen screen;
  const int lines = 60;
  for (int k = 0; k < lines; ++k) {
    screen.SetBackground(k % 8);
    screen.Write("L" + std::to_string(k));
    screen.NewLine();
  }
  EXPECT_EQ(ScreenCursor(screen), (CursorAt{1, 25}));
  for (int row = 1; row < Screen::kRows; ++row) {
    const int k = lines - Screen::kRows + row;
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(ScreenRow(row, screen), "L" + std::to_string(k));
    EXPECT_EQ(CellBackground(1, row, screen), k % 8);
    EXPECT_EQ(CellBackground(80, row, screen), (k - 1) % 8);
  }
  EXPECT_EQ(ScreenRow(25, screen), "");
  EXPECT_EQ(CellBackground(1, 25, screen), (lines - 1) % 8);
}

TEST(ScreenScroll, AWrapOnTheLastRowScrollsInTheBackgroundInForce) {
  Screen screen;
  screen.MoveTo(79, 25);
  screen.SetBackground(1);
  screen.Write("ab");
  EXPECT_EQ(ScreenCursor(screen), (CursorAt{1, 25}));
  EXPECT_EQ(ScreenText(79, 24, 2, screen), "ab");
  EXPECT_EQ(CellBackground(1, 24, screen), 0);
  EXPECT_EQ(ScreenRow(25, screen), "");
  EXPECT_EQ(CellBackground(1, 25, screen), 1);
}

// After the screen has scrolled, positions still count from its top row.
TEST(ScreenScroll, PositionsCountFromTheTopRowAfterScrolling) {
  Screen screen;
  screen.MoveTo(1, 25);
  for (int i = 0; i < 37; ++i) screen.Write("\n");
  screen.MoveTo(1, 1);
  screen.Write("primo");
  screen.MoveTo(70, 25);
  screen.Write("ultimo");
  screen.MoveTo(3, 1);
  screen.SetBackground(4);
  screen.ClearToEndOfRow();
  EXPECT_EQ(ScreenRow(1, screen), "pr");
  EXPECT_EQ(CellBackground(2, 1, screen), 0);
  EXPECT_EQ(CellBackground(3, 1, screen), 4);
  EXPECT_EQ(ScreenText(70, 25, 6, screen), "ultimo");
  for (int row = 2; row < Screen::kRows; ++row) EXPECT_EQ(ScreenRow(row, screen), "") << "row " << row;
  screen.Clear();
  screen.Write("dopo");
  EXPECT_EQ(ScreenRow(1, screen), "dopo");
  EXPECT_EQ(ScreenRow(25, screen), "");
  EXPECT_EQ(CellBackground(80, 25, screen), 4);
}

}  // namespace
}  // namespace zorva
