#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host_paths.h"
#include "platform/text.h"

namespace zorva {

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  // Iterative wildcard match with one backtrack point, case-insensitive.
  size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || UpperAsciiChar(mask[m]) == UpperAsciiChar(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

DirSearch::DirSearch(std::string_view pattern) {
  const PathParts parts = SplitPath(pattern);
  directory_ = parts.directory.empty() ? "" : HostPath(parts.directory);
  if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
  mask_ = parts.name + parts.extension;
}

namespace {
// Name order: case-insensitive, then by bytes, so "a.txt" and "A.TXT" keep a stable order.
bool NameBefore(const std::string& a, const std::string& b) {
  const std::string ua = UpperAsciiCopy(a), ub = UpperAsciiCopy(b);
  return ua != ub ? ua < ub : a < b;
}

uint8_t AttributeOf(const std::string& path, const std::string& name, bool& listed) {
  struct stat st;
  listed = false;
  if (::stat(path.c_str(), &st) != 0) return 0;
  uint8_t attribute = 0;
  if (S_ISDIR(st.st_mode)) {
    attribute = 0x10;
  } else if (S_ISREG(st.st_mode)) {
    // The mode bits count too: for root access() grants writing even to a read-only file.
    const bool writable = ::access(path.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
    attribute = writable ? 0x20 : 0x21;
  } else {
    return 0;
  }
  if (name[0] == '.') attribute |= 0x02;
  listed = true;
  return attribute;
}
}  // namespace

bool DirSearch::Next(DirEntry& entry) {
  DIR* d = ::opendir(directory_.empty() ? "." : directory_.c_str());
  if (!d) return false;
  std::string best;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesMask(name, mask_)) continue;
    if (started_ && !NameBefore(last_, name)) continue;
    if (best.empty() || NameBefore(name, best)) best = name;
  }
  ::closedir(d);
  while (!best.empty()) {
    bool listed = false;
    const uint8_t attribute = AttributeOf(directory_ + best, best, listed);
    started_ = true;
    last_ = best;
    if (listed) {
      entry = DirEntry{best, attribute};
      return true;
    }
    // Vanished or not a file nor a directory: look for the next one.
    return Next(entry);
  }
  return false;
}

}  // namespace zorva
