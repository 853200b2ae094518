/*
 * Finds how a name is spelled on disk from an in-memory index of its directory. A look-up stats
 * the directory, takes the kept index with the same device and inode or builds a new one, moves it
 * to the front of a short list and brings it up to date before searching it. The list is shared by
 * all callers without a lock, so calls must come from one thread at a time.
 */
#include "platform/directory_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/directory_notices.h"
#include "platform/text.h"

namespace zorva {
namespace {

// The directories looked into last: the current one and a pattern's are all a run works in.
constexpr size_t kKeptDirectories = 4;

class IndexedDirectory {
 public:
  IndexedDirectory(const std::string& path, const struct stat& st)
      : device_(st.st_dev), inode_(st.st_ino), notices_(path) {
    Read(path);
  }
  bool Is(const struct stat& st) const { return st.st_dev == device_ && st.st_ino == inode_; }

  std::optional<std::string> Find(const std::string& path, std::string_view name) {
    changes_.clear();
    if (notices_.Changes(changes_)) {
      for (const NameChange& change : changes_) Apply(change);
    } else {
      Read(path);
    }
    const auto found = by_letters_.find(UpperAsciiCopy(name));
    // Apply leaves an empty list behind when the last spelling goes, so a key that is found may
    // still hold no name.
    if (found == by_letters_.end() || found->second.empty()) return std::nullopt;
    return found->second.front();
  }

 private:
  void Read(const std::string& path) {
    by_letters_.clear();
    DIR* d = ::opendir(path.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) Apply({e->d_name, true});
    ::closedir(d);
  }

  void Apply(const NameChange& change) {
    std::vector<std::string>& names = by_letters_[UpperAsciiCopy(change.name)];
    const auto at = std::find(names.begin(), names.end(), change.name);
    // A name made between the start of listening and the end of a reading can turn up in both, so
    // it is added only once.
    if (change.appeared && at == names.end()) names.push_back(change.name);
    if (!change.appeared && at != names.end()) names.erase(at);
  }

  dev_t device_;
  ino_t inode_;
  DirectoryNotices notices_;  // listening before the first reading
  std::unordered_map<std::string, std::vector<std::string>> by_letters_;  // upper-case form -> names
  std::vector<NameChange> changes_;
};

std::deque<std::unique_ptr<IndexedDirectory>> g_kept;  // the latest used first

}  // namespace

std::optional<std::string> FindNameIgnoringCase(const std::string& directory, std::string_view name) {
  const std::string path = directory.empty() ? "." : directory;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  const auto kept = std::find_if(g_kept.begin(), g_kept.end(), [&st](const auto& d) { return d->Is(st); });
  std::unique_ptr<IndexedDirectory> indexed;
  if (kept != g_kept.end()) {
    indexed = std::move(*kept);
    g_kept.erase(kept);
  } else {
    indexed = std::make_unique<IndexedDirectory>(path, st);
    // The back is the index unused the longest, since each look-up puts its own in front.
    if (g_kept.size() == kKeptDirectories) g_kept.pop_back();
  }
  g_kept.push_front(std::move(indexed));
  return g_kept.front()->Find(path, name);
}

}  // namespace zorva
