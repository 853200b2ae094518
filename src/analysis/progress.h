// The two counts an analysis keeps while it reads (words examined and inserted, bytes examined
// and invalid, ...), passed on to whoever shows them; the analysis itself knows nothing of the
// screen.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace zorva {

class Progress {
 public:
  using Show = std::function<void(int64_t first, int64_t second)>;

  Progress() = default;  // passes nothing on
  explicit Progress(Show show) : show_(std::move(show)) {}

  // Called at every step, `first` counting the steps (1, 2, 3...). The counts are passed on at
  // the first step and then every 65,536 only, so that a big file is read at full speed; Finish()
  // then passes on the last ones, and what is shown ends as if it had been passed on at every step.
  void Update(int64_t first, int64_t second) const {
    if ((first & (kStepsPerShow - 1)) == 1) Pass(first, second);
  }
  // The same for a count of steps that went from `before` to `first` at once: the counts are
  // passed on when one of the steps after `before`, up to `first`, is one that Update passes on.
  void Advance(int64_t before, int64_t first, int64_t second) const {
    if (((before - 1) >> kShowShift) != ((first - 1) >> kShowShift)) Pass(first, second);
  }
  // The final counts, unless no step was counted (first is 0).
  void Finish(int64_t first, int64_t second) const {
    if (first > 0) Pass(first, second);
  }

 private:
  static constexpr int kShowShift = 16;
  static constexpr int64_t kStepsPerShow = int64_t{1} << kShowShift;
  // Out of line, so that the scanning loops that call Update stay small.
  void Pass(int64_t first, int64_t second) const;

  Show show_;
};

}  // namespace zorva
