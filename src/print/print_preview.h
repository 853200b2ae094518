// The print preview: the formatted text shown as printed sheets, one text row a screen row, with a
// margin that labels the rows and a ruler row at each page end, moved with the cursor keys. It
// only reads the formatted text and sends nothing anywhere.
#pragma once

#include <cstdint>

namespace zorva {

// The window's top row and its first sheet column; columns 1-8 of a sheet are its margin.
struct PreviewPositionRecord {
  uint64_t page = 1;
  uint64_t row = 1;  // within the page; with continuous form within the whole text
  uint64_t left = 1;
};

extern PreviewPositionRecord PreviewPosition;

// Shows the formatted text "$ZORVA$1.TMP" until ESC, starting at page 1, row 1, column 1.
void PreviewPages();

// Moves the window's top row by `delta` rows, never before the first row nor past the last.
void MovePreview(int64_t delta);

void ResetPreviewPosition();

}  // namespace zorva
