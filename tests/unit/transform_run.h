// Runs one menu operation on a file through the whole program, for the tests of the
// transformations: the keys choose the operation and answer its questions; the closing pause,
// ESC and S follow.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "program_harness.h"

namespace zorva::testing {

// The file's content after the operation.
inline std::string AfterKeys(const std::string& content, const std::string& keys) {
  WriteFile("t.txt", content);
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, keys + " \x1bS"), 0) << "keys: " << keys;
  EXPECT_FALSE(Exists("$ZORVA$1.TMP"));
  return ReadFile("t.txt");
}

}  // namespace zorva::testing
