#include "platform/file_removal.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host_paths.h"
#include "platform/run_leftovers.h"

namespace zorva {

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
  const std::string parked = UniqueSibling(path, SiblingKind::kParkedContent);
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

}  // namespace zorva
