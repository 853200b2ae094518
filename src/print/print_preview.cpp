#include "print/print_preview.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/tones.h"
#include "frame/current_form.h"
#include "frame/line_operation.h"
#include "frame/work_files.h"
#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "print/page_formatter.h"
#include "print/print_settings.h"

namespace zorva {
namespace {

constexpr uint64_t kMargin = 8;     // sheet columns of the row label
constexpr int kWindowRows = 24;     // screen rows 1-24; row 25 holds the prompt
constexpr int64_t kPageStep = 22;   // rows for PgUp/PgDn, columns for Ctrl+Left/Right
constexpr size_t kTextCapacity = 255;  // of every stored text of the program

Screen& Console() { return TheMachine().screen; }

// 8 blanks, then one character per sheet column: the tens digit at every tenth, '-' elsewhere.
// The ruler is a stored text and keeps at most 255 characters, so a sheet of 248 to 254 columns
// has its last columns unmarked. A sheet of 255 columns or more, wider than any stored text, is
// ruled to its edge.
std::string SheetRuler(uint64_t width) {
  std::string ruler(kMargin, ' ');
  for (uint64_t column = 1; column <= width; ++column) {
    ruler.push_back(column % 10 != 0 ? '-' : static_cast<char>('0' + column / 10 % 10));
  }
  if (width < kTextCapacity) ruler = CutTo(ruler, kTextCapacity);
  return ruler;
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

// Reads one row of the text, all its pieces; appends to `shown` the screen cells of its characters
// from index `from` (0-based), at most `count` of them. Returns the row's length in characters.
uint64_t ReadRowPart(TextReader& text, uint64_t from, uint64_t count, std::string& shown) {
  const bool utf8 = text.Form().IsUtf8();
  std::string piece;
  bool ended = false;
  uint64_t length = 0;
  while (!ended && !text.AtEnd()) {
    ReadChunk(text, piece, ended);
    if (utf8) piece = TextForScreen(piece, Encoding::kUtf8);
    const uint64_t end = length + piece.size();
    const uint64_t lo = std::max(length, from);
    const uint64_t hi = std::min(end, from + count);
    if (lo < hi) shown.append(piece, lo - length, hi - lo);
    length = end;
  }
  return length;
}

// ---- The window over the formatted text ----

// The top row (page, row) as a row of the whole text, and back.
uint64_t AbsoluteRow(const PreviewPositionRecord& at, const PreviewSheet& sheet) {
  return (at.page - 1) * sheet.rows_per_page + at.row;
}

void SetTopRow(PreviewPositionRecord& at, const PreviewSheet& sheet, uint64_t absolute) {
  if (sheet.rows_per_page == 0) {
    at.page = 1;
    at.row = absolute;
    return;
  }
  at.page = (absolute - 1) / sheet.rows_per_page + 1;
  at.row = (absolute - 1) % sheet.rows_per_page + 1;
}

// A screen row of the window: a row of the formatted text, or the ruler that ends a page.
struct WindowRow {
  bool ruler = false;
  uint64_t page = 0;
  uint64_t row = 0;
  std::string shown;    // the row's characters in the window's sheet columns
  uint64_t length = 0;  // all of its characters
};

struct PreviewWindow {
  PreviewPositionRecord top;  // the row asked for, or the text's end when it has fewer rows
  std::vector<WindowRow> rows;  // at most kWindowRows
  bool Full() const { return rows.size() >= static_cast<size_t>(kWindowRows); }
};

// The rows the window shows from `at` on, read through the row marks: a redraw reads the window's
// rows, not the text before them. A page's last row is followed by its ruler where a screen row
// is left below it.
PreviewWindow ReadWindow(TextReader& text, const FormatResultRecord& format, const PreviewSheet& sheet,
                         const PreviewPositionRecord& at) {
  PreviewWindow window{at, {}};
  SetTopRow(window.top, sheet, SeekFormattedRow(text, format, AbsoluteRow(at, sheet)));
  const uint64_t first_text_column = std::max(at.left, kMargin + 1);
  const uint64_t last_column = at.left + Screen::kColumns - 1;
  uint64_t page = window.top.page;
  uint64_t row = window.top.row;
  while (!text.AtEnd() && !window.Full()) {
    WindowRow& shown = window.rows.emplace_back(WindowRow{false, page, row, {}, 0});
    shown.length = ReadRowPart(text, first_text_column - kMargin - 1, last_column - first_text_column + 1,
                               shown.shown);
    if (row == sheet.rows_per_page && !window.Full()) {
      window.rows.push_back(WindowRow{true});
      row = 0;
      ++page;
    }
    ++row;
  }
  return window;
}

// One text row on screen row `screen_row`: its label, the sheet in light grey to the page width
// with the row's characters on it, one cell each whatever the byte, black beyond.
void DrawTextRow(int screen_row, const WindowRow& text_row, uint64_t left, uint64_t sheet_width) {
  Screen& screen = Console();
  const uint64_t window_end = left + Screen::kColumns - 1;  // last sheet column shown
  screen.MoveTo(1, screen_row);
  if (text_row.row == 1) {
    screen.SetTextColour(14);
    screen.SetBackground(1);
  } else {
    screen.SetTextColour(10);
    screen.SetBackground(0);
  }
  uint64_t used = 0;
  if (left <= kMargin) {
    const std::string label = RowLabel(text_row.page, text_row.row).substr(left - 1);
    WritePlain(label);
    used += label.size();
  }
  screen.SetTextColour(0);
  screen.SetBackground(7);
  WriteGlyphs(text_row.shown);
  used += text_row.shown.size();
  const uint64_t after_text = std::max(kMargin + 1 + text_row.length, left);
  const uint64_t sheet_end = std::min(sheet_width + kMargin, window_end);
  if (after_text <= sheet_end) {
    PutBlanks(sheet_end - after_text + 1);
    used += sheet_end - after_text + 1;
  }
  screen.SetBackground(0);
  screen.SetTextColour(13);
  PutBlanks(Screen::kColumns - std::min<uint64_t>(used, Screen::kColumns));
}

void DrawRuler(int screen_row, std::string_view ruler, uint64_t left) {
  Screen& screen = Console();
  screen.MoveTo(1, screen_row);
  screen.SetBackground(0);
  screen.SetTextColour(13);
  const uint64_t from = left - 1;
  if (from < ruler.size()) WritePlain(ruler.substr(from, Screen::kColumns));
  if (screen.Row() == screen_row) screen.ClearToEndOfRow();
}

// Rows 1-24 and the prompt on row 25.
void DrawWindow(const PreviewWindow& window, std::string_view ruler, const PreviewSheet& sheet) {
  const uint64_t left = window.top.left;
  int used = 0;
  for (const WindowRow& row : window.rows) {
    ++used;
    if (row.ruler) {
      DrawRuler(used, ruler, left);
    } else {
      DrawTextRow(used, row, left, sheet.width);
    }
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

// The top row moved by `delta` rows, never before the first row nor past the last.
void MoveRows(PreviewPositionRecord& at, const PreviewSheet& sheet, int64_t delta) {
  const int64_t last = static_cast<int64_t>(std::max<uint64_t>(sheet.row_count, 1));
  const int64_t top = static_cast<int64_t>(AbsoluteRow(at, sheet)) + delta;
  SetTopRow(at, sheet, static_cast<uint64_t>(std::clamp<int64_t>(top, 1, last)));
}

void GoHome(PreviewPositionRecord& at, const PreviewSheet&) { at = PreviewPositionRecord{}; }
void RowUp(PreviewPositionRecord& at, const PreviewSheet& sheet) { MoveRows(at, sheet, -1); }
void RowDown(PreviewPositionRecord& at, const PreviewSheet& sheet) { MoveRows(at, sheet, 1); }
void PageUp(PreviewPositionRecord& at, const PreviewSheet& sheet) { MoveRows(at, sheet, -kPageStep); }
void PageDown(PreviewPositionRecord& at, const PreviewSheet& sheet) { MoveRows(at, sheet, kPageStep); }

void GoEnd(PreviewPositionRecord& at, const PreviewSheet& sheet) {
  at.row = sheet.row_count;
  MoveRows(at, sheet, 0);
}

void ColumnLeft(PreviewPositionRecord& at, const PreviewSheet&) {
  if (at.left > 1) --at.left;
}

void ColumnRight(PreviewPositionRecord& at, const PreviewSheet& sheet) {
  if (at.left < sheet.width + kMargin) ++at.left;
}

void StepLeft(PreviewPositionRecord& at, const PreviewSheet&) {
  at.left = at.left > kPageStep ? at.left - kPageStep : 1;
}

// A sheet narrower than 2 columns has no right edge to stop at: its rows may run on.
void StepRight(PreviewPositionRecord& at, const PreviewSheet& sheet) {
  if (sheet.width < 2 || at.left < sheet.width - 2) {
    at.left += kPageStep;
  } else {
    at.left = sheet.width + kMargin;
  }
}

void NextPage(PreviewPositionRecord& at, const PreviewSheet& sheet) {
  if (sheet.rows_per_page == 0) return;
  if (at.page < sheet.page_count) ++at.page;
  at.row = 1;
}

void PreviousPage(PreviewPositionRecord& at, const PreviewSheet& sheet) {
  if (sheet.rows_per_page == 0) return;
  if (at.row == 1 && at.page > 1) --at.page;
  at.row = 1;
}

struct KeyAction {
  uint8_t scan;
  void (*apply)(PreviewPositionRecord& at, const PreviewSheet& sheet);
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

PreviewSheet SheetOf(const PrintSettingsRecord& settings, const FormatResultRecord& format) {
  return {settings.RowsPerPage, settings.CharsPerLine, format.RowCount, format.PageCount};
}

bool ApplyPreviewKey(PreviewPositionRecord& at, const PreviewSheet& sheet, uint8_t scan) {
  const KeyAction* action = ActionOf(KeyPair{0, scan});
  if (action == nullptr) return false;
  action->apply(at, sheet);
  return true;
}

void PreviewPages(const PrintSettingsRecord& settings, const FormatResultRecord& format) {
  const PreviewSheet sheet = SheetOf(settings, format);
  const std::string ruler = SheetRuler(sheet.width);
  PreviewPositionRecord at;
  TextReader text;
  text.Open(WorkFile(1));  // a text that cannot be read shows as empty
  text.SetForm(CurrentForm());
  for (;;) {
    const PreviewWindow window = ReadWindow(text, format, sheet, at);
    at = window.top;
    DrawWindow(window, ruler, sheet);
    KeyPair key;
    do {
      key = ReadKeyPairUpper();
    } while (key.character != kEscape && ActionOf(key) == nullptr);
    ToneClick();
    Console().ClearToEndOfRow();
    if (key.character == kEscape) return;
    ApplyPreviewKey(at, sheet, key.scan);
  }
}

}  // namespace zorva
