/*
 * Decides whether a report's destination would fall on a file in use, and words the refusal. The
 * check goes from cheap to costly: the name alone, then the current file, then a directory search
 * over the files of a global run. That search works through the shared CurrentFile.
 */
#include "frame/report_name.h"

#include "console/markup.h"
#include "platform/dos_text.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/work_files.h"
#include "platform/devices.h"
#include "platform/file_names.h"
#include "platform/machine.h"
#include "platform/host_paths.h"
#include "platform/text.h"

namespace zorva {

std::string ReportName;

void ResetReportName() { ReportName.clear(); }

namespace {

bool IsFileOrItsBackup(std::string_view name, std::string_view file) {
  return SameFile(name, file) || SameFile(name, BackupNameOf(file));
}

}  // namespace

bool NamesFileInUse(std::string_view name) {
  if (name.empty() || IsDeviceName(name)) return false;
  const PathParts parts = SplitPath(name);
  if (IsWorkFileName(parts.name + parts.extension)) return true;
  if (!CurrentFile.empty() && IsFileOrItsBackup(name, CurrentFile)) return true;
  // Without global mode and a pattern, the current file tested above is the only one to compare.
  if (!GlobalMode || FilePattern.empty()) return false;
  // The search sets CurrentFile as it goes; it is put back afterwards.
  const std::string current = CurrentFile;
  bool in_use = false;
  ForEachSelectedFile([](const std::string&) {},
                      [&](const std::string&) {
                        // Returning false stops the search at the first match, so a later file
                        // cannot overwrite the result.
                        in_use = IsFileOrItsBackup(name, CurrentFile);
                        return !in_use;
                      });
  CurrentFile = current;
  return in_use;
}

void WarnFileInUse(std::string_view name) {
  const std::string in_use = "\" è in uso (testo, copia di sicurezza o file di lavoro): scegli un altro nome."_dos;
  const std::string shown = NameForScreen(name);
  LogError("Il file \"" + shown + in_use);
  WriteMarkup("^C12Il file \"^C10");
  // Written apart from the markup strings, so a '^' in the name never becomes part of one.
  WritePlain(shown);
  WriteMarkup("^C12" + in_use + "^C11%n");
}

}  // namespace zorva
