// The file pattern, the selection of files and their backups, and the file run.
#pragma once

#include <cstdint>

namespace zorva {

extern uint8_t QuitState;  // 0 go on with this file, 1 finished with it, 2 finished with all

void GetFilePattern();
void RunFiles();
void FileLoop();
void MenuSession();
void MakeBackup();
void RequireCurrentFile();

void ResetSelectionState();

}  // namespace zorva
