/*
 * Serves scripted keys from a queue, turns a running count of hundredths into a time of day, and
 * points the global machine at the fixture's own objects while the fixture lives.
 */
#include "platform/testing/test_machine.h"

#include "platform/program_end.h"

namespace zorva {

KeyCode ScriptedKeys::ReadCode() {
  if (codes_.empty()) throw ProgramEnd{kExitKeysRanOut};
  const KeyCode code = codes_.front();
  codes_.pop_front();
  if (typed_ahead_ > 0) --typed_ahead_;
  return code;
}

TimeOfDay InstantClock::Now() {
  now_centis_ += step_;
  const long long day = 24LL * 360000;
  // The second modulo brings a negative count into the day: -1 becomes 8639999, which reads as
  // 23:59:59.99.
  const long long t = ((now_centis_ % day) + day) % day;
  return TimeOfDay{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60),
                   static_cast<int>(t / 100 % 60), static_cast<int>(t % 100)};
}

TestMachine::TestMachine() {
  Machine& m = TheMachine();
  m.screen = Screen();
  m.keys = &keys;
  m.clock = &clock;
  m.speaker = &speaker;
  m.presenter = nullptr;
  m.errors = &errors;
  m.parameters = {"/usr/lib/zorva/zorva"};
}

TestMachine::~TestMachine() {
  Machine& m = TheMachine();
  m.keys = nullptr;
  m.clock = nullptr;
  m.speaker = nullptr;
  m.errors = nullptr;
}

}  // namespace zorva
