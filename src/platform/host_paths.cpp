/*
 * Rebuilds a DOS-style name component by component, looking each one up in the path resolved so
 * far, so the spelling found for a directory decides where the next name is sought. The other
 * functions pass names through this step before asking the system about them.
 */
#include "platform/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/directory_names.h"
#include "platform/text.h"

namespace zorva {
namespace {

// The entry of `dir` whose name equals `component` ignoring case: the exact name when it exists.
std::string FindComponent(const std::string& dir, std::string_view component) {
  // `dir` is empty or ends in '/', so joining needs no separator.
  const std::string exact = dir + std::string(component);
  struct stat st;
  // lstat lets a dangling link count as an existing name.
  if (::lstat(exact.c_str(), &st) == 0) return std::string(component);
  return FindNameIgnoringCase(dir, component).value_or(std::string(component));
}

}  // namespace

std::string HostPath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string resolved;
  size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  // "DOCS\a.txt" with "docs" on disk grows as "docs/", then "docs/a.txt"; the last pass leaves
  // start at size + 1, ending the loop.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    const bool last = slash == std::string::npos;
    if (last) slash = path.size();
    std::string_view component(path.data() + start, slash - start);
    // Empty components add no name: "a//b" gives "a/b".
    if (!component.empty()) {
      if (component == "." || component == "..") {
        resolved += std::string(component);
      } else {
        resolved += FindComponent(resolved, component);
      }
      if (!last) resolved += '/';
    } else if (!last && !resolved.empty() && resolved.back() != '/') {
      resolved += '/';
    }
    start = slash + 1;
  }
  return resolved;
}

bool SameFile(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  if (::stat(HostPath(a).c_str(), &sa) != 0 || ::stat(HostPath(b).c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one device; hard links compare equal.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string RealPath(std::string_view name) {
  const std::string path = HostPath(name.empty() ? "." : name);
  char* real = ::realpath(path.c_str(), nullptr);  // any length the file system takes
  if (!real) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::vector<std::string> ListDirectory(std::string_view directory) {
  std::vector<std::string> names;
  DIR* d = ::opendir(directory.empty() ? "." : HostPath(directory).c_str());
  // An unreadable directory looks the same as an empty one; names come unsorted.
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

}  // namespace zorva
