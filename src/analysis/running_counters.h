// The two running counters an analysis shows while it reads, written in place on one screen line
// (a carriage return after them brings the next update back over them).
#pragma once

#include <cstdint>

namespace zorva {

class RunningCounters {
 public:
  // Each number right-aligned in its width; `shown` false keeps the screen untouched.
  RunningCounters(int first_width, int second_width, bool shown = true)
      : first_width_(first_width), second_width_(second_width), shown_(shown) {}

  // Called at every step, `first` counting the steps (1, 2, 3...). The screen is updated at the
  // first step and then every 65,536 only, so that a big file is read at full speed; Finish()
  // then shows the last values, and the screen ends as if it had been updated at every step.
  void Update(int64_t first, int64_t second) {
    if ((first & (kStepsPerShow - 1)) == 1) Show(first, second);
  }
  // The final values, unless no step was counted (first is 0).
  void Finish(int64_t first, int64_t second);

 private:
  static constexpr int kStepsPerShow = 1 << 16;
  void Show(int64_t first, int64_t second);

  int first_width_;
  int second_width_;
  bool shown_;
};

}  // namespace zorva
