#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_names.h"
#include "platform/host_paths.h"
#include "platform/text.h"
#include "platform/text_form.h"

namespace zorva {

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  // The wildcards stand for characters: in a UTF-8 name a character may be several bytes. A
  // literal character of the mask is matched byte by byte, which in UTF-8 meets only whole
  // characters of the name.
  const Encoding encoding = IsUtf8Name(name) ? Encoding::kUtf8 : Encoding::kCp437;
  const auto char_length = [&](size_t at) { return CharAt(name, at, encoding).length; };
  // Iterative wildcard match with one backtrack point, case-insensitive.
  size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '?') {
      n += char_length(n);
      ++m;
    } else if (m < mask.size() && UpperAsciiChar(mask[m]) == UpperAsciiChar(name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      mark += char_length(mark);
      n = mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

namespace {

std::string DirectoryOf(std::string_view pattern) {
  const PathParts parts = SplitPath(pattern);
  std::string directory = parts.directory.empty() ? "" : HostPath(parts.directory);
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

std::string MaskOf(std::string_view pattern) {
  const PathParts parts = SplitPath(pattern);
  return parts.name + parts.extension;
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

DirSearch::DirSearch(std::string_view pattern)
    : directory_(DirectoryOf(pattern)), mask_(MaskOf(pattern)), notices_(directory_) {
  ReadDirectory();
}

void DirSearch::ReadDirectory() {
  DIR* d = ::opendir(directory_.empty() ? "." : directory_.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) Offer(e->d_name);
  ::closedir(d);
}

void DirSearch::LearnNewEntries() {
  changes_.clear();
  if (!notices_.Changes(changes_)) {
    ReadDirectory();
    return;
  }
  // A name removed is left for its turn, which passes over what is gone by then.
  for (const NameChange& change : changes_) {
    if (change.appeared) Offer(change.name);
  }
}

void DirSearch::Offer(std::string_view name) {
  if (name == "." || name == ".." || !MatchesMask(name, mask_)) return;
  SortedName sorted{UpperAsciiCopy(name), std::string(name)};
  if (last_ && !(*last_ < sorted)) return;
  upcoming_.insert(std::move(sorted));
}

bool DirSearch::Next(DirEntry& entry) {
  for (;;) {
    LearnNewEntries();
    if (upcoming_.empty()) return false;
    last_ = std::move(upcoming_.extract(upcoming_.begin()).value());
    bool listed = false;
    const uint8_t attribute = AttributeOf(directory_ + last_->name, last_->name, listed);
    if (listed) {
      entry = DirEntry{last_->name, attribute};
      return true;
    }
    // Vanished, or neither a file nor a directory: the next one.
  }
}

}  // namespace zorva
