// Directory search: the entries whose names match a DOS pattern, with DOS attribute bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorva {

struct DirEntry {
  std::string name;   // as it is on disk
  uint8_t attribute;  // 0x20 writable file, 0x21 not writable, +0x02 hidden (dot), 0x10 directory
};

// Entries matching a pattern with '*' and '?' (case-insensitive; "*.*" matches every name), in
// name order. Each Next() looks at the directory afresh, so an entry created during the run that
// sorts after the last one returned is still visited.
class DirSearch {
 public:
  explicit DirSearch(std::string_view pattern);
  bool Next(DirEntry& entry);

 private:
  std::string directory_;  // on disk, "" for the current directory
  std::string mask_;
  std::string last_;
  bool started_ = false;
};

bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace zorva
