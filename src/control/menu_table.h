// The menu's one table: every row of the menu as it is drawn, and for each operation the dialog
// that asks its settings and the function that runs it. A newcomer finds any operation from its
// key here; the menu is drawn from this table and dispatches through it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zorva {

struct MenuEntry {
  uint8_t key;  // 0 for a heading or separator row, kEscape for ESC
  std::string_view label;  // UTF-8, shown through the code page 437 conversion
  uint8_t column;
  uint8_t row;
  uint8_t colour;
  // Asks the operation's settings and keeps them for the menu choice; called once per choice,
  // before the first file, while AskSettings is set. Null for an operation that asks nothing, or
  // that asks on its own terms.
  void (*ask)() = nullptr;
  // Runs the operation on CurrentFile with the settings kept. Null for headings and ESC.
  void (*run)() = nullptr;
};

std::span<const MenuEntry> MenuTable();

// The row of a key that chooses something (an operation or ESC), or nullptr.
const MenuEntry* FindMenuEntry(uint8_t key);

// The answers kept between menu passes back to their start values.
void ResetOperationSettings();

}  // namespace zorva
