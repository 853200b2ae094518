// The few print settings the formatter tests vary, as one value, and the settings they make.
#pragma once

#include <cstdint>

#include "print/print_settings.h"

namespace zorva::testing {

struct Layout {
  uint16_t rows_per_page = 0;
  uint16_t width = 0;
  uint8_t lone_lines = 0;
  bool numbers = false;
  bool keep_spaces = false;
};

inline PrintSettingsRecord SettingsOf(const Layout& layout) {
  PrintSettingsRecord settings;
  settings.RowsPerPage = layout.rows_per_page;
  settings.CharsPerLine = layout.width;
  settings.LoneLines = layout.lone_lines;
  settings.NumberPages = layout.numbers;
  settings.CutKeepsSpaces = layout.keep_spaces;
  return settings;
}

}  // namespace zorva::testing
