// Menu keys 'R' and 'T': a scrambled copy of the current file beside it (".CRT") and the copy
// that undoes it (".DCR"), by one of four fixed byte transformations, applied to the content of
// each line or to every byte of the file. The two byte sums shown after each run let the user
// check that 'T' gave back what 'R' read.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorva {

extern uint8_t ScrambleMethod;  // '1'-'4'; 0 when no method was chosen
extern uint8_t ScrambleMode;    // 'L' the content of each line, 'C' every byte; 0 when none

// Asks for the method and the mode while AskSettings is set (prefix "C" or "Dec" completes the
// title's word). '0' or ESC at the method, or ESC at the mode, leaves the choice without it.
void ChooseScrambling(std::string_view prefix);

// For every method and byte, UnscrambleByte(ScrambleByte(b, m), m) == b.
constexpr uint8_t ScrambleByte(uint8_t b, uint8_t method) {
  switch (method) {
    case '1': return static_cast<uint8_t>((b >> 4) | (b << 4));  // the two halves swapped
    case '2': return static_cast<uint8_t>((b >> 2) | (b << 6));  // rotated right by 2 bits
    case '3': return static_cast<uint8_t>(~b);                    // one's complement
    case '4': return static_cast<uint8_t>(-b);                    // two's complement
    default: return b;
  }
}
constexpr uint8_t UnscrambleByte(uint8_t b, uint8_t method) {
  return method == '2' ? static_cast<uint8_t>((b << 2) | (b >> 6)) : ScrambleByte(b, method);
}

void ScrambleFile();    // 'R': directory + name + ".CRT"
void UnscrambleFile();  // 'T': directory + name + ".DCR"

void ResetScrambling();

}  // namespace zorva
