// Long work shows the screen as it goes, and how far it has got beside the notice of the work,
// without a cell of the screen itself changed.
#include "platform/work_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/test_machine.h"

namespace zorva {
namespace {

std::string RowText(const Screen& screen, int row) {
  std::string text = screen.RowBytes(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(WorkProgress, ThePercentageStandsAfterTheTextOfTheCursorsRow) {
  struct Case {
    std::string row_text;
    int cursor_column;
    int percent;
    std::string shown;
  };
  const Case cases[] = {
      {"ATTENDERE...", 1, 42, "ATTENDERE... 42%"},  // the notice leaves the cursor at column 1
      {"  Creando il file LETTERA.BAK", 30, 7, "  Creando il file LETTERA.BAK 7%"},
      {"", 1, 100, " 100%"},
      {std::string(75, 'x'), 1, 100, std::string(75, 'x') + " 100%"},
      {std::string(76, 'x'), 1, 100, std::string(76, 'x')},  // no room: nothing shown
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.MoveTo(1, 21);
    screen.Write(c.row_text);
    screen.MoveTo(c.cursor_column, 21);
    screen.SetTextColour(11);
    const Screen before = screen;
    const Screen shown = WithProgress(screen, c.percent);
    EXPECT_EQ(RowText(shown, 21), c.shown) << c.row_text;
    EXPECT_EQ(shown.Column(), c.cursor_column);
    EXPECT_EQ(shown.Row(), 21);
    for (int row = 1; row <= Screen::kRows; ++row) EXPECT_EQ(screen.RowBytes(row), before.RowBytes(row));
    if (c.shown.size() > c.row_text.size()) {
      EXPECT_EQ(shown.At(static_cast<int>(c.shown.size()), 21).attr, screen.Attribute()) << "the colours in force";
    }
  }
}

// A display that keeps what it was given to show.
struct RecordingDisplay : Presenter {
  RecordingDisplay() { TheMachine().presenter = this; }
  ~RecordingDisplay() override { TheMachine().presenter = nullptr; }
  void Present(Screen& screen) override { frames.push_back(RowText(screen, 1)); }
  void Finish(Screen&) override {}
  std::vector<std::string> frames;
};

// What was written before the work shows as soon as the work starts; then no more than one frame
// a tenth of a second, so that a loop may report every buffer; a new answer starts a new work.
TEST(WorkProgress, TheScreenShowsAtTheStartOfTheWorkAndThenEveryTenthOfASecond) {
  TestMachine machine;
  RecordingDisplay display;
  NoteUserAnswered();
  TheMachine().screen.Write("Creando il file");
  NoteWork(1, 100);
  for (uint64_t done = 2; done < 50; ++done) NoteWork(done, 100);
  EXPECT_EQ(display.frames, std::vector<std::string>{"Creando il file"});
  NoteUserAnswered();
  NoteWork(1, 100);
  EXPECT_EQ(display.frames.size(), 2u);
}

}  // namespace
}  // namespace zorva
