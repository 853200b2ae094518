// The files a pattern selects, and the backups made of them in this run: what the driver's file
// loop and the operations that must know every file of a /Globale run (a report never written
// over one of them) both see.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zorva {

// True for a name that can be opened for reading and writing (false for an empty name).
bool FileExists(std::string_view name);

// True when the entry may be worked on: a writable ordinary file.
inline bool PassesAttributeTest(uint8_t attribute) { return attribute == 0x20; }
bool IsBackupName(std::string_view name);

// The backup of a file: its directory and name with ".BAK". When another file of this run already
// keeps its backup under that name (A.TXT and A.DOC), the extension is kept too ("A.DOC.BAK"), so
// that no file is ever given another file's content back.
std::string BackupNameOf(std::string_view file);
// Notes that `backup` now holds the content of `file`.
void RecordBackup(std::string_view backup, std::string_view file);

// Why a name without wildcards selects no file, as an errno-style cause: it does not exist, is no
// file, cannot be written, is hidden (kHiddenName), or is too long. 0 when the name holds a
// wildcard (a pattern may simply match nothing), when the selection would take the file, and for
// a backup or a work file, which the selection leaves out by its own rule.
int WhyNameSelectsNothing(std::string_view pattern);

// Visits the files FilePattern selects, in name order, searching the directory as it goes: a
// backup file is handed to on_backup(name) and skipped; any other file becomes CurrentFile and is
// handed to on_file(name), which returns false to stop. Returns the number of files handed on.
int ForEachSelectedFile(const std::function<void(const std::string&)>& on_backup,
                        const std::function<bool(const std::string&)>& on_file);

void ResetSelectedFiles();

}  // namespace zorva
