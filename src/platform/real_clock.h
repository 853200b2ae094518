// The real clock: the local time of day, and sleeps that leave the processor free.
#pragma once

#include "platform/machine.h"

namespace zorva {

class RealClock : public Clock {
 public:
  TimeOfDay Now() override;
  // Presents the screen first: whatever the program drew is visible while it waits.
  void SleepMs(int milliseconds) override;
};

}  // namespace zorva
