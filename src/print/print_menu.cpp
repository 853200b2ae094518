#include "print/print_menu.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/file_errors.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/report_name.h"
#include "frame/work_files.h"
#include "platform/devices.h"
#include "platform/dos_text.h"
#include "platform/file_removal.h"
#include "platform/key_names.h"
#include "platform/text.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "print/page_formatter.h"
#include "print/print_preview.h"
#include "print/print_settings.h"

namespace zorva {
namespace {

bool g_active = false;  // a print operation has work files on disk

std::string Number(uint64_t value, size_t width = 0) {
  return NumberText(static_cast<long long>(value), width);
}

// What the menu calls the destination; the device layer decides what a name is.
std::string DestinationText() {
  const std::string& name = ReportName;
  if (name.empty()) return "video";
  if (!IsDeviceName(name)) return name + ": file";
  if (name == "NUL") return name + ": nulla";
  if (name.starts_with("COM")) return name + ": seriale";
  return name + ": stampante";
}

void WritePrintMenu() {
  const PrintSettingsRecord& s = PrintSettings;
  const uint8_t lone_lines = std::min(s.LoneLines, LoneLinesLimit());
  WriteMarkup("%n^C15      *** MENU` DI STAMPA ***%n");
  WriteMarkup("^C10 Il testo formattato è pronto per            ^C14File formattato con:%n"_dos);
  WriteMarkup("^C10    una delle seguenti opzioni:             ^C10");
  WritePlain(Number(s.RowsPerPage, 3));
  WriteMarkup("^C02 righe per pagina%n");
  WriteMarkup("^C11  [^C13A^C11]nteprima di stampa (su video)          ^C10");
  WritePlain(Number(s.CharsPerLine, 3));
  WriteMarkup("^C02 caratteri per riga%n");
  WriteMarkup("^C11  [^C13S^C11]tampa                                   ^C10");
  WritePlain(PagesNumbered() ? "Sì"_dos : "No");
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
    WritePlain(Number(FormatResult.PageCount, 3));
    WriteMarkup(FormatResult.PageCount == 1 ? "^C02 pagina; ^C10" : "^C02 pagine; ^C10");
  }
  WritePlain(Number(FormatResult.RowCount));
  WriteMarkup("^C02 righe ");
  WriteMarkup(s.RowsPerPage > 0 ? "totali%n" : "continue%n");
  WriteMarkup("^C11  [^C13ESC^C11] termina (va a file success.)         ^C02");
  WriteMarkup("Stampa su <^C10");
  WritePlain(DestinationText());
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

// Space or 'S' goes on (printing or skipping the next page); ESC stops once confirmed with 'S'.
char PauseBeforePage() {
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

// The rows of the formatted text go out as LinePrefix, the row, LineSuffix and CR LF; rows of
// skipped pages send nothing. A page is complete once its last row has gone out whole, and a
// full last page ends the run: no pause and no empty sheet follow it.
class PrintRun {
 public:
  PrintRun(char key, bool skip_first) : even_only_(key == 'P'), odd_only_(key == 'D'), skipping_(skip_first) {}

  // False when the destination failed; `out` then holds the cause.
  bool Run(TextReader& text, TextWriter& out) {
    const uint64_t rows_per_page = PrintSettings.RowsPerPage;
    std::string piece;
    bool ended = false;
    bool row_start = true;
    while (going_on_ && !text.AtEnd()) {
      if (row_ == 1 && row_start) WriteProgressLine(skipping_, page_);
      ReadChunk(text, piece, ended);
      row_start = ended;
      if (!skipping_) Send(out, piece, ended);
      if (!out.Ok()) return false;
      if (!ended) continue;
      if (rows_per_page == 0 || row_ < rows_per_page) {
        ++row_;
        continue;
      }
      row_ = 1;
      ++page_;
      if (text.AtEnd()) break;
      skipping_ = page_ % 2 == 0 ? odd_only_ : even_only_;
      if (!skipping_) {
        if (!out.Flush()) return false;
        const char key = PauseBeforePage();
        LastKey = key;
        skipping_ = key == 'S';
        going_on_ = key != kEscape;
      }
    }
    if (PrintSettings.EjectLastSheet && going_on_ && !skipping_ && row_ > 1) {
      for (; row_ <= rows_per_page; ++row_) out.WriteLineEnd();
    }
    return out.Ok();
  }

 private:
  void Send(TextWriter& out, std::string_view piece, bool ended) {
    if (previous_ended_) out.Write(PrintSettings.LinePrefix);
    out.Write(piece);
    if (ended) {
      out.Write(PrintSettings.LineSuffix);
      out.WriteLineEnd();
    }
    previous_ended_ = ended;
  }

  const bool even_only_;
  const bool odd_only_;
  bool skipping_;
  bool going_on_ = true;
  bool previous_ended_ = true;
  uint64_t row_ = 1;  // row of the current page to which the next piece belongs
  uint64_t page_ = 1;
};

void RunPrintMenu() {
  for (;;) {
    WritePrintMenu();
    const char key = ReadPrintMenuKey();
    ToneClick();
    WriteMarkup(std::string(1, key) + "^C11%n%n");
    switch (key) {
      case 'A':
        PreviewPages();
        break;
      case 'S':
      case 'P':
      case 'D':
        PrintPages(key);
        break;
      case 'F':
        RemoveFile(WorkFile(1));
        AskPrintSettings();
        if (!FormatForPrint()) return;
        break;
      default:
        return;
    }
  }
}

}  // namespace

void PrintPages(char key) {
  LastKey = WaitForKey(
      "^C15[^C11Premere [^C14SPAZIO^C11] per iniziare, [^C14S^C11] per saltare pagina o "
      "[^C14ESC^C11] per terminare]^C15");
  if (LastKey == kEscape) return;  // nothing is sent, and nothing opened
  TextReader text;
  if (!text.Open(WorkFile(1))) {
    ReportFileError("Non posso leggere il file"_dos, WorkFile(1), text.Error());
    return;
  }
  TextWriter out;
  int error = 0;
  if (!OpenPrintDestination(out, true, error)) {
    ReportDestinationError(error, "Nulla è stato stampato."_dos);
    return;
  }
  PrintRun run(key, LastKey == 'S' || key == 'P');
  if (!run.Run(text, out)) {
    const int cause = out.Error();
    out.Close();
    ReportDestinationError(cause, "La stampa è interrotta."_dos);
    return;
  }
  if (!out.Close()) ReportDestinationError(out.Error(), "La stampa è incompleta."_dos);
}

void PrintOperation() {
  g_active = true;
  SetPrintDefaults();
  if (AskSettings) {
    AskSettings = false;
    AskPrintSettings();
  }
  if (FormatForPrint()) RunPrintMenu();
  RemovePrintWorkFiles();
  g_active = false;
}

void AbandonPrintOperation() {
  if (!g_active) return;
  g_active = false;
  RemovePrintWorkFiles();
}

}  // namespace zorva
