// Word of the names that appear in a directory (created, linked or moved into it) and of those
// that leave it, so that what was read of the directory once can be kept as it is on disk
// without reading it again.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace zorva {

struct NameChange {
  std::string name;
  bool appeared;  // false: removed or moved away
};

class DirectoryNotices {
 public:
  // Starts listening at once: a reading of the directory made after this misses nothing.
  explicit DirectoryNotices(const std::string& directory);
  ~DirectoryNotices();
  DirectoryNotices(const DirectoryNotices&) = delete;
  DirectoryNotices& operator=(const DirectoryNotices&) = delete;

  // Appends the changes since the last call (or since the start), in the order they happened.
  // False when they are not known: the system gives no notices here, or some were lost; the
  // directory must then be read again, and the changes count from that reading on.
  bool Changes(std::vector<NameChange>& changes);

 private:
  bool Watch();
  void EndNotices();
  void CloseNotices();
  void Drain();
  // Where the system gives no notices: whether the directory may have changed since it was last
  // read, told by its modification time; NoteReading records that time for a reading.
  bool MayHaveChanged();
  void NoteReading();

  std::string directory_;
  int inotify_fd_ = -1;
  int watch_ = -1;
  timespec modified_{};  // of the directory at its last reading, without notices
  bool settled_ = false;  // a change after that reading cannot leave modified_ as it is
};

}  // namespace zorva
