#include "frame/line_operation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/prompts.h"
#include "frame/current_form.h"
#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/work_files.h"
#include "platform/copy_under_way.h"
#include "platform/byte_sinks.h"
#include "platform/dos_text.h"
#include "platform/file_copies.h"
#include "platform/file_kinds.h"
#include "platform/file_removal.h"
#include "platform/file_replacement.h"
#include "platform/file_stamps.h"
#include "platform/side_work.h"
#include "platform/work_progress.h"

namespace zorva {
namespace {

FileReplacement g_replacement;
FileStamp g_stamp;
bool g_active = false;
TextForm g_form;  // of the text being rewritten, and so of its new content
// Open during an operation: the old content, and the new content being written.
TextReader SourceCopy;
TextWriter& WorkingFile = g_replacement.Out();
std::string g_source;  // the name SourceCopy reads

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
  g_source = have_work_file ? WorkFile(1) : file;
  const bool opened = SourceCopy.Open(g_source);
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

// A text this long is worth a second thread: below it, starting one costs more than it saves.
constexpr uint64_t kHalvesFrom = 8 << 20;

// Where the second half of SourceCopy's text starts: just after the first line end at or past its
// middle (a carriage return and its line feed in DOS text, where no byte after a line feed can
// belong to the line before). 0 when none is found near the middle.
uint64_t SecondHalfStart(uint64_t size) {
  const std::string_view end = g_form.LineEnd();
  std::string window(64 * 1024, '\0');
  const ssize_t n = ::pread(SourceCopy.fd(), window.data(), window.size(), static_cast<off_t>(size / 2));
  if (n <= 0) return 0;
  window.resize(static_cast<size_t>(n));
  const size_t at = window.find(end);
  return at == std::string::npos ? 0 : size / 2 + at + end.size();
}

// The second half of a text being rewritten, read and rewritten on a thread of its own into a
// nameless file beside the new content, which is appended to it once the first half is written.
class SecondHalf {
 public:
  // Begins it from `start`; false, with nothing begun, when it cannot.
  bool Begin(const TextFilter& filter, uint64_t start) {
    const std::filesystem::path beside = std::filesystem::path(g_replacement.Target()).parent_path();
    const int fd = ::open(beside.empty() ? "." : beside.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    out_.Attach(std::make_unique<FdSink>(fd));
    out_.SetForm(g_form);
    if (!in_.Open(g_source) || !in_.Seek(start)) return false;
    in_.SetForm(g_form);
    in_.StopNotingWork();
    worker_ = std::make_unique<SideWork>([this, &filter] {
      const WarningsHeld held(warnings_);
      try {
        filter(in_, out_);
        done_ = out_.Flush() && !in_.Failed();
      } catch (...) {
        done_ = false;  // the program's thread does it again
      }
    });
    return true;
  }
  // Once the first half is in `out`: the second after it, its warnings shown first, where they
  // come in the text. False, nothing shown, when it was not rewritten whole.
  bool AppendTo(TextWriter& out, uint64_t start, uint64_t text_size) {
    worker_->Wait([start, text_size] { NoteWork(start, text_size); });
    if (!done_) return false;
    for (const std::string& warning : warnings_) ShowWarning(warning);
    // The work shown goes on from the first half's share of the text to its end.
    const uint64_t size = out_.BytesWritten();
    return ::lseek(out_.Descriptor(), 0, SEEK_SET) == 0 &&
           out.AppendFileRest(out_.Descriptor(), [start, size](uint64_t done) {
             NoteWork(start + done, start + size);
             return true;
           });
  }

 private:
  TextReader in_;
  TextWriter out_;
  bool done_ = false;
  std::vector<std::string> warnings_;  // given by the filter on the second half, held
  std::unique_ptr<SideWork> worker_;  // last, so that it is joined before what it uses goes
};

// A filter that works within lines on a long text: its second half is rewritten on another thread
// while this one does the first. False when the text is not split (too short, no line end near
// its middle, a planned write fault, no nameless file here): the caller then runs it whole.
bool RewriteInHalves(const TextFilter& filter) {
  struct stat st{};
  if (WriteFaultPlanned() || WorkingFile.Descriptor() < 0 || ::fstat(SourceCopy.fd(), &st) != 0 ||
      static_cast<uint64_t>(st.st_size) < kHalvesFrom) {
    return false;
  }
  const uint64_t start = SecondHalfStart(static_cast<uint64_t>(st.st_size));
  SecondHalf second;
  if (start == 0 || !second.Begin(filter, start)) return false;
  SourceCopy.EndAt(start);
  filter(SourceCopy, WorkingFile);
  // A 0x1A in the first half ends the text there: the second half is not part of it.
  if (SourceCopy.Failed() || SourceCopy.Offset() < start || !WorkingFile.Ok()) return true;
  if (!second.AppendTo(WorkingFile, start, static_cast<uint64_t>(st.st_size)) && WorkingFile.Ok()) {
    SourceCopy.EndAt(UINT64_MAX);
    filter(SourceCopy, WorkingFile);
  }
  return true;
}

}  // namespace

bool RewriteCurrentFile(const TextFilter& filter, FilterReach reach) {
  if (BeginLineOperation() && !(reach == FilterReach::kWithinLines && RewriteInHalves(filter))) {
    filter(SourceCopy, WorkingFile);
  }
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
