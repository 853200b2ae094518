// Directory search: the entries whose names match a DOS pattern, with DOS attribute bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_notices.h"

namespace zorva {

struct DirEntry {
  std::string name;   // as it is on disk
  uint8_t attribute;  // 0x20 writable file, 0x21 not writable, +0x02 hidden (dot), 0x10 directory
};

// Entries matching a pattern with '*' and '?' (see MatchesMask; "*.*" matches every name), in
// name order. The directory is read once; an entry made later (by this run or by another process)
// that sorts after the last one returned is learnt of from the directory's notices and still
// visited. An entry gone by the time its turn comes is passed over.
class DirSearch {
 public:
  explicit DirSearch(std::string_view pattern);
  bool Next(DirEntry& entry);

 private:
  // Name order: case-insensitive, then by bytes, so "a.txt" and "A.TXT" keep a stable order. The
  // upper-case form is made once per name, not at every comparison.
  struct SortedName {
    std::string upper;
    std::string name;
    bool operator<(const SortedName& other) const {
      return upper != other.upper ? upper < other.upper : name < other.name;
    }
  };

  void ReadDirectory();
  void LearnNewEntries();
  // Keeps a name for a later Next when it matches and sorts after the last one returned.
  void Offer(std::string_view name);

  std::string directory_;  // on disk, "" for the current directory
  std::string mask_;
  DirectoryNotices notices_;  // listening before the directory is read
  std::set<SortedName> upcoming_;
  std::optional<SortedName> last_;
  std::vector<NameChange> changes_;
};

// '*' and '?' stand for characters: in a UTF-8 name '?' is one character of one to four bytes; a
// name that is not UTF-8 is matched by its bytes. Letters match whatever their case (ASCII ones).
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace zorva
