// The operations menu: one pass draws it, reads the key of an operation, runs it on the current
// file (or on every file of a /Globale run) and pauses; ESC asks whether to finish.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorva {

struct MenuEntry {
  uint8_t key;  // 0 for a heading or separator row, 27 for ESC
  std::string_view label;
  uint8_t column;
  uint8_t row;
  uint8_t colour;
};

extern uint8_t ChosenKey;

void MenuPass();
void DrawMenu(bool show_all);
void DrawSwitchLine();
// Runs the operation of ChosenKey on CurrentFile; a key without an operation does nothing.
void RunOperation();
void ShowInfo();

void ResetMenuState();

}  // namespace zorva
