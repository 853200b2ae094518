// Menu key 'I': every distinct word of the current file with the number of its occurrences,
// in alphabetical order without regard to ASCII case, written to a ".IND" file beside it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/char_sets.h"
#include "platform/files.h"

namespace zorva {

struct WordEntry {
  Word word;           // after CapitalizeWord
  uint64_t count = 0;  // exact for any number of occurrences
};

// The distinct words met while indexing a file. A word is found by hashing, so each occurrence
// costs the same however many words are known; the order is made once, at the end. Memory holds
// one entry per distinct word, never one per occurrence.
class WordTable {
 public:
  // Counts one occurrence; true when the word was not known yet.
  bool Add(const Word& word);
  // The entry of a byte-equal word, or nullptr.
  const WordEntry* FindWord(const Word& word) const;
  // Every entry, in ascending order under WordAfter.
  std::vector<const WordEntry*> Sorted() const;
  size_t size() const { return entries_.size(); }
  void Clear();

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;  // index into entries_ plus one; 0 for an empty slot
  };
  size_t SlotOf(const Word& word, uint32_t hash) const;
  void Grow();

  std::vector<WordEntry> entries_;
  std::vector<Slot> slots_;  // open addressing; a power of two, at most half full
};

// Empty between runs of the operation.
extern WordTable WordList;

// True when a sorts strictly after b: byte order after turning 'a'-'z' into 'A'-'Z', a proper
// prefix first, an empty word before every other.
bool WordAfter(std::string_view a, std::string_view b);

// One line per word in order: the word, blanks up to column W + 1 (W the longest word, at least
// 10, plus 3), the count right-aligned in 6 columns (wider when it needs more).
void WriteWordIndex(const WordTable& list, TextWriter& index);

void FreeWordList(WordTable& list);

void BuildWordIndex();  // 'I'

void ResetWordIndexState();

}  // namespace zorva
