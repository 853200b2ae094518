// Menu key 'I': every distinct word of the current file with the number of its occurrences,
// in alphabetical order without regard to ASCII case, written to a ".IND" file beside it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/progress.h"
#include "analysis/word_scanner.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "platform/text.h"

namespace zorva {

struct IndexSettings {
  CharSet ValidSet;  // the bytes words are made of; every other byte separates them
};

// Composes the word characters, then shows the wait notice.
IndexSettings AskIndexSettings(const IndexSettings& last);

struct WordEntry {
  Word word;           // after CapitalizeWord
  uint64_t count = 0;  // exact for any number of occurrences
};

// Words, each with a number, found again by hashing: open addressing in a power of two of slots
// at most an eighth full, so that a word is nearly always in the first slot looked at, and a
// lookup costs the same however many words are known.
class WordMap {
 public:
  struct Entry {
    Word word;
    uint32_t number;
  };

  WordMap() { Clear(); }
  // The number of a byte-equal word, or nullptr.
  const uint32_t* Find(const Word& word) const {
    const uint32_t hash = HashOf(word);
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.entry_plus_one == 0) return nullptr;
      const Entry& entry = entries_[slot.entry_plus_one - 1];
      if (entry.word == word) return &entry.number;
    }
  }
  // Adds a word that Find does not know.
  void Add(const Word& word, uint32_t number);
  // In the order they were added.
  const std::vector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Slot {
    uint32_t hash = 0;            // kept so that growing needs no hashing
    uint32_t entry_plus_one = 0;  // 0 for an empty slot
  };
  // The whole record is hashed: the bytes after the word are zero, so equal words hash alike.
  // Two words that the mix confuses only cost a second probe.
  static uint32_t HashOf(const Word& word) {
    const std::array<uint64_t, 4>& p = word.parts;
    const uint64_t mixed = p[0] ^ (p[1] * 0xC2B2AE3D27D4EB4FULL) ^ ((p[2] ^ p[3]) * 0x165667B19E3779F9ULL);
    return static_cast<uint32_t>((mixed * 0x9E3779B97F4A7C15ULL) >> 32);
  }
  void Grow();
  // Empty, with the first slots.
  void Clear();

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// The distinct words met while indexing a file, with their counts; put in order once, at the
// end. Memory holds a few records per distinct word, never one per occurrence, and no limit is
// set on their number: the table grows while the system gives memory (running out is told, and
// no index is written).
class WordTable {
 public:
  // Counts one occurrence of a word as the scanner gave it: its CapitalizeWord form is what is
  // counted. True when that form was not known yet.
  bool Count(const Word& scanned) {
    const uint32_t* word = spellings_.Find(scanned);
    if (word == nullptr) return CountNewSpelling(scanned);
    ++counts_[*word];
    return false;
  }
  // Every word with its count, in ascending order under WordAfter.
  std::vector<WordEntry> Sorted() const;
  size_t size() const { return words_.size(); }
  // True once memory ran out: the word then given was not counted, and the table is incomplete.
  bool Exhausted() const { return exhausted_; }

 private:
  bool CountNewSpelling(const Word& scanned);

  bool exhausted_ = false;

  WordMap words_;  // after CapitalizeWord, numbered in the order met
  std::vector<uint64_t> counts_;
  // The spellings met, with the numbers of their words: a spelling met again costs one lookup
  // and no CapitalizeWord. At most four spellings a word are kept, so memory stays proportional
  // to the distinct words whatever the mix of cases in the text.
  WordMap spellings_;
};

// Counts every word of a text, passing on the words examined and the words inserted. When memory
// runs out the count stops there, Exhausted() set, and the last counts are not passed on.
WordTable CountWords(TextReader& text, const IndexSettings& settings, const Progress& progress = {});

// True when a sorts strictly after b: byte order after turning 'a'-'z' into 'A'-'Z', a proper
// prefix first, an empty word before every other.
bool WordAfter(std::string_view a, std::string_view b);

// One line per word in order: the word, blanks up to column W + 1 (W the longest word, at least
// 10, plus 3), the count right-aligned in 6 columns (wider when it needs more).
void WriteWordIndex(const WordTable& list, TextWriter& index);

// 'I': the index of CurrentFile in directory + name + ".IND", made only once the whole file is
// counted, with the counters and the name of the index on the screen.
void BuildWordIndex(const IndexSettings& settings);

}  // namespace zorva
