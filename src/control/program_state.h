// Every global of the program back to its start value (program start and tests), the removal of
// work files when the program ends in the middle of an operation, and the way out of an operation
// that ran out of memory.
#pragma once

namespace zorva {

void ResetProgramState();
void CleanUpWorkFiles();

// After an operation ran out of memory: what it was writing is dropped (the file keeps its old
// content), the lists it built are freed, and the user is told.
void EndOperationOutOfMemory();

}  // namespace zorva
