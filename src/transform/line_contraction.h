// Menu key 'O': lines are joined, with a space between them, into one line per sentence (method
// 1, up to '!', '.' or '?') or into one line per paragraph (method 2, up to an empty line).
#pragma once

#include <cstdint>

#include "platform/byte_masks.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

struct ContractionSettings {
  // The key of the chosen method, '1' or '2'; after a cancelled choice the key that cancelled it
  // ('0' or ESC), which leaves every file of the run untouched.
  uint8_t ContractionMethod = 0;
  bool KeepSpaces = false;  // the spaces at the end of a joined line are kept
  bool Chosen() const { return ContractionMethod == '1' || ContractionMethod == '2'; }
};

// Asks for the method and, unless the choice is cancelled, whether spaces are kept (after a
// cancelled choice the earlier answer on spaces stays).
ContractionSettings AskContractionSettings(const ContractionSettings& last);

// Only for a chosen method.
void ContractLines(TextReader& in, TextWriter& out, const ContractionSettings& settings);  // 'O'
// The same, the bytes looked at with the vectors given where the processor has them (a test runs
// each way).
void ContractLinesWith(MaskVectors vectors, TextReader& in, TextWriter& out, const ContractionSettings& settings);

}  // namespace zorva
