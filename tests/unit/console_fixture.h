// A test machine with the console at its start state, and a short form of the tones it played.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console_state.h"
#include "console/tones.h"
#include "platform/testing/test_machine.h"

namespace zorva {

// The codes of an extended key as the keyboard gives them: 0, then the scan code.
inline std::string ExtendedKey(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { ResetConsoleState(); }
  ~ConsoleTest() override { ResetConsoleState(); }

  // The tones played so far, one letter each: c click, C confirm, E the error melody (it counts
  // as one letter), any other frequency as "<hertz>".
  std::string Tones() const;

  TestMachine machine;
};

inline std::string ConsoleTest::Tones() const {
  const std::vector<int>& tones = machine.speaker.tones;
  const std::vector<int> error = {1500, 1000, 2000, 5000};
  std::string letters;
  for (size_t i = 0; i < tones.size(); ++i) {
    if (std::equal(error.begin(), error.end(), tones.begin() + i,
                   tones.begin() + std::min(tones.size(), i + error.size()))) {
      letters += 'E';
      i += error.size() - 1;
    } else if (tones[i] == 3000) {
      letters += 'c';
    } else if (tones[i] == 1000) {
      letters += 'C';
    } else {
      letters += "<" + std::to_string(tones[i]) + ">";
    }
  }
  return letters;
}

}  // namespace zorva
