#include "print/print_preview.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/tones.h"
#include "frame/line_operation.h"
#include "frame/work_files.h"
#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/text_reader.h"
#include "print/page_formatter.h"
#include "print/print_settings.h"

namespace zorva {

PreviewPositionRecord PreviewPosition;

namespace {

constexpr uint64_t kMargin = 8;     // sheet columns of the row label
constexpr int kWindowRows = 24;     // screen rows 1-24; row 25 holds the prompt
constexpr int64_t kPageStep = 22;   // rows for PgUp/PgDn, columns for Ctrl+Left/Right
constexpr size_t kTextCapacity = 255;  // of every stored text of the program

// 8 blanks, then one character per sheet column: the tens digit at every tenth, '-' elsewhere.
std::string SheetRuler;

Screen& Console() { return TheMachine().screen; }

uint64_t RowsPerPage() { return PrintSettings.RowsPerPage; }
uint64_t SheetWidth() { return PrintSettings.CharsPerLine; }

// The ruler is a stored text and keeps at most 255 characters, so a sheet of 248 to 254 columns
// has its last columns unmarked. A sheet of 255 columns or more, wider than any stored text, is
// ruled to its edge.
void BuildSheetRuler() {
  SheetRuler.assign(kMargin, ' ');
  for (uint64_t column = 1; column <= SheetWidth(); ++column) {
    SheetRuler.push_back(column % 10 != 0 ? '-' : static_cast<char>('0' + column / 10 % 10));
  }
  if (SheetWidth() < kTextCapacity) SheetRuler = CutTo(SheetRuler, kTextCapacity);
}

// The first candidate that fits the margin, filled with blanks to its width so that the sheet
// still begins in column 9; a number wider than every field shows its last digits.
std::string FitMargin(std::initializer_list<std::string> candidates) {
  for (const std::string& label : candidates) {
    if (label.size() <= kMargin) return label + std::string(kMargin - label.size(), ' ');
  }
  const std::string& last = *(candidates.end() - 1);
  return last.substr(last.size() - kMargin);
}

// "PAG." and the page on a page's first row, else the row's number; a wide number takes the room
// of the words and blanks around it.
std::string RowLabel(uint64_t page, uint64_t row) {
  if (row == 1) {
    const std::string number = NumberText(static_cast<long long>(page));
    return FitMargin({"PAG." + NumberText(static_cast<long long>(page), 3) + " ", "PAG." + number,
                      "P." + number, number});
  }
  return FitMargin({NumberText(static_cast<long long>(row), 7) + " ",
                    NumberText(static_cast<long long>(row))});
}

void PutBlanks(uint64_t count) {
  for (; count > 0; --count) Console().PutChar(' ');
}

// Reads one row of the text, all its pieces; appends to `shown` its characters from index `from`
// (0-based), at most `count` of them. Returns the row's length.
uint64_t ReadRowPart(TextReader& text, uint64_t from, uint64_t count, std::string& shown) {
  std::string piece;
  bool ended = false;
  uint64_t length = 0;
  while (!ended && !text.AtEnd()) {
    ReadChunk(text, piece, ended);
    const uint64_t end = length + piece.size();
    const uint64_t lo = std::max(length, from);
    const uint64_t hi = std::min(end, from + count);
    if (lo < hi) shown.append(piece, lo - length, hi - lo);
    length = end;
  }
  return length;
}

// One text row on screen row `screen_row`: its label, the sheet in light grey to the page width
// with the row's characters on it, one cell each whatever the byte, black beyond.
void DrawTextRow(TextReader& text, int screen_row, uint64_t page, uint64_t row) {
  Screen& screen = Console();
  const uint64_t left = PreviewPosition.left;
  const uint64_t window_end = left + Screen::kColumns - 1;  // last sheet column shown
  screen.MoveTo(1, screen_row);
  if (row == 1) {
    screen.SetTextColour(14);
    screen.SetBackground(1);
  } else {
    screen.SetTextColour(10);
    screen.SetBackground(0);
  }
  uint64_t used = 0;
  if (left <= kMargin) {
    const std::string label = RowLabel(page, row).substr(left - 1);
    WritePlain(label);
    used += label.size();
  }
  screen.SetTextColour(0);
  screen.SetBackground(7);
  const uint64_t first_text_column = std::max(left, kMargin + 1);
  std::string shown;
  const uint64_t length = ReadRowPart(text, first_text_column - kMargin - 1,
                                      window_end - first_text_column + 1, shown);
  WriteGlyphs(shown);
  used += shown.size();
  const uint64_t after_text = std::max(kMargin + 1 + length, left);
  const uint64_t sheet_end = std::min(SheetWidth() + kMargin, window_end);
  if (after_text <= sheet_end) {
    PutBlanks(sheet_end - after_text + 1);
    used += sheet_end - after_text + 1;
  }
  screen.SetBackground(0);
  screen.SetTextColour(13);
  PutBlanks(Screen::kColumns - std::min<uint64_t>(used, Screen::kColumns));
}

void DrawRuler(int screen_row) {
  Screen& screen = Console();
  screen.MoveTo(1, screen_row);
  screen.SetBackground(0);
  screen.SetTextColour(13);
  const uint64_t from = PreviewPosition.left - 1;
  if (from < SheetRuler.size()) WritePlain(std::string_view(SheetRuler).substr(from, Screen::kColumns));
  if (screen.Row() == screen_row) screen.ClearToEndOfRow();
}

// The top row (page, row) as a row of the whole text, and back.
uint64_t AbsoluteRow(uint64_t page, uint64_t row) { return (page - 1) * RowsPerPage() + row; }

void SetTopRow(uint64_t absolute) {
  const uint64_t rows_per_page = RowsPerPage();
  if (rows_per_page == 0) {
    PreviewPosition.page = 1;
    PreviewPosition.row = absolute;
    return;
  }
  PreviewPosition.page = (absolute - 1) / rows_per_page + 1;
  PreviewPosition.row = (absolute - 1) % rows_per_page + 1;
}

// Rows 1-24 from the top row on, and the prompt on row 25. The text is reached through the row
// marks, so a redraw reads the window's rows, not the text before them.
void DrawWindow(TextReader& text) {
  SetTopRow(SeekFormattedRow(text, AbsoluteRow(PreviewPosition.page, PreviewPosition.row)));
  uint64_t page = PreviewPosition.page;
  uint64_t row = PreviewPosition.row;
  int used = 0;
  while (!text.AtEnd() && used < kWindowRows) {
    DrawTextRow(text, used + 1, page, row);
    if (row == RowsPerPage() && used < kWindowRows - 1) {
      ++used;
      DrawRuler(used + 1);
      row = 0;
      ++page;
    }
    ++row;
    ++used;
  }
  Screen& screen = Console();
  for (; used < kWindowRows; ++used) {
    screen.MoveTo(1, used + 1);
    screen.ClearToEndOfRow();
  }
  screen.MoveTo(1, Screen::kRows);
  WriteMarkup(
      "^C15[^C10ANTEPRIMA: ^C14TASTI CURSORE^C11 (+[^C14CTRL^C11]) per spostare il foglio, "
      "[^C14ESC^C11] termina^C15]%l");
}

// ---- The keys ----

void GoHome() { PreviewPosition = PreviewPositionRecord{}; }
void RowUp() { MovePreview(-1); }
void RowDown() { MovePreview(1); }
void PageUp() { MovePreview(-kPageStep); }
void PageDown() { MovePreview(kPageStep); }

void GoEnd() {
  PreviewPosition.row = FormatResult.RowCount;
  MovePreview(0);
}

void ColumnLeft() {
  if (PreviewPosition.left > 1) --PreviewPosition.left;
}

void ColumnRight() {
  if (PreviewPosition.left < SheetWidth() + kMargin) ++PreviewPosition.left;
}

void StepLeft() {
  uint64_t& left = PreviewPosition.left;
  left = left > kPageStep ? left - kPageStep : 1;
}

// A sheet narrower than 2 columns has no right edge to stop at: its rows may run on.
void StepRight() {
  uint64_t& left = PreviewPosition.left;
  const uint64_t width = SheetWidth();
  if (width < 2 || left < width - 2) {
    left += kPageStep;
  } else {
    left = width + kMargin;
  }
}

void NextPage() {
  if (RowsPerPage() == 0) return;
  if (PreviewPosition.page < FormatResult.PageCount) ++PreviewPosition.page;
  PreviewPosition.row = 1;
}

void PreviousPage() {
  if (RowsPerPage() == 0) return;
  if (PreviewPosition.row == 1 && PreviewPosition.page > 1) --PreviewPosition.page;
  PreviewPosition.row = 1;
}

struct KeyAction {
  uint8_t scan;
  void (*apply)();
};

constexpr KeyAction kKeyActions[] = {
    {scan::kHome, GoHome},          {scan::kUp, RowUp},
    {scan::kPgUp, PageUp},          {scan::kLeft, ColumnLeft},
    {scan::kRight, ColumnRight},    {scan::kEnd, GoEnd},
    {scan::kDown, RowDown},         {scan::kPgDn, PageDown},
    {scan::kCtrlLeft, StepLeft},    {scan::kCtrlRight, StepRight},
    {scan::kCtrlPgDn, NextPage},    {scan::kCtrlPgUp, PreviousPage},
};

const KeyAction* ActionOf(KeyPair key) {
  if (key.character != kExtendedKey) return nullptr;
  for (const KeyAction& action : kKeyActions) {
    if (action.scan == key.scan) return &action;
  }
  return nullptr;
}

}  // namespace

void MovePreview(int64_t delta) {
  const int64_t last = static_cast<int64_t>(std::max<uint64_t>(FormatResult.RowCount, 1));
  const int64_t top =
      static_cast<int64_t>(AbsoluteRow(PreviewPosition.page, PreviewPosition.row)) + delta;
  SetTopRow(static_cast<uint64_t>(std::clamp<int64_t>(top, 1, last)));
}

void PreviewPages() {
  BuildSheetRuler();
  PreviewPosition = PreviewPositionRecord{};
  TextReader text;
  text.Open(WorkFile(1));  // a text that cannot be read shows as empty
  for (;;) {
    DrawWindow(text);
    KeyPair key;
    const KeyAction* action = nullptr;
    do {
      key = ReadKeyPairUpper();
      action = ActionOf(key);
    } while (key.character != kEscape && action == nullptr);
    ToneClick();
    Console().ClearToEndOfRow();
    if (action == nullptr) return;
    action->apply();
  }
}

void ResetPreviewPosition() { PreviewPosition = PreviewPositionRecord{}; }

}  // namespace zorva
