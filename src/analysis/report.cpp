#include "analysis/report.h"

#include <cerrno>
#include <utility>

#include "analysis/running_counters.h"
#include "console/keyboard.h"
#include "console/markup.h"
#include "console/name_field.h"
#include "frame/file_errors.h"
#include "frame/report_name.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/file_names.h"
#include "platform/host_paths.h"
#include "platform/output_destination.h"
#include "platform/text.h"

namespace zorva {

std::string AskReportName() {
  std::string name;
  for (;;) {
    WriteMarkup("^C11Nome del ^C13file su cui stampare^C11  (^C10nulla^C11=video; ^C10PRN^C11=stampante): ^C14");
    EditName(name, true, 200);
    UpperAscii(name);
    if (!NamesFileInUse(name)) return name;
    WarnFileInUse(name);
  }
}

bool Report::OpenOrTell(TextWriter& report, bool append) {
  const int error = OpenOutput(report, name_, append);
  if (error == 0) return true;
  ReportFileError("Non posso scrivere il rapporto su"_dos, name_, error);
  usable_ = false;
  return false;
}

void Report::CloseOrTell(TextWriter& report) {
  if (report.Close()) return;
  ReportFileError("Non ho potuto scrivere il rapporto su"_dos, name_, report.Error());
  usable_ = false;
}

void Report::Start(std::string name) {
  name_ = std::move(name);
  usable_ = true;
  TextWriter report;
  if (OpenOrTell(report, false)) CloseOrTell(report);
}

void Report::AddFileRecord(std::string_view counter_header, const BoundRecordWriter& write_record) {
  if (!usable_) return;
  if (!name_.empty() && SameFile(name_, CurrentFile)) {
    WriteMarkup("^C14Il file \"^C13"_dos + NameForScreen(CurrentFile) + "^C14\" è il rapporto stesso: non lo esamino.^C15%n"_dos);
    return;
  }
  TextWriter report;
  if (!OpenOrTell(report, true)) return;
  TextReader text;
  if (!text.Open(CurrentFile)) {
    ReportFileError("Non posso leggere il file"_dos, CurrentFile, text.Error());
    CloseOrTell(report);
    return;
  }
  const bool show_counters = !name_.empty();
  if (show_counters) WriteMarkup(counter_header);
  write_record(text, report, CurrentFile, show_counters ? RunningCounters(7, 10) : Progress());
  if (text.Failed()) ReportFileError("Non ho potuto leggere tutto il file"_dos, CurrentFile, EIO);
  CloseOrTell(report);
  WriteLineEnd();
}

}  // namespace zorva
