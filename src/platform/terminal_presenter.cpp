#include "platform/terminal_presenter.h"

#include <utility>

#include "platform/cp437.h"
#include "platform/screen_text.h"

namespace zorva {
namespace {

constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[H\x1b[2J";

// A cell shows nothing when it is a blank on the black background (blink shows nothing there).
bool ShowsNothing(const Cell& cell) {
  return (cell.ch == ' ' || cell.ch == 0) && (cell.attr & 0x70) == 0;
}

}  // namespace

TerminalPresenter::TerminalPresenter(ColourMode mode, TerminalPort port)
    : mode_(mode), port_(std::move(port)) {}

void TerminalPresenter::Present(Screen& screen) {
  if (!size_known_ || port_.take_resize()) {
    size_ = port_.size();
    size_known_ = true;
    drawn_ = false;
    notice_shown_ = false;
  }
  std::string out;
  if (Fits()) {
    AppendFrame(screen, out);
  } else if (!notice_shown_) {
    out += kResetAndClear;
    out += kTerminalTooSmall;
    notice_shown_ = true;
    attribute_ = -1;
    cursor_column_ = 0;
  }
  out.append(static_cast<size_t>(screen.TakeBells()), '\a');
  if (!out.empty()) port_.write(out);
}

void TerminalPresenter::AppendFrame(const Screen& screen, std::string& out) {
  if (!drawn_) {
    out += kResetAndClear;
    attribute_ = -1;  // the terminal's default colours are none of the PC's
    cursor_column_ = 1;
    cursor_row_ = 1;
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (drawn_ && shown_[row - 1][column - 1] == cell) continue;
      AppendCell(column, row, cell, out);
    }
  }
  drawn_ = true;
  AppendMove(screen.Column(), screen.Row(), out);
}

void TerminalPresenter::AppendCell(int column, int row, const Cell& cell, std::string& out) {
  AppendMove(column, row, out);
  if (cell.attr != attribute_) {
    AppendAttributeSgr(out, cell.attr, mode_);
    attribute_ = cell.attr;
  }
  AppendGlyphUtf8(out, cell.ch);
  shown_[row - 1][column - 1] = cell;
  // After the last column terminals differ in where the cursor stands: place it anew next time.
  cursor_column_ = column < Screen::kColumns ? column + 1 : 0;
}

void TerminalPresenter::AppendMove(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalPresenter::Finish(Screen& screen) {
  Present(screen);
  std::string out = "\x1b[0m";
  if (Fits()) {
    AppendFinalCursor(screen, out);
  } else {
    // Too small for the screen: its text, uncoloured, in place of the notice.
    out += kResetAndClear;
    out += ScreenAsText(screen, "\r\n");
  }
  port_.write(out);
}

void TerminalPresenter::AppendFinalCursor(const Screen& screen, std::string& out) {
  int last_row = 0;  // the last row that shows something
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (!ShowsNothing(screen.At(column, row))) last_row = row;
    }
  }
  bool nothing_after_cursor = screen.Row() > last_row;
  if (screen.Row() == last_row) {
    nothing_after_cursor = true;
    for (int column = screen.Column(); column <= Screen::kColumns; ++column) {
      nothing_after_cursor = nothing_after_cursor && ShowsNothing(screen.At(column, last_row));
    }
  }
  if (nothing_after_cursor) {
    AppendMove(screen.Column(), screen.Row(), out);
  } else if (last_row < size_.rows) {
    AppendMove(1, last_row + 1, out);
  } else {
    AppendMove(1, last_row, out);
    out += "\r\n";  // scrolls one row up, in the default colours just reset
  }
}

}  // namespace zorva
