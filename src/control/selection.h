// The file pattern, the selection of files and their backups, and the file run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zorva {

// Names are held whole, whatever their length: a prefix of a name would name another file.
extern std::string FilePattern;  // upper-cased, never empty once chosen
extern std::string CurrentFile;  // directory of the pattern + the name found on disk
extern uint8_t QuitState;        // 0 go on with this file, 1 finished with it, 2 finished with all

void GetFilePattern();
void RunFiles();
void FileLoop();
void MenuSession();
void MakeBackup();
void RequireCurrentFile();

// True for a name that can be opened for reading and writing (false for an empty name).
bool FileExists(std::string_view name);

// The backup of a file: its directory and name with ".BAK". When another file of this run already
// keeps its backup under that name (A.TXT and A.DOC), the extension is kept too ("A.DOC.BAK"), so
// that no file is ever given another file's content back.
std::string BackupNameOf(std::string_view file);

// True when the entry may be worked on: a writable ordinary file.
inline bool PassesAttributeTest(uint8_t attribute) { return attribute == 0x20; }
bool IsBackupName(std::string_view name);

// Visits the files the pattern selects, in name order, searching the directory as it goes: a
// backup file is handed to on_backup(name) and skipped; any other file becomes CurrentFile and is
// handed to on_file(name), which returns false to stop. Returns the number of files handed on.
int ForEachSelectedFile(const std::function<void(const std::string&)>& on_backup,
                        const std::function<bool(const std::string&)>& on_file);

void ResetSelectionState();

}  // namespace zorva
