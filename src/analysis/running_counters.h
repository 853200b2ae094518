// The two running counters an analysis shows while it reads, written in place on one screen line
// (a carriage return after them brings the next update back over them).
#pragma once

#include "analysis/progress.h"

namespace zorva {

// Each number right-aligned in its width, in the colour the console has.
Progress RunningCounters(int first_width, int second_width);

}  // namespace zorva
