#include "platform/text_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "platform/copy_under_way.h"
#include "platform/file_kinds.h"
#include "platform/host_paths.h"

namespace zorva {
namespace {

// Opens a name for writing without following a link at its end and without waiting on a pipe.
// A link found there is removed and the name created anew; a regular file or a character device
// is taken; anything else is refused. Returns the descriptor, or -1 with the cause in `error`.
int OpenOwnOutput(const std::string& path, int flags, int& error) {
  FinishCopyUnderWay();  // whatever it writes may be what a copy under way reads or replaces
  const int base = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path.c_str(), base | O_CREAT | flags, 0666);
  if (fd < 0 && errno == ELOOP) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) == 0) {
      fd = ::open(path.c_str(), base | O_CREAT | O_EXCL | (flags & ~O_APPEND), 0666);
    } else {
      errno = ELOOP;
    }
  }
  if (fd < 0) {
    error = errno == ENXIO ? kNotAFile : errno;  // ENXIO: a pipe that nobody reads
    return -1;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    error = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
    ::close(fd);
    return -1;
  }
  // O_TRUNC is left to here: a pipe or a socket opened above is never truncated.
  if ((flags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

TextWriter::TextWriter() : buf_(new char[kBufferSize]) {}
TextWriter::~TextWriter() { Close(); }

bool TextWriter::Create(std::string_view name) {
  Close();
  const int fd = OpenOwnOutput(HostPath(name), O_TRUNC, error_);
  if (fd < 0) return false;
  Attach(std::make_unique<FdSink>(fd));
  return true;
}

bool TextWriter::Append(std::string_view name) {
  Close();
  const int fd = OpenOwnOutput(HostPath(name), O_APPEND, error_);
  if (fd < 0) return false;
  Attach(std::make_unique<FdSink>(fd));
  return true;
}

void TextWriter::Attach(std::unique_ptr<ByteSink> sink) {
  Close();
  sink_ = std::move(sink);
  buffered_ = !sink_->Unbuffered();
  len_ = 0;
  written_ = 0;
  error_ = 0;
}

void TextWriter::WriteSlow(std::string_view bytes) {
  if (!sink_ || error_ != 0) {
    if (!sink_ && error_ == 0) error_ = EBADF;
    return;
  }
  if (!buffered_) {
    if (!sink_->Write(bytes.data(), bytes.size())) error_ = sink_->Error();
    written_ += bytes.size();
    return;
  }
  // The buffer is filled before it goes, and a long piece goes in whole buffers: every write but
  // the last has the buffer's size, so a file grows by whole pages and never writes into a page
  // begun by the write before. Whole buffers of a piece go straight from it: a filter that passes
  // its reader's spans on as they are (most spans of most texts) costs no copy.
  if (len_ > 0) {
    const size_t room = kBufferSize - len_;
    bytes.copy(buf_.get() + len_, room);
    len_ = kBufferSize;
    bytes.remove_prefix(room);
    if (!Flush()) return;
  }
  if (const size_t whole_buffers = bytes.size() - bytes.size() % kBufferSize; whole_buffers > 0) {
    if (!sink_->Write(bytes.data(), whole_buffers)) error_ = sink_->Error() ? sink_->Error() : EIO;
    written_ += whole_buffers;
    bytes.remove_prefix(whole_buffers);
  }
  bytes.copy(buf_.get(), bytes.size());
  len_ = bytes.size();
}

void TextWriter::WriteIntoUtf8() {
  if (!sink_) return;
  Flush();
  sink_ = std::make_unique<Utf8DestinationSink>(std::move(sink_));
  sink_->SetEncoding(form_.encoding);
}

int TextWriter::Descriptor() const {
  const auto* fd_sink = dynamic_cast<const FdSink*>(sink_.get());
  return fd_sink ? fd_sink->fd() : -1;
}

bool TextWriter::AppendFileRest(int fd, const CopyProgressNote& progress) {
  if (!Flush()) return false;
  uint64_t appended = 0;
  const auto note = [&](uint64_t done) {
    appended = done;
    return progress(done);
  };
  if (Descriptor() >= 0) {
    if (const std::optional<int> result = CopyInKernel(fd, Descriptor(), note)) {
      written_ += appended;
      if (*result != 0) error_ = *result;
      return Ok();
    }
  }
  const std::unique_ptr<char[]> piece(new char[kBufferSize]);
  for (;;) {
    const ssize_t n = ::read(fd, piece.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n <= 0) return Ok();
    Write(std::string_view(piece.get(), static_cast<size_t>(n)));
    if (Ok() && !note(appended + static_cast<uint64_t>(n))) error_ = ECANCELED;
    if (!Ok()) return false;
  }
}

bool TextWriter::Flush() {
  if (sink_ && error_ == 0 && len_ > 0) {
    if (!sink_->Write(buf_.get(), len_)) error_ = sink_->Error() ? sink_->Error() : EIO;
    written_ += len_;
  }
  len_ = 0;
  return error_ == 0;
}

bool TextWriter::Close() {
  if (!sink_) return error_ == 0;
  Flush();
  if (!sink_->Close() && error_ == 0) error_ = sink_->Error() ? sink_->Error() : EIO;
  sink_.reset();
  form_ = kDosForm;  // the next text written is DOS text until told otherwise
  return error_ == 0;
}

int CreateWorkFile(TextWriter& writer, std::string_view name) {
  const std::string path = HostPath(name);
  // A stale work file (or anything planted under its name) is removed, never followed.
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    return error == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : error;
  }
  writer.Attach(std::make_unique<FdSink>(fd));
  return 0;
}

}  // namespace zorva
