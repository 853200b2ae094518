// Menu keys 'R' and 'T': a scrambled copy of the current file beside it (".CRT") and the copy
// that undoes it (".DCR"), by one of four fixed byte transformations, applied to the content of
// each line or to every byte of the file. The two byte sums shown after each run let the user
// check that 'T' gave back what 'R' read.
#pragma once

#include <cstdint>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// One choice serves both operations: 'T' is run with the method and the mode that 'R' used.
struct ScrambleSettings {
  uint8_t ScrambleMethod = 0;  // '1'-'4'; 0 when no method was chosen
  uint8_t ScrambleMode = 0;    // 'L' the content of each line, 'C' every byte; 0 when none
  // Both a method and a mode: the copy can be made.
  bool Chosen() const {
    return ScrambleMethod >= '1' && ScrambleMethod <= '4' && (ScrambleMode == 'L' || ScrambleMode == 'C');
  }
};

// Ask for the method and then the mode, the title naming the operation. '0' or ESC at the
// method, or ESC at the mode, leaves the choice without it (the other answer as it was).
ScrambleSettings AskScrambleSettings(const ScrambleSettings& last);    // 'R'
ScrambleSettings AskUnscrambleSettings(const ScrambleSettings& last);  // 'T'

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

// Plain sums of byte values, wrapping at 2^32 (shown as signed 32-bit numbers): of the bytes read
// and of the bytes written. Line ends that line mode keeps are in neither. Line mode on a UTF-8
// text sums characters by their code page 437 codes, as the same text in DOS form sums its bytes.
struct ByteSums {
  uint32_t read = 0;
  uint32_t written = 0;
};

// The scrambled copy of a text, and its inverse, by a chosen method and mode (settings.Chosen()).
// Line mode writes each line's content transformed and ends it with the form's line end, up to
// the end of the text: in a UTF-8 text each character's code page 437 code is transformed and the
// character of the new code written, so the copy is the UTF-8 text of the DOS text's copy and
// stays valid UTF-8; a character code page 437 lacks is copied as it is. Character mode
// transforms every byte up to the physical end, in every form, so the copy is as long and the
// inverse gives back every file exactly.
ByteSums Scramble(TextReader& in, TextWriter& out, const ScrambleSettings& settings);
ByteSums Unscramble(TextReader& in, TextWriter& out, const ScrambleSettings& settings);

// On CurrentFile: the copy in directory + name + ".CRT" ('R') or ".DCR" ('T'), and the two sums
// on the screen. Nothing is opened without a method and a mode.
void ScrambleFile(const ScrambleSettings& settings);    // 'R'
void UnscrambleFile(const ScrambleSettings& settings);  // 'T'

}  // namespace zorva
