/*
 * Runs the number fields, the yes or no question, the pause, the warning and the wait notice with
 * prepared keys, and checks the answers, tones and screen. Where a message is erased once a key
 * arrives, the queue of the test machine is not enough: LaterKeys takes its place as the keyboard
 * and copies the screen at the moment the program starts to wait. RowPresenter records what is
 * sent to the display in the same way. Both hook themselves into the machine when made, so they
 * must come before the call they watch.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console_fixture.h"
#include "platform/key_names.h"
#include "screen_text.h"

namespace zorva {
namespace {

// A keyboard on which some keys were typed before the program asked and the others arrive only
// once it waits; the screen is kept as it stood at that first wait.
class LaterKeys : public KeySource {
 public:
  LaterKeys(std::string_view typed_ahead, std::string_view later)
      : ahead_(typed_ahead.begin(), typed_ahead.end()), later_(later.begin(), later.end()) {
    TheMachine().keys = this;
  }
  KeyCode ReadCode() override {
    std::deque<char>& source = ahead_.empty() ? later_ : ahead_;
    // The copy is made once, before the first later key is handed over, so it still holds a
    // message that the key will erase.
    if (ahead_.empty() && !at_wait) at_wait = TheMachine().screen;
    // Ends the code under test when it asks for more keys than the test gave, where it would
    // otherwise wait for ever.
    if (source.empty()) throw ProgramEnd{3};
    const char code = source.front();
    source.pop_front();
    return {static_cast<uint8_t>(code)};
  }
  // Tells only of the keys typed ahead. If the later ones counted as waiting, code that discards
  // waiting keys would swallow the answer too.
  bool KeyWaiting() override { return !ahead_.empty(); }
  bool AllRead() const { return ahead_.empty() && later_.empty(); }

  std::optional<Screen> at_wait;

 private:
  std::deque<char> ahead_;
  std::deque<char> later_;
};

// Keeps the first row of every screen it is asked to show.
class RowPresenter : public Presenter {
 public:
  RowPresenter() { TheMachine().presenter = this; }
  // Unhooks itself, so that the machine does not keep a pointer to an object that is gone.
  ~RowPresenter() override { TheMachine().presenter = nullptr; }
  void Present(Screen& screen) override { shown.push_back(ScreenRow(1, screen)); }
  void Finish(Screen&) override {}
  std::vector<std::string> shown;
};

class PromptsTest : public ConsoleTest {
 protected:
  PromptsTest() { BeepEnabled = true; }
};

// ---- Numeric fields ----

struct NumberCase {
  int initial;
  // True when the field opens empty in place of offering the initial value.
  bool start_empty;
  std::string keys;
  int expected;
  std::string tones;  // c click, C confirm, E error melody
};

// Enter confirms first, and the error melody follows if the text is no number in range. For "300"
// that is three clicks, C and E, and the field is offered again: 255 then gives three clicks and
// C. An empty field sounds the error too, but ends at once with the value it had, or with 0 if it
// was opened empty.
TEST_F(PromptsTest, ByteFieldRefusesWhatIsNoByte) {
  const std::vector<NumberCase> cases = {
      {10, false, "300\r255\r", 255, "cccCEcccC"},  // the next digit replaces the rejected text
      {10, false, "255\r", 255, "cccC"},
      {10, false, "007\r", 7, "cccC"},
      {10, false, "1234\r", 123, "cccC"},  // three digits at most
      {10, false, "\r", 10, "C"},          // the proposed value
      {10, false, "\b\r", 10, "cCE"},      // an empty field keeps the value
      {10, true, "\r", 0, "CE"},
      {10, true, "42\r", 42, "ccC"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    machine.speaker.tones.clear();
    machine.keys.Push(c.keys);
    uint8_t value = static_cast<uint8_t>(c.initial);
    ReadByteNumber(value, c.start_empty);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(Tones(), c.tones);
    EXPECT_EQ(machine.keys.Remaining(), 0u);
  }
}

TEST_F(PromptsTest, WordFieldRefusesWhatIsNoWord) {
  // 65536 has five digits and fits the field, so it is refused only after Enter. In "123456" the
  // sixth digit is refused as it is typed, which leaves 12345.
  const std::vector<NumberCase> cases = {
      {1, false, "65535\r", 65535, "cccccC"},
      {1, false, "65536\r7\r", 7, "cccccCEcC"},
      {1, false, "123456\r", 12345, "cccccC"},
      {500, false, "\b\b\r", 500, "cCE"},  // the second Backspace finds nothing to take
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    machine.speaker.tones.clear();
    machine.keys.Push(c.keys);
    uint16_t value = static_cast<uint16_t>(c.initial);
    ReadWordNumber(value, c.start_empty);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(Tones(), c.tones);
  }
}

TEST_F(PromptsTest, NumberFieldIsOfferedAgainInPlaceThenTheLineEnds) {
  TheMachine().screen.MoveTo(5, 3);
  machine.keys.Push("300\r9\r");
  uint8_t value = 1;
  ReadByteNumber(value);
  EXPECT_EQ(value, 9);
  // The 9 stands on row 3 with nothing left of 300: the refused entry did not end the line, and
  // only the accepted one moves the cursor to row 4.
  EXPECT_EQ(ScreenRow(3), "    9");
  EXPECT_EQ(ScreenCursor(), (CursorAt{1, 4}));
  // Whatever the field does to stay in place between attempts, the caller finds the switch as it
  // was.
  EXPECT_TRUE(EditNewLine);
}

TEST_F(PromptsTest, NumberFieldKeepsNewLineOffAndTheCursorAtTheField) {
  EditNewLine = false;
  machine.keys.Push("42\r");
  uint16_t value = 0;
  ReadWordNumber(value, false, 20, 10);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(ScreenText(20, 10, 6), "42    ");
  EXPECT_EQ(ScreenCursor(), (CursorAt{20, 10}));
  EXPECT_FALSE(EditNewLine);
}

// ---- Yes or no ----

TEST_F(PromptsTest, YesNoTakesSOrNOrEnterAndEchoesTheAnswer) {
  // In the last case Escape, x, q, 1 and the Down key are passed over in silence, so the only
  // click is that of the n. Enter counts as yes.
  const std::vector<std::pair<std::string, char>> cases = {
      {"s", 'S'},
      {"S", 'S'},
      {"n", 'N'},
      {"N", 'N'},
      {"\r", 'S'},
      {"\x1bxq1" + ExtendedKey(scan::kDown) + "n", 'N'},
  };
  for (const auto& [keys, answer] : cases) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    TheMachine().screen = Screen();
    machine.speaker.tones.clear();
    machine.keys.Push(keys);
    EXPECT_EQ(AskYesNo(), answer);
    EXPECT_EQ(ScreenRow(1), std::string(1, answer));
    EXPECT_EQ(CellColour(1, 1), 14);
    // The answer is shown in 14, but 11 is the colour left for the text that follows.
    EXPECT_EQ(TheMachine().screen.TextColour(), 11);
    EXPECT_EQ(ScreenCursor(), (CursorAt{1, 2}));
    EXPECT_EQ(Tones(), "c");
  }
}

// ---- Pause, warning, wait notice ----

TEST_F(PromptsTest, PauseShowsDefaultMessageAndTakesOnlyTheNextKey) {
  // x, y and z were typed before the pause and must not end it; the a that comes later does, and
  // is returned as a capital.
  LaterKeys keys("xyz", "a");
  SetTextColour(30);  // blinking yellow
  TheMachine().screen.MoveTo(1, 5);
  EXPECT_EQ(WaitForKey(), 'A');
  EXPECT_TRUE(keys.AllRead());
  ASSERT_TRUE(keys.at_wait);
  const Screen& shown = *keys.at_wait;
  EXPECT_EQ(ScreenRow(5, shown), "[Premere un tasto per continuare]");
  EXPECT_EQ(CellColour(1, 5, shown), 15);
  EXPECT_EQ(CellColour(2, 5, shown), 11);
  EXPECT_EQ(ScreenCursor(shown), (CursorAt{1, 5}));
  EXPECT_EQ(ScreenRow(5), "");
  EXPECT_EQ(ScreenCursor(), (CursorAt{1, 5}));
  // The colour comes back without its blink: 30 was set, and 14 is left, not 0x8E.
  EXPECT_EQ(TheMachine().screen.TextColourWithBlink(), 14);
  EXPECT_EQ(Tones(), "C");
}

TEST_F(PromptsTest, PauseWithOwnMessageReturnsZeroForAnExtendedKey) {
  LaterKeys keys("", ExtendedKey(scan::kDown));
  // The caller's message goes through the markup, so ^C10 colours it. The Down key gives 0, and
  // both its codes must be read, or the second would pass for the next key.
  EXPECT_EQ(WaitForKey("^C10Fatto"), 0);
  EXPECT_TRUE(keys.AllRead());
  ASSERT_TRUE(keys.at_wait);
  EXPECT_EQ(ScreenRow(1, *keys.at_wait), "Fatto");
  EXPECT_EQ(CellColour(1, 1, *keys.at_wait), 10);
}

TEST_F(PromptsTest, WarningShowsItsMessageUninterpretedThenPauses) {
  LaterKeys keys("q", "k");
  SetTextColour(30);
  ShowWarning("file ^C12 al 50%");
  ASSERT_TRUE(keys.at_wait);
  const Screen& shown = *keys.at_wait;
  EXPECT_EQ(ScreenRow(1, shown), "ATTENZIONE: file ^C12 al 50%");
  EXPECT_EQ(CellColour(1, 1, shown), 12);
  EXPECT_TRUE(CellBlinks(1, 1, shown));
  // "ATTENZIONE: " takes 12 columns, so the message itself starts in column 13, in steady white.
  EXPECT_EQ(CellColour(13, 1, shown), 15);
  EXPECT_FALSE(CellBlinks(13, 1, shown));
  EXPECT_EQ(ScreenRow(2, shown), "[Premere un tasto per continuare]");
  EXPECT_EQ(ScreenRow(1), "ATTENZIONE: file ^C12 al 50%");
  EXPECT_EQ(ScreenRow(2), "");
  // The pause has wiped its prompt from row 2, yet the cursor goes on to row 3 and leaves that row
  // blank.
  EXPECT_EQ(ScreenCursor(), (CursorAt{1, 3}));
  EXPECT_EQ(TheMachine().screen.TextColourWithBlink(), 14);
}

TEST_F(PromptsTest, WaitNoticeIsOverwrittenByTheNextTextOnItsRow) {
  SetTextColour(30);
  SetBackground(1);
  TheMachine().screen.MoveTo(1, 5);
  ShowWait();
  EXPECT_EQ(ScreenRow(5), "ATTENDERE...");
  EXPECT_EQ(CellColour(1, 5), 15);
  EXPECT_TRUE(CellBlinks(1, 5));
  EXPECT_EQ(ScreenCursor(), (CursorAt{1, 5}));
  EXPECT_EQ(TheMachine().screen.TextColourWithBlink(), 14);
  EXPECT_EQ(TheMachine().screen.Background(), 1);
  WritePlain("Fatto");
  // The notice leaves the cursor at its own start, and the next text covers only as many cells as
  // it has: five of the twelve here, with "DERE..." left over.
  EXPECT_EQ(ScreenRow(5), "FattoDERE...");
}

TEST_F(PromptsTest, NoticesAndPausesReachTheDisplay) {
  RowPresenter presenter;
  ShowWait();
  // The notice is sent to the display by itself, with no key read, since the program goes on
  // working after it.
  EXPECT_EQ(presenter.shown, std::vector<std::string>{"ATTENDERE..."});
  presenter.shown.clear();
  LaterKeys keys("typed ahead", "x");
  WaitForKey("Premi");
  // Shown once, when the program waits (over the notice); keys typed ahead need no showing.
  EXPECT_EQ(presenter.shown, std::vector<std::string>{"PremiDERE..."});
}

}  // namespace
}  // namespace zorva
