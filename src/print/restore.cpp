#include "print/restore.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/name_field.h"
#include "console/tones.h"
#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/file_copies.h"
#include "platform/file_names.h"
#include "platform/file_replacement.h"
#include "platform/key_names.h"
#include "platform/text.h"
#include "print/viewer.h"

namespace zorva {
namespace {

constexpr int kTypedNameCapacity = 200;

void AskQuestion(const std::string& target, const std::string& source) {
  WriteMarkup("Sostituisco \"^C15" + NameForScreen(target) + "^C11\" con \"^C15" + NameForScreen(source) +
              "^C11\" ?%n" +
              "  Premi: [^C10S^C11]ì, [^C10N^C11]o, [^C10T^C11]utti, "_dos +
              "[^C10V^C11]edi bak, [^C10D^C11]a altro file -> ");
}

// ESC and the letters of the question; every other key is ignored.
constexpr CharSet kAnswers = {kEscape, 'D', 'N', 'S', 'T', 'V'};

uint8_t ReadAnswer() {
  uint8_t key;
  do {
    key = ReadKeyPairUpper().character;
  } while (!kAnswers.Has(key));
  return key;
}

void ShowSource(const std::string& source) {
  WriteMarkup("^C14V^C11edi Bak%n");
  ShowFileContent(source, false);
}

// The current source is proposed; the answer keeps the case it was typed in.
void EditSourceName(std::string& source) {
  EditName(source, false, kTypedNameCapacity);
  WriteMarkup("^C11");
}

// Asks until the name is empty or names an existing file.
void AskOtherSource(std::string& source) {
  WriteMarkup(
      "^C11Da ^C14a^C13ltro^C11 file%n  Dammi il ^C13nuovo^C11 nome di file (^C10nulla^C11 per uscire): "
      "%n  > ^C14");
  EditSourceName(source);
  while (!source.empty() && !FileExists(source)) {
    WriteMarkup("^C12Il file \"^C10" + NameForScreen(source) + "^C12\" non esiste!^C11%n" +
                "  Dammi il ^C13un altro^C11 nome di file (^C10nulla^C11 per uscire): %n  > ^C14");
    EditSourceName(source);
  }
}

// What the question came to.
struct RestoreAnswer {
  bool restore = false;   // S or T
  bool ask_again = true;  // false after T: the further files of a /Globale pass are not asked
  std::string source;     // as finally chosen
};

// Asks whether `target` gets the content of `source`, which the user may look at or change first.
RestoreAnswer AskRestore(const std::string& target, std::string source) {
  for (;;) {
    AskQuestion(target, source);
    const uint8_t key = ReadAnswer();
    ToneClick();
    switch (key) {
      case 'S':
      case 'T':
        return {true, key != 'T', source};
      case 'V':
        ShowSource(source);
        break;
      case 'D':
        AskOtherSource(source);
        break;
      default:
        WriteMarkup("^C14N^C11o%n");
        return {false, true, source};
    }
  }
}

// The copy goes through a new file put in place by rename: a source that cannot be read,
// or a disk that fills up, leaves the file exactly as it was.
void RestoreFrom(const std::string& source, const std::string& target) {
  if (source.empty()) {
    WriteMarkup("^C12Nulla è stato ripristinato^C11: non c'è un file da cui copiare.%n"_dos);
    return;
  }
  if (const int error = CopyFileKeepTime(source, target, AtLink::kFollowLink)) {
    ReportFileError("Ripristino non riuscito dal file"_dos, source, error, "Il file resta com'era.");
  }
}

}  // namespace

// The question is the file's own, asked again for every file until T answers it for the rest of
// the pass; the menu sets AskSettings again for the next pass.
void RestoreFromBackup() {
  // BackupNameOf knows which of two files sharing one backup name keeps which backup.
  std::string source = BackupNameOf(CurrentFile);
  WriteMarkup("^C11    \"^C10" + NameForScreen(CurrentFile) + "^C11\" <== \"^C10" + NameForScreen(source) +
              "^C11\"%n");
  if (AskSettings) {
    const RestoreAnswer answer = AskRestore(CurrentFile, source);
    AskSettings = answer.ask_again;
    if (!answer.restore) return;
    source = answer.source;
  }
  WriteMarkup("^C14S^C11ì%n"_dos);
  RestoreFrom(source, CurrentFile);
}

}  // namespace zorva
