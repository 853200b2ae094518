// One code of the keyboard, as the key decoder gives it and the program reads it.
#pragma once

#include <cstdint>

namespace zorva {

// An ordinary key is its code page 437 byte; an extended key is 0 followed by its PC scan code.
// `pasted` marks a character that the terminal delivered inside a paste: text, not a key that was
// pressed. An extended key is never pasted, so the two codes of a pair always agree.
struct KeyCode {
  uint8_t code = 0;
  bool pasted = false;
};

}  // namespace zorva
