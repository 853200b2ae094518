#include "analysis/running_counters.h"

#include "console/markup.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace zorva {

void RunningCounters::Finish(int64_t first, int64_t second) {
  if (first > 0) Show(first, second);
}

void RunningCounters::Show(int64_t first, int64_t second) {
  if (!shown_) return;
  WritePlain(NumberText(first, first_width_) + NumberText(second, second_width_) + "\r");
  PresentScreen();
}

}  // namespace zorva
