// The state of the run that operations read: the program's directory and options, the chosen
// files, and the menu's flags. The driver sets them; the operations only read them, except the two
// menu flags an operation may answer to (AskSettings, LastKey).
#pragma once

#include <string>

namespace zorva {

extern std::string ProgramDir;  // directory of the running program, with a trailing '/'
extern bool PrintOnly;
extern bool GlobalMode;

// Names are held whole, whatever their length: a prefix of a name would name another file.
extern std::string FilePattern;  // upper-cased, never empty once chosen
extern std::string CurrentFile;  // directory of the pattern + the name found on disk

// Set by the menu before each menu choice: the operation's settings are to be asked for. The menu
// clears it when it calls the operation's dialog (an operation that asks on its own terms, as the
// print and the restore do, clears it itself), so that a /Globale run asks once for all its files.
extern bool AskSettings;
// The last key read at a pause of an operation; the menu's closing pause sets it too.
extern char LastKey;

void ResetRunState();

}  // namespace zorva
