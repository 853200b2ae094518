#include "platform/terminal_session.h"

#include <cstdlib>

#include "platform/screen_text.h"
#include "platform/terminal_device.h"

namespace zorva {

TerminalSession::TerminalSession(int in, int out, ScreenBuffer buffer)
    : out_(out),
      buffer_(buffer),
      raw_(in, out, buffer),
      presenter_(ColourModeFor(getenv("COLORTERM"), getenv("TERM")), TerminalPortOn(out)) {}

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
