#include "console/tones.h"

#include "platform/machine.h"

namespace zorva {

bool BeepEnabled = false;
std::array<int32_t, 25> HourTable{};
std::array<int32_t, 60> MinuteTable{};
std::array<int32_t, 60> SecondTable{};
int32_t TimeMark = 0;

namespace {

template <size_t N>
void FillSteps(std::array<int32_t, N>& table, int32_t step) {
  table[0] = 0;
  for (size_t i = 1; i < N; ++i) table[i] = table[i - 1] + step;
}

int32_t SpanHundredths(int hours, int minutes, int seconds, int hundredths) {
  return HourTable[hours] + MinuteTable[minutes] + SecondTable[seconds] + hundredths;
}

// Time since the mark; a reading earlier than the mark means midnight has passed since it.
int32_t SinceMark(int32_t now) {
  return now >= TimeMark ? now - TimeMark : HourTable[24] - TimeMark + now;
}

}  // namespace

void BuildTimeTables() {
  FillSteps(HourTable, 360000);
  FillSteps(MinuteTable, 6000);
  FillSteps(SecondTable, 100);
}

int32_t TimeOfDayHundredths() {
  const TimeOfDay t = TheMachine().clock->Now();
  return SpanHundredths(t.hours, t.minutes, t.seconds, t.hundredths);
}

void MarkTime() { TimeMark = TimeOfDayHundredths(); }

void WaitSinceMark(int hours, int minutes, int seconds, int hundredths) {
  const int32_t target = SpanHundredths(hours, minutes, seconds, hundredths);
  // While anything remains it is at least one hundredth: sleeping one clock step at a time keeps
  // a waiting program off the processor and still ends the wait within a step of its target.
  constexpr int kClockStepMs = 10;
  while (target - SinceMark(TimeOfDayHundredths()) > 0) TheMachine().clock->SleepMs(kClockStepMs);
}

void PlayTone(int hertz, int hundredths) {
  if (!BeepEnabled) return;
  Speaker& speaker = *TheMachine().speaker;
  MarkTime();
  speaker.StartTone(hertz);
  WaitSinceMark(0, 0, 0, hundredths);
  speaker.StopTone();
}

void ToneConfirm() { PlayTone(1000, 1); }

void ToneClick() { PlayTone(3000, 1); }

void ToneError() {
  for (const int hertz : {1500, 1000, 2000, 5000}) PlayTone(hertz, 1);
}

}  // namespace zorva
