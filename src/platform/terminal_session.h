// The program's session on the user's terminal: its modes and screen buffer (RawTerminal), the
// drawing (TerminalPresenter), and how the terminal is given back at the end. A full-screen
// session leaves the alternate screen, so the shell's lines are there again, and writes the
// program's last lines (Screen::MarkLastLines) below them as plain text; a session on the normal
// screen leaves its final screen where it is drawn.
//
// Job control: a request to suspend (Ctrl+Z, SIGTSTP) is carried out at the next frame, the
// terminal given back as at the end while the program is stopped; when it goes on, the terminal
// is taken again and the whole screen redrawn. After a stop the session did not ask for (SIGSTOP),
// SIGCONT takes the terminal again in the same way.
#pragma once

#include "platform/raw_terminal.h"
#include "platform/terminal_presenter.h"

namespace zorva {

class TerminalSession : public Presenter {
 public:
  // Keys are read on `in`, the screen drawn on `out`; both the terminal.
  TerminalSession(int in, int out, ScreenBuffer buffer);

  void Present(Screen& screen) override;
  bool ScreenHidden() const override { return presenter_.ScreenHidden(); }
  void Finish(Screen& screen) override;

 private:
  void Suspend();
  void TakeTerminalAgain();

  int out_;
  ScreenBuffer buffer_;
  RawTerminal raw_;
  TerminalPresenter presenter_;
};

}  // namespace zorva
