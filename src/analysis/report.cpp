/*
 * Asks for the report's name, empties the report once per menu choice, then reopens it in append
 * mode for each file's record. Start must run before AddFileRecord, which relies on the name, form
 * and usable flag it sets. A failed open or close of the report clears that flag and so skips
 * later records, while an unreadable text loses only its own.
 */
#include "analysis/report.h"

#include <cerrno>
#include <utility>

#include "analysis/running_counters.h"
#include "console/keyboard.h"
#include "console/markup.h"
#include "console/name_field.h"
#include "frame/current_form.h"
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
  // A record's writes are not checked one by one, so a failed write is noticed here, at the close.
  if (report.Close()) return;
  ReportFileError("Non ho potuto scrivere il rapporto su"_dos, name_, report.Error());
  usable_ = false;
}

namespace {

// The form of a report on every text of the choice: each text's own outside /Globale.
TextForm FormOfEveryText() {
  if (!GlobalMode) return CurrentForm();
  // Saved because the walk over the selection changes CurrentFile; it is put back before the form
  // is returned.
  const std::string current = CurrentFile;
  bool any_utf8 = false;
  bool all_line_feeds = true;
  ForEachSelectedFile([](const std::string&) {},
                      [&](const std::string&) {
                        const TextForm form = CurrentForm();
                        any_utf8 = any_utf8 || form.IsUtf8();
                        all_line_feeds = all_line_feeds && form.line_ends == LineEnds::kLineFeed;
                        return true;
                      });
  CurrentFile = current;
  // One UTF-8 text is enough to choose UTF-8, while one text without line feed ends is enough to
  // choose carriage returns: a UTF-8 text with line feeds and a code page 437 text with carriage
  // returns give UTF-8 with carriage returns.
  return TextForm{all_line_feeds ? LineEnds::kLineFeed : LineEnds::kCarriageReturn,
                  any_utf8 ? Encoding::kUtf8 : Encoding::kCp437};
}

}  // namespace

void Report::Start(std::string name) {
  name_ = std::move(name);
  usable_ = true;
  form_ = FormOfEveryText();
  TextWriter report;
  if (OpenOrTell(report, false)) CloseOrTell(report);
}

void Report::AddFileRecord(std::string_view counter_header, const BoundRecordWriter& write_record) {
  if (!usable_) return;
  // An empty name is the screen, so there is no file to compare. Otherwise the text read would
  // grow with the record being appended to it.
  if (!name_.empty() && SameFile(name_, CurrentFile)) {
    WriteMarkup("^C14Il file \"^C13"_dos + NameForScreen(CurrentFile) + "^C14\" è il rapporto stesso: non lo esamino.^C15%n"_dos);
    return;
  }
  // The record is written in the report's line ends and the text's encoding, which reaches the
  // report as UTF-8 when the report is UTF-8.
  const TextForm form = CurrentForm();
  TextWriter report;
  if (!OpenOrTell(report, true)) return;
  if (form_.IsUtf8() && !form.IsUtf8()) report.WriteIntoUtf8();
  report.SetForm(TextForm{form_.line_ends, form.encoding});
  TextReader text;
  if (!text.Open(CurrentFile)) {
    ReportFileError("Non posso leggere il file"_dos, CurrentFile, text.Error());
    // The report is already open here and must be closed; usable_ stays true unless that close
    // fails, so the next file still gets its record.
    CloseOrTell(report);
    return;
  }
  text.SetForm(form);
  // On the screen the counters would mix with the record's own lines.
  const bool show_counters = !name_.empty();
  if (show_counters) WriteMarkup(counter_header);
  write_record(text, report, CurrentFile, show_counters ? RunningCounters(7, 10) : Progress());
  // Tested only after the record is written, so what was read before the failure stays in the
  // report.
  if (text.Failed()) ReportFileError("Non ho potuto leggere tutto il file"_dos, CurrentFile, EIO);
  CloseOrTell(report);
  WriteLineEnd();
}

}  // namespace zorva
