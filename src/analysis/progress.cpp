/*
 * Forwards the counts, skipping an empty callback, whose call would throw.
 */
#include "analysis/progress.h"

namespace zorva {

void Progress::Pass(int64_t first, int64_t second) const {
  if (show_) show_(first, second);
}

}  // namespace zorva
