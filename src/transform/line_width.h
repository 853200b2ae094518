// Menu key 'Z': every line is re-cut so that no written line is longer than MaxLineWidth. A line
// that grows too long is broken at its last space, a word longer than the width is cut hard, and
// lines are never joined.
#pragma once

#include <cstdint>

namespace zorva {

// The greatest line width, 1-255; proposed as 80 whenever it is asked.
extern uint8_t MaxLineWidth;
// Whether spaces are kept where lines are cut ('Z') or joined ('O'): each of the two operations
// asks for it before using it.
extern bool KeepSpaces;

void WrapLines();  // 'Z'

void ResetLineWidthState();

}  // namespace zorva
