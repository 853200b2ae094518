// Tones and the centisecond timer: one remembered time mark, and waits measured from it that stay
// right across midnight. Tones sound only when BeepEnabled is set.
#pragma once

#include <cstdint>

namespace zorva {

extern bool BeepEnabled;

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
