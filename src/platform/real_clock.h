// The clocks of the real machine: the local time of day, and sleeps that leave the processor
// free; and, for a run whose keys come from a script, the same time of day with sleeps skipped.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace zorva {

class RealClock : public Clock {
 public:
  TimeOfDay Now() override;
  // Presents the screen first: whatever the program drew is visible while it waits.
  void SleepMs(int milliseconds) override;
};

// Every sleep of the program paces a person: the line editor's keys, the tones, the time to read
// the usage screen. A script reads none of it, so this clock's sleeps return at once and move its
// time of day on by their span instead: a wait measured on it ends after the same readings of the
// clock as on the real one, and nothing else of the run changes.
class ScriptClock : public Clock {
 public:
  TimeOfDay Now() override;
  void SleepMs(int milliseconds) override;

 private:
  int64_t skipped_ms_ = 0;
};

}  // namespace zorva
