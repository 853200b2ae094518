// The terminal's modes while the program runs: keys arrive one by one, unechoed, with no byte
// turned into a signal or a flow-control stop (Ctrl+C and Ctrl+S are keys like any other).
#pragma once

#include <termios.h>

namespace zorva {

class RawTerminal {
 public:
  // Switches the terminal on `fd` to raw input; does nothing when `fd` is no terminal.
  explicit RawTerminal(int fd);
  ~RawTerminal() { Restore(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Puts back the modes found at the start; later calls do nothing.
  void Restore();

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace zorva
