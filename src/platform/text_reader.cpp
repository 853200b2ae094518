#include "platform/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/copy_under_way.h"
#include "platform/host_paths.h"
#include "platform/work_progress.h"

namespace zorva {

TextReader::TextReader() : buf_(new char[kBufferSize]) {}
TextReader::~TextReader() { Close(); }

bool TextReader::Open(std::string_view name) {
  Close();
  error_ = 0;
  struct stat st{};
  fd_ = OpenToRead(HostPath(name), st, error_);
  if (fd_ < 0) return false;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  size_ = static_cast<uint64_t>(st.st_size);
  pos_ = len_ = 0;
  file_offset_ = 0;
  failed_ = false;
  return true;
}

void TextReader::OpenBytes(std::string bytes) {
  Close();
  error_ = 0;
  in_memory_ = true;
  memory_ = std::move(bytes);
  size_ = memory_.size();
  memory_pos_ = 0;
  file_offset_ = 0;
  failed_ = false;
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  end_at_ = UINT64_MAX;
  notes_work_ = true;
  in_memory_ = false;
  memory_.clear();
  pos_ = len_ = 0;
  SetForm(kDosForm);  // the next text read is DOS text until told otherwise
}

ssize_t TextReader::ReadSource(char* into, size_t size) {
  size = static_cast<size_t>(std::min<uint64_t>(size, end_at_ - std::min(end_at_, file_offset_)));
  if (!in_memory_) return size == 0 ? 0 : ::read(fd_, into, size);
  const size_t n = std::min<size_t>(size, memory_.size() - std::min<uint64_t>(memory_pos_, memory_.size()));
  if (n > 0) std::memcpy(into, memory_.data() + memory_pos_, n);
  memory_pos_ += n;
  return static_cast<ssize_t>(n);
}

bool TextReader::Fill() {
  pos_ = len_ = 0;
  return TopUp();
}

bool TextReader::TopUp() {
  if (!IsOpen() || failed_) return false;
  const size_t kept = len_ - pos_;
  std::memmove(buf_.get(), buf_.get() + pos_, kept);
  pos_ = 0;
  len_ = kept;
  for (;;) {
    const ssize_t n = ReadSource(buf_.get() + kept, kBufferSize - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = n < 0;
      if (failed_) len_ = 0;
      FindEndMark();
      return false;
    }
    len_ = kept + static_cast<size_t>(n);
    file_offset_ += static_cast<size_t>(n);
    FindEndMark();
    if (notes_work_) NoteWork(file_offset_, size_);
    return true;
  }
}

void TextReader::FindEndMark() {
  const void* mark = std::memchr(buf_.get(), 0x1A, len_);
  first_end_mark_ = mark ? static_cast<size_t>(static_cast<const char*>(mark) - buf_.get()) : len_;
}

void TextReader::SkipLineEnd() {
  if (AtEnd() || buf_[pos_] != line_end_) return;
  ++pos_;
  if (line_end_ == '\r' && !AtEnd() && buf_[pos_] == '\n') ++pos_;
}

size_t TextReader::TakeLineChars(std::string& out, size_t max) {
  const bool utf8 = form_.IsUtf8();
  size_t taken = 0;
  while (taken < max && !AtEol()) {
    const char* start = buf_.get() + pos_;
    // A character is a byte in code page 437; in UTF-8 the characters due take at most four each.
    size_t window = std::min((utf8 ? 4 : 1) * (max - taken), len_ - pos_);
    // The first line end or end-of-text mark in the window ends the run of line bytes.
    const void* eol = std::memchr(start, line_end_, window);
    if (eol) window = static_cast<size_t>(static_cast<const char*>(eol) - start);
    const void* eot = std::memchr(start, 0x1A, window);
    if (eot) window = static_cast<size_t>(static_cast<const char*>(eot) - start);
    if (!utf8) {
      out.append(start, window);
      pos_ += window;
      taken += window;
      continue;
    }
    // A character the buffer's end cuts is left for the next bytes.
    const bool to_buffer_end = window == len_ - pos_;
    const std::string_view line(start, window);
    const size_t whole = to_buffer_end ? WholeCharsEnd(line, Encoding::kUtf8) : window;
    size_t chars = 0;
    const size_t at = SkipChars(line.substr(0, whole), 0, max - taken, chars);
    out.append(start, at);
    pos_ += at;
    taken += chars;
    // The rest of a cut character comes with the next bytes; at the file's end its bytes are
    // taken one by one, as bytes that are no character.
    if (taken < max && at == whole && whole < window && !TopUp()) {
      out.push_back(buf_[pos_++]);
      ++taken;
    }
  }
  return taken;
}

std::string_view TextReader::Ahead() {
  if (pos_ == len_ && !Fill()) return {};
  size_t end = first_end_mark_;
  if (pos_ > end) {  // only after a Seek past a 0x1A: the text goes on to the next one
    const void* mark = std::memchr(buf_.get() + pos_, 0x1A, len_ - pos_);
    end = mark ? static_cast<size_t>(static_cast<const char*>(mark) - buf_.get()) : len_;
  }
  return {buf_.get() + pos_, end - pos_};
}

std::string_view TextReader::TakeRawBytes(size_t max) {
  if (pos_ == len_ && !Fill()) return {};
  const size_t size = std::min(max, len_ - pos_);
  const std::string_view bytes(buf_.get() + pos_, size);
  pos_ += size;
  return bytes;
}

bool TextReader::Seek(uint64_t offset) {
  if (!IsOpen()) return false;
  if (offset <= file_offset_ && offset >= file_offset_ - len_) {
    pos_ = static_cast<size_t>(offset - (file_offset_ - len_));
    return true;
  }
  if (in_memory_) {
    memory_pos_ = offset;
  } else if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return false;
  }
  file_offset_ = offset;
  pos_ = len_ = 0;
  failed_ = false;
  return true;
}

}  // namespace zorva
