/*
 * Tells what stands under a name by asking the kernel anew at each call, after HostPath has made a
 * path of it; nothing is remembered between calls.
 */
#include "platform/file_kinds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_paths.h"

namespace zorva {

bool CanOpenReadWrite(std::string_view name) {
  if (name.empty()) return false;
  // O_NOCTTY keeps a terminal opened here from becoming the controlling one; fstat then judges the
  // very file that was opened.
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

int WritableFileError(std::string_view name) {
  if (const int error = RegularFileError(name)) return error;
  const std::string path = HostPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (::access(path.c_str(), W_OK) != 0) return errno;
  // Mode 0444 leaves 0444 & 0222 = 0, so EACCES even where access() let root through; 0644 leaves
  // 0200 and gives 0.
  return (st.st_mode & 0222) != 0 ? 0 : EACCES;
}

}  // namespace zorva
