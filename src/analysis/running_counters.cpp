/*
 * Builds a Progress whose callback redraws the counters on one screen line; it captures the widths
 * by value because it outlives the call.
 */
#include "analysis/running_counters.h"

#include "console/markup.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace zorva {

Progress RunningCounters(int first_width, int second_width) {
  return Progress([first_width, second_width](int64_t first, int64_t second) {
    WritePlain(NumberText(first, first_width) + NumberText(second, second_width) + "\r");
    PresentScreen();
  });
}

}  // namespace zorva
