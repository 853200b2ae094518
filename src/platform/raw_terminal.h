// The terminal's modes while the program runs: keys arrive one by one, unechoed, with no byte
// turned into a signal or a flow-control stop (Ctrl+C and Ctrl+S are keys like any other), and
// a paste arrives bracketed by markers, so that it is never taken for typed keys.
#pragma once

#include <termios.h>

namespace zorva {

class RawTerminal {
 public:
  // Switches the terminal read on `in` to raw input and asks it, through `out` (the descriptor it
  // is drawn on), to bracket pastes; does nothing when `in` is no terminal.
  RawTerminal(int in, int out);
  ~RawTerminal() { Restore(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Puts back the modes found at the start; later calls do nothing.
  void Restore();

 private:
  int in_;
  int out_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace zorva
