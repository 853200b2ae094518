#include "control/selection.h"

#include <map>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "control/file_errors.h"
#include "control/menu.h"
#include "control/start.h"
#include "control/work_files.h"
#include "platform/dos_text.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace zorva {

std::string FilePattern;
std::string CurrentFile;
uint8_t QuitState = 0;

namespace {

// Backup names claimed in this run, each with the file (as on disk) whose backup it holds.
std::map<std::string, std::string> g_backup_owners;

std::string Canonical(std::string_view name) { return HostPath(name); }

// The first parameter that is not an option is the pattern; a word that starts with '/' is an
// option unless it holds a second '/' (then it is an absolute path).
bool IsPatternParameter(const std::string& word) {
  if (word == "?") return false;
  if (word.empty()) return false;
  if (word[0] != '/') return true;
  return word.find('/', 1) != std::string::npos;
}

}  // namespace

void ResetSelectionState() {
  FilePattern.clear();
  CurrentFile.clear();
  QuitState = 0;
  g_backup_owners.clear();
}

bool FileExists(std::string_view name) { return CanOpenReadWrite(name); }

bool IsBackupName(std::string_view name) { return UpperAsciiCopy(name).find(".BAK") != std::string::npos; }

std::string BackupNameOf(std::string_view file) {
  const PathParts parts = SplitPath(file);
  const std::string plain = parts.directory + parts.name + ".BAK";
  const std::string owner = Canonical(file);
  const auto it = g_backup_owners.find(Canonical(plain));
  if (it == g_backup_owners.end() || it->second == owner) return plain;
  return parts.directory + parts.name + parts.extension + ".BAK";
}

void GetFilePattern() {
  const auto& params = TheMachine().parameters;
  FilePattern.clear();
  for (size_t i = 1; i < params.size() && FilePattern.empty(); ++i) {
    if (IsPatternParameter(params[i])) FilePattern = params[i];
  }
  if (!FilePattern.empty()) {
    UpperAscii(FilePattern);
    WriteMarkup("Nomi dei file di ^C03testo^C07: ^C14" + FilePattern + "%n");
  } else {
    WriteMarkup(
        "   (digitare \"^C03zorva ?^C07\" per la sintassi di lancio)%nDammi i nomi dei file di "
        "^C03testo^C07 (anche con \"^C03*^C07\" o \"^C03?^C07\"): ^C14");
    LineEditor(FilePattern, true, EditableChars, 200, WidthToEdge(), 0, 0);
    if (FilePattern.empty()) ShowUsage();
    UpperAscii(FilePattern);
  }
  SetTextColour(7);
}

void RunFiles() {
  QuitState = 0;
  if (GlobalMode) {
    MenuSession();
  } else {
    FileLoop();
  }
}

void RequireCurrentFile() {
  if (FileExists(CurrentFile)) return;
  WritePlain("!!! ERRORE !!! Non Esiste il File \"" + CurrentFile + "\"");
  WriteLineEnd();
  throw ProgramEnd{2};
}

void MakeBackup() {
  Screen& screen = TheMachine().screen;
  if (screen.Row() >= 22) {
    WriteLineEnd();
  } else {
    screen.MoveTo(3, 24);
  }
  WriteMarkup("^C11Creando il file ^C13");
  const std::string backup = BackupNameOf(CurrentFile);
  WriteMarkup(backup.substr(0, backup.size() - 4) + "^C12.BAK^C11");
  if (const int error = CopyFileKeepTime(CurrentFile, backup)) {
    ReportFileError("Non ho potuto creare la copia di sicurezza"_dos, backup, error,
                    "Il file non ha copia di sicurezza!"_dos);
    WaitForKey();
  } else {
    g_backup_owners[Canonical(backup)] = Canonical(CurrentFile);
  }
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
    CurrentFile = directory + entry.name;
    ++count;
    if (!on_file(entry.name)) break;
  }
  return count;
}

void MenuSession() {
  if (GlobalMode) {
    const int count = ForEachSelectedFile(
        [](const std::string& name) { WriteMarkup("^C14Non posso creare il file .BAK di \"^C10" + name + "^C14\" !%n"); },
        [](const std::string&) {
          SetTextColour(15);
          RemoveLeftoversBeside(CurrentFile);
          MakeBackup();
          return true;
        });
    if (count == 0) {
      WritePlain("0 File Usati.");
      WriteLineEnd();
      return;
    }
  } else {
    RequireCurrentFile();
    RemoveLeftoversBeside(CurrentFile);
    MakeBackup();
  }
  while (QuitState == 0) MenuPass();
  if (GlobalMode) TheMachine().screen.Reset();
}

void FileLoop() {
  const int count = ForEachSelectedFile(
      [](const std::string& name) {
        SetTextColour(12);
        ShowWarning("NON POSSO MODIFICARE IL FILE DI BACK-UP \"" + name + "\" !");
      },
      [](const std::string&) {
        QuitState = 0;
        MenuSession();
        return QuitState != 2;
      });
  if (count > 0) TheMachine().screen.Reset();
  WritePlain(count == 1 ? std::string("1 file usato.") : std::to_string(count) + " file usati.");
  WriteLineEnd();
}

}  // namespace zorva
