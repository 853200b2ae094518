// Menu keys 'U', 'Y', '9' and 'D': runs of one byte value squeezed into one byte, tabs replaced
// by spaces, and lines that repeat the line before them removed.
#pragma once

#include <cstdint>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// Every run of b, wherever it stands, becomes one b; every other byte, line ends included, is
// copied as it is.
void SqueezeRuns(TextReader& in, TextWriter& out, uint8_t b);
void SqueezeCarriageReturns(TextReader& in, TextWriter& out);  // 'U'
void SqueezeSpaces(TextReader& in, TextWriter& out);           // 'Y'

struct TabSettings {
  uint8_t TabSpaces = 0;  // spaces that replace one tab (0-255)
};
// Asks for the number of spaces, 8 proposed.
TabSettings AskTabSettings(const TabSettings& last);
// '9': each tab becomes TabSpaces spaces, whatever its column.
void ExpandTabs(TextReader& in, TextWriter& out, const TabSettings& settings);

// 'D': of a run of equal successive lines only the first stays. Lines are compared whole,
// however long, byte for byte.
void RemoveRepeatedLines(TextReader& in, TextWriter& out);

}  // namespace zorva
