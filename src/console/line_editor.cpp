// The line editor: edits a text in place inside a field of the screen, with a proposed text that
// the first typed key replaces, insert and overwrite, word-wise motion and horizontal scrolling.
#include <string>

#include "console/keyboard.h"
#include "console/tones.h"
#include "platform/key_names.h"
#include "platform/machine.h"

namespace zorva {

namespace {

Screen& Console() { return TheMachine().screen; }

bool IsEnter(KeyPair key) { return key.character == 13 && !key.pasted; }

// The working state of one LineEditor call. Indexes count from 0: the cursor stands before
// character `cursor_` (on it, in the field), `first_shown_` counts from 1 as the field shows it.
class EditState {
 public:
  EditState(std::string& text, bool start_empty, const CharSet& allowed, int capacity, int width,
            int column, int row);

  void HandleKey(KeyPair key);
  void Draw(bool with_cursor);

 private:
  using Action = void (EditState::*)();
  struct ScanAction {
    uint8_t scan;
    Action action;
  };
  static const ScanAction kScanActions[];

  int Length() const { return static_cast<int>(text_.size()); }
  bool InWord(int index) const { return WordChars.Has(static_cast<uint8_t>(text_[index])); }
  uint8_t ShownAt(int index) const {
    return index < Length() ? static_cast<uint8_t>(text_[index]) : EditFillChar;
  }

  void PutChar(uint8_t c);
  void Backspace();
  void Delete();
  void ClearProposal();
  void StepTo(int index);

  void Left();
  void Right();
  void WordLeft();
  void WordRight();
  void DeleteKey();
  void Home();
  void End();
  void ToggleInsert();

  std::string& text_;
  const CharSet allowed_;
  const int capacity_;
  const int width_;
  const int field_column_;
  const int field_row_;
  const uint8_t saved_attribute_;  // the caller's colours, blink bit included
  int cursor_ = 0;
  int first_shown_ = 1;
  bool insert_mode_ = true;
  bool clear_pending_;
};

const EditState::ScanAction EditState::kScanActions[] = {
    {scan::kLeft, &EditState::Left},         {scan::kRight, &EditState::Right},
    {scan::kCtrlLeft, &EditState::WordLeft}, {scan::kCtrlRight, &EditState::WordRight},
    {scan::kDel, &EditState::DeleteKey},     {scan::kHome, &EditState::Home},
    {scan::kEnd, &EditState::End},           {scan::kIns, &EditState::ToggleInsert},
};

EditState::EditState(std::string& text, bool start_empty, const CharSet& allowed, int capacity,
                     int width, int column, int row)
    : text_(text),
      allowed_(allowed),
      capacity_(capacity),
      width_(width),
      field_column_(column != 0 ? column : Console().Column()),
      field_row_(row != 0 ? row : Console().Row()),
      saved_attribute_(Console().Attribute()),
      clear_pending_(EditClearOnFirstKey) {
  text_ = start_empty ? std::string() : CutTo(text_, static_cast<size_t>(capacity_));
}

// Keys that do nothing give no tone; Home and End click even where the cursor already is. A
// pasted code only ever types an allowed character: a paste's line ends and Backspaces are
// dropped, so that pasting never submits the field or takes away what is in it.
void EditState::HandleKey(KeyPair key) {
  if (allowed_.Has(key.character)) {
    PutChar(key.character);
  } else if (key.pasted) {
    return;
  } else if (key.character == kBackspace) {
    if (Length() > 0) Backspace();
  } else if (key.character == kExtendedKey) {
    for (const ScanAction& entry : kScanActions) {
      if (entry.scan != key.scan) continue;
      (this->*entry.action)();
      return;
    }
  }
}

void EditState::ClearProposal() {
  if (!clear_pending_) return;
  clear_pending_ = false;
  text_.clear();
  cursor_ = 0;
  first_shown_ = 1;
}

// A full text refuses every character, in overwrite mode too, and without a tone.
void EditState::PutChar(uint8_t c) {
  ClearProposal();
  if (Length() >= capacity_) return;
  const char byte = static_cast<char>(c);
  if (cursor_ == Length()) {
    text_.push_back(byte);
  } else if (insert_mode_) {
    text_.insert(text_.begin() + cursor_, byte);
  } else {
    text_[cursor_] = byte;
  }
  ++cursor_;
  ToneClick();
}

// At the start of the text Backspace takes the character under the cursor.
void EditState::Backspace() {
  ClearProposal();
  if (cursor_ == Length()) {
    if (!text_.empty()) text_.pop_back();
  } else if (cursor_ == 0) {
    text_.erase(0, 1);
  } else {
    text_.erase(cursor_ - 1, 1);
  }
  ToneClick();
  if (cursor_ > 0) --cursor_;
}

// On the last character or after it, Delete takes the last character and the cursor moves left.
void EditState::Delete() {
  ClearProposal();
  if (cursor_ < Length() - 1) {
    text_.erase(cursor_, 1);
  } else {
    if (!text_.empty()) text_.pop_back();
    if (cursor_ > 0) --cursor_;
  }
  ToneClick();
}

void EditState::StepTo(int index) {
  cursor_ = index;
  clear_pending_ = false;
  ToneClick();
}

void EditState::Left() {
  if (cursor_ > 0) StepTo(cursor_ - 1);
}

void EditState::Right() {
  if (cursor_ < Length()) StepTo(cursor_ + 1);
}

void EditState::Home() { StepTo(0); }

void EditState::End() { StepTo(Length()); }

void EditState::DeleteKey() {
  if (Length() > 0) Delete();
}

void EditState::ToggleInsert() {
  insert_mode_ = !insert_mode_;
  clear_pending_ = false;
  ToneClick();
}

// Lands on the first character of the word at or before the cursor, or at the start of the text.
void EditState::WordLeft() {
  if (cursor_ == 0) return;
  clear_pending_ = false;
  const int old = cursor_;
  --cursor_;
  while (cursor_ > 0 && !InWord(cursor_)) --cursor_;
  while (cursor_ > 0 && InWord(cursor_)) --cursor_;
  if (!InWord(cursor_) && cursor_ + 1 < Length() && InWord(cursor_ + 1)) ++cursor_;
  if (cursor_ != old) ToneClick();
}

// Lands on the first character of the next word, or after the end when no word follows.
void EditState::WordRight() {
  if (cursor_ >= Length()) return;
  clear_pending_ = false;
  const int old = cursor_;
  const int last = Length() - 1;
  while (cursor_ < last && InWord(cursor_)) ++cursor_;
  while (cursor_ < last && !InWord(cursor_)) ++cursor_;
  if (!InWord(cursor_) || cursor_ == last) ++cursor_;
  if (cursor_ != old) ToneClick();
}

// The field is scrolled so that the cursor cell is visible; it may be the field's last cell.
void EditState::Draw(bool with_cursor) {
  Screen& screen = Console();
  screen.MoveTo(field_column_, field_row_);
  if (cursor_ + 1 < first_shown_) {
    first_shown_ = cursor_ + 1;
  } else if (cursor_ > first_shown_ + width_ - 2) {
    first_shown_ = cursor_ - width_ + 2;
  }
  for (int i = first_shown_; i < first_shown_ + width_; ++i) screen.PutChar(ShownAt(i - 1));

  if (with_cursor) {
    // A field that runs past column 80 goes on in the rows below.
    const int k = field_column_ + cursor_ - first_shown_;
    const int column = k % Screen::kColumns + 1;
    const int row = field_row_ + k / Screen::kColumns;
    screen.SetTextColour(EditCursorColour);
    screen.SetBackground(EditCursorBackground);
    screen.MoveTo(column, row);
    screen.PutChar(ShownAt(cursor_));
    screen.SetAttribute(saved_attribute_);
    // The hardware cursor sits on the highlighted cell.
    screen.MoveTo(column, row);
  } else if (EditNewLine) {
    screen.NewLine();
  } else {
    screen.MoveTo(field_column_, field_row_);
  }
}

}  // namespace

// Modal until Enter, the only way out; each pass waits 5 hundredths since the mark taken before
// drawing, so keys typed faster wait in the keyboard's buffer.
uint8_t LineEditor(std::string& text, bool start_empty, const CharSet& allowed, int capacity,
                   int width, int column, int row) {
  // A key changes at most one character, so whatever stands first after a key stood there.
  uint8_t first = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
  EditState state(text, start_empty, allowed, capacity, width, column, row);
  KeyPair key;
  do {
    MarkTime();
    state.Draw(true);
    WaitSinceMark(0, 0, 0, 5);
    key = ReadKeyPairOrPasted();
    state.HandleKey(key);
    if (!text.empty()) first = static_cast<uint8_t>(text[0]);
  } while (!IsEnter(key));
  ToneConfirm();
  state.Draw(false);
  return first;
}

int WidthToEdge() { return Screen::kColumns - Console().Column(); }

}  // namespace zorva
