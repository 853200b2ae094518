/*
 * Turns an error code into a message for the user. ErrorCause picks the words, and ReportFileError
 * joins them with the failed action and the file name, logs the sentence and draws it in colour.
 * Reporting ends nothing: the caller decides whether to go on, stop or wait for a key.
 */
#include "frame/file_errors.h"

#include <cerrno>

#include "console/markup.h"
#include "platform/dos_text.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"
#include "platform/machine.h"

namespace zorva {

// One switch serves errno values and the program's own codes; errno values are positive, so
// kHiddenName, -2, cannot collide with them.
std::string ErrorCause(int error) {
  switch (error) {
    case kNotAFile: return "non è un file ma una pipe, un socket o simili"_dos;
    case kHiddenName: return "è un file nascosto (il nome comincia con un punto)"_dos;
    case ENOSPC: return "disco pieno"_dos;
    case EDQUOT: return "spazio su disco esaurito"_dos;
    case EACCES:
    case EPERM: return "accesso negato"_dos;
    case EROFS: return "disco protetto da scrittura"_dos;
    case ENOENT: return "file inesistente"_dos;
    case EISDIR: return "è una directory"_dos;
    case ENOTDIR: return "una parte del percorso non è una directory"_dos;
    case EEXIST: return "al suo posto c'è già un altro file"_dos;
    case ELOOP: return "troppi collegamenti simbolici nel percorso"_dos;
    case EIO: return "errore di lettura o scrittura"_dos;
    case ENODEV:
    case ENXIO: return "dispositivo non disponibile"_dos;
    case EBUSY:
    case ETXTBSY: return "il file è in uso"_dos;
    case EPIPE: return "il dispositivo ha chiuso il collegamento"_dos;
    case ETIMEDOUT: return "il dispositivo non risponde"_dos;
    case EFBIG: return "file troppo grande (limite di dimensione superato)"_dos;
    case ENAMETOOLONG: return "nome troppo lungo"_dos;
    case EMFILE:
    case ENFILE: return "troppi file aperti"_dos;
    case ENOMEM: return "memoria esaurita"_dos;
    case EMLINK: return "troppi collegamenti al file"_dos;
    case EINTR:
    case EAGAIN: return "operazione interrotta"_dos;
    // The number is kept so that an unlisted code can still be looked up: 95 ends in "(codice
    // 95)".
    default: return "errore imprevisto del sistema (codice "_dos + std::to_string(error) + ")";
  }
}

void ReportFileError(std::string_view what, std::string_view name, int error, std::string_view outcome) {
  const std::string problem =
      "!!! ERRORE !!! " + std::string(what) + " \"" + NameForScreen(name) + "\": " + ErrorCause(error) + ".";
  LogError(outcome.empty() ? problem : problem + " " + std::string(outcome));
  Screen& screen = TheMachine().screen;
  // A cursor in mid-line gets a line end first; at column 1 none is written, so no empty line
  // appears.
  if (screen.Column() != 1) WriteLineEnd();
  SetTextColour(12);
  WritePlain(problem);
  if (!outcome.empty()) {
    SetTextColour(15);
    WritePlain(" ");
    WritePlain(outcome);
  }
  WriteLineEnd();
  // White stays set on return, with or without an outcome; a caller that needs the former colour
  // saves it, as ToldWhyTheNameSelectsNothing does.
  SetTextColour(15);
}

}  // namespace zorva
