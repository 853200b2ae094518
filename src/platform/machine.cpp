/*
 * Keeps the one machine, built on the first call of TheMachine, and wraps its optional presenter
 * and error log so that callers need no null check.
 */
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

bool ScreenHidden() {
  const Machine& m = TheMachine();
  return m.presenter && m.presenter->ScreenHidden();
}

bool ScreenWatched() { return TheMachine().presenter != nullptr; }

void LogError(std::string_view text) {
  if (ErrorLog* log = TheMachine().errors) log->Line(text);
}

}  // namespace zorva
