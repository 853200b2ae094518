#include "platform/real_clock.h"

#include <cerrno>
#include <ctime>

#include "platform/signals.h"

namespace zorva {

TimeOfDay RealClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10000000)};
}

void RealClock::SleepMs(int milliseconds) {
  PresentScreen();
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  // A signal cuts the sleep short only when it asks the program to end.
  while (nanosleep(&left, &left) != 0 && errno == EINTR && !TerminationRequested()) {
  }
}

}  // namespace zorva
