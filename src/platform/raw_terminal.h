// The terminal's modes while the program runs: keys arrive one by one, unechoed, with no byte
// turned into a signal or a flow-control stop, and a paste arrives bracketed by markers, so that
// it is never taken for typed keys. A full-screen session also draws on the terminal's alternate
// screen, so that what the shell showed before it is there again afterwards.
#pragma once

#include <termios.h>

namespace zorva {

enum class ScreenBuffer {
  kAlternate,  // the full-screen session, gone from the terminal when it ends
  kNormal,     // drawn where the shell's lines are, and left there (the usage screen)
};

class RawTerminal {
 public:
  // Takes the terminal read on `in` and drawn on through `out`; does nothing when `in` is no
  // terminal.
  RawTerminal(int in, int out, ScreenBuffer buffer);
  ~RawTerminal() { Restore(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Raw modes, bracketed pastes and the screen buffer; nothing while the terminal is taken. The
  // same is given back if the program crashes.
  void Enter();
  // Gives the terminal back as it was found: pastes no longer bracketed, the attributes reset and
  // the normal screen again, the modes of the start; nothing while it is given back.
  void Restore();

 private:
  int in_;
  int out_;
  ScreenBuffer buffer_;
  bool usable_ = false;
  bool active_ = false;
  termios saved_{};
};

}  // namespace zorva
