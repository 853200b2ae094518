#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace zorva {
namespace {

// ---- Write faults for tests ----
long long g_fault_budget = -1;  // bytes that may still be written; -1: no fault planned
int g_fault_error = ENOSPC;

// write() of everything, looping over short writes and EINTR; honours a planned fault.
bool WriteAll(int fd, const char* data, size_t size, int& error) {
  while (size > 0) {
    size_t chunk = size;
    if (g_fault_budget >= 0) {
      if (g_fault_budget == 0) {
        error = g_fault_error;
        return false;
      }
      chunk = std::min<size_t>(chunk, static_cast<size_t>(g_fault_budget));
    }
    const ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (g_fault_budget >= 0) g_fault_budget -= n;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  }
  return true;
}

// The entry of `dir` whose name equals `component` ignoring case: the exact name when it exists.
std::string FindComponent(const std::string& dir, std::string_view component) {
  const std::string exact = dir + std::string(component);
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return std::string(component);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::string(component);
  std::string found(component);
  while (dirent* e = ::readdir(d)) {
    if (EqualsIgnoringCase(e->d_name, component)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// Hidden siblings carry the number of the run that made them: ".zorva-PID-XXXXXXXX.new" (a new
// content being written) or ".old" (an old content parked until it is removed).
constexpr std::string_view kSiblingPrefix = ".zorva-";
constexpr std::string_view kNewContent = ".new";
constexpr std::string_view kParkedContent = ".old";

std::string UniqueSibling(const std::string& path, std::string_view kind = kNewContent) {
  const PathParts parts = SplitPath(path);
  static std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, "%ld-%08llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
  return parts.directory + std::string(kSiblingPrefix) + suffix + std::string(kind);
}

// The run number in a hidden sibling's name, or -1 when the name is not one of them.
long SiblingOwner(std::string_view name, std::string_view& kind) {
  if (name.substr(0, kSiblingPrefix.size()) != kSiblingPrefix || name.size() < kSiblingPrefix.size() + 4) return -1;
  kind = name.substr(name.size() - 4);
  if (kind != kNewContent && kind != kParkedContent) return -1;
  long pid = 0;
  size_t i = kSiblingPrefix.size();
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) pid = pid * 10 + (name[i] - '0');
  if (i == kSiblingPrefix.size() || i >= name.size() || name[i] != '-' || pid <= 0) return -1;
  return pid;
}

// Opens a name for writing without following a link at its end and without waiting on a pipe.
// A link found there is removed and the name created anew; a regular file or a character device
// is taken; anything else is refused. Returns the descriptor, or -1 with the cause in `error`.
int OpenOwnOutput(const std::string& path, int flags, int& error) {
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

// Copies everything from `in` to the writer's file: in the kernel where it can, else through a
// buffer. A planned write fault applies to both ways. Returns 0 or the cause of the failure.
int CopyDescriptor(int in, TextWriter& out) {
  if (!out.Flush()) return out.Error();
  if (g_fault_budget < 0) {
    if (const int out_fd = out.Descriptor(); out_fd >= 0) {
      for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out_fd, nullptr, 1 << 30, 0);
        if (n == 0) return 0;
        if (n < 0) {
          if (errno == EINTR) continue;
          if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
          return errno;
        }
      }
    }
  }
  static constexpr size_t kCopyBuffer = 1 << 20;
  std::unique_ptr<char[]> buf(new char[kCopyBuffer]);
  for (;;) {
    const ssize_t n = ::read(in, buf.get(), kCopyBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    out.Write(std::string_view(buf.get(), static_cast<size_t>(n)));
    if (!out.Ok()) return out.Error();
  }
}

}  // namespace

// ---- Names ----

std::string HostPath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string resolved;
  size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    const bool last = slash == std::string::npos;
    if (last) slash = path.size();
    std::string_view component(path.data() + start, slash - start);
    if (!component.empty()) {
      if (component == "." || component == "..") {
        resolved += std::string(component);
      } else {
        resolved += FindComponent(resolved, component);
      }
      if (!last) resolved += '/';
    } else if (!last && !resolved.empty() && resolved.back() != '/') {
      resolved += '/';
    }
    start = slash + 1;
  }
  return resolved;
}

bool SameFile(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  if (::stat(HostPath(a).c_str(), &sa) != 0 || ::stat(HostPath(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string RealPath(std::string_view name) {
  const std::string path = HostPath(name.empty() ? "." : name);
  char* real = ::realpath(path.c_str(), nullptr);  // any length the file system takes
  if (!real) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::vector<std::string> ListDirectory(std::string_view directory) {
  std::vector<std::string> names;
  DIR* d = ::opendir(directory.empty() ? "." : HostPath(directory).c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

// ---- Whole files ----

bool ReadStamp(std::string_view name, FileStamp& stamp) {
  struct stat st;
  if (::stat(HostPath(name).c_str(), &st) != 0) return false;
  stamp.modified = st.st_mtim;
  stamp.accessed = st.st_atim;
  return true;
}

FileStamp StampNow() { return FileStamp{{0, UTIME_NOW}, {0, UTIME_NOW}}; }

bool WriteStamp(std::string_view name, const FileStamp& stamp) {
  const timespec times[2] = {stamp.accessed, stamp.modified};
  return ::utimensat(AT_FDCWD, HostPath(name).c_str(), times, 0) == 0;
}

bool CanOpenReadWrite(std::string_view name) {
  if (name.empty()) return false;
  const int fd = ::open(HostPath(name).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

bool IsRegularFile(std::string_view name) { return RegularFileError(name) == 0; }

bool IsDirectory(std::string_view name) {
  struct stat st;
  return ::lstat(HostPath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int RegularFileError(std::string_view name) {
  struct stat st;
  if (::stat(HostPath(name).c_str(), &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
}

bool RemoveFile(std::string_view name) { return ::unlink(HostPath(name).c_str()) == 0; }

void RemoveFileUnwaited(std::string_view name) {
  // Freeing hundreds of megabytes can take the file system a good part of a second; a large file
  // is first moved out of its name (at once), then removed by a short-lived process of its own.
  static constexpr off_t kLarge = 16 << 20;
  const std::string path = HostPath(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode) || st.st_size < kLarge || st.st_nlink != 1) {
    ::unlink(path.c_str());
    return;
  }
  const std::string parked = UniqueSibling(path, ".old");
  if (::rename(path.c_str(), parked.c_str()) != 0) {
    ::unlink(path.c_str());
    return;
  }
  // Two forks, so that the remover belongs to init and the program never waits for it.
  const pid_t child = ::fork();
  if (child == 0) {
    // The copies of the run's descriptors would keep its locks (on the directory, on a new
    // content) alive as long as the removal takes.
    ::close_range(0, ~0U, 0);
    if (::fork() == 0) {
      ::unlink(parked.c_str());
    }
    ::_exit(0);
  }
  if (child < 0) {
    ::unlink(parked.c_str());
    return;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// ---- Sinks ----

FdSink::~FdSink() {
  if (fd_ >= 0) ::close(fd_);
}

bool FdSink::Write(const char* data, size_t size) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  return WriteAll(fd_, data, size, error_);
}

bool FdSink::Close() {
  if (fd_ < 0) return error_ == 0;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && error_ == 0) error_ = errno;
  return error_ == 0;
}

bool ScreenSink::Write(const char* data, size_t size) {
  TheMachine().screen.Write(std::string_view(data, size));
  return true;
}

// ---- TextReader ----

TextReader::TextReader() : buf_(new char[kBufferSize]) {}
TextReader::~TextReader() { Close(); }

bool TextReader::Open(std::string_view name) {
  Close();
  error_ = 0;
  fd_ = ::open(HostPath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  struct stat st{};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
    Close();
    return false;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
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
  memory_pos_ = 0;
  file_offset_ = 0;
  failed_ = false;
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  in_memory_ = false;
  memory_.clear();
  pos_ = len_ = 0;
}

ssize_t TextReader::ReadSource(char* into, size_t size) {
  if (!in_memory_) return ::read(fd_, into, size);
  const size_t n = std::min<size_t>(size, memory_.size() - std::min<uint64_t>(memory_pos_, memory_.size()));
  if (n > 0) std::memcpy(into, memory_.data() + memory_pos_, n);
  memory_pos_ += n;
  return static_cast<ssize_t>(n);
}

bool TextReader::Fill() {
  if (!IsOpen() || failed_) return false;
  for (;;) {
    const ssize_t n = ReadSource(buf_.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = n < 0;
      pos_ = len_ = 0;
      return false;
    }
    pos_ = 0;
    len_ = static_cast<size_t>(n);
    file_offset_ += len_;
    const void* mark = std::memchr(buf_.get(), 0x1A, len_);
    first_end_mark_ = mark ? static_cast<size_t>(static_cast<const char*>(mark) - buf_.get()) : len_;
    return true;
  }
}

void TextReader::SkipLineEnd() {
  if (AtEnd() || buf_[pos_] != '\r') return;
  ++pos_;
  if (!AtEnd() && buf_[pos_] == '\n') ++pos_;
}

size_t TextReader::TakeLineBytes(std::string& out, size_t max) {
  size_t taken = 0;
  while (taken < max && !AtEol()) {
    const char* start = buf_.get() + pos_;
    size_t window = std::min(max - taken, len_ - pos_);
    // The first carriage return or end-of-text mark in the window ends the run of line bytes.
    const void* cr = std::memchr(start, '\r', window);
    if (cr) window = static_cast<size_t>(static_cast<const char*>(cr) - start);
    const void* eot = std::memchr(start, 0x1A, window);
    if (eot) window = static_cast<size_t>(static_cast<const char*>(eot) - start);
    out.append(start, window);
    pos_ += window;
    taken += window;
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

// ---- TextWriter ----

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
  if (!Flush()) return;
  if (bytes.size() >= kBufferSize) {
    if (!sink_->Write(bytes.data(), bytes.size())) error_ = sink_->Error();
    written_ += bytes.size();
    return;
  }
  bytes.copy(buf_.get(), bytes.size());
  len_ = bytes.size();
}

int TextWriter::Descriptor() const {
  const auto* fd_sink = dynamic_cast<const FdSink*>(sink_.get());
  return fd_sink ? fd_sink->fd() : -1;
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
  return error_ == 0;
}

int OpenOutput(TextWriter& writer, std::string_view name, bool append) {
  if (name.empty()) {
    writer.Attach(std::make_unique<ScreenSink>());
    return 0;
  }
  if (IsDeviceName(name)) {
    int error = 0;
    auto sink = OpenDevice(name, error);
    if (!sink) return error ? error : ENODEV;
    writer.Attach(std::move(sink));
    return 0;
  }
  const bool opened = append ? writer.Append(name) : writer.Create(name);
  return opened ? 0 : (writer.Error() ? writer.Error() : EIO);
}

// ---- FileReplacement ----

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(std::string_view target, AtLink at_link) {
  Abandon();
  target_ = at_link == AtLink::kFollowLink ? RealPath(target) : HostPath(target);
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp_ = UniqueSibling(target_);
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      // Held until the descriptor closes, by the run or by its end: a later run leaves a locked
      // new content alone.
      ::flock(fd, LOCK_EX | LOCK_NB);
      out_.Attach(std::make_unique<FdSink>(fd));
      return true;
    }
    if (errno != EEXIST) break;
  }
  error_ = errno;
  temp_.clear();
  return false;
}

bool FileReplacement::Commit(const FileStamp& stamp) {
  if (temp_.empty()) return false;
  if (!out_.Close()) {
    error_ = out_.Error();
    Abandon();
    return false;
  }
  // A link being replaced lends nothing: the mode and owner of what it points to are not ours.
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::chmod(temp_.c_str(), st.st_mode & 07777);
    if (::chown(temp_.c_str(), st.st_uid, st.st_gid) != 0) {
      // Another owner cannot be kept by an ordinary user; the content matters more.
    }
  } else {
    ::chmod(temp_.c_str(), 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
  }
  // No fsync: the old content stays in place until the rename, so a killed program never leaves a
  // half-written file; the data reaches the disk with the rename as the file system orders it.
  const timespec times[2] = {stamp.accessed, stamp.modified};
  if (::utimensat(AT_FDCWD, temp_.c_str(), times, 0) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = errno ? errno : EIO;
    Abandon();
    return false;
  }
  temp_.clear();
  return true;
}

void FileReplacement::Abandon() {
  out_.Close();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

int CopyFileKeepTime(std::string_view source, std::string_view destination, AtLink at_link) {
  const std::string from = HostPath(source);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat st{};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
    ::close(in);
    return error;
  }
  FileStamp stamp{st.st_mtim, st.st_atim};
  FileReplacement replacement;
  if (!replacement.Begin(destination, at_link)) {
    ::close(in);
    return replacement.Error() ? replacement.Error() : EIO;
  }
  const int copy_error = CopyDescriptor(in, replacement.Out());
  ::close(in);
  if (copy_error != 0) {
    replacement.Abandon();
    return copy_error;
  }
  if (!replacement.Commit(stamp)) return replacement.Error() ? replacement.Error() : EIO;
  return 0;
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

int LinkResolved(std::string_view name, std::string_view link_name) {
  // link() would name the symbolic link itself, whose relative target means another file once
  // the new name lies in another directory.
  if (::linkat(AT_FDCWD, HostPath(name).c_str(), AT_FDCWD, HostPath(link_name).c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  return errno;
}

bool ProcessIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void RemoveDeadRunLeftovers(std::string_view directory) {
  const std::string dir = directory.empty() ? std::string() : HostPath(directory);
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + '/';
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  const long own = static_cast<long>(::getpid());
  while (dirent* e = ::readdir(d)) {
    std::string_view kind;
    const long owner = SiblingOwner(e->d_name, kind);
    if (owner < 0 || owner == own || !ProcessIsGone(owner)) continue;
    const std::string path = prefix + e->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // A run in another process namespace may carry a number that looks gone here: its lock says
    // it is alive.
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

bool DirectoryLock::TryLock(std::string_view directory) {
  Release();
  const std::string dir = directory.empty() ? std::string(".") : HostPath(directory);
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return true;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  const bool held_by_another = errno == EWOULDBLOCK;
  Release();
  return !held_by_another;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SetWriteFault(long long fail_after_bytes, int error_code) {
  g_fault_budget = fail_after_bytes;
  g_fault_error = error_code;
}

void ClearWriteFault() { g_fault_budget = -1; }

// ---- Directory search ----

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  // Iterative wildcard match with one backtrack point, case-insensitive.
  size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || UpperAsciiChar(mask[m]) == UpperAsciiChar(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

DirSearch::DirSearch(std::string_view pattern) {
  const PathParts parts = SplitPath(pattern);
  directory_ = parts.directory.empty() ? "" : HostPath(parts.directory);
  if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
  mask_ = parts.name + parts.extension;
}

namespace {
// Name order: case-insensitive, then by bytes, so "a.txt" and "A.TXT" keep a stable order.
bool NameBefore(const std::string& a, const std::string& b) {
  const std::string ua = UpperAsciiCopy(a), ub = UpperAsciiCopy(b);
  return ua != ub ? ua < ub : a < b;
}

uint8_t AttributeOf(const std::string& path, const std::string& name, bool& listed) {
  struct stat st;
  listed = false;
  if (::stat(path.c_str(), &st) != 0) return 0;
  uint8_t attribute = 0;
  if (S_ISDIR(st.st_mode)) {
    attribute = 0x10;
  } else if (S_ISREG(st.st_mode)) {
    // The mode bits count too: for root access() grants writing even to a read-only file.
    const bool writable = ::access(path.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
    attribute = writable ? 0x20 : 0x21;
  } else {
    return 0;
  }
  if (name[0] == '.') attribute |= 0x02;
  listed = true;
  return attribute;
}
}  // namespace

bool DirSearch::Next(DirEntry& entry) {
  DIR* d = ::opendir(directory_.empty() ? "." : directory_.c_str());
  if (!d) return false;
  std::string best;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesMask(name, mask_)) continue;
    if (started_ && !NameBefore(last_, name)) continue;
    if (best.empty() || NameBefore(name, best)) best = name;
  }
  ::closedir(d);
  while (!best.empty()) {
    bool listed = false;
    const uint8_t attribute = AttributeOf(directory_ + best, best, listed);
    started_ = true;
    last_ = best;
    if (listed) {
      entry = DirEntry{best, attribute};
      return true;
    }
    // Vanished or not a file nor a directory: look for the next one.
    return Next(entry);
  }
  return false;
}

}  // namespace zorva
