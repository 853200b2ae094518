/*
 * Gives the console globals their start values, the editor settings through SetEditorStyle.
 */
#include "console/console_state.h"

#include "console/keyboard.h"
#include "console/tones.h"

namespace zorva {

void ResetConsoleState() {
  BeepEnabled = false;
  BuildTimeTables();
  TimeMark = 0;
  SetEditorStyle(true, ' ', 15, 3, true);
}

}  // namespace zorva
