/*
 * Reads and sets file times by name; stat, and utimensat without flags, follow a symbolic link to
 * the file it leads to.
 */
#include "platform/file_stamps.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/host_paths.h"

namespace zorva {

bool ReadStamp(std::string_view name, FileStamp& stamp) {
  struct stat st;
  if (::stat(HostPath(name).c_str(), &st) != 0) return false;
  stamp.modified = st.st_mtim;
  stamp.accessed = st.st_atim;
  return true;
}

bool ReadContentStamp(std::string_view name, ContentStamp& stamp) {
  struct stat st;
  if (::stat(HostPath(name).c_str(), &st) != 0) return false;
  stamp = ContentStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

// UTIME_NOW makes utimensat take the clock when the stamp is written, not when it is made here.
FileStamp StampNow() { return FileStamp{{0, UTIME_NOW}, {0, UTIME_NOW}}; }

bool WriteStamp(std::string_view name, const FileStamp& stamp) {
  // utimensat wants the access time first, the reverse of FileStamp's order.
  const timespec times[2] = {stamp.accessed, stamp.modified};
  return ::utimensat(AT_FDCWD, HostPath(name).c_str(), times, 0) == 0;
}

}  // namespace zorva
