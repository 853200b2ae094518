#include "console/prompts.h"

#include <optional>
#include <string>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/tones.h"
#include "platform/key_names.h"
#include "platform/machine.h"

namespace zorva {

const CharSet Digits = CharSet::Range('0', '9');

namespace {

constexpr std::string_view kDefaultPause = "^C15[^C11Premere un tasto per continuare^C15]";

// The routines that set colours of their own give the caller's text colour back without its
// blink bit.
void RestoreTextColour(uint8_t attribute) { SetTextColour(attribute & 0x0F); }

struct NumberField {
  int capacity;  // digits
  int width;     // cells
  long long highest;
};
constexpr NumberField kByteField{3, 4, 255};
constexpr NumberField kWordField{5, 6, 65535};

// Offers `value` (or an empty field) until the text is a number in range or empty; a rejected
// text stays proposed, so the next digit replaces it. Returns the number, or nothing when the
// field was left empty.
std::optional<long long> ReadNumberField(const NumberField& field, long long value,
                                         bool start_empty, int column, int row) {
  const bool saved_new_line = EditNewLine;
  EditNewLine = false;
  std::string text = NumberText(value);
  std::optional<long long> number;
  bool first_pass = true;
  do {
    LineEditor(text, first_pass && start_empty, Digits, field.capacity, field.width, column, row);
    first_pass = false;
    number = ParseNumber(text);
    if (number && *number > field.highest) number.reset();
    if (!number) ToneError();
  } while (!number && !text.empty());
  EditNewLine = saved_new_line;
  if (EditNewLine) WriteLineEnd();
  return number;
}

}  // namespace

// An empty field keeps the value, which start_empty has made 0.
void ReadByteNumber(uint8_t& value, bool start_empty, int column, int row) {
  if (start_empty) value = 0;
  if (const auto number = ReadNumberField(kByteField, value, start_empty, column, row)) {
    value = static_cast<uint8_t>(*number);
  }
}

void ReadWordNumber(uint16_t& value, bool start_empty, int column, int row) {
  if (start_empty) value = 0;
  if (const auto number = ReadNumberField(kWordField, value, start_empty, column, row)) {
    value = static_cast<uint16_t>(*number);
  }
}

char AskYesNo() {
  KeyPair key;
  do {
    key = ReadKeyPairUpper();
  } while (key.character != kEnter && key.character != 'N' && key.character != 'S');
  ToneClick();
  const char answer = key.character == 'N' ? 'N' : 'S';
  WriteMarkup(std::string("^C14") + answer + "^C11%n");
  return answer;
}

char WaitForKey(std::string_view message) {
  Screen& screen = TheMachine().screen;
  const uint8_t saved = screen.Attribute();
  WriteMarkup(std::string(message.empty() ? kDefaultPause : message) + "%l");
  RestoreTextColour(saved);
  DiscardWaitingKeys();
  const KeyPair key = ReadKeyPairUpper();
  ToneConfirm();
  screen.ClearToEndOfRow();
  return static_cast<char>(key.character);
}

namespace {
thread_local std::vector<std::string>* t_held_warnings = nullptr;
}  // namespace

WarningsHeld::WarningsHeld(std::vector<std::string>& held) { t_held_warnings = &held; }
WarningsHeld::~WarningsHeld() { t_held_warnings = nullptr; }

void ShowWarning(std::string_view message) {
  if (t_held_warnings != nullptr) {
    t_held_warnings->emplace_back(message);
    return;
  }
  LogError("ATTENZIONE: " + std::string(message));
  const uint8_t saved = TheMachine().screen.Attribute();
  SetTextColour(140);
  WritePlain("ATTENZIONE: ");
  SetTextColour(15);
  WritePlain(message);
  WriteLineEnd();
  WaitForKey();
  RestoreTextColour(saved);
  WriteLineEnd();
}

// The notice stays until something overwrites it, so it is shown at once: the work that follows
// does not wait for the user.
void ShowWait() {
  const uint8_t saved = TheMachine().screen.Attribute();
  SetTextColour(143);
  WritePlain("ATTENDERE...\r");
  RestoreTextColour(saved);
  PresentScreen();
}

}  // namespace zorva
