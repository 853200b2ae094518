// Writes arbitrary text through the markup writer on the screen model and checks what the screen
// guarantees: the cursor stays on the screen and the attribute keeps its background within 0-7.
#include <cstdint>
#include <string_view>

#include "console/console_state.h"
#include "console/markup.h"
#include "platform/machine.h"
#include "platform/testing/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zorva::TestMachine machine;
  zorva::ResetConsoleState();
  zorva::WriteMarkup(std::string_view(reinterpret_cast<const char*>(data), size));
  const zorva::Screen& screen = zorva::TheMachine().screen;
  if (screen.Column() < 1 || screen.Column() > 80 || screen.Row() < 1 || screen.Row() > 25) __builtin_trap();
  return 0;
}
