// Menu key 'Z': every line is re-cut so that no written line is longer than MaxLineWidth. A line
// that grows too long is broken at its last space, a word longer than the width is cut hard, and
// lines are never joined.
#pragma once

#include <cstdint>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

struct LineWidthSettings {
  uint8_t MaxLineWidth = 80;  // 1-255
  bool KeepSpaces = false;    // the spaces where a line is cut go on with the next line
};

// Asks for the width (80 proposed whatever was answered before, 0 refused) and whether spaces are
// kept.
LineWidthSettings AskLineWidthSettings(const LineWidthSettings& last);

void WrapLines(TextReader& in, TextWriter& out, const LineWidthSettings& settings);  // 'Z'

}  // namespace zorva
