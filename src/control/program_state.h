// Every global of the program back to its start value (program start and tests), and the removal
// of work files when the program ends in the middle of an operation.
#pragma once

namespace zorva {

void ResetProgramState();
void CleanUpWorkFiles();

}  // namespace zorva
