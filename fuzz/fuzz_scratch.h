// For fuzz targets that run an operation on real files: one scratch directory is the current
// directory for the whole run and is removed at its end; and a check that stops the run.
#pragma once

#include "temp_dir.h"

namespace zorva::fuzz {

inline void EnterScratchDirectory() { static const testing::TempDir scratch; }

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace zorva::fuzz
