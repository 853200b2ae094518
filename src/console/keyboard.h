// Key readers and the line editor. Keys are (character, scan code) pairs: an ordinary key gives
// its character and scan code 0, an extended key character 0 and its scan code.
//
// A paste from the terminal is text, not keys: only a field being edited takes it, as typed
// characters. Everywhere else (the menu, questions, pauses) it is dropped whole.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace zorva {

struct KeyPair {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool pasted = false;  // a character of a paste; only ReadKeyPairOrPasted gives these
};

// Waits for a key; pasted characters are dropped.
KeyPair ReadKeyPair();
// As ReadKeyPair, with a-z of the character turned into A-Z.
KeyPair ReadKeyPairUpper();
// As ReadKeyPair, but a pasted character comes too, marked pasted: for the line editor.
KeyPair ReadKeyPairOrPasted();
// Drops every key already typed.
void DiscardWaitingKeys();

// The digits, letters and the eight accented letters that make up a word for the word-wise keys.
extern const CharSet WordChars;
// Every byte but 0x00, 0x08 and 0x0D: what a free-text field accepts.
extern const CharSet EditableChars;

// The editor settings, for the whole run. EditNewLine: after Enter end the line below the field
// (false: cursor back to the field's start). EditFillChar: drawn in cells beyond the text.
// EditCursorColour, EditCursorBackground: the cursor cell. EditClearOnFirstKey: a proposed text
// is cleared by a first typed character, Backspace or Delete.
void SetEditorStyle(bool new_line, uint8_t fill, int cursor_colour, int cursor_background,
                    bool clear_on_first_key);
extern bool EditNewLine;
extern uint8_t EditFillChar;
extern int EditCursorColour;
extern int EditCursorBackground;
extern bool EditClearOnFirstKey;

// Edits `text` in a field at (column, row), or at the cursor where either is 0; returns on Enter.
// The result is the byte that last stood first in the text (0 when none did): a counted text
// keeps that byte when it is emptied, so an emptied one-letter field still holds the letter
// that was last in it. A paste types its allowed characters; its line ends and other codes are
// dropped, so that a paste never submits the field nor edits what is in it.
uint8_t LineEditor(std::string& text, bool start_empty, const CharSet& allowed, int capacity,
                   int width, int column, int row);

// The width every free-text field of the program uses: from the cursor to the edge of the screen.
int WidthToEdge();

}  // namespace zorva
