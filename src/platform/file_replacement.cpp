#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/byte_sinks.h"
#include "platform/copy_under_way.h"
#include "platform/host_paths.h"
#include "platform/run_leftovers.h"

namespace zorva {

namespace {

// The process's file mode creation mask, read once, by Begin: reading it means setting it, which a
// copy put in place on another thread must not do while the program creates a file.
mode_t CreationMask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(std::string_view target, AtLink at_link) {
  Abandon();
  new_file_mode_ = 0666 & ~CreationMask();
  target_ = at_link == AtLink::kFollowLink ? RealPath(target) : HostPath(target);
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp_ = UniqueSibling(target_, SiblingKind::kNewContent);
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
  FinishCopyUnderWay();  // the file put in place may be what a copy under way reads or replaces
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
    ::chmod(temp_.c_str(), new_file_mode_);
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

}  // namespace zorva
