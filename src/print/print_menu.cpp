#include "print/print_menu.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/current_form.h"
#include "frame/file_errors.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/work_files.h"
#include "platform/devices.h"
#include "platform/dos_text.h"
#include "platform/file_names.h"
#include "platform/file_removal.h"
#include "platform/output_destination.h"
#include "platform/key_names.h"
#include "platform/text.h"
#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "print/page_formatter.h"
#include "print/print_output.h"
#include "print/print_preview.h"
#include "print/print_settings.h"

namespace zorva {
namespace {

bool g_active = false;  // a print operation has work files on disk

std::string Number(uint64_t value, size_t width = 0) {
  return NumberText(static_cast<long long>(value), width);
}

// What the menu calls the destination; the device layer decides what a name is.
std::string DestinationText(const std::string& name) {
  if (name.empty()) return "video";
  if (!IsDeviceName(name)) return NameForScreen(name) + ": file";
  if (name == "NUL") return name + ": nulla";
  if (name.starts_with("COM")) return name + ": seriale";
  return name + ": stampante";
}

void WritePrintMenu(const PrintSettingsRecord& s, const FormatResultRecord& format) {
  const uint8_t lone_lines = MovedLoneLines(s);
  WriteMarkup("%n^C15      *** MENU` DI STAMPA ***%n");
  WriteMarkup("^C10 Il testo formattato è pronto per            ^C14File formattato con:%n"_dos);
  WriteMarkup("^C10    una delle seguenti opzioni:             ^C10");
  WritePlain(Number(s.RowsPerPage, 3));
  WriteMarkup("^C02 righe per pagina%n");
  WriteMarkup("^C11  [^C13A^C11]nteprima di stampa (su video)          ^C10");
  WritePlain(Number(s.CharsPerLine, 3));
  WriteMarkup("^C02 caratteri per riga%n");
  WriteMarkup("^C11  [^C13S^C11]tampa                                   ^C10");
  WritePlain(PagesNumbered(s) ? "Sì"_dos : "No");
  WriteMarkup("^C02 numerazione delle pagine%n");
  WriteMarkup("^C11  Stampa delle sole pagine [^C13P^C11]ari            ^C10");
  WritePlain(s.EjectLastSheet ? "Sì"_dos : "No");
  WriteMarkup("^C02 espulsione ultima pagina%n");
  WriteMarkup("^C11  Stampa delle sole pagine [^C13D^C11]ispari         ^C10");
  WritePlain(lone_lines == 0 ? "No" : Number(lone_lines, 2));
  WriteMarkup(lone_lines == 1 ? "^C02 linea da sola" : "^C02 linee da sole");
  WriteMarkup("^C02 da spostare%n");
  WriteMarkup("^C11  Nuova [^C13F^C11]ormattazione del testo           ^C10");
  if (s.RowsPerPage > 0) {
    WritePlain(Number(format.PageCount, 3));
    WriteMarkup(format.PageCount == 1 ? "^C02 pagina; ^C10" : "^C02 pagine; ^C10");
  }
  WritePlain(Number(format.RowCount));
  WriteMarkup("^C02 righe ");
  WriteMarkup(s.RowsPerPage > 0 ? "totali%n" : "continue%n");
  WriteMarkup("^C11  [^C13ESC^C11] termina (va a file success.)         ^C02");
  WriteMarkup("Stampa su <^C10");
  WritePlain(DestinationText(s.ReportName));
  WriteMarkup("^C02>%n");
  WriteMarkup("^S00^C04>^C12>^C14");
}

char ReadPrintMenuKey() {
  for (;;) {
    const KeyPair key = ReadKeyPairUpper();
    const char c = static_cast<char>(key.character);
    if (key.character != kExtendedKey &&
        std::string_view("\x1b" "ADFPS").find(c) != std::string_view::npos) {
      return c;
    }
  }
}

// ---- Print runs ----

// What the printed text is written as: in the characters of the text, and for a file with the
// text's own line ends; the screen and every device take carriage return and line feed, as a
// printer needs them.
TextForm PrintedForm(const std::string& destination, const TextForm& text) {
  const bool device = destination.empty() || IsDeviceName(destination);
  return {device ? LineEnds::kCarriageReturn : text.line_ends, text.encoding};
}

// Space or 'S' goes on (printing or skipping the next page); ESC stops once confirmed with 'S'.
char AskAtPause() {
  char key;
  do {
    key = WaitForKey(
        "^C15[^C10PAUSA^C11...[^C14SPAZIO^C11] continua, [^C14S^C11] salta pagina, "
        "[^C14ESC^C11] termina^C15]");
    if (key == kEscape) {
      key = WaitForKey(
                "^C15[^C12TERMINA^C11: Premere [^C14S^C11] per terminare la stampa; un "
                "^C14ALTRO TASTO^C11 per continuare^C15]") == 'S'
                ? kEscape
                : '*';
    }
  } while (key != kEscape && key != ' ' && key != 'S');
  return key;
}

void WriteProgressLine(bool skipping, uint64_t page) {
  WriteMarkup(skipping ? "^C11  [^C12x^C11] ^C12Saltando^C03  la pagina ^C02"
                       : "^C11  [^C10√^C11] ^C15Stampando^C11 la pagina ^C10"_dos);
  WritePlain(Number(page));
  WriteMarkup("^C11%n");
}

// The progress lines and the pauses of a print run, on the screen; the key of every pause is left
// in LastKey.
class ScreenPacing : public PrintPacing {
 public:
  void PageBegins(uint64_t page, bool skipped) override { WriteProgressLine(skipped, page); }
  char PauseBeforePage() override {
    LastKey = AskAtPause();
    return LastKey;
  }
};

// One print run of the formatted text to the destination, after the start prompt: space starts,
// 'S' skips the first page, ESC sends nothing and opens nothing.
void PrintPages(char key, const PrintSettingsRecord& settings) {
  LastKey = WaitForKey(
      "^C15[^C11Premere [^C14SPAZIO^C11] per iniziare, [^C14S^C11] per saltare pagina o "
      "[^C14ESC^C11] per terminare]^C15");
  if (LastKey == kEscape) return;
  TextReader text;
  if (!text.Open(WorkFile(1))) {
    ReportFileError("Non posso leggere il file"_dos, WorkFile(1), text.Error());
    return;
  }
  const TextForm form = CurrentForm();
  text.SetForm(RowsForm(form));
  const std::string& name = settings.ReportName;
  TextWriter out;
  if (const int error = OpenOutput(out, name, true)) {
    ReportDestinationError(name, error, "Nulla è stato stampato."_dos);
    return;
  }
  out.SetForm(PrintedForm(name, form));
  ScreenPacing pacing;
  if (!PrintText(text, out, settings, {key, LastKey == 'S'}, pacing)) {
    const int cause = out.Error();
    out.Close();
    ReportDestinationError(name, cause, "La stampa è interrotta."_dos);
    return;
  }
  if (!out.Close()) ReportDestinationError(name, out.Error(), "La stampa è incompleta."_dos);
}

void RunPrintMenu(PrintSettingsRecord& settings, FormatResultRecord& format) {
  for (;;) {
    WritePrintMenu(settings, format);
    const char key = ReadPrintMenuKey();
    ToneClick();
    WriteMarkup(std::string(1, key) + "^C11%n%n");
    switch (key) {
      case 'A':
        PreviewPages(settings, format);
        break;
      case 'S':
      case 'P':
      case 'D':
        PrintPages(key, settings);
        break;
      case 'F': {
        RemoveFile(WorkFile(1));
        settings = AskPrintSettings(settings);
        std::optional<FormatResultRecord> formatted = FormatForPrint(settings);
        if (!formatted) return;
        format = std::move(*formatted);
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace

// Every call starts from the defaults; the questions come only while AskSettings is set, so in
// a /Globale run the later files are printed with the defaults.
void PrintOperation() {
  g_active = true;
  PrintSettingsRecord settings;
  if (AskSettings) {
    AskSettings = false;
    settings = AskPrintSettings(settings);
  }
  if (std::optional<FormatResultRecord> format = FormatForPrint(settings)) RunPrintMenu(settings, *format);
  RemovePrintWorkFiles();
  g_active = false;
}

void AbandonPrintOperation() {
  if (!g_active) return;
  g_active = false;
  RemovePrintWorkFiles();
}

}  // namespace zorva
