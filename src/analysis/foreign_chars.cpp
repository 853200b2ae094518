#include "analysis/foreign_chars.h"

#include <string>

#include "analysis/char_sets.h"
#include "analysis/report.h"
#include "analysis/running_counters.h"
#include "console/markup.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/text.h"

namespace zorva {
namespace {

constexpr std::string_view kForeignIntro =
    "^C11Occorre definire la ^C13stringa^C11 contenente i ^C13soli caratteri validi^C11%n";

const CharSet kShownAsSpace = {0, 7, 8, 10, 13, 127, 255};

void WriteForeignLine(TextWriter& report, uint8_t c) {
  report.Write("Codice ASCII=");
  report.Write(NumberText(c, 3));
  report.Write("  Carattere=");
  report.Put(ShownCharacter(c));
  report.Write("  alla Riga ");
  report.Write(NumberText(LineCount, 5));
  report.WriteLineEnd();
}

}  // namespace

char ShownCharacter(uint8_t c) { return kShownAsSpace.Has(c) ? ' ' : static_cast<char>(c); }

int64_t WriteForeignChars(TextReader& text, std::string_view file_name, TextWriter& report,
                          bool show_counters) {
  report.Write("I caratteri ESTRANEI all'insieme \"");
  report.Write(SetToString(ValidSet));
  report.Write("\"");
  report.WriteLineEnd();
  report.Write("in \"");
  report.Write(file_name);
  report.Write("\" ");
  RunningCounters counters(7, 10, show_counters);
  int64_t examined = 0;
  int64_t invalid = 0;
  bool line_ended = true;
  LineCount = 0;
  std::string chunk;
  while (!text.AtEnd()) {
    if (line_ended) ++LineCount;
    ReadChunk(text, chunk, line_ended);
    for (const char byte : chunk) {
      const auto c = static_cast<uint8_t>(byte);
      ++examined;
      if (!ValidSet.Has(c)) {
        if (invalid == 0) {
          report.Write("SONO:");
          report.WriteLineEnd();
        }
        WriteForeignLine(report, c);
        ++invalid;
      }
      counters.Update(examined, invalid);
    }
  }
  counters.Finish(examined, invalid);
  if (invalid == 0) {
    report.Write(" NON ESISTONO !");
    report.WriteLineEnd();
  }
  return invalid;
}

void FindForeignChars() {
  if (AskSettings) {
    AskSettings = false;
    WriteLineEnd();
    DefineValidSet(SetVariant::kValidity, kForeignIntro);
    if (!PrepareReport()) return;
  }
  AddReportRecord("^C10   /-^C11CARATTERI^C10-\\%n^C11ESAMINATI  INVALIDI%n^C15", WriteForeignChars);
}

}  // namespace zorva
