/*
 * Writes strings through WriteMarkup and reads back the cells, cursor, colours and bells they
 * leave on the screen. Escapes that start with a caret set colours or move the cursor, and those
 * with a percent sign end lines, clear or ring; WritePlain shows both as ordinary text. Colours
 * and cursor live in the screen, not in the call, so what one call sets is still in force for the
 * next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/markup.h"
#include "console_fixture.h"
#include "screen_text.h"

namespace zorva {
namespace {

using MarkupTest = ConsoleTest;

struct RowCase {
  std::string markup;
  std::string row1;  // trailing blanks trimmed
  int colour;        // of the first cell
  int background;    // of the first cell
};

// Starting from light grey on black, each text leaves these bytes on row 1.
TEST_F(MarkupTest, EscapesWriteTheRowAndColoursOfTheirCells) {
  // A number takes exactly two characters, good or bad: "^C16Ciao" uses up 16, shows "?" for it
  // and goes on with "Ciao" in the old colour. "^C1" is too short to be an escape and stays as
  // text.
  const std::vector<RowCase> cases = {
      {"", "", 7, 0},
      {"^C14Ciao", "Ciao", 14, 0},
      {"^C16Ciao", "?Ciao", 7, 0},
      {"^Cx1Ciao", "?Ciao", 7, 0},
      {"^C-1A", "?A", 7, 0},
      {"^C 9A", "A", 9, 0},       // a leading blank is allowed in the number
      {"^C9 A", "?A", 7, 0},      // a trailing one is not
      {"^C$aA", "A", 10, 0},      // hexadecimal
      {"^C+3A", "A", 3, 0},
      {"^S08", "?", 7, 0},
      {"^S01A", "A", 7, 1},
      {"^S07^C00A", "A", 0, 7},
      {"^X00", "?", 7, 0},
      {"^X81", "?", 7, 0},
      {"^Y00", "?", 7, 0},
      {"^Y44", "?", 7, 0},
      {"^X05A", "    A", 7, 0},
      {"ab^X01c", "cb", 7, 0},
      {"ab^Y30c", "abc", 7, 0},  // accepted, but below the 25-row screen
      {"^Q12A", "A", 7, 0},
      {"^c12A", "A", 7, 0},
      {"^s01^x05^y03A", "A", 7, 0},
      {"ab^C1", "ab^C1", 7, 0},
      {"ab^", "ab^", 7, 0},
      {"^^ab", "^ab", 7, 0},
      {"^^C14", "^C14", 7, 0},   // an escaped caret starts no escape
      {"a^^", "a^^", 7, 0},
      {"^^b", "^^b", 7, 0},
      {"50%%", "50%", 7, 0},
      {"50%", "50%", 7, 0},
      {"a%zb", "ab", 7, 0},
      {"abc%lX", "Xbc", 7, 0},
      {"a%bb", "ab", 7, 0},
      {"ab\bc", "ac", 7, 0},     // control bytes act on the console
      {"%c", "", 7, 0},
      {"^S02%c", "", 7, 2},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE("markup: " + c.markup);
    // A new screen puts the cursor at column 1 of row 1 and the colours back to 7 on 0, which the
    // cases count on.
    TheMachine().screen = Screen();
    WriteMarkup(c.markup);
    EXPECT_EQ(ScreenRow(1), c.row1);
    EXPECT_EQ(CellColour(1, 1), c.colour);
    EXPECT_EQ(CellBackground(1, 1), c.background);
  }
}

TEST_F(MarkupTest, RejectedNumberShowsQuestionMarkInColoursInForce) {
  // 99 and 09 are refused and leave one question mark each, in the 12 on 1 set just before.
  WriteMarkup("^C12^S01^C99^S09");
  EXPECT_EQ(ScreenRow(1), "??");
  for (int column : {1, 2}) {
    EXPECT_EQ(CellColour(column, 1), 12);
    EXPECT_EQ(CellBackground(column, 1), 1);
  }
}

TEST_F(MarkupTest, ColoursStayInForceAfterTheCall) {
  WriteMarkup("^C14^S04");
  WritePlain("A");
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellBackground(1, 1), 4);
}

TEST_F(MarkupTest, CursorEscapesMoveWithinRowAndColumn) {
  // The row and column escapes leave the other coordinate alone: Y lands in column 2, still on row
  // 3.
  WriteMarkup("^Y03^X10Z^X02Y");
  EXPECT_EQ(ScreenText(10, 3, 1), "Z");
  EXPECT_EQ(ScreenText(2, 3, 1), "Y");
  EXPECT_EQ(ScreenCursor(), (CursorAt{3, 3}));
}

TEST_F(MarkupTest, LineEscapes) {
  WriteMarkup("a%nb%Lc");
  EXPECT_EQ(ScreenRow(1), "a");
  EXPECT_EQ(ScreenRow(2), "b");
  // %L goes down without returning to column 1: after b the cursor is in column 2, and c is
  // written there.
  EXPECT_EQ(ScreenRow(3), " c");
  EXPECT_EQ(TheMachine().screen.TakeBells(), 0);
  WriteMarkup("%b%b");
  EXPECT_EQ(TheMachine().screen.TakeBells(), 2);
}

TEST_F(MarkupTest, LineEndOnLastRowScrollsInCurrentBackground) {
  // x is on the last row when %n comes, so everything moves up by one. Only the row that comes in
  // takes background 1; x keeps 0.
  WriteMarkup("top^Y25^X01x^S01%ny");
  EXPECT_EQ(ScreenRow(1), "");  // "top" scrolled away
  EXPECT_EQ(ScreenRow(24), "x");
  EXPECT_EQ(ScreenRow(25), "y");
  EXPECT_EQ(CellBackground(80, 25), 1);
  EXPECT_EQ(CellBackground(80, 24), 0);
}

TEST_F(MarkupTest, ClearFillsWholeScreenInBackgroundAndHomesCursor) {
  WriteMarkup("^Y10^X40text^S01%c");
  EXPECT_EQ(ScreenCursor(), (CursorAt{1, 1}));
  for (int row = 1; row <= Screen::kRows; ++row) {
    ASSERT_EQ(ScreenRow(row), "");
    // Column 80 shows that the background reaches the right edge, which blank text alone would not
    // tell.
    ASSERT_EQ(CellBackground(80, row), 1);
  }
}

TEST_F(MarkupTest, PlainTextShowsEscapesAsTheyAre) {
  WritePlain("^C12%n");
  EXPECT_EQ(ScreenRow(1), "^C12%n");
  EXPECT_EQ(CellColour(1, 1), 7);
}

TEST_F(MarkupTest, HelpersSetColoursWithBlinkAndEndLines) {
  SetTextColour(30);
  SetBackground(2);
  WritePlain("x");
  WriteLineEnd();
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_TRUE(CellBlinks(1, 1));
  EXPECT_EQ(CellBackground(1, 1), 2);
  EXPECT_EQ(ScreenCursor(), (CursorAt{1, 2}));
}

}  // namespace
}  // namespace zorva
