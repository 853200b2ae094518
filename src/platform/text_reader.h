// Text streams read the DOS way, through a large buffer: a carriage return ends a line and a
// line feed right after it belongs to the line end; a lone line feed is an ordinary byte; 0x1A,
// like the physical end of the file, ends the text. A reader given another form reads its lines
// by line feeds, and counts a line's characters as UTF-8. Every buffer read counts as work done
// (NoteWork), which may end the program there when the user interrupts it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_form.h"

namespace zorva {

class TextReader {
 public:
  static constexpr size_t kBufferSize = 256 * 1024;

  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens a regular file; anything else is refused with its cause in Error().
  bool Open(std::string_view name);
  // Reads a text held in memory, through the same buffer as a file.
  void OpenBytes(std::string bytes);
  void Close();
  bool IsOpen() const { return fd_ >= 0 || in_memory_; }
  // Why the last Open failed (errno-style, or kNotAFile).
  int Error() const { return error_; }
  // The form the text is read in (DOS text until told).
  void SetForm(TextForm form) {
    form_ = form;
    line_end_ = form.LineEndByte();
  }
  const TextForm& Form() const { return form_; }

  // No byte left, or the next byte is 0x1A.
  bool AtEnd() {
    if (pos_ == len_ && !Fill()) return true;
    return buf_[pos_] == 0x1A;
  }
  // The next byte ends a line (a carriage return, or a line feed in a text of line feeds), or the
  // text has ended.
  bool AtEol() { return AtEnd() || buf_[pos_] == line_end_; }
  // Only when !AtEnd().
  uint8_t ReadByte() { return static_cast<uint8_t>(buf_[pos_++]); }
  // Skips a line end (a carriage return and a line feed right after it; a line feed in a text of
  // line feeds); nothing at the end of the text.
  void SkipLineEnd();
  // Appends up to `max` characters of the current line to `out` (bytes in code page 437, whole
  // UTF-8 characters in UTF-8), stopping before a line end or the end of the text. Returns the
  // number of characters taken.
  size_t TakeLineChars(std::string& out, size_t max);
  // The bytes of the text buffered after the read position, read in when none are: empty only at
  // the end of the text, and never past a 0x1A. Skip(n) moves past n of them. Filters work over
  // these spans in tight loops instead of a call per byte.
  std::string_view Ahead();
  void Skip(size_t n) { pos_ += n; }
  // Up to `max` of the next bytes as they are on disk (line ends and 0x1A included), without
  // copying; empty only at the physical end. The view lasts until the next call on the reader.
  std::string_view TakeRawBytes(size_t max);
  // Offset of the next byte in the file, and a jump back to a remembered one.
  uint64_t Offset() const { return file_offset_ - (len_ - pos_); }
  bool Seek(uint64_t offset);
  // The text ends at `offset` as at the file's physical end: the reader of one part of a text.
  void EndAt(uint64_t offset) { end_at_ = offset; }
  // For a reader used on a thread of its own: its reads no longer count as work done (which is
  // the program's thread's to note).
  void StopNotingWork() { notes_work_ = false; }
  // True when a read failed; the stream then counts as ended.
  bool Failed() const { return failed_; }
  int fd() const { return fd_; }

 private:
  // Reads the buffer anew; false at the end of the text.
  bool Fill();
  // Moves the bytes not read yet to the front of the buffer and reads more after them; false when
  // none came.
  bool TopUp();
  void FindEndMark();

  // Reads into the buffer from the file or from the bytes in memory.
  ssize_t ReadSource(char* into, size_t size);

  int fd_ = -1;
  uint64_t size_ = 0;  // of the file when opened, for the progress of long reads
  bool in_memory_ = false;
  std::string memory_;
  uint64_t memory_pos_ = 0;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
  size_t first_end_mark_ = 0;  // the first 0x1A in the buffer, or len_
  uint64_t file_offset_ = 0;  // offset just after the buffered bytes
  bool failed_ = false;
  int error_ = 0;
  uint64_t end_at_ = UINT64_MAX;
  bool notes_work_ = true;
  TextForm form_;
  char line_end_ = '\r';
};

}  // namespace zorva
