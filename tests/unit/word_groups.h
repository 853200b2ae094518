// The word characters a user gets by accepting every group the word dialog offers.
#pragma once

#include "analysis/char_sets.h"
#include "console/prompts.h"
#include "platform/text.h"

namespace zorva::testing {

inline CharSet AllWordGroups() {
  CharSet set = CharSet::Range('A', 'Z');
  set |= CharSet::Range('a', 'z');
  set |= Digits;
  set |= AccentedLetters;
  return set |= WordJoiners;
}

}  // namespace zorva::testing
