#include "platform/machine.h"

namespace zorva {

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

void PresentScreen() {
  Machine& m = TheMachine();
  if (m.presenter) m.presenter->Present(m.screen);
}

}  // namespace zorva
