// Draws the screen model on a real terminal, in the screen buffer the session took: the 80x25
// screen at its top left, every cell as the UTF-8 of its code page 437 glyph (whatever the user's
// locale), the PC colours and blink, the cursor where the model has it, bells as BEL. Only cells
// that changed since the last frame are sent, colours only when they change, in one write a frame.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/terminal_colours.h"

namespace zorva {

struct TerminalSize {
  int columns = Screen::kColumns;
  int rows = Screen::kRows;
};

// What the presenter needs of the terminal; the real one is a descriptor, tests capture bytes.
struct TerminalPort {
  std::function<void(std::string_view)> write;  // called once a frame, never with nothing
  std::function<TerminalSize()> size;
  std::function<bool()> take_resize;  // true once after each change of the terminal's size
};

// Shown instead of the screen while the terminal is smaller than 80x25.
inline constexpr std::string_view kTerminalTooSmall = "Ingrandire il terminale ad almeno 80x25";

class TerminalPresenter : public Presenter {
 public:
  TerminalPresenter(ColourMode mode, TerminalPort port);

  void Present(Screen& screen) override;
  bool ScreenHidden() const override { return notice_shown_; }
  // Draws the final frame and leaves it visible with the attributes reset; the cursor goes where
  // the program left it if nothing is shown after that point, else to the start of the row below
  // the last row that shows something, so that what follows never covers the final screen.
  void Finish(Screen& screen) override;
  // Forgets what the terminal shows (it showed something else meanwhile): the next frame draws
  // every cell, at the size the terminal has then.
  void Redraw() { size_known_ = false; }

 private:
  bool Fits() const { return size_.columns >= Screen::kColumns && size_.rows >= Screen::kRows; }
  void AppendFrame(const Screen& screen, std::string& out);
  void AppendCell(int column, int row, const Cell& cell, std::string& out);
  void AppendMove(int column, int row, std::string& out);
  void AppendFinalCursor(const Screen& screen, std::string& out);

  ColourMode mode_;
  TerminalPort port_;
  TerminalSize size_;
  bool size_known_ = false;
  bool notice_shown_ = false;
  // What the terminal shows, valid once `drawn_`; a resize or the notice makes it unknown.
  bool drawn_ = false;
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> shown_{};
  // The terminal's cursor (0 when unknown, as after writing the last column) and attribute
  // (-1 when unknown).
  int cursor_column_ = 0, cursor_row_ = 0;
  int attribute_ = -1;
};

}  // namespace zorva
