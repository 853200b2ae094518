/*
 * Checks, byte for byte, what a presenter sends to a terminal when it shows an 80 by 25 text
 * screen. A fake terminal stands in for the real one through three callbacks: it records each
 * write as its own string, reports a size, and tells once of a resize. Tests change the screen,
 * call Present or Finish, and then compare both the number of writes and their bytes, so a frame
 * split over two writes would fail as surely as a wrong one. Later frames depend on what the
 * presenter has already sent, which is why many tests begin with a first Present. The last groups
 * check the choice of colour mode and the colour sequences by themselves.
 */
#include "platform/terminal_presenter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace zorva {
namespace {

// A terminal that keeps every write and whose size the test changes.
struct FakeTerminal {
  std::vector<std::string> writes;
  TerminalSize size;
  bool resized = false;

  // The callbacks hold this object's address, so the terminal must outlive the presenter that gets
  // the port and must not be moved. Asking about a resize also clears the flag, so one Resize is
  // reported to one query only.
  TerminalPort Port() {
    return TerminalPort{
        [this](std::string_view bytes) { writes.emplace_back(bytes); },
        [this] { return size; },
        [this] { return std::exchange(resized, false); },
    };
  }
  void Resize(int columns, int rows) {
    size = {columns, rows};
    resized = true;
  }
};

// The text a frame prints: its bytes without control sequences and bells.
std::string Printed(std::string_view frame) {
  std::string text;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] == '\x1b' && i + 1 < frame.size() && frame[i + 1] == '[') {
      // Skips the escape and the bracket, then stops on the final byte (0x40 to 0x7E), which the
      // outer loop's increment passes over: "\x1b[5;10HX" gives "X". Carriage returns and line
      // feeds are kept.
      i += 2;
      while (i < frame.size() && !(frame[i] >= 0x40 && frame[i] <= 0x7E)) ++i;
    } else if (frame[i] != '\a') {
      text.push_back(frame[i]);
    }
  }
  return text;
}

// Moves on by one byte after a match, so overlapping occurrences count too.
size_t CountOf(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PresenterTest : public ::testing::Test {
 protected:
  FakeTerminal terminal;
  Screen screen;
  // Must stay declared after the terminal: members are built in order, and the port points into
  // it.
  TerminalPresenter presenter{ColourMode::kTrueColour, terminal.Port()};
};

TEST_F(PresenterTest, FirstFrameClearsAndDrawsEveryCellInOneWrite) {
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 1u);
  const std::string& frame = terminal.writes[0];
  // A reverse search from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(frame.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(Printed(frame), std::string(80 * 25, ' '));
  // One colour for the whole screen, sent once.
  EXPECT_EQ(CountOf(frame, "38;2;"), 1u);
  EXPECT_EQ(frame.find("\x1b[?1049"), std::string::npos);  // never the alternate screen
}

TEST_F(PresenterTest, LaterFramesSendOnlyWhatChanged) {
  presenter.Present(screen);
  screen.MoveTo(10, 5);
  screen.Write("X");
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 2u);
  // MoveTo takes the column first, the control sequence the row first: (10, 5) becomes 5;10.
  EXPECT_EQ(terminal.writes[1], "\x1b[5;10HX");  // the cursor stays right after the X

  presenter.Present(screen);
  EXPECT_EQ(terminal.writes.size(), 2u);  // nothing changed, nothing written

  screen.SetTextColour(14);
  screen.MoveTo(1, 1);
  screen.Write("ab");
  // No cell changes here, but the cursor must still be moved, since printing "ab" leaves it in
  // column 3.
  screen.MoveTo(30, 12);
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 3u);
  EXPECT_EQ(terminal.writes[2], "\x1b[1;1H\x1b[0;38;2;255;255;85;48;2;0;0;0mab\x1b[12;30H");
}

TEST_F(PresenterTest, GlyphsDoNotDependOnTheLocale) {
  setenv("LANG", "C", 1);
  setenv("LC_ALL", "C", 1);
  std::setlocale(LC_ALL, "C");
  screen.Write("\x01\xb0\x8a\x7f");
  screen.PutChar(0);
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 1u);
  // The glyphs take 3, 3, 2 and 3 bytes in UTF-8, and the zero character shows as a one-byte
  // blank: 12 in all.
  EXPECT_EQ(Printed(terminal.writes[0]).substr(0, 12), "\u263a\u2591\u00e8\u2302 ");
}

TEST_F(PresenterTest, BellsRingOnce) {
  // Draws the whole screen first, so that the next write can hold the bells alone.
  presenter.Present(screen);
  screen.PutChar(7);
  screen.PutChar(7);
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 2u);
  EXPECT_EQ(terminal.writes[1], "\a\a");
  presenter.Present(screen);
  EXPECT_EQ(terminal.writes.size(), 2u);
}

TEST_F(PresenterTest, SmallTerminalShowsNoticeUntilResized) {
  presenter.Present(screen);
  // One column too few is enough for the notice, though 30 rows would do.
  terminal.Resize(79, 30);
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 2u);
  EXPECT_EQ(Printed(terminal.writes[1]), kTerminalTooSmall);

  screen.Write("nascosto");
  presenter.Present(screen);
  EXPECT_EQ(terminal.writes.size(), 2u);  // the screen waits until it fits

  terminal.Resize(80, 25);
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 3u);
  EXPECT_EQ(terminal.writes[2].rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  // The text hidden meanwhile appears now: its 8 letters, then blanks for the remaining 1992
  // cells.
  EXPECT_EQ(Printed(terminal.writes[2]), "nascosto" + std::string(80 * 25 - 8, ' '));
}

// The screen is hidden from the frame that shows the notice until the frame that redraws it:
// what the terminal shows counts, not its size alone.
TEST_F(PresenterTest, ScreenHiddenWhileTheNoticeShows) {
  presenter.Present(screen);
  EXPECT_FALSE(presenter.ScreenHidden());
  terminal.Resize(80, 24);
  EXPECT_FALSE(presenter.ScreenHidden());
  presenter.Present(screen);
  EXPECT_TRUE(presenter.ScreenHidden());
  terminal.Resize(100, 30);
  EXPECT_TRUE(presenter.ScreenHidden());
  presenter.Present(screen);
  EXPECT_FALSE(presenter.ScreenHidden());
}

TEST_F(PresenterTest, LargerTerminalIsRedrawnWholeAfterResize) {
  presenter.Present(screen);
  terminal.Resize(132, 50);
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 2u);
  // No cell changed, so the resize alone causes the redraw; it still prints 2000 cells, not 132 by
  // 50.
  EXPECT_EQ(Printed(terminal.writes[1]), std::string(80 * 25, ' '));
}

// COLORTERM outranks TERM: "screen" alone gives 16 colours, but true colour together with "24bit".
TEST(TerminalColours, ModeFromEnvironment) {
  struct Case {
    const char* colorterm;
    const char* term;
    ColourMode expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, ColourMode::k16},
      {nullptr, "linux", ColourMode::k16},
      {nullptr, "screen", ColourMode::k16},
      {nullptr, "xterm-256color", ColourMode::k256},
      {nullptr, "tmux-256color", ColourMode::k256},
      {"truecolor", "xterm-256color", ColourMode::kTrueColour},
      {"24bit", "screen", ColourMode::kTrueColour},
      {nullptr, "xterm-direct", ColourMode::kTrueColour},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourModeFor(c.colorterm, c.term), c.expected)
        << "COLORTERM=" << (c.colorterm ? c.colorterm : "(unset)")
        << " TERM=" << (c.term ? c.term : "(unset)");
  }
}

// The low four bits of an attribute are the text colour, the next three the background, and the
// top bit blinks: 0x87 is colour 7 on 0, blinking. Attributes number blue 1 and red 4, while the
// 16-colour codes have them the other way round, so 0x1E gives background 44 and 0x4C gives 41.
// Each sequence starts with 0, which ends an earlier blink.
TEST(TerminalColours, AttributeInEachMode) {
  struct Case {
    ColourMode mode;
    uint8_t attribute;
    const char* expected;
  };
  const Case cases[] = {
      {ColourMode::kTrueColour, 0x1E, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
      {ColourMode::kTrueColour, 0x46, "\x1b[0;38;2;170;85;0;48;2;170;0;0m"},
      {ColourMode::k256, 0x1E, "\x1b[0;38;5;227;48;5;19m"},
      {ColourMode::k256, 0x07, "\x1b[0;38;5;248;48;5;16m"},
      {ColourMode::k256, 0x08, "\x1b[0;38;5;240;48;5;16m"},
      {ColourMode::k16, 0x1E, "\x1b[0;93;44m"},
      {ColourMode::k16, 0x4C, "\x1b[0;91;41m"},
      {ColourMode::k16, 0x31, "\x1b[0;34;46m"},
      {ColourMode::k16, 0x87, "\x1b[0;37;40;5m"},  // blink
      {ColourMode::kTrueColour, 0xF0, "\x1b[0;38;2;0;0;0;48;2;170;170;170;5m"},
  };
  for (const Case& c : cases) {
    std::string sgr;
    AppendAttributeSgr(sgr, c.attribute, c.mode);
    // The attribute is widened to int because a uint8_t would be printed as a character.
    EXPECT_EQ(sgr, c.expected) << "attribute " << int{c.attribute} << " mode "
                               << static_cast<int>(c.mode);
  }
}

TEST(TerminalPresenter, SixteenColourTerminalGetsSixteenColourCodes) {
  FakeTerminal terminal;
  TerminalPresenter presenter(ColourModeFor(nullptr, "linux"), terminal.Port());
  Screen screen;
  // 26 is 16 for blinking plus colour 10, hence 92 and the closing 5 in the expected sequence.
  screen.SetTextColour(26);  // light green, blinking
  screen.SetBackground(1);
  screen.Write("!");
  presenter.Present(screen);
  ASSERT_EQ(terminal.writes.size(), 1u);
  EXPECT_NE(terminal.writes[0].find("\x1b[0;92;44;5m!"), std::string::npos);
  EXPECT_EQ(terminal.writes[0].find("38;"), std::string::npos);
}

// Where Finish leaves the cursor: the cases are the final screens and the terminal's height.
TEST(TerminalPresenter, FinishLeavesTheScreenAndPlacesTheCursorBelowIt) {
  struct Case {
    const char* name;
    int terminal_rows;
    int last_row_written;  // 0: only "1 file usato." on row 1
    int cursor_column, cursor_row;
    const char* expected_last_write;
  };
  // The cursor goes to the row below the last text when that text lies after it: text on row 20
  // gives 21;1. With row 25 filled and no row 26, a line end on row 25 scrolls the terminal
  // instead.
  const Case cases[] = {
      {"nothing after the cursor", 25, 0, 1, 2, "\x1b[0m"},
      {"cursor inside shown rows", 25, 20, 1, 1, "\x1b[0m\x1b[21;1H"},
      {"shown text after the cursor on its row", 25, 1, 3, 1, "\x1b[0m\x1b[2;1H"},
      {"last row shown, terminal as tall", 25, 25, 5, 5, "\x1b[0m\x1b[25;1H\r\n"},
      {"last row shown, taller terminal", 30, 25, 5, 5, "\x1b[0m\x1b[26;1H"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    // Set directly, not by Resize, so that this is the starting size and no resize is reported.
    terminal.size = {80, c.terminal_rows};
    TerminalPresenter presenter(ColourMode::k16, terminal.Port());
    Screen screen;
    screen.Write("1 file usato.");
    if (c.last_row_written > 0) {
      screen.MoveTo(1, c.last_row_written);
      screen.Write("riga");
    }
    // Comes after the writes because they move the cursor, and Finish depends on where it ends.
    screen.MoveTo(c.cursor_column, c.cursor_row);
    presenter.Finish(screen);
    ASSERT_FALSE(terminal.writes.empty());
    EXPECT_EQ(terminal.writes.back(), c.expected_last_write) << c.name;
  }
}

TEST(TerminalPresenter, FinishOnSmallTerminalPrintsTheScreenText) {
  FakeTerminal terminal;
  terminal.size = {40, 10};
  TerminalPresenter presenter(ColourMode::k16, terminal.Port());
  Screen screen;
  screen.Write("fine");
  presenter.Finish(screen);
  const std::string& last = terminal.writes.back();
  // Row 1 ends right after its text, without trailing blanks, and the empty row 2 is a bare line
  // end; all 25 rows get one.
  EXPECT_EQ(Printed(last).substr(0, 7), "fine\r\n\r");
  EXPECT_EQ(CountOf(last, "\r\n"), 25u);
}

}  // namespace
}  // namespace zorva
