// Replacement pairs applied with as few scans of the text as their strings allow.
//
// The pairs take effect one after the other, each on what the pairs before it made. A later pair
// whose search string can never be found in or across what an earlier pair inserted (nor across
// the join an earlier deleting pair leaves) only loses the occurrences that overlap the earlier
// pair's; so a run of pairs that cannot act on one another is searched for at once in the text as
// it stands, and where occurrences overlap, the earlier pair's win. The pairs are cut into such
// runs ("passes"); the result is exactly that of the pairs one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transform/replace_pairs.h"

namespace zorva {

// True when `later`, applied after `earlier`, could find its search string where `earlier` has
// changed the text: overlapping an inserted text, or across the join a deletion leaves.
bool PairsInteract(const ReplacementPair& earlier, const ReplacementPair& later);

class PairPasses {
 public:
  // The pairs' strings are at most kPairWordBytes characters long, as a pair file holds them: as
  // many bytes in a DOS text, up to four bytes each in a UTF-8 text.
  explicit PairPasses(const std::vector<ReplacementPair>& pairs);
  ~PairPasses();

  // Bytes the scans read after the end of the text they are given (none of which they take): a
  // block of 64 starts and 32 bytes compared at the last of them, a string's every byte compared
  // at the text's last start, or 128 bytes copied from its end.
  static constexpr size_t kReadableAfter = 128;

  // `text`, lines each closed by a carriage return and a line feed (the last one may be open),
  // with the pairs applied to each line one after the other; kReadableAfter bytes after it must
  // be readable. No search string may hold a carriage return (a pair-file line ends at one), so
  // none spans a line end. A text of lines closed by line feeds serves as well when no search
  // string holds a line feed. The result goes to `out`.
  void Write(std::string_view text, TextWriter& out);
  // The same over a text in a string of its own, which it replaces.
  void Apply(std::string& text);

  size_t PassCount() const;

 private:
  struct Pass;  // a run of pairs that cannot act on one another, found in one scan
  struct Occurrence {
    size_t start;
    uint32_t rank;  // of its pair within the pass: the lower wins an overlap
    uint32_t length;
    size_t End() const { return start + length; }
  };

  struct Candidate {
    uint32_t start;  // within its window
    uint32_t buckets;
  };

  bool FindAll(const Pass& pass, std::string_view text);
  size_t MarkCandidates(const Pass& pass, const char* bytes, size_t size);
  void CheckCandidates(const Pass& pass, std::string_view text, size_t offset, size_t count);
  bool FindByteByByte(const Pass& pass, std::string_view text, size_t from);
  void DropLineFeedTakers(std::string_view text);
  void MakeRoom(size_t more);
  size_t ChooseInCluster(size_t kept);
  size_t MostWritten(const Pass& pass, std::string_view text) const;
  bool WriteReplaced(const Pass& pass, std::string_view text, std::string& out);
  char* WriteReplaced(const Pass& pass, std::string_view text, char* to);
  static void ApplyOneByOne(const Pass& pass, std::string_view text, std::string& out);

  std::vector<Pass> passes_;
  // Every occurrence of the pass's strings, by start: the first found_count_ entries (the vector
  // only grows, so that it is never filled anew). A cluster's replaced ones take its places.
  std::vector<Occurrence> found_;
  size_t found_count_ = 0;
  std::vector<Occurrence> cluster_;  // overlapping occurrences being settled
  std::vector<Candidate> candidates_;  // of one window of the text
  std::string passed_[2];  // what a pass wrote, taking turns
  bool vector_ = false;  // the processor has the vector unit the scan is written for
};

}  // namespace zorva
