/*
 * Defines the run's shared variables and one function that puts each of them back to its starting
 * value.
 */
#include "frame/run_state.h"

namespace zorva {

std::string ProgramDir;
bool PrintOnly = false;
bool GlobalMode = false;
std::string FilePattern;
std::string CurrentFile;
bool AskSettings = false;
char LastKey = 0;

void ResetRunState() {
  ProgramDir.clear();
  PrintOnly = false;
  GlobalMode = false;
  FilePattern.clear();
  CurrentFile.clear();
  AskSettings = false;
  LastKey = 0;
}

}  // namespace zorva
