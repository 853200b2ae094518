#include "platform/terminal_session.h"

#include <cstdlib>

#include "platform/screen_text.h"
#include "platform/signals.h"
#include "platform/terminal_device.h"

namespace zorva {

TerminalSession::TerminalSession(int in, int out, ScreenBuffer buffer)
    : out_(out),
      buffer_(buffer),
      raw_(in, out, buffer),
      presenter_(ColourModeFor(getenv("COLORTERM"), getenv("TERM")), TerminalPortOn(out)) {
  InstallJobControlHandlers();
}

void TerminalSession::Present(Screen& screen) {
  if (TakeSuspendRequest()) Suspend();
  if (TakeContinued()) TakeTerminalAgain();
  presenter_.Present(screen);
}

void TerminalSession::Suspend() {
  raw_.Restore();
  StopUntilContinued();
  TakeContinued();  // the SIGCONT that ended this stop
  raw_.Enter();
  presenter_.Redraw();
}

// The modes may have been changed by whoever had the terminal meanwhile: they are set anew.
void TerminalSession::TakeTerminalAgain() {
  raw_.Restore();
  raw_.Enter();
  presenter_.Redraw();
}

void TerminalSession::Finish(Screen& screen) {
  if (buffer_ == ScreenBuffer::kNormal) {
    presenter_.Finish(screen);
    raw_.Restore();
    return;
  }
  raw_.Restore();
  WriteAll(out_, LastLinesAsText(screen, "\r\n"));
}

}  // namespace zorva
