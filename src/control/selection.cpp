#include "control/selection.h"

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/name_field.h"
#include "console/prompts.h"
#include "frame/current_form.h"
#include "frame/file_errors.h"
#include "control/menu.h"
#include "control/start.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/work_files.h"
#include "platform/copy_under_way.h"
#include "platform/dos_text.h"
#include "platform/file_copies.h"
#include "platform/file_names.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/text.h"

namespace zorva {

uint8_t QuitState = 0;

namespace {

// The first parameter that is not an option is the pattern; a word that starts with '/' is an
// option unless it holds a second '/' (then it is an absolute path).
bool IsPatternParameter(const std::string& word) {
  if (word == "?") return false;
  if (word.empty()) return false;
  if (word[0] != '/') return true;
  return word.find('/', 1) != std::string::npos;
}

// A name without wildcards that selected no file is the one file the user wants: says why it
// cannot be used, in the colours found. True when it said so.
bool ToldWhyTheNameSelectsNothing() {
  const int error = WhyNameSelectsNothing(FilePattern);
  if (error == 0) return false;
  Screen& screen = TheMachine().screen;
  const uint8_t saved = screen.Attribute();
  ReportFileError("Non posso usare il file"_dos, FilePattern, error);
  screen.SetAttribute(saved);
  return true;
}

// Writes the count of files used, the program's last lines. A run that used none because the file
// named cannot be used tells why first, and ends the program with exit code 2 after the count.
void WriteCount(int count, std::string_view count_line) {
  TheMachine().screen.MarkLastLines();
  const bool unusable = count == 0 && ToldWhyTheNameSelectsNothing();
  WritePlain(count_line);
  WriteLineEnd();
  if (unusable) throw ProgramEnd{kExitFileNotOpened};
}

}  // namespace

void ResetSelectionState() { QuitState = 0; }

void GetFilePattern() {
  const auto& params = TheMachine().parameters;
  FilePattern.clear();
  bool options_ended = false;
  for (size_t i = 1; i < params.size() && FilePattern.empty(); ++i) {
    if (params[i] == kEndOfOptions && !options_ended) {
      options_ended = true;
    } else if (params[i] == kDosOption && !options_ended) {
      continue;
    } else if (IsPatternParameter(params[i])) {
      FilePattern = params[i];
    }
  }
  if (!FilePattern.empty()) {
    UpperAscii(FilePattern);
    WriteMarkup("Nomi dei file di ^C03testo^C07: ^C14" + NameForScreen(FilePattern) + "%n");
  } else {
    WriteMarkup(
        "   (digitare \"^C03zorva ?^C07\" per la sintassi di lancio)%nDammi i nomi dei file di "
        "^C03testo^C07 (anche con \"^C03*^C07\" o \"^C03?^C07\"): ^C14");
    EditName(FilePattern, true, 200);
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
  const std::string error = "!!! ERRORE !!! Non Esiste il File \"" + NameForScreen(CurrentFile) + "\"";
  LogError(error);
  TheMachine().screen.MarkLastLines();
  WritePlain(error);
  WriteLineEnd();
  throw ProgramEnd{kExitFileNotOpened};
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
  WriteMarkup(NameForScreen(backup.substr(0, backup.size() - 4)) + "^C12.BAK^C11");
  const auto report_failure = [backup](int error) {
    ReportFileError("Non ho potuto creare la copia di sicurezza"_dos, backup, error,
                    "Il file non ha copia di sicurezza!"_dos);
    WaitForKey();
  };
  // Where a person watches the screen, the notice (with the copy's progress) stays until the
  // backup is in place, and the menu comes after it. A script sees nothing until its keys have
  // acted: the bytes are copied behind its first operation, which puts nothing in place before
  // the copy is (see copy_under_way.h). With /Globale the directory search goes on to the next
  // file at once: the backup is in place first, so that the search meets it as always.
  if (const int error = StartCopyKeepTime(CurrentFile, backup, report_failure)) {
    report_failure(error);
    return;
  }
  RecordBackup(backup, CurrentFile);
  if (ScreenWatched() || GlobalMode) {
    CurrentForm();  // which the menu shows: learnt while the copy reads the same text
    FinishCopyUnderWay();
  }
}

void MenuSession() {
  if (GlobalMode) {
    const int count = ForEachSelectedFile(
        [](const std::string& name) {
          WriteErrorMarkup("^C14Non posso creare il file .BAK di \"^C10" + NameForScreen(name) + "^C14\" !%n");
        },
        [](const std::string&) {
          SetTextColour(15);
          RemoveLeftoversBeside(CurrentFile);
          MakeBackup();
          return true;
        });
    if (count == 0) {
      WriteCount(0, "0 File Usati.");
      return;
    }
  } else {
    RequireCurrentFile();
    RemoveLeftoversBeside(CurrentFile);
    MakeBackup();
  }
  while (QuitState == 0) MenuPass();
  FinishCopyUnderWay();  // a file is left with its backup in place
  if (GlobalMode) TheMachine().screen.Reset();
}

void FileLoop() {
  const int count = ForEachSelectedFile(
      [](const std::string& name) {
        SetTextColour(12);
        ShowWarning("NON POSSO MODIFICARE IL FILE DI BACK-UP \"" + NameForScreen(name) + "\" !");
      },
      [](const std::string&) {
        QuitState = 0;
        MenuSession();
        return QuitState != 2;
      });
  if (count > 0) TheMachine().screen.Reset();
  WriteCount(count, count == 1 ? std::string("1 file usato.") : std::to_string(count) + " file usati.");
}

}  // namespace zorva
