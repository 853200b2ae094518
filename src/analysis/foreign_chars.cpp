#include "analysis/foreign_chars.h"

#include <string>

#include "analysis/char_sets.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "platform/file_names.h"
#include "frame/line_operation.h"

namespace zorva {
namespace {

constexpr std::string_view kForeignIntro =
    "^C11Occorre definire la ^C13stringa^C11 contenente i ^C13soli caratteri validi^C11%n";

const CharSet kShownAsSpace = {0, 7, 8, 10, 13, 127, 255};

void WriteForeignLine(TextWriter& report, uint8_t c, int64_t line) {
  report.Write("Codice ASCII=");
  report.Write(NumberText(c, 3));
  report.Write("  Carattere=");
  report.Put(ShownCharacter(c));
  report.Write("  alla Riga ");
  report.Write(NumberText(line, 5));
  report.WriteLineEnd();
}

}  // namespace

ForeignSettings AskForeignSettings(const ForeignSettings&) {
  ForeignSettings settings;
  WriteLineEnd();
  settings.ValidSet = DefineValidSet(SetVariant::kValidity, kForeignIntro);
  settings.ReportName = AskReportName();
  ShowWait();
  return settings;
}

char ShownCharacter(uint8_t c) { return kShownAsSpace.Has(c) ? ' ' : static_cast<char>(c); }

void WriteForeignChars(TextReader& text, TextWriter& report, const ForeignSettings& settings,
                       std::string_view file_name, const Progress& progress) {
  const CharSet& valid = settings.ValidSet;
  report.Write("I caratteri ESTRANEI all'insieme \"");
  report.Write(SetToString(valid));
  report.Write("\"");
  report.WriteLineEnd();
  report.Write("in \"");
  report.Write(NameInText(file_name, report.Form().encoding));
  report.Write("\" ");
  int64_t examined = 0;
  int64_t invalid = 0;
  int64_t line = 0;
  bool line_ended = true;
  std::string chunk;
  while (!text.AtEnd()) {
    if (line_ended) ++line;
    ReadChunk(text, chunk, line_ended);
    for (const char byte : chunk) {
      const auto c = static_cast<uint8_t>(byte);
      ++examined;
      if (!valid.Has(c)) {
        if (invalid == 0) {
          report.Write("SONO:");
          report.WriteLineEnd();
        }
        WriteForeignLine(report, c, line);
        ++invalid;
      }
      progress.Update(examined, invalid);
    }
  }
  progress.Finish(examined, invalid);
  if (invalid == 0) {
    report.Write(" NON ESISTONO !");
    report.WriteLineEnd();
  }
}

void FindForeignChars(const ForeignSettings& settings, Report& report) {
  report.AddRecord("^C10   /-^C11CARATTERI^C10-\\%n^C11ESAMINATI  INVALIDI%n^C15", WriteForeignChars, settings);
}

}  // namespace zorva
