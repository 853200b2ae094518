/*
 * Queues keys on the test machine, runs the key readers or LineEditor on them, and checks what
 * comes back: characters, text, tones, screen cells and cursor. The editor is tested in two ways.
 * LineEditorTest feeds it a whole session that ends with Enter and looks at text and tones;
 * EditFieldTest may let the keys run out, to look at the field while it is still being edited.
 * Both build on ConsoleTest, which resets the console state before and after a test, so a style or
 * switch set in one does not reach the next.
 */
#include <gtest/gtest.h>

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

// These are std::string because an extended key begins with a zero byte, which would end a C
// string; they can be joined with + to typed characters.
const std::string kLeft = ExtendedKey(scan::kLeft);
const std::string kRight = ExtendedKey(scan::kRight);
const std::string kCtrlLeft = ExtendedKey(scan::kCtrlLeft);
const std::string kCtrlRight = ExtendedKey(scan::kCtrlRight);
const std::string kHome = ExtendedKey(scan::kHome);
const std::string kEnd = ExtendedKey(scan::kEnd);
const std::string kIns = ExtendedKey(scan::kIns);
const std::string kDel = ExtendedKey(scan::kDel);

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// ---- Key readers ----

using KeyReaderTest = ConsoleTest;

TEST_F(KeyReaderTest, PairsOfOrdinaryAndExtendedKeys) {
  machine.keys.Push("s" + ExtendedKey(scan::kLeft) + "\x85");
  KeyPair key = ReadKeyPair();
  EXPECT_EQ(key.character, 's');
  EXPECT_EQ(key.scan, 0);
  key = ReadKeyPair();
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan, scan::kLeft);
  // A code above 0x7F is an ordinary character and comes back as the positive value 133.
  EXPECT_EQ(ReadKeyPair().character, 0x85);
}

TEST_F(KeyReaderTest, UpperReaderRaisesOnlyTheCharacter) {
  // 0x73 is Ctrl+Left's scan code and also 's': the scan code stays as it is.
  machine.keys.Push("sS\x85z" + ExtendedKey(scan::kCtrlLeft));
  // The letters s and z are raised, while 0x85, an accented letter, comes back unchanged.
  for (int expected : std::initializer_list<int>{'S', 'S', 0x85, 'Z'}) {
    EXPECT_EQ(ReadKeyPairUpper().character, expected);
  }
  const KeyPair key = ReadKeyPairUpper();
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan, 0x73);
}

// A paste is no key: the readers of the menu, questions and pauses pass over it whole.
TEST_F(KeyReaderTest, PastedCharactersAreNoKeys) {
  // The Enter and the s inside this paste would answer a question if they were typed; the first
  // key read must be the x after them.
  machine.keys.PushPasted("2\rs");
  machine.keys.Push("x");
  machine.keys.PushPasted("\x1b");
  machine.keys.Push(ExtendedKey(scan::kF1) + "n");
  const KeyPair key = ReadKeyPair();
  EXPECT_EQ(key.character, 'x');
  EXPECT_FALSE(key.pasted);
  EXPECT_EQ(ReadKeyPairUpper().scan, scan::kF1);
  EXPECT_EQ(ReadKeyPairUpper().character, 'N');
}

TEST_F(KeyReaderTest, DiscardEmptiesTheKeyboardBuffer) {
  // Five codes, since F1 takes two: both halves of an extended key have to go, or its scan code
  // would be read later as a character.
  machine.keys.PushTypedAhead("abc" + ExtendedKey(scan::kF1));
  DiscardWaitingKeys();
  EXPECT_EQ(machine.keys.Remaining(), 0u);
}

TEST(CharSets, WordAndEditableCharacters) {
  // Ten digits, 52 letters and the eight accented codes in the list below make the 70, so a
  // character added to the set breaks the count even if no line here names it.
  EXPECT_EQ(WordChars.Count(), 70);
  for (int c : std::initializer_list<int>{'0', '9', 'A', 'Z', 'a', 'z', 0x82, 0x85, 0x8A, 0x8D,
                                          0x90, 0x95, 0x97, 0xA2}) {
    EXPECT_TRUE(WordChars.Has(static_cast<uint8_t>(c))) << c;
  }
  // 0x81 and 0x8B stand right beside accented codes that do belong, and catch a range drawn one
  // too wide.
  for (int c : std::initializer_list<int>{' ', '_', '\'', 0xA0, 0x81, 0x8B}) {
    EXPECT_FALSE(WordChars.Has(static_cast<uint8_t>(c))) << c;
  }
  // 256 bytes less the three below: zero, Backspace and Enter cannot be text, and everything else
  // can.
  EXPECT_EQ(EditableChars.Count(), 253);
  for (uint8_t c : {0x00, 0x08, 0x0D}) EXPECT_FALSE(EditableChars.Has(c)) << int{c};
}

// ---- Line editor: keys, text and tones ----

class LineEditorTest : public ConsoleTest {
 protected:
  // The base constructor has already reset the console state, so the tones switched on here stay
  // on for the test.
  LineEditorTest() { BeepEnabled = true; }

  // Works on a copy of the text and returns the result. The keys must end with the Enter that
  // submits the field: the check on Remaining fails if the editor stops before the last of them.
  // Characters a test has queued earlier, such as a paste, are read first.
  std::string Edit(std::string text, const std::string& keys, int capacity = 20,
                   const CharSet& allowed = EditableChars, bool start_empty = false) {
    machine.keys.Push(keys);
    LineEditor(text, start_empty, allowed, capacity, 30, 0, 0);
    EXPECT_EQ(machine.keys.Remaining(), 0u);
    return text;
  }
};

// One session in the editor: the text offered, the keys up to and including Enter, and what must
// be left at the end.
struct EditCase {
  const char* what;
  std::string proposed;
  std::string keys;
  int capacity;
  std::string expected;
  std::string tones;  // c click, C confirm
};

// A key that changes something or keeps the proposal clicks once, a key without effect is silent,
// and Enter confirms. The proposal is pending at first: a typed character, Backspace or Delete
// then clears it whole, while Right, Home, End, Ins and Ctrl+Right keep it for editing. Left does
// neither at the start of the text, so a character typed after it still replaces the proposal.
TEST_F(LineEditorTest, KeysEditTheTextWithTheirTones) {
  // Worked case: "abc" with Ins and then xyzw, capacity 5. Ins keeps the proposal, x, y and z
  // replace the three letters, and w is appended at the end: five clicks, then the confirm. The
  // capacity is looked at before the mode, so a full text refuses a character even where
  // overwriting would not lengthen it.
  const std::vector<EditCase> cases = {
      {"first character replaces the proposal", "ciao", "x\r", 20, "x", "cC"},
      {"first Backspace empties the proposal", "ciao", "\b\r", 20, "", "cC"},
      {"first Delete empties the proposal", "ciao", kDel + "\r", 20, "", "cC"},
      {"Right keeps the proposal", "ciao", kRight + "x\r", 20, "cxiao", "ccC"},
      {"Home keeps the proposal, clicking in place", "ciao", kHome + "x\r", 20, "xciao", "ccC"},
      {"End keeps the proposal", "ciao", kEnd + "x\r", 20, "ciaox", "ccC"},
      {"Ins keeps the proposal and overwrites", "ciao", kIns + "x\r", 20, "xiao", "ccC"},
      {"Ctrl+Right keeps the proposal", "ciao mondo", kCtrlRight + "x\r", 20, "ciao xmondo", "ccC"},
      {"after a kept proposal typing no longer clears", "ciao", kRight + kLeft + "x\r", 20,
       "xciao", "cccC"},
      {"Left at the start does nothing, the proposal still pending", "ciao", kLeft + "x\r", 20,
       "x", "cC"},
      {"Enter at once returns the proposal cut to capacity", "ciao mondo", "\r", 4, "ciao", "C"},
      {"a full text refuses typing", "abc", kEnd + "d\r", 3, "abc", "cC"},
      {"a full text refuses typing in overwrite mode", "abc", kHome + kIns + "x\r", 3, "abc",
       "ccC"},
      {"overwrite replaces, and appends at the end", "abc", kIns + "xyzw\r", 5, "xyzw", "cccccC"},
      {"Backspace at the start takes the first character", "abc", kHome + "\bx\r", 20, "xbc",
       "cccC"},
      {"Backspace takes the character before the cursor", "abc", kRight + kRight + "\bx\r", 20,
       "axc", "ccccC"},
      {"Backspace at the end takes the last character", "abc", kEnd + "\b\r", 20, "ab", "ccC"},
      {"Delete takes the character under the cursor", "abc", kRight + kDel + "x\r", 20, "axc",
       "cccC"},
      {"Delete on the last character moves the cursor left", "abc", kEnd + kLeft + kDel + "x\r",
       20, "axb", "ccccC"},
      {"Delete after the end takes the last character", "abc", kEnd + kDel + "x\r", 20, "abx",
       "cccC"},
      {"Backspace and Delete on an empty text are silent", "", "\b" + kDel + "\r", 20, "", "C"},
      {"cursor keys at the ends are silent", "ab", kLeft + kCtrlLeft + kEnd + kRight + kCtrlRight +
       "x\r", 20, "abx", "ccC"},
      {"unknown extended keys do nothing", "ab", ExtendedKey(scan::kUp) + ExtendedKey(scan::kF1) +
       "\r", 20, "ab", "C"},
      {"Ctrl+Left goes to the start of the word", "uno due tre", kEnd + kCtrlLeft + "x\r", 20,
       "uno due xtre", "cccC"},
      {"Ctrl+Left again goes to the word before", "uno due tre", kEnd + kCtrlLeft + kCtrlLeft +
       "x\r", 20, "uno xdue tre", "ccccC"},
      {"Ctrl+Left to the start of the text", "uno due", kEnd + Repeat(kCtrlLeft, 3) + "x\r", 20,
       "xuno due", "ccccC"},
      {"Ctrl+Left landing where it started is silent", " b", kRight + kCtrlLeft + "x\r", 20,
       " xb", "ccC"},
      {"Ctrl+Right skips punctuation to the next word", "uno, due", kCtrlRight + "x\r", 20,
       "uno, xdue", "ccC"},
      {"Ctrl+Right from the last word goes past the end", "uno, due", kCtrlRight + kCtrlRight +
       "x\r", 20, "uno, duex", "cccC"},
      {"Ctrl+Right over trailing punctuation goes past the end", "uno.", kCtrlRight + "x\r", 20,
       "uno.x", "ccC"},
      {"accented letters belong to the word", "a\x85" "b", kEnd + kCtrlLeft + "x\r", 20,
       "xa\x85" "b", "cccC"},
      {"Escape and Tab are ordinary characters", "", "a\x1b\tb\r", 20, "a\x1b\tb", "ccccC"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One machine serves all the cases, and Tones reads from the first tone recorded, so those of
    // the case before have to go.
    machine.speaker.tones.clear();
    EXPECT_EQ(Edit(c.proposed, c.keys, c.capacity), c.expected);
    EXPECT_EQ(Tones(), c.tones);
  }
}

// The returned byte outlives the text: a caller can tell what was typed even when the field is
// submitted empty. With capacity 1, "sn" and Backspace over the proposal N give 's', because s
// replaced N, n was refused by the full text, and Backspace took s away. Zero means that no
// character stood first at any time.
TEST_F(LineEditorTest, TellsTheByteThatLastStoodFirstInTheText) {
  struct Case {
    const char* what;
    std::string proposed, keys;
    int capacity;
    uint8_t first;
  } cases[] = {
      {"a typed letter, rubbed out", "N", "s\b\r", 1, 's'},
      {"a refused letter never stood there", "N", "sn\b\r", 1, 's'},
      {"the proposal, rubbed out", "N", "\b\r", 1, 'N'},
      {"the second character moved up, then deleted", "ab", kHome + kDel + kDel + "\r", 20, 'b'},
      {"a text never filled", "", "\r", 20, 0},
  };
  for (const Case& c : cases) {
    std::string text = c.proposed;
    machine.keys.Push(c.keys);
    // Calls the editor directly, since Edit drops the value it returns.
    EXPECT_EQ(LineEditor(text, false, EditableChars, c.capacity, 30, 0, 0), c.first) << c.what;
  }
}

// A paste types its characters as keys would, tones included, but its line ends and Backspaces do
// nothing: the field is submitted only by a typed Enter.
TEST_F(LineEditorTest, PasteTypesItsCharactersWithoutItsLineEnds) {
  struct PasteCase {
    const char* what;
    std::string proposed;
    std::string pasted;
    std::string typed_after;
    int capacity;
    std::string expected;
    std::string tones;
  };
  // In the last case a, b, c and d fill the capacity of 4 and click; e and f are refused in
  // silence, so only the typed Enter adds its tone.
  const std::vector<PasteCase> cases = {
      {"line ends inside are dropped", "", "ab\rcd\r", "\r", 20, "abcd", "ccccC"},
      {"the paste replaces a proposal as typing does", "ciao", "xy", "\r", 20, "xy", "ccC"},
      {"a pasted Backspace takes nothing away", "", "ab\b", "\r", 20, "ab", "ccC"},
      {"typed keys go on after the paste", "", "ab\r", kLeft + "x\r", 20, "axb", "ccccC"},
      {"what exceeds the capacity is refused", "", "abcdef", "\r", 4, "abcd", "ccccC"},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.what);
    machine.speaker.tones.clear();
    // Queued before Edit pushes the typed keys, so the editor meets the paste first and the Enter
    // after it.
    machine.keys.PushPasted(c.pasted);
    EXPECT_EQ(Edit(c.proposed, c.typed_after, c.capacity), c.expected);
    EXPECT_EQ(Tones(), c.tones);
  }
}

TEST_F(LineEditorTest, PastedCharactersOutsideTheSetAreDropped) {
  // The letter, the full stop and the line end are dropped one by one; the 3 after the line end
  // still goes in.
  machine.keys.PushPasted("1a2.\r3");
  EXPECT_EQ(Edit("", "\r", 20, Digits), "123");
}

TEST_F(LineEditorTest, StartEmptyDropsTheText) {
  std::string text = "ciao";
  machine.keys.Push("\r");
  // With start_empty the text is gone before any key is read; without it Enter alone would return
  // "ciao".
  LineEditor(text, true, EditableChars, 20, 30, 0, 0);
  EXPECT_EQ(text, "");
}

TEST_F(LineEditorTest, CharactersOutsideTheSetAreIgnoredSilently) {
  // Only 1 and 2 click. A character outside the set makes no sound at all, not even the error
  // melody.
  EXPECT_EQ(Edit("", "1a2\x1b.\r", 20, Digits), "12");
  EXPECT_EQ(Tones(), "ccC");
}

TEST_F(LineEditorTest, WithoutClearOnFirstKeyTheProposalIsEdited) {
  // The last argument turns off the clearing on the first key. The cursor is at the start, so x
  // goes in before the c and Backspace takes it out again, and Delete takes just the c.
  SetEditorStyle(true, ' ', 15, 3, false);
  EXPECT_EQ(Edit("ciao", "x\b\r"), "ciao");
  EXPECT_EQ(Edit("ciao", kDel + "\r"), "iao");
}

TEST_F(LineEditorTest, EachKeyWaitsFiveHundredthsSinceTheFieldWasDrawn) {
  BeepEnabled = false;
  Edit("", "abc\r");
  // Three letters and Enter are four keys of 5 hundredths each: 20 in all.
  EXPECT_EQ(machine.clock.slept_centis(), 4 * 5);
}

// ---- Line editor: the field on the screen ----

class EditFieldTest : public ConsoleTest {
 protected:
  // Edits with the keys given and, when they run out before Enter, leaves the field as it is
  // drawn while the editor waits for the next key.
  std::string EditOnScreen(std::string text, const std::string& keys, int width, int column = 0,
                           int row = 0) {
    machine.keys.Push(keys);
    // Without an Enter the editor asks for one key more than there are, and that read ends in
    // ProgramEnd. Catching it here leaves the screen as it stood at that moment.
    try {
      LineEditor(text, false, EditableChars, 20, width, column, row);
    } catch (const ProgramEnd&) {
    }
    return text;
  }
};

TEST_F(EditFieldTest, FieldInCallerColoursWithHighlightedCursorCell) {
  SetTextColour(14);
  SetBackground(1);
  TheMachine().screen.MoveTo(5, 3);
  // No column or row is given, so they are 0 and the field begins where the cursor stands, at
  // column 5 of row 3.
  EditOnScreen("abc", kRight, 6);
  EXPECT_EQ(ScreenText(5, 3, 6), "abc   ");
  for (int column = 5; column <= 10; ++column) {
    SCOPED_TRACE(column);
    // The field starts at column 5, and one Right moves the cursor to the second letter, in column
    // 6.
    const bool cursor = column == 6;
    EXPECT_EQ(CellColour(column, 3), cursor ? 15 : 14);
    EXPECT_EQ(CellBackground(column, 3), cursor ? 3 : 1);
  }
  EXPECT_EQ(ScreenCursor(), (CursorAt{6, 3}));
  // Background 1 and colour 14 make 0x1E: the caller's colours are in force again although the
  // cursor cell was drawn in others.
  EXPECT_EQ(TheMachine().screen.Attribute(), 0x1E);
}

TEST_F(EditFieldTest, CursorAfterTheTextShowsTheFillCharacter) {
  // The style gives the fill character, then the colour and background of the cursor cell: black
  // on light grey here.
  SetEditorStyle(true, '.', 0, 7, true);
  EditOnScreen("ab", kEnd, 5, 10, 4);
  EXPECT_EQ(ScreenText(10, 4, 5), "ab...");
  EXPECT_EQ(CellColour(12, 4), 0);
  EXPECT_EQ(CellBackground(12, 4), 7);
  // The next cell holds a fill character too, but in the caller's background: the highlight covers
  // one cell.
  EXPECT_EQ(CellBackground(13, 4), 0);
  EXPECT_EQ(ScreenCursor(), (CursorAt{12, 4}));
}

TEST_F(EditFieldTest, FieldPastColumn80GoesOnInTheRowBelow) {
  // Columns 78 to 80 take abc and the other three cells go on from column 1. Four steps right of
  // column 78 is 82, that is column 2 of row 4.
  EditOnScreen("abcdef", Repeat(kRight, 4), 6, 78, 3);
  EXPECT_EQ(ScreenText(78, 3, 3), "abc");
  EXPECT_EQ(ScreenText(1, 4, 3), "def");
  EXPECT_EQ(ScreenCursor(), (CursorAt{2, 4}));
  EXPECT_EQ(CellBackground(2, 4), 3);
}

TEST_F(EditFieldTest, EnterDrawsTheFieldPlainAndEndsTheLine) {
  SetTextColour(30);  // blinking yellow
  TheMachine().screen.MoveTo(5, 3);
  EXPECT_EQ(EditOnScreen("abc", kRight + "\r", 6), "abc");
  for (int column = 5; column <= 10; ++column) {
    EXPECT_EQ(CellColour(column, 3), 14);
    EXPECT_TRUE(CellBlinks(column, 3));
  }
  EXPECT_EQ(ScreenCursor(), (CursorAt{1, 4}));
  // 30 is colour 14 plus 16 for blinking; in the attribute the blink is the top bit, so 0x80 +
  // 0x0E = 0x8E.
  EXPECT_EQ(TheMachine().screen.TextColourWithBlink(), 0x8E);
}

TEST_F(EditFieldTest, WithoutNewLineEnterPutsTheCursorAtTheFieldStart) {
  EditNewLine = false;
  // The cursor was after the text, in column 8, and has to come back to column 5 without leaving
  // the row.
  EditOnScreen("abc", kEnd + "\r", 6, 5, 3);
  EXPECT_EQ(ScreenCursor(), (CursorAt{5, 3}));
}

// The window moves only when the cursor would leave it. End puts the cursor at offset 10, so five
// cells show offsets 6 to 10, "ghij" and a blank. Four Lefts bring it to offset 6, still the first
// cell shown; the fifth makes the window start at 5, "fghij".
TEST_F(EditFieldTest, LongTextScrollsToKeepTheCursorCellVisible) {
  struct ScrollCase {
    std::string keys;
    std::string shown;
  };
  const std::vector<ScrollCase> cases = {
      {"", "abcde"},
      {Repeat(kRight, 4), "abcde"},  // the cursor on the last cell
      {Repeat(kRight, 5), "bcdef"},
      {kEnd, "ghij "},
      {kEnd + Repeat(kLeft, 4), "ghij "},
      {kEnd + Repeat(kLeft, 5), "fghij"},  // back one character at a time
      {kEnd + Repeat(kLeft, 6), "efghi"},
      {kEnd + kHome, "abcde"},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    // Enter moves the cursor to the next line, so without a new screen each case would be drawn
    // lower than the one before.
    TheMachine().screen = Screen();
    EditOnScreen("abcdefghij", c.keys + "\r", 5);
    EXPECT_EQ(ScreenText(1, 1, 5), c.shown);
    // The cells right of the field must stay blank however long the text is.
    EXPECT_EQ(ScreenText(6, 1, 5), "     ");
  }
}

TEST_F(EditFieldTest, CursorCellOfAScrolledField) {
  EditOnScreen("abcdefghij", kEnd, 5);
  // Offset 10 in a window that starts at 6 is the fifth cell, hence column 5.
  EXPECT_EQ(ScreenCursor(), (CursorAt{5, 1}));
  EXPECT_EQ(CellBackground(5, 1), 3);
}

TEST_F(EditFieldTest, WidthToEdgeCountsTheCellsRightOfTheCursor) {
  // The cursor cell is not counted: 80 - 1 = 79 at the left edge, and 80 - 61 = 19 below.
  EXPECT_EQ(WidthToEdge(), 79);
  TheMachine().screen.MoveTo(61, 5);
  EXPECT_EQ(WidthToEdge(), 19);
}

}  // namespace
}  // namespace zorva
