// Tones and the centisecond timer: one remembered time mark, and waits measured from it that stay
// right across midnight. Tones sound only when BeepEnabled is set.
#pragma once

#include <array>
#include <cstdint>

namespace zorva {

extern bool BeepEnabled;

// Hundredths of a second in h hours, m minutes and s seconds; HourTable[24] is one day.
extern std::array<int32_t, 25> HourTable;
extern std::array<int32_t, 60> MinuteTable;
extern std::array<int32_t, 60> SecondTable;

// The time of day of the last MarkTime: the one mark every wait measures from.
extern int32_t TimeMark;

void BuildTimeTables();
void MarkTime();
// Returns once the span has passed since the last MarkTime (sleeping, not spinning).
void WaitSinceMark(int hours, int minutes, int seconds, int hundredths);
void PlayTone(int hertz, int hundredths);

void ToneConfirm();
void ToneClick();
void ToneError();

// The time of day in hundredths since midnight, as the timer reads it.
int32_t TimeOfDayHundredths();

}  // namespace zorva
