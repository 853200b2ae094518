// The print preview: the formatted text shown as printed sheets, one text row a screen row, with a
// margin that labels the rows and a ruler row at each page end, moved with the cursor keys. It
// only reads the formatted text and sends nothing anywhere.
#pragma once

#include <cstdint>

#include "print/page_formatter.h"
#include "print/print_settings.h"

namespace zorva {

// The window's top row and its first sheet column; columns 1-8 of a sheet are its margin.
struct PreviewPositionRecord {
  uint64_t page = 1;
  uint64_t row = 1;  // within the page; with continuous form within the whole text
  uint64_t left = 1;
};

// What the window moves over.
struct PreviewSheet {
  uint64_t rows_per_page = 0;  // 0: continuous form
  uint64_t width = 0;          // sheet columns after the margin
  uint64_t row_count = 0;
  uint64_t page_count = 0;
};

PreviewSheet SheetOf(const PrintSettingsRecord& settings, const FormatResultRecord& format);

// Moves the window as the extended key with scan code `scan` asks; false, the window unmoved,
// for a key the preview does not take.
bool ApplyPreviewKey(PreviewPositionRecord& at, const PreviewSheet& sheet, uint8_t scan);

// Shows the formatted text "$ZORVA$1.TMP" until ESC, starting at page 1, row 1, column 1.
void PreviewPages(const PrintSettingsRecord& settings, const FormatResultRecord& format);

}  // namespace zorva
