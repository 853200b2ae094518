// One run at a time in a directory.
#pragma once

#include <string_view>

namespace zorva {

// Holds an exclusive lock on a directory for as long as it lives, so that one run at a time
// owns what the program keeps there under fixed names.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock() { Release(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  // False when another process holds the lock. A directory that cannot be locked at all (a file
  // system without locks) counts as held by no one.
  bool TryLock(std::string_view directory);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace zorva
