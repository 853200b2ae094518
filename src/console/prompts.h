// The standard ways of asking and telling: numeric fields, the yes/no question, the pause, the
// warning and the blinking wait notice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace zorva {

extern const CharSet Digits;

// Both propose the current value at the cursor unless start_empty; an out-of-range number sounds
// the error tones and is asked again; an empty field keeps the value.
void ReadByteNumber(uint8_t& value, bool start_empty = false, int column = 0, int row = 0);
void ReadWordNumber(uint16_t& value, bool start_empty = false, int column = 0, int row = 0);

// 'S' or 'N' (Enter counts as 'S'); the answer is echoed and the line ended.
char AskYesNo();

// Shows the message (empty: the default pause message), discards typed-ahead keys and returns the
// next key's character upper-cased, 0 for an extended key.
char WaitForKey(std::string_view message = {});

// "ATTENZIONE: " and the message as plain text, then the default pause. Every warning tells of
// something the program could not do, so the error log gets it too.
void ShowWarning(std::string_view message);
// While it lives, the warnings given on the thread that made it are kept in `held`, in order,
// instead of shown: a thread that works for the program's own shows nothing, and the program's
// thread shows them (ShowWarning) where they come in the work.
class WarningsHeld {
 public:
  explicit WarningsHeld(std::vector<std::string>& held);
  ~WarningsHeld();
  WarningsHeld(const WarningsHeld&) = delete;
  WarningsHeld& operator=(const WarningsHeld&) = delete;
};

// The blinking "ATTENDERE..." at the start of the cursor's row.
void ShowWait();

}  // namespace zorva
