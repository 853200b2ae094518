/*
 * Takes a non-blocking exclusive flock on a descriptor of the directory itself; closing that
 * descriptor gives the lock up.
 */
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host_paths.h"

namespace zorva {

bool DirectoryLock::TryLock(std::string_view directory) {
  Release();
  const std::string dir = directory.empty() ? std::string(".") : HostPath(directory);
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return true;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  // errno is kept before Release, whose close may overwrite it.
  const bool held_by_another = errno == EWOULDBLOCK;
  Release();
  return !held_by_another;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zorva
