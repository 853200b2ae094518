// The operations menu: one pass draws it, reads the key of an operation, runs it on the current
// file (or on every file of a /Globale run) and pauses; ESC asks whether to finish.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorva {

extern uint8_t ChosenKey;

void MenuPass();
void DrawMenu(bool show_all);
void DrawSwitchLine();
// Runs the operation of ChosenKey on CurrentFile, asking its settings first while AskSettings is
// set; a key without an operation does nothing.
void RunOperation();
void ShowInfo();

void ResetMenuState();

}  // namespace zorva
