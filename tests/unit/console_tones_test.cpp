/*
 * Checks the tone and wait functions against the fixture's test clock, which sleeping moves, so
 * the expected times are exact hundredths of a second since midnight. MarkTime records a start,
 * and WaitSinceMark sleeps until the given span has passed since it. An audible tone takes clock
 * time and moves the mark too, so the order of marks, tones and waits decides where a wait ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "console/tones.h"
#include "console_fixture.h"
#include "platform/testing/test_machine.h"

namespace zorva {
namespace {

using TonesTest = ConsoleTest;

TEST_F(TonesTest, TimeOfDayCountsHundredthsSinceMidnight) {
  machine.clock.Set(12, 34, 56, 78);
  EXPECT_EQ(TimeOfDayHundredths(), ((12 * 60 + 34) * 60 + 56) * 100 + 78);
  machine.clock.Set(23, 59, 59, 99);
  // 23:59:59.99 is 8639999, the last value before the count returns to 0.
  EXPECT_EQ(TimeOfDayHundredths(), HourTable[24] - 1);
}

TEST_F(TonesTest, WaitEndsWhenTheSpanHasPassedSinceTheMark) {
  machine.clock.Set(10, 0, 0, 0);
  MarkTime();
  WaitSinceMark(0, 1, 2, 3);
  EXPECT_EQ(TimeOfDayHundredths(), ((10 * 60 + 1) * 60 + 2) * 100 + 3);
}

// A clock that gives up when a wait sleeps far longer than it should: a wait that misses its end
// fails the test rather than hanging it.
class PatientClock : public InstantClock {
 public:
  void SleepMs(int milliseconds) override {
    if (++sleeps_ > 1000) throw std::runtime_error("the wait did not end");
    InstantClock::SleepMs(milliseconds);
  }

 private:
  int sleeps_ = 0;
};

TEST_F(TonesTest, WaitAcrossMidnightEndsNextDayAfterTheSpan) {
  PatientClock clock;
  TheMachine().clock = &clock;
  clock.Set(23, 59, 59, 95);
  MarkTime();
  // The mark is 8639995 and the end 8640005, past the 8640000 hundredths of a day, so the end must
  // be taken as 5 on the next day.
  WaitSinceMark(0, 0, 0, 10);
  EXPECT_EQ(TimeOfDayHundredths(), 5);  // 00:00:00.05
}

TEST_F(TonesTest, WaitOfNothingReadsTheClockOnce) {
  machine.clock.SetStepPerReading(1);
  MarkTime();
  const long long before = machine.clock.slept_centis();
  WaitSinceMark(0, 0, 0, 0);
  // Each reading moves the clock by 1, so an advance of 1 means one reading.
  EXPECT_EQ(machine.clock.slept_centis() - before, 1);
}

TEST_F(TonesTest, WaitThatHasAlreadyPassedReturnsAtOnce) {
  MarkTime();
  machine.clock.SleepMs(200);
  WaitSinceMark(0, 0, 0, 5);
  EXPECT_EQ(TimeOfDayHundredths(), 20);
}

TEST_F(TonesTest, TonesAreSilentAndTakeNoTimeWithoutBeep) {
  ToneError();
  ToneClick();
  ToneConfirm();
  PlayTone(440, 50);
  EXPECT_TRUE(machine.speaker.tones.empty());
  EXPECT_EQ(TimeOfDayHundredths(), 0);
}

TEST_F(TonesTest, NamedTonesPlayTheirFrequenciesForAHundredthEach) {
  BeepEnabled = true;
  ToneError();
  EXPECT_EQ(machine.speaker.tones, (std::vector<int>{1500, 1000, 2000, 5000}));
  EXPECT_EQ(TimeOfDayHundredths(), 4);
  ToneClick();
  ToneConfirm();
  EXPECT_EQ(Tones(), "EcC");
  EXPECT_EQ(TimeOfDayHundredths(), 6);
}

TEST_F(TonesTest, ToneReplacesTheMark) {
  BeepEnabled = true;
  MarkTime();
  machine.clock.SleepMs(500);  // 50 hundredths after the mark
  PlayTone(440, 2);
  // The tone began at 50 and ended at 52; from the first mark, at 0, the span would already be
  // over and the clock would stay at 52.
  WaitSinceMark(0, 0, 0, 10);
  EXPECT_EQ(TimeOfDayHundredths(), 60);  // measured from the tone's start, not the first mark
}

}  // namespace
}  // namespace zorva
