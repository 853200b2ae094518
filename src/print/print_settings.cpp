#include "print/print_settings.h"

#include <algorithm>
#include <cerrno>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/name_field.h"
#include "console/prompts.h"
#include "frame/file_errors.h"
#include "frame/report_name.h"
#include "platform/devices.h"
#include "platform/dos_text.h"
#include "platform/output_destination.h"
#include "platform/text_writer.h"

namespace zorva {

const CharSet YesNoKeys = {'N', 'S', 'n', 's'};

namespace {

constexpr size_t kEnteredCapacity = 200;
constexpr std::string_view kYesNoChoice = " ^C11[^C10S^C11/^C10N^C11]? ^C14";
constexpr std::string_view kNotAskedNo = "^C12N%n";

// The proposed letter is the field's value. The answer is the letter in the field's place, which
// an emptied field still holds: the one last typed there, or the proposed one.
void ReadYesNo(bool& value) {
  std::string field(1, value ? 'S' : 'N');
  const uint8_t letter = LineEditor(field, false, YesNoKeys, 1, WidthToEdge(), 0, 0);
  value = UpperAsciiChar(static_cast<char>(letter)) == 'S';
}

void AskYesNoSetting(std::string_view question, bool& value, bool asked) {
  WriteMarkup(question);
  WriteMarkup(kYesNoChoice);
  if (asked) {
    ReadYesNo(value);
  } else {
    value = false;
    WriteMarkup(kNotAskedNo);
  }
}

// The row lists the choices up to the most the page can move; a page too short to move any is
// not asked and shows the usual range with a red 0.
void AskLoneLines(PrintSettingsRecord& s) {
  const uint8_t limit = LoneLinesLimit(s);
  WriteMarkup(
      "^C11  - Numero di ^C13linee da sole^C11 a fine pagina da spostare?  "
      "(^C100^C11,^C101^C11,^C102^C11,..^C10");
  WritePlain(NumberText(limit == 0 ? 20 : limit));
  WriteMarkup("^C11) = ^C14");
  if (limit == 0) {
    s.LoneLines = 0;
    WriteMarkup("^C120%n");
    return;
  }
  ReadByteNumber(s.LoneLines);
  while (s.LoneLines > limit) {
    WriteMarkup("    ^C12[riprova]^C11 = ^C14");
    ReadByteNumber(s.LoneLines);
  }
}

// Every byte is stored as typed: ESC gives 27, Ctrl with a letter 1 to 26.
void EditSequence(std::string_view question, std::string& sequence) {
  WriteMarkup(question);
  LineEditor(sequence, false, EditableChars, kEnteredCapacity, WidthToEdge(), 0, 0);
}

// A file is created or emptied here, before anything is printed; a device is only tried.
bool PrepareDestination(const std::string& name) {
  if (name.empty()) return true;
  TextWriter destination;
  const int error = OpenOutput(destination, name, false);
  if (error == 0 && destination.Close()) return true;
  ReportDestinationError(name, error ? error : destination.Error(), "Scegli un'altra destinazione."_dos);
  return false;
}

// Asked again while the name is a file the program reads or keeps, or cannot be written.
void AskDestination(std::string& name) {
  for (;;) {
    WriteMarkup(
        "^C11  - ^C11Nome del ^C13file su cui stampare^C11  (^C10nulla^C11=video; "
        "^C10PRN^C11=stampante): ^C14");
    EditName(name, false, kEnteredCapacity);
    UpperAscii(name);
    if (NamesFileInUse(name)) {
      WarnFileInUse(name);
      continue;
    }
    if (PrepareDestination(name)) return;
  }
}

}  // namespace

bool PagesNumbered(const PrintSettingsRecord& settings) {
  return settings.NumberPages && settings.RowsPerPage > 1;
}

uint16_t TextRows(const PrintSettingsRecord& settings) {
  return PagesNumbered(settings) ? settings.RowsPerPage - 1 : settings.RowsPerPage;
}

uint8_t LoneLinesLimit(const PrintSettingsRecord& settings) {
  const int rows = TextRows(settings);
  return rows < 3 ? 0 : static_cast<uint8_t>(std::min((rows - 1) / 2, 20));
}

uint8_t MovedLoneLines(const PrintSettingsRecord& settings) {
  return std::min(settings.LoneLines, LoneLinesLimit(settings));
}

PrintSettingsRecord AskPrintSettings(const PrintSettingsRecord& last) {
  PrintSettingsRecord s = last;
  WriteMarkup("^C11Definisci i seguenti ^C13parametri^C11 di stampa:%n");
  WriteMarkup(
      "^C11  - Numero di ^C13righe per pagina^C11  (^C100^C11=modulo continuo; "
      "^C1064^C11=foglio A4) = ^C14");
  ReadWordNumber(s.RowsPerPage);
  WriteMarkup("^C11  - Numero di ^C13caratteri per riga^C11  (^C1080^C11=standard) = ^C14");
  ReadWordNumber(s.CharsPerLine);
  AskYesNoSetting("^C11  - Mantenimento dei car.^C13spazio^C11 nel taglio linee lunghe? ",
                  s.CutKeepsSpaces, true);
  AskYesNoSetting("^C11  - Aggiungo la ^C13numerazione^C11 a fondo pagina? ", s.NumberPages,
                  s.RowsPerPage > 1);
  AskYesNoSetting("^C11  - ^C13Espulsione^C11 automatica dell'^C13ultimo^C11 foglio? ",
                  s.EjectLastSheet, TextRows(s) > 0);
  AskLoneLines(s);
  AskDestination(s.ReportName);
  EditSequence(
      "^C11  - ^C13Sequenza^C11 di caratteri da inviare ^C13prima^C11 di ogni linea: ",
      s.LinePrefix);
  EditSequence("^C11  - ^C13Sequenza^C11 di caratteri da inviare ^C13dopo^C11 ogni linea: ",
               s.LineSuffix);
  return s;
}

// A device that is missing, silent or refused by the spooler is simply not available; the
// causes the device layer reports for it (no spooler program, a stall, a spooler that quit or
// failed the job) would read as file errors.
void ReportDestinationError(std::string_view name, int error, std::string_view outcome) {
  if (IsDeviceName(name) && (error == ENOENT || error == ETIMEDOUT || error == EIO || error == EPIPE)) {
    error = ENODEV;
  }
  ReportFileError("Non posso stampare su"_dos, name, error ? error : EIO, outcome);
}

}  // namespace zorva
