// Menu key 'O': lines are joined, with a space between them, into one line per sentence (method
// 1, up to '!', '.' or '?') or into one line per paragraph (method 2, up to an empty line).
#pragma once

#include <cstdint>

namespace zorva {

// The key of the chosen method, '1' or '2'; after a cancelled choice the key that cancelled it
// ('0' or ESC), which leaves every file of the run untouched.
extern uint8_t ContractionMethod;

void ContractLines();  // 'O'

void ResetLineContractionState();

}  // namespace zorva
