#include "console/keyboard.h"

#include "platform/key_names.h"
#include "platform/machine.h"

namespace zorva {

namespace {

constexpr CharSet MakeWordChars() {
  CharSet set = CharSet::Range('0', '9');
  set.AddRange('A', 'Z');
  set.AddRange('a', 'z');
  // é à è ì É ò ù ó in code page 437: the accented letters of Italian words.
  for (const uint8_t letter : {0x82, 0x85, 0x8A, 0x8D, 0x90, 0x95, 0x97, 0xA2}) set.Add(letter);
  return set;
}

constexpr CharSet MakeEditableChars() {
  CharSet set = CharSet::Range(0x00, 0xFF);
  set.Remove(kExtendedKey);
  set.Remove(kBackspace);
  set.Remove(kEnter);
  return set;
}

// The screen is shown before the program waits for a key; typed-ahead keys need no showing.
KeyCode ReadFirstCode() {
  KeySource& keys = *TheMachine().keys;
  if (!keys.KeyWaiting()) PresentScreen();
  return keys.ReadCode();
}

// The scan code of an extended key is never pasted: the keyboard gives both codes together.
KeyPair CompletePair(KeyCode first) {
  if (first.code != kExtendedKey) return KeyPair{first.code, 0, first.pasted};
  return KeyPair{0, TheMachine().keys->ReadCode().code};
}

}  // namespace

const CharSet WordChars = MakeWordChars();
const CharSet EditableChars = MakeEditableChars();

// Given their start values by ResetConsoleState when the program starts.
bool EditNewLine;
uint8_t EditFillChar;
int EditCursorColour;
int EditCursorBackground;
bool EditClearOnFirstKey;

KeyPair ReadKeyPairOrPasted() { return CompletePair(ReadFirstCode()); }

KeyPair ReadKeyPair() {
  KeyPair key;
  do {
    key = ReadKeyPairOrPasted();
  } while (key.pasted);
  return key;
}

KeyPair ReadKeyPairUpper() {
  KeyPair key = ReadKeyPair();
  key.character = static_cast<uint8_t>(UpperAsciiChar(static_cast<char>(key.character)));
  return key;
}

void DiscardWaitingKeys() {
  KeySource& keys = *TheMachine().keys;
  while (keys.KeyWaiting()) keys.ReadCode();
}

void SetEditorStyle(bool new_line, uint8_t fill, int cursor_colour, int cursor_background,
                    bool clear_on_first_key) {
  EditNewLine = new_line;
  EditFillChar = fill;
  EditCursorColour = cursor_colour;
  EditCursorBackground = cursor_background;
  EditClearOnFirstKey = clear_on_first_key;
}

}  // namespace zorva
