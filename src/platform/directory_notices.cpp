#include "platform/directory_notices.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/testing/directory_notices_off.h"

namespace zorva {
namespace {

bool g_notices_off = false;

constexpr uint32_t kAppearing = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kLeaving = IN_DELETE | IN_MOVED_FROM;

// A file system may keep times this coarsely (FAT: 2 s), so a change made this soon after the
// time a reading saw may leave that time as it was.
constexpr time_t kCoarsestTimes = 2;

}  // namespace

void SetDirectoryNoticesOff(bool off) { g_notices_off = off; }

DirectoryNotices::DirectoryNotices(const std::string& directory) : directory_(directory.empty() ? "." : directory) {
  if (!g_notices_off) inotify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (!Watch()) NoteReading();
}

DirectoryNotices::~DirectoryNotices() { CloseNotices(); }

// Without a watch on the directory the notices end for good, and its time tells instead.
bool DirectoryNotices::Watch() {
  if (inotify_fd_ < 0) return false;
  watch_ = ::inotify_add_watch(inotify_fd_, directory_.c_str(), kAppearing | kLeaving | IN_ONLYDIR);
  if (watch_ >= 0) return true;
  EndNotices();
  return false;
}

void DirectoryNotices::EndNotices() {
  CloseNotices();
  settled_ = false;  // nothing is known of the directory's time yet: it is read again
}

// The watch is taken off before the notices are closed: closing them with a watch still on waits
// for the system to retire it (about 13 ms on Linux, paid by every run at its end), while a watch
// taken off first is retired later, by the system's own worker.
void DirectoryNotices::CloseNotices() {
  if (inotify_fd_ < 0) return;
  if (watch_ >= 0) ::inotify_rm_watch(inotify_fd_, watch_);
  ::close(inotify_fd_);
  inotify_fd_ = -1;
  watch_ = -1;
}

bool DirectoryNotices::Changes(std::vector<NameChange>& changes) {
  if (g_notices_off && inotify_fd_ >= 0) EndNotices();
  if (inotify_fd_ < 0) return !MayHaveChanged();
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(inotify_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN;  // EAGAIN: nothing more to tell
    for (size_t at = 0; at < static_cast<size_t>(n);) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += sizeof(inotify_event) + event->len;
      if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED)) {
        // Some changes were lost, or the watch ended with the directory it watched (whatever
        // now bears the name is watched anew): what follows counts from the next reading.
        Drain();
        if ((event->mask & IN_IGNORED) && !Watch()) NoteReading();
        return false;
      }
      if (event->len > 0) changes.push_back({event->name, (event->mask & kAppearing) != 0});
    }
  }
}

void DirectoryNotices::Drain() {
  alignas(inotify_event) char buffer[16 * 1024];
  while (::read(inotify_fd_, buffer, sizeof buffer) > 0 || errno == EINTR) {
  }
}

void DirectoryNotices::NoteReading() {
  struct stat st{};
  const bool exists = ::stat(directory_.c_str(), &st) == 0;
  modified_ = exists ? st.st_mtim : timespec{};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  settled_ = exists && now.tv_sec - modified_.tv_sec > kCoarsestTimes;
}

bool DirectoryNotices::MayHaveChanged() {
  const timespec seen = modified_;
  const bool settled = settled_;
  NoteReading();  // for the reading that follows when the answer is yes
  return !settled || seen.tv_sec != modified_.tv_sec || seen.tv_nsec != modified_.tv_nsec;
}

}  // namespace zorva
