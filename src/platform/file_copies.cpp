#include "platform/file_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "platform/byte_sinks.h"
#include "platform/copy_under_way.h"
#include "platform/file_stamps.h"
#include "platform/host_paths.h"
#include "platform/text_writer.h"
#include "platform/work_progress.h"

namespace zorva {
namespace {

// The progress of a copy of `size` bytes made on the program's thread: work done (NoteWork),
// which an interrupt ends from inside.
CopyProgressNote NotedAsWork(uint64_t size) {
  return [size](uint64_t done) {
    NoteWork(done, size);
    return true;
  };
}

// A copy whose destination has been begun: what is left is to copy the bytes and put it in place.
// The source's descriptor is closed however the copy ends (an interrupt ends it from inside).
struct BegunCopy {
  ~BegunCopy() {
    if (in >= 0) ::close(in);
  }
  int in = -1;
  struct stat source{};
  FileReplacement replacement;

  int Finish(const CopyProgressNote& progress) {
    if (!replacement.Out().AppendFileRest(in, progress)) {
      const int error = replacement.Out().Error();
      replacement.Abandon();
      return error;
    }
    if (!replacement.Commit(FileStamp{source.st_mtim, source.st_atim})) {
      return replacement.Error() ? replacement.Error() : EIO;
    }
    return 0;
  }
};

// Opens the source (a source that cannot be read leaves the destination untouched) and begins its
// destination. Returns 0 or the cause.
int BeginCopy(std::string_view source, std::string_view destination, AtLink at_link, BegunCopy& copy) {
  int error = 0;
  copy.in = OpenToRead(HostPath(source), copy.source, error);
  if (copy.in < 0) return error;
  if (!copy.replacement.Begin(destination, at_link)) {
    return copy.replacement.Error() ? copy.replacement.Error() : EIO;
  }
  return 0;
}

}  // namespace

int CopyFileKeepTime(std::string_view source, std::string_view destination, AtLink at_link) {
  BegunCopy copy;
  if (const int error = BeginCopy(source, destination, at_link, copy)) return error;
  return copy.Finish(NotedAsWork(static_cast<uint64_t>(copy.source.st_size)));
}

int StartCopyKeepTime(std::string_view source, std::string_view destination, std::function<void(int)> on_failure) {
  auto copy = std::make_shared<BegunCopy>();
  if (const int error = BeginCopy(source, destination, AtLink::kReplaceLink, *copy)) return error;
  // What can be told at once is told at once: a directory under the destination's name would
  // refuse the rename at the end.
  struct stat there{};
  if (::lstat(copy->replacement.Target().c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
    copy->replacement.Abandon();
    return EISDIR;
  }
  const uint64_t size = static_cast<uint64_t>(copy->source.st_size);
  // A planned fault counts the bytes as the program's own thread writes them.
  if (WriteFaultPlanned()) return copy->Finish(NotedAsWork(size));
  StartCopyUnderWay(
      copy->replacement.Target(), size,
      [copy](CopyProgress& progress) {
        return copy->Finish([&progress](uint64_t done) {
          progress.done = done;
          return !progress.stop;
        });
      },
      std::move(on_failure));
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
