// A file's date and time, kept at full precision: what a rewrite or a copy carries over.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string_view>

namespace zorva {

struct FileStamp {
  timespec modified{};
  timespec accessed{};
};
bool ReadStamp(std::string_view name, FileStamp& stamp);
// The stamp of a file written now (for a new derived file).
FileStamp StampNow();
bool WriteStamp(std::string_view name, const FileStamp& stamp);

// What tells one content of a file from another without reading it: the file (device and inode),
// its size, and the times of its last change of data and of status. A rewrite in place keeps the
// date and time but makes a new file; a copy onto it changes the status time.
struct ContentStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const ContentStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};
bool ReadContentStamp(std::string_view name, ContentStamp& stamp);

}  // namespace zorva
