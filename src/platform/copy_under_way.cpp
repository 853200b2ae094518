#include "platform/copy_under_way.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/file_kinds.h"
#include "platform/side_work.h"
#include "platform/work_progress.h"

namespace zorva {
namespace {

struct UnderWay {
  std::string destination;
  bool replaces_a_file = false;
  dev_t device = 0;  // of the file `destination` named at the start, when `replaces_a_file`
  ino_t inode = 0;
  uint64_t total = 0;
  std::function<void(int)> on_failure;
  CopyProgress progress;
  int result = 0;  // the work's, read once it has ended
  std::unique_ptr<SideWork> side;  // last, so that it is joined before the rest goes
};

std::unique_ptr<UnderWay> g_under_way;
thread_local bool t_copying = false;

// Whether the file at `path` (`opened` its fstat, once open) is one the copy under way is to
// replace.
bool CopyUnderWayReplaces(std::string_view path, const struct stat* opened) {
  if (t_copying || !g_under_way) return false;
  const UnderWay& copy = *g_under_way;
  if (std::filesystem::path(path).lexically_normal() == std::filesystem::path(copy.destination).lexically_normal()) {
    return true;
  }
  return opened != nullptr && copy.replaces_a_file && opened->st_dev == copy.device && opened->st_ino == copy.inode;
}

}  // namespace

void StartCopyUnderWay(const std::string& destination, uint64_t total, std::function<int(CopyProgress&)> work,
                       std::function<void(int)> on_failure) {
  FinishCopyUnderWay();
  auto copy = std::make_unique<UnderWay>();
  copy->destination = destination;
  struct stat old{};
  // Followed, as a reader follows it: a link planted there leads readers to what the copy replaces.
  copy->replaces_a_file = ::stat(destination.c_str(), &old) == 0;
  copy->device = old.st_dev;
  copy->inode = old.st_ino;
  copy->total = total;
  copy->on_failure = std::move(on_failure);
  UnderWay* const state = copy.get();
  copy->side = std::make_unique<SideWork>([state, work = std::move(work)] {
    t_copying = true;
    state->result = work(state->progress);
  });
  g_under_way = std::move(copy);
}

int FinishCopyUnderWay() {
  if (t_copying || !g_under_way) return 0;
  UnderWay& copy = *g_under_way;
  try {
    copy.side->Wait([&copy] { NoteWork(copy.progress.done, copy.total); });
  } catch (...) {
    copy.progress.stop = true;
    g_under_way.reset();  // joined, stopped at its next piece
    throw;
  }
  const std::unique_ptr<UnderWay> ended = std::move(g_under_way);
  if (ended->result != 0 && ended->on_failure) ended->on_failure(ended->result);
  return ended->result;
}

void EndCopyUnderWay() { g_under_way.reset(); }

int OpenToRead(const std::string& path, struct stat& st, int& error) {
  if (CopyUnderWayReplaces(path, nullptr)) FinishCopyUnderWay();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
    ::close(fd);
    return -1;
  }
  if (CopyUnderWayReplaces(path, &st)) {  // the old content of a file a copy is replacing
    ::close(fd);
    FinishCopyUnderWay();
    return OpenToRead(path, st, error);
  }
  return fd;
}

}  // namespace zorva
