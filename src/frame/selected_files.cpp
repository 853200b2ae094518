/*
 * Walks the files that FilePattern matches and names their backups. Both the walk and the naming
 * lean on shared state: the walk leaves each file it hands on in CurrentFile, and the name of a
 * backup depends on what RecordBackup has noted so far.
 */
#include "frame/selected_files.h"

#include <map>

#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "frame/work_files.h"
#include "platform/dir_search.h"
#include "platform/file_kinds.h"
#include "platform/host_paths.h"
#include "platform/text.h"

namespace zorva {
namespace {

// Backup names claimed in this run, each with the file (as on disk) whose backup it holds.
std::map<std::string, std::string> g_backup_owners;

std::string Canonical(std::string_view name) { return HostPath(name); }

}  // namespace

bool FileExists(std::string_view name) { return CanOpenReadWrite(name); }

// The mark may stand anywhere in the name, so "A.BAK.TXT" counts as well as "a.bak".
bool IsBackupName(std::string_view name) { return UpperAsciiCopy(name).find(".BAK") != std::string::npos; }

std::string BackupNameOf(std::string_view file) {
  const PathParts parts = SplitPath(file);
  const std::string plain = parts.directory + parts.name + ".BAK";
  const std::string owner = Canonical(file);
  const auto it = g_backup_owners.find(Canonical(plain));
  // A file that already owns the plain name gets it again, so repeated calls agree.
  if (it == g_backup_owners.end() || it->second == owner) return plain;
  return parts.directory + parts.name + parts.extension + ".BAK";
}

void RecordBackup(std::string_view backup, std::string_view file) { g_backup_owners[Canonical(backup)] = Canonical(file); }

int WhyNameSelectsNothing(std::string_view pattern) {
  if (pattern.find_first_of("*?") != std::string_view::npos) return 0;
  if (const int error = WritableFileError(pattern)) return error;
  const PathParts parts = SplitPath(pattern);
  const std::string name = parts.name + parts.extension;
  if (IsBackupName(name) || IsWorkFileName(name)) return 0;
  // An empty name is harmless here: its name[0] is the null character, which gives 0.
  return name[0] == '.' ? kHiddenName : 0;
}

int ForEachSelectedFile(const std::function<void(const std::string&)>& on_backup,
                        const std::function<bool(const std::string&)>& on_file) {
  const std::string directory = SplitPath(FilePattern).directory;
  int count = 0;
  DirSearch search(FilePattern);
  DirEntry entry;
  while (search.Next(entry)) {
    if (!PassesAttributeTest(entry.attribute) || IsWorkFileName(entry.name)) continue;
    if (IsBackupName(entry.name)) {
      on_backup(entry.name);
      continue;
    }
    // Stays set after the loop, so a caller that needs the old value must save it.
    CurrentFile = directory + entry.name;
    // Counted before the call, so the file that stops the loop is included.
    ++count;
    if (!on_file(entry.name)) break;
  }
  return count;
}

void ResetSelectedFiles() { g_backup_owners.clear(); }

}  // namespace zorva
