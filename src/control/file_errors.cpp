/*
 * Tells the user that a file operation failed, turning the system's error number into a short
 * Italian cause. The report reads: what failed, the quoted name, the cause, and optionally what
 * became of the work.
 */
#include "control/file_errors.h"

#include <cerrno>

#include "console/markup.h"
#include "platform/dos_text.h"
#include "platform/machine.h"

namespace zorva {

// A number without a case of its own is still shown: 24 gives "errore n. 24".
std::string ErrorCause(int error) {
  switch (error) {
    case ENOSPC: return "disco pieno"_dos;
    case EDQUOT: return "spazio su disco esaurito"_dos;
    case EACCES:
    case EPERM: return "accesso negato"_dos;
    case EROFS: return "disco protetto da scrittura"_dos;
    case ENOENT: return "file inesistente"_dos;
    case EISDIR: return "è una directory"_dos;
    case EIO: return "errore di lettura o scrittura"_dos;
    case ENODEV:
    case ENXIO: return "dispositivo non disponibile"_dos;
    case EPIPE: return "il dispositivo ha chiuso il collegamento"_dos;
    case ETIMEDOUT: return "il dispositivo non risponde"_dos;
    case EFBIG: return "file troppo grande"_dos;
    case ENAMETOOLONG: return "nome troppo lungo"_dos;
    default: return "errore n. "_dos + std::to_string(error);
  }
}

void ReportFileError(std::string_view what, std::string_view name, int error, std::string_view outcome) {
  Screen& screen = TheMachine().screen;
  // A message that interrupts a half-written row starts on a fresh one.
  if (screen.Column() != 1) WriteLineEnd();
  SetTextColour(12);
  WritePlain("!!! ERRORE !!! ");
  // Written plain, so a '^' or '%' in a file name shows as itself and is not obeyed as markup.
  WritePlain(what);
  WritePlain(" \"");
  WritePlain(name);
  WritePlain("\": ");
  WritePlain(ErrorCause(error));
  WritePlain(".");
  if (!outcome.empty()) {
    SetTextColour(15);
    WritePlain(" ");
    WritePlain(outcome);
  }
  WriteLineEnd();
  // Colour 15 is left set, whatever colour the caller had.
  SetTextColour(15);
}

}  // namespace zorva
