#include "platform/real_clock.h"

#include <cerrno>
#include <ctime>

#include "platform/signals.h"

namespace zorva {
namespace {

// The local time of day `ahead_ms` milliseconds after now.
TimeOfDay LocalTimeOfDay(int64_t ahead_ms) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  constexpr int64_t kNanosPerSecond = 1000000000;
  const int64_t nanos = now.tv_sec * kNanosPerSecond + now.tv_nsec + ahead_ms * 1000000;
  const time_t seconds = static_cast<time_t>(nanos / kNanosPerSecond);
  tm local{};
  localtime_r(&seconds, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(nanos % kNanosPerSecond / 10000000)};
}

}  // namespace

TimeOfDay RealClock::Now() { return LocalTimeOfDay(0); }

void RealClock::SleepMs(int milliseconds) {
  PresentScreen();
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
  // A signal cuts the sleep short only when it asks the program to end.
  while (nanosleep(&left, &left) != 0 && errno == EINTR && !TerminationRequested()) {
  }
}

TimeOfDay ScriptClock::Now() { return LocalTimeOfDay(skipped_ms_); }

void ScriptClock::SleepMs(int milliseconds) {
  if (milliseconds > 0) skipped_ms_ += milliseconds;
}

}  // namespace zorva
