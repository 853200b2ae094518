/*
 * Names the hidden files a run makes after its process number, and clears a directory of those
 * whose process has ended. UniqueSibling builds the names and SiblingOwner takes them apart again,
 * so the two must change together. RemoveDeadRunLeftovers unlinks a file only when its number
 * belongs to another process, that process is gone and an exclusive lock on the file is obtained.
 * A failure on the way leaves the file where it is and is not reported.
 */
#include "platform/run_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/host_paths.h"
#include "platform/text.h"

namespace zorva {
namespace {

constexpr std::string_view kSiblingPrefix = ".zorva-";
constexpr std::string_view kNewContent = ".new";
constexpr std::string_view kParkedContent = ".old";

// The run number in a hidden sibling's name, or -1 when the name is not one of them.
long SiblingOwner(std::string_view name) {
  if (name.substr(0, kSiblingPrefix.size()) != kSiblingPrefix || name.size() < kSiblingPrefix.size() + 4) return -1;
  const std::string_view kind = name.substr(name.size() - 4);
  if (kind != kNewContent && kind != kParkedContent) return -1;
  long pid = 0;
  size_t i = kSiblingPrefix.size();
  // Digits must be followed by a dash: ".zorva-123-0a1b2c3d.new" gives 123, while ".zorva-123.new"
  // gives -1. Zero is refused too, because kill() takes 0 as the caller's own process group.
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) pid = pid * 10 + (name[i] - '0');
  if (i == kSiblingPrefix.size() || i >= name.size() || name[i] != '-' || pid <= 0) return -1;
  return pid;
}

}  // namespace

std::string UniqueSibling(const std::string& path, SiblingKind kind) {
  const PathParts parts = SplitPath(path);
  static std::mt19937_64 rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, "%ld-%08llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
  const std::string_view ending = kind == SiblingKind::kNewContent ? kNewContent : kParkedContent;
  return parts.directory + std::string(kSiblingPrefix) + suffix + std::string(ending);
}

// Signal 0 delivers nothing and only checks that the process exists. A process of another user
// fails with EPERM instead of ESRCH, so it counts as alive.
bool ProcessIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void RemoveDeadRunLeftovers(std::string_view directory) {
  const std::string dir = directory.empty() ? std::string() : HostPath(directory);
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + '/';
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  const long own = static_cast<long>(::getpid());
  while (dirent* e = ::readdir(d)) {
    const long owner = SiblingOwner(e->d_name);
    if (owner < 0 || owner == own || !ProcessIsGone(owner)) continue;
    const std::string path = prefix + e->d_name;
    // O_NONBLOCK keeps a FIFO of such a name from blocking the open, and O_NOFOLLOW makes a
    // symbolic link fail here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // A run in another process namespace may carry a number that looks gone here: its lock says
    // it is alive.
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Unlinked while the lock is still held; closing the descriptor then releases it.
    if (stale) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace zorva
