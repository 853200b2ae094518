// Menu keys 'U', 'Y', '9' and 'D': runs of one byte value squeezed into one byte, tabs replaced
// by spaces, and lines that repeat the line before them removed.
#pragma once

#include <cstdint>

namespace zorva {

// Spaces that replace one tab (0-255).
extern uint8_t TabSpaces;

// Every run of b, wherever it stands, becomes one b; every other byte, line ends included, is
// copied as it is. 'U' squeezes carriage returns (13), 'Y' spaces (32).
void SqueezeRuns(uint8_t b);
// '9': each tab becomes TabSpaces spaces, whatever its column.
void ExpandTabs();
// 'D': of a run of equal successive lines only the first stays. Lines are compared whole,
// however long, byte for byte.
void RemoveRepeatedLines();

void ResetSqueezeTabsRepeatsState();

}  // namespace zorva
