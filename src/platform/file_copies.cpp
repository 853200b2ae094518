#include "platform/file_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "platform/byte_sinks.h"
#include "platform/file_kinds.h"
#include "platform/file_stamps.h"
#include "platform/host_paths.h"
#include "platform/text_writer.h"
#include "platform/work_progress.h"

namespace zorva {
namespace {

// Copies everything from `in` (`size` bytes) to the writer's file: in the kernel where it can, else
// through a buffer; each piece counts as work done. A planned write fault applies to every way.
// With `learner`, the bytes are read through to feed it until it has learnt the form (a DOS text
// tells at its first piece), the rest left to the kernel; where the file system lets the copy share
// the source's blocks, nothing is read. `learnt` tells whether the learner saw what it needed.
// Returns 0 or the cause of the failure.
int CopyDescriptor(int in, uint64_t size, TextWriter& out, FileFormDetector* learner, bool& learnt) {
  learnt = false;
  if (!out.Flush()) return out.Error();
  const int out_fd = out.Descriptor();
  if (out_fd >= 0 && learner != nullptr && ShareBlocksInKernel(in, out_fd)) {
    NoteWork(size, size);
    return 0;
  }
  static constexpr size_t kCopyBuffer = 1 << 20;
  std::unique_ptr<char[]> buf;
  uint64_t copied = 0;
  for (bool kernel_may_copy = out_fd >= 0;;) {
    if (kernel_may_copy && (learner == nullptr || learner->Decided())) {
      learnt = learner != nullptr;
      if (!out.Flush()) return out.Error();
      if (const std::optional<int> result = CopyInKernel(in, out_fd, size, copied)) return *result;
      kernel_may_copy = false;
    }
    if (!buf) buf.reset(new char[kCopyBuffer]);
    const ssize_t n = ::read(in, buf.get(), kCopyBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) {
      learnt = learner != nullptr;
      return 0;
    }
    const std::string_view piece(buf.get(), static_cast<size_t>(n));
    if (learner != nullptr) learner->Feed(piece);
    out.Write(piece);
    if (!out.Ok()) return out.Error();
    copied += static_cast<uint64_t>(n);
    NoteWork(copied, size);
  }
}

// The source's descriptor, closed however the copy ends (an interrupt ends it from inside).
struct OpenSource {
  explicit OpenSource(int descriptor) : fd(descriptor) {}
  ~OpenSource() {
    if (fd >= 0) ::close(fd);
  }
  OpenSource(const OpenSource&) = delete;
  OpenSource& operator=(const OpenSource&) = delete;
  int fd;
};

}  // namespace

int CopyFileKeepTime(std::string_view source, std::string_view destination, AtLink at_link,
                     std::optional<TextForm>* learnt_form) {
  const std::string from = HostPath(source);
  const OpenSource in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.fd < 0) return errno;
  struct stat st{};
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
  FileStamp stamp{st.st_mtim, st.st_atim};
  FileReplacement replacement;
  if (!replacement.Begin(destination, at_link)) return replacement.Error() ? replacement.Error() : EIO;
  FileFormDetector learner;
  bool learnt = false;
  const int copy_error = CopyDescriptor(in.fd, static_cast<uint64_t>(st.st_size), replacement.Out(),
                                        learnt_form != nullptr ? &learner : nullptr, learnt);
  if (copy_error != 0) {
    replacement.Abandon();
    return copy_error;
  }
  if (!replacement.Commit(stamp)) return replacement.Error() ? replacement.Error() : EIO;
  if (learnt) *learnt_form = learner.Form();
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

}  // namespace zorva
