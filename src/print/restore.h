// Menu key 'A': the current file gets back the content it had when it was selected, from its
// backup (or from another file the user names), after a question unless "T" answered it already.
#pragma once

namespace zorva {

// Restores CurrentFile from its backup. While AskSettings is set, asks first: S yes, N or ESC
// no, T yes and no more questions in this /Globale pass, V shows the backup, D names another
// source. The file takes the source's content and its date and time; when the source cannot be
// read the file stays exactly as it was and the user is told.
void RestoreFromBackup();

}  // namespace zorva
