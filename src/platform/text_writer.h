// Text written through a large buffer into a byte sink: a file, a device, the screen, memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/byte_sinks.h"
#include "platform/text_form.h"

namespace zorva {

class TextWriter {
 public:
  static constexpr size_t kBufferSize = 256 * 1024;

  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or truncates) a file, or extends it, never through a symbolic link: a link under
  // the name is replaced by a new file. A character device (a terminal, /dev/null) is written as
  // it is; a pipe or a socket is refused (kNotAFile), never waited on. False, with the cause in
  // Error(), when it cannot.
  bool Create(std::string_view name);
  bool Append(std::string_view name);
  // Writes into a sink of the caller's choice (a device, the screen, a pipe).
  void Attach(std::unique_ptr<ByteSink> sink);

  void Write(std::string_view bytes) {
    if (buffered_ && len_ + bytes.size() < kBufferSize) {
      bytes.copy(buf_.get() + len_, bytes.size());
      len_ += bytes.size();
      return;
    }
    WriteSlow(bytes);
  }
  void Put(char c) {
    if (buffered_ && len_ < kBufferSize) {
      buf_[len_++] = c;
      return;
    }
    WriteSlow(std::string_view(&c, 1));
  }
  // Room for `size` more bytes at the end of the buffer, which the caller fills and then keeps
  // with Wrote(n), n at most `size`: a filter that builds its output in place spares copying it
  // in. Only what is left of the buffer is lent (a full one is sent first), so that it still goes
  // in whole. Null when that is too little, the bytes go straight on (a device) or nothing can be
  // written: the caller then uses Write.
  char* Room(size_t size) {
    if (!buffered_ || !sink_ || error_ != 0) return nullptr;
    if (len_ == kBufferSize && !Flush()) return nullptr;
    return len_ + size <= kBufferSize ? buf_.get() + len_ : nullptr;
  }
  void Wrote(size_t n) { len_ += n; }
  // Carriage return and line feed, or a line feed for a text of line feeds.
  void WriteLineEnd() { Write(form_.LineEnd()); }
  // The form of the text written (DOS text until told).
  void SetForm(TextForm form) {
    form_ = form;
    if (sink_) sink_->SetEncoding(form.encoding);
  }
  const TextForm& Form() const { return form_; }
  // From now on the destination takes UTF-8 whatever the form written says: code page 437 text is
  // converted on its way (a report gathering texts of both encodings).
  void WriteIntoUtf8();

  // Writes the rest of the file open on `fd` (from its offset to its end) after what was written,
  // inside the kernel where it can; `progress` is told the bytes appended after each piece, and
  // false from it stops the copy (ECANCELED). A failure counts as a failed write. Returns Ok().
  bool AppendFileRest(int fd, const CopyProgressNote& progress);
  // Sends buffered bytes on; returns Ok().
  bool Flush();
  // Flushes and closes; returns true only when every byte ever written arrived.
  bool Close();
  bool IsOpen() const { return sink_ != nullptr; }
  bool Ok() const { return error_ == 0; }
  int Error() const { return error_; }
  uint64_t BytesWritten() const { return written_ + len_; }
  // The file descriptor written to, or -1 when the sink is not a plain file descriptor.
  int Descriptor() const;

 private:
  void WriteSlow(std::string_view bytes);

  std::unique_ptr<ByteSink> sink_;
  std::unique_ptr<char[]> buf_;
  size_t len_ = 0;
  uint64_t written_ = 0;
  bool buffered_ = true;
  int error_ = 0;
  TextForm form_;
};

// Creates a work file exclusively (never through a symbolic link), replacing a stale one of the
// same name left by an interrupted run. Returns 0, or the cause (EISDIR when a directory stands
// under the name).
int CreateWorkFile(TextWriter& writer, std::string_view name);

}  // namespace zorva
