#include "print/print_preview.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "console/keyboard.h"
#include "control/program_state.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/key_names.h"
#include "platform/testing/test_machine.h"
#include "print/page_formatter.h"
#include "print/print_settings.h"
#include "screen_text.h"
#include "temp_dir.h"

namespace zorva {
namespace {

using testing::WriteFile;

std::string Key(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
std::string Keys(uint8_t scan, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += Key(scan);
  return keys;
}

std::string Lines(int count, const std::string& word = "riga ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + std::to_string(i) + "\r\n";
  return text;
}

constexpr const char* kPrompt =
    "[ANTEPRIMA: TASTI CURSORE (+[CTRL]) per spostare il foglio, [ESC] termina]";

class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() { ResetProgramState(); }
  ~PreviewTest() override { ResetProgramState(); }

  // Formats `text` with `rows_per_page` rows at the page width in force (80 unless the test sets
  // another), no cutting marks of its own; the keys given so far are forgotten.
  void Prepare(const std::string& text, uint16_t rows_per_page) {
    typed_.clear();
    WriteFile("t.txt", text);
    CurrentFile = "t.txt";
    settings_.RowsPerPage = rows_per_page;
    settings_.NumberPages = false;
    settings_.LoneLines = 0;
    std::optional<FormatResultRecord> format = FormatForPrint(settings_);
    ASSERT_TRUE(format);
    format_ = std::move(*format);
  }

  // Runs a new preview on every key given so far, these included, and leaves the window as the
  // last key drew it.
  void Show(const std::string& keys) {
    typed_ += keys;
    machine.keys.Push(typed_);
    try {
      PreviewPages(settings_, format_);
      FAIL() << "the preview ended before its keys did";
    } catch (const ProgramEnd&) {
    }
  }

  // Where the keys given so far move the window, from page 1, row 1, column 1.
  PreviewPositionRecord Position() const {
    const PreviewSheet sheet = SheetOf(settings_, format_);
    PreviewPositionRecord at;
    for (size_t i = 0; i + 1 < typed_.size(); i += 2) {
      EXPECT_TRUE(ApplyPreviewKey(at, sheet, static_cast<uint8_t>(typed_[i + 1])));
    }
    return at;
  }

  // The label of a screen row, its first eight columns.
  static std::string Label(int row) { return ScreenText(1, row, 8); }

  testing::TempDir dir;
  TestMachine machine;
  PrintSettingsRecord settings_;
  FormatResultRecord format_;
  std::string typed_;
};

TEST_F(PreviewTest, DrawsLabelledRowsOnALightGreySheet) {
  Prepare("^C12 e %c restano testo\r\n" + Lines(30), 64);
  Show("");
  EXPECT_EQ(ScreenRow(1), "PAG.  1 ^C12 e %c restano testo");
  EXPECT_EQ(Label(2), "      2 ");
  EXPECT_EQ(ScreenRow(24), "     24 riga 23");
  EXPECT_EQ(ScreenRow(25), kPrompt);
  // Label yellow on blue on a page's first row, light green on black elsewhere; the text black
  // on light grey up to the page width, black beyond.
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellBackground(1, 1), 1);
  EXPECT_EQ(CellColour(1, 2), 10);
  EXPECT_EQ(CellBackground(1, 2), 0);
  for (int column : {9, 13, 80}) {
    EXPECT_EQ(CellColour(column, 1), 0) << column;
    EXPECT_EQ(CellBackground(column, 1), 7) << column;
  }
}

TEST_F(PreviewTest, MovesSideways) {
  Prepare(std::string(100, 'x') + "\r\n", 64);
  Show(Keys(scan::kRight, 100));
  EXPECT_EQ(Position().left, 88u) << "stops at the sheet's last column";
  EXPECT_EQ(CellBackground(1, 1), 7);
  EXPECT_EQ(CellBackground(2, 1), 0);
  EXPECT_EQ(ScreenRow(1), "x") << "the row's 80th character, the last of the sheet";
  Show(Key(scan::kCtrlLeft) + Key(scan::kLeft));
  EXPECT_EQ(Position().left, 65u);
  EXPECT_EQ(ScreenRow(1), std::string(24, 'x'));
  Show(Keys(scan::kCtrlLeft, 4));
  EXPECT_EQ(Position().left, 1u);
  EXPECT_EQ(Label(1), "PAG.  1 ");
  Show(Keys(scan::kCtrlRight, 4));
  EXPECT_EQ(Position().left, 89u) << "a step from left of column 78 may pass the edge";
  EXPECT_EQ(ScreenRow(1), "");
  EXPECT_EQ(CellBackground(1, 1), 0);
  Show(Key(scan::kCtrlRight));
  EXPECT_EQ(Position().left, 88u);
  EXPECT_EQ(CellBackground(1, 1), 7);
}

TEST_F(PreviewTest, EndsEachPageWithARulerWhereThereIsRoomBelow) {
  Prepare(Lines(100), 64);
  const std::string ruler = "        ---------1---------2---------3---------4---------5---------6---------7--";
  Show(Keys(scan::kPgDn, 2));  // rows 45-64, the ruler, page 2
  EXPECT_EQ(ScreenRow(20), "     64 riga 64");
  EXPECT_EQ(ScreenRow(21), ruler.substr(0, ruler.find_last_not_of(' ') + 1));
  EXPECT_EQ(CellColour(9, 21), 13);
  EXPECT_EQ(CellBackground(9, 21), 0);
  EXPECT_EQ(ScreenRow(22), "PAG.  2 riga 65");
  EXPECT_EQ(ScreenRow(23), "      2 riga 66");
  EXPECT_EQ(ScreenRow(24), "      3 riga 67");

  Show(Keys(scan::kUp, 3));  // row 64 on screen row 23: the ruler takes row 24
  EXPECT_EQ(ScreenRow(23), "     64 riga 64");
  EXPECT_EQ(ScreenRow(24), ruler);
  Show(Key(scan::kUp));  // row 64 on screen row 24: no room for the ruler
  EXPECT_EQ(ScreenRow(24), "     64 riga 64");
  EXPECT_EQ(ScreenRow(25), kPrompt);
}

TEST_F(PreviewTest, MovesByRowsAndPagesWithinTheText) {
  Prepare(Lines(100), 64);
  struct Step {
    std::string keys;
    uint64_t page, row;
  } steps[] = {
      {Key(scan::kPgUp), 1, 1},
      {Key(scan::kPgDn), 1, 23},
      {Keys(scan::kPgDn, 3), 2, 25},
      {Key(scan::kPgDn) + Key(scan::kPgDn), 2, 36},
      {Key(scan::kPgUp), 2, 14},
      {Key(scan::kCtrlPgUp), 2, 1},
      {Key(scan::kCtrlPgUp), 1, 1},
      {Key(scan::kCtrlPgDn) + Key(scan::kCtrlPgDn) + Key(scan::kDown), 2, 2},
      {Key(scan::kHome), 1, 1},
      {Key(scan::kEnd), 2, 36},
  };
  for (const Step& step : steps) {
    Show(step.keys);
    EXPECT_EQ(Position().page, step.page);
    EXPECT_EQ(Position().row, step.row);
    // The window drawn begins at that row of the text.
    EXPECT_EQ(ScreenRow(1).substr(8), "riga " + std::to_string((step.page - 1) * 64 + step.row)) << step.page;
  }
  // The last row at the top, nothing below it.
  EXPECT_EQ(ScreenRow(1), "     36 riga 100");
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
}

TEST_F(PreviewTest, ContinuousFormHasOnePageAndNoRulers) {
  Prepare(Lines(70), 0);
  Show(Key(scan::kCtrlPgDn) + Key(scan::kPgDn) + Key(scan::kPgDn) + Key(scan::kCtrlPgUp));
  EXPECT_EQ(Position().page, 1u);
  EXPECT_EQ(Position().row, 45u);
  EXPECT_EQ(ScreenRow(1), "     45 riga 45");
  EXPECT_EQ(ScreenRow(24), "     68 riga 68");
  Show(Key(scan::kHome));
  EXPECT_EQ(ScreenRow(1), "PAG.  1 riga 1");
  EXPECT_EQ(Label(2), "      2 ");
}

TEST_F(PreviewTest, AnEmptyTextShowsEmptyRowsAndThePrompt) {
  Prepare("", 64);
  Show(Key(scan::kDown) + Key(scan::kEnd));
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
  EXPECT_EQ(ScreenRow(25), kPrompt);
}

TEST_F(PreviewTest, EscEndsThePreviewAndOtherKeysAreIgnored) {
  Prepare(Lines(5), 64);
  machine.keys.Push("a\r" + Key(scan::kF1) + "\x1b");
  PreviewPages(settings_, format_);
  EXPECT_EQ(machine.keys.Remaining(), 0u);
  EXPECT_EQ(ScreenRow(25), "") << "the prompt row is cleared";
}

TEST_F(PreviewTest, WideNumbersKeepTheMarginEightColumnsWide) {
  struct Case {
    int pages;
    std::string label;
  } cases[] = {{1200, "PAG.1200"}, {10000, "P.10000 "}};
  for (const Case& c : cases) {
    Prepare(Lines(c.pages), 1);
    Show(Key(scan::kEnd));
    EXPECT_EQ(Label(1), c.label);
    const std::string text = "riga " + std::to_string(c.pages) + " ";
    EXPECT_EQ(ScreenText(9, 1, text.size()), text) << c.pages;
  }
}

TEST_F(PreviewTest, ControlBytesOfARowTakeOneCellEach) {
  Prepare("a\nb\r\nc\bd\r\ne\af\r\n", 64);
  TheMachine().screen.Write(std::string(Screen::kColumns * 24, 'Q'));  // a screen full of old text
  Show("");
  EXPECT_EQ(ScreenRow(1), "PAG.  1 a\nb");
  EXPECT_EQ(ScreenRow(2), "      2 c\bd");
  EXPECT_EQ(ScreenRow(3), "      3 e\af");
  for (int row = 4; row <= 24; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
  EXPECT_EQ(CellBackground(80, 1), 7) << "the sheet reaches its last column";
  EXPECT_EQ(TheMachine().screen.TakeBells(), 0) << "a bell in the text is shown, not rung";
}

TEST_F(PreviewTest, TheRulerEndsAtItsTwoHundredFiftyFifthCharacter) {
  // Ruler characters 199 to 255 mark sheet columns 191 to 247; the sheet goes on beyond.
  for (uint16_t width : {248, 254}) {
    settings_.CharsPerLine = width;
    Prepare(Lines(3), 2);
    Show(Keys(scan::kCtrlRight, 9));
    ASSERT_EQ(Position().left, 199u);
    EXPECT_EQ(ScreenRow(3), "---------0---------1---------2---------3---------4-------") << width;
  }
}

}  // namespace
}  // namespace zorva
