/*
 * Appends rows to a file or a string and reads them back from the offset where the current page
 * began. A page goes through Hold, Rewind, CopyRows and then Empty, between one Open and one
 * Discard. An error code stays set until the next Open.
 */
#include "print/held_rows.h"

#include <cerrno>
#include <memory>

#include "frame/line_operation.h"
#include "platform/file_removal.h"

namespace zorva {

bool HeldRows::Open(const TextForm& form) {
  // Set before anything can fail, so that Discard also cleans up after a failed Open.
  holding_ = true;
  page_start_ = 0;
  error_ = 0;
  form_ = form;
  if (work_file_.empty()) {
    memory_.clear();
    writer_.Attach(std::make_unique<StringSink>(memory_));
    writer_.SetForm(form_);
    return true;
  }
  if (const int error = CreateWorkFile(writer_, work_file_)) return Fail(error);
  writer_.SetForm(form_);
  if (!reader_.Open(work_file_)) return Fail(reader_.Error());
  reader_.SetForm(form_);
  return true;
}

void HeldRows::Discard() {
  if (!holding_) return;
  holding_ = false;
  reader_.Close();
  writer_.Close();
  if (!work_file_.empty()) RemoveFile(work_file_);
}

void HeldRows::Hold(std::string_view piece, bool ended) { WriteChunk(writer_, piece, ended); }

bool HeldRows::Rewind() {
  if (!writer_.Flush()) return Fail(writer_.Error());
  if (work_file_.empty()) {
    reader_.OpenBytes(memory_.substr(page_start_));
    reader_.SetForm(form_);
    return true;
  }
  if (!reader_.Seek(page_start_)) return Fail(EIO);
  return true;
}

void HeldRows::CopyRows(TextWriter& out, int rows) {
  bool ended = false;
  while (!reader_.AtEnd()) {
    ReadChunk(reader_, piece_, ended);
    WriteChunk(out, piece_, ended);
    // Starting from 0, the count goes to -1 and below, so the copy runs to the end.
    if (ended && --rows == 0) return;
  }
  if (reader_.Failed()) Fail(EIO);
}

bool HeldRows::Fail(int error) {
  error_ = error ? error : EIO;
  return false;
}

}  // namespace zorva
