// For fuzz targets that run an operation on real files: one scratch directory is the current
// directory for the whole run and is removed at its end; a check that stops the run; and keys
// for an operation that waits for one.
#pragma once

#include "platform/machine.h"
#include "temp_dir.h"

namespace zorva::fuzz {

inline void EnterScratchDirectory() { static const testing::TempDir scratch; }

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A blank for every key asked: it answers a warning that waits (an entity without a command).
class BlankKeys : public KeySource {
 public:
  KeyCode ReadCode() override { return {' '}; }
  bool KeyWaiting() override { return false; }
};

}  // namespace zorva::fuzz
