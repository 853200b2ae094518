#include "analysis/report.h"

#include <cerrno>
#include <string>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "frame/file_errors.h"
#include "frame/report_name.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/host_paths.h"
#include "platform/output_destination.h"
#include "platform/text.h"

namespace zorva {
namespace {

// False once the report of this menu choice could not be made or written.
bool g_report_usable = false;

void AskReportName() {
  for (;;) {
    WriteMarkup("^C11Nome del ^C13file su cui stampare^C11  (^C10nulla^C11=video; ^C10PRN^C11=stampante): ^C14");
    LineEditor(ReportName, true, EditableChars, 200, WidthToEdge(), 0, 0);
    UpperAscii(ReportName);
    if (!NamesFileInUse(ReportName)) return;
    WarnFileInUse(ReportName);
  }
}

// Opens the report; a failure is told and makes the report unusable for this menu choice.
bool OpenOrTell(TextWriter& report, bool append) {
  const int error = OpenOutput(report, ReportName, append);
  if (error == 0) return true;
  ReportFileError("Non posso scrivere il rapporto su"_dos, ReportName, error);
  g_report_usable = false;
  return false;
}

void CloseReport(TextWriter& report) {
  if (report.Close()) return;
  ReportFileError("Non ho potuto scrivere il rapporto su"_dos, ReportName, report.Error());
  g_report_usable = false;
}

}  // namespace

void ResetReportState() { g_report_usable = false; }

bool PrepareReport() {
  AskReportName();
  ShowWait();
  g_report_usable = true;
  TextWriter report;
  if (!OpenOrTell(report, false)) return false;
  CloseReport(report);
  return g_report_usable;
}

void AddReportRecord(std::string_view counter_header, RecordWriter write_record) {
  if (!g_report_usable) return;
  if (!ReportName.empty() && SameFile(ReportName, CurrentFile)) {
    WriteMarkup("^C14Il file \"^C13"_dos + CurrentFile + "^C14\" è il rapporto stesso: non lo esamino.^C15%n"_dos);
    return;
  }
  TextWriter report;
  if (!OpenOrTell(report, true)) return;
  TextReader text;
  if (!text.Open(CurrentFile)) {
    ReportFileError("Non posso leggere il file"_dos, CurrentFile, text.Error());
    CloseReport(report);
    return;
  }
  const bool show_counters = !ReportName.empty();
  if (show_counters) WriteMarkup(counter_header);
  write_record(text, CurrentFile, report, show_counters);
  if (text.Failed()) ReportFileError("Non ho potuto leggere tutto il file"_dos, CurrentFile, EIO);
  CloseReport(report);
  WriteLineEnd();
}

}  // namespace zorva
