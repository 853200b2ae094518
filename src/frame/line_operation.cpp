#include "frame/line_operation.h"

#include <cerrno>

#include "console/prompts.h"
#include "frame/current_form.h"
#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/work_files.h"
#include "platform/copy_under_way.h"
#include "platform/dos_text.h"
#include "platform/file_copies.h"
#include "platform/file_kinds.h"
#include "platform/file_removal.h"
#include "platform/file_replacement.h"
#include "platform/file_stamps.h"

namespace zorva {
namespace {

FileReplacement g_replacement;
FileStamp g_stamp;
bool g_active = false;
TextForm g_form;  // of the text being rewritten, and so of its new content
// Open during an operation: the old content, and the new content being written.
TextReader SourceCopy;
TextWriter& WorkingFile = g_replacement.Out();

// The work file holds the old content: a second name for the same data where the file system
// allows it (instant, and the data stays put since the new content goes to a new file), a copy
// otherwise.
bool KeepOldContent(const std::string& file) {
  const std::string& work = WorkFile(1);
  RemoveFile(work);  // a stale work file of an interrupted run; the file itself is whole
  return LinkResolved(file, work) == 0 || CopyFileKeepTime(file, work) == 0;
}

// Shows the wait notice and opens the two streams for CurrentFile; when the file cannot be
// prepared, says so and returns false.
bool BeginLineOperation() {
  ShowWait();
  AbandonLineOperation();
  const std::string& file = CurrentFile;
  if (const int error = RegularFileError(file); error != 0 || !ReadStamp(file, g_stamp)) {
    ReportFileError("Non posso leggere il file"_dos, file, error ? error : ENOENT);
    return false;
  }
  g_form = CurrentForm();  // read through once, before any work file exists, when not known yet
  // Where no work file can be made here, the file itself is read: it stays untouched until the
  // new content replaces it.
  const bool have_work_file = KeepOldContent(file);
  const bool opened = SourceCopy.Open(have_work_file ? WorkFile(1) : file);
  if (!opened || !g_replacement.Begin(file, AtLink::kFollowLink)) {
    const int error = !opened ? SourceCopy.Error() : g_replacement.Error();
    SourceCopy.Close();
    if (have_work_file) RemoveFile(WorkFile(1));
    ReportFileError("Non posso riscrivere il file"_dos, file, error ? error : EIO, "Il file resta com'era."_dos);
    return false;
  }
  SourceCopy.SetForm(g_form);
  WorkingFile.SetForm(g_form);
  g_active = true;
  return true;
}

// Puts the new content in place with the file's old date and time and removes the work file.
// When any write failed, the old content stays, the user is told, and false is returned.
bool EndLineOperation() {
  if (!g_active) return false;
  g_active = false;
  const bool read_ok = !SourceCopy.Failed();
  SourceCopy.Close();
  bool ok = false;
  int error = EIO;
  // The text is replaced only once its backup is in place: a backup that failed behind the
  // operation, the user now told so, leaves the text as it was.
  const int backup_error = FinishCopyUnderWay();
  if (backup_error != 0) {
    g_replacement.Abandon();
    error = backup_error;
  } else if (read_ok) {
    ok = g_replacement.Commit(g_stamp);
    error = g_replacement.Error();
    if (ok) NoteFormWritten(CurrentFile, g_form);
  } else {
    g_replacement.Abandon();
  }
  RemoveFileUnwaited(WorkFile(1));
  if (!ok) {
    ReportFileError("Non ho potuto riscrivere il file"_dos, CurrentFile, error ? error : EIO,
                    "Il file resta com'era."_dos);
  }
  return ok;
}

}  // namespace

bool RewriteCurrentFile(const TextFilter& filter) {
  if (BeginLineOperation()) filter(SourceCopy, WorkingFile);
  return EndLineOperation();
}

void ReadChunk(TextReader& stream, std::string& piece, bool& line_ended) {
  piece.clear();
  stream.TakeLineChars(piece, kChunkBytes);
  line_ended = stream.AtEol();
  if (line_ended) stream.SkipLineEnd();
}

void AbandonLineOperation() {
  if (!g_active) return;
  g_active = false;
  SourceCopy.Close();
  g_replacement.Abandon();
  RemoveFile(WorkFile(1));
}

}  // namespace zorva
