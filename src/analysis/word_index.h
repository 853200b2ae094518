// Menu key 'I': every distinct word of the current file with the number of its occurrences,
// in alphabetical order without regard to ASCII case, written to a ".IND" file beside it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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

// The distinct words met while indexing a file, with their counts; put in order once, at the
// end. A word is found again by hashing: open addressing in a power of two of slots at most half
// full, each slot keeping its word's hash, so that a probe nearly never reads a record that is
// not the word's own, and a lookup costs the same however many words are known. The records sit
// in blocks that never move, so the table grows without copying them. A distinct word costs its
// record (40 bytes), 16 to 32 bytes of slots, and 16 more while the index is put in order;
// memory holds nothing per occurrence. No limit is set on the number of words: the table grows
// while the system gives memory (running out is told, and no index is written).
class WordTable {
 public:
  WordTable();

  // Counts one occurrence of a word: its CapitalizeWord form is what is counted. True when that
  // form was not known yet.
  bool Count(const Word& word) { return CountLowered(LowerAsciiWord(word)); }
  // The same for a word already in its LowerAsciiWord form, as a scanner for WordForm::kLowered
  // gives it.
  bool CountLowered(const Word& word) {
    const uint32_t hash = HashOf(word);
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot slot = slots_[i];
      if (slot.entry_plus_one == 0) return CountNewWord(word, hash);
      if (slot.hash != hash) continue;
      WordEntry& entry = EntryAt(slot.entry_plus_one - 1);
      if (entry.word == word) {
        ++entry.count;
        return false;
      }
    }
  }
  // Hands every word with its count to visit, in ascending order under WordAfter.
  void VisitInOrder(const std::function<void(const WordEntry&)>& visit) const;
  // The length of the longest word counted; 0 for none.
  size_t LongestWord() const { return longest_; }
  // True once memory ran out: the word then given was not counted, and the table is incomplete.
  bool Exhausted() const { return exhausted_; }

 private:
  struct Slot {
    uint32_t hash = 0;            // kept so that a probe and growing need no record
    uint32_t entry_plus_one = 0;  // 0 for an empty slot
  };
  static constexpr size_t kEntriesPerBlock = 1024;

  // The whole record is hashed: the bytes after the word are zero, so equal words hash alike.
  // Two words that the mix confuses only cost a second probe.
  static uint32_t HashOf(const Word& word) {
    const std::array<uint64_t, 4>& p = word.parts;
    const uint64_t mixed = p[0] ^ (p[1] * 0xC2B2AE3D27D4EB4FULL) ^ ((p[2] ^ p[3]) * 0x165667B19E3779F9ULL);
    return static_cast<uint32_t>((mixed * 0x9E3779B97F4A7C15ULL) >> 32);
  }
  WordEntry& EntryAt(size_t number) const { return blocks_[number / kEntriesPerBlock][number % kEntriesPerBlock]; }
  // A word met for the first time, in its LowerAsciiWord form, counted once.
  bool CountNewWord(const Word& word, uint32_t hash);
  // Twice the slots, made before the old ones are let go: a failed allocation leaves the table whole.
  void GrowSlots();

  std::vector<std::unique_ptr<WordEntry[]>> blocks_;  // each word in its LowerAsciiWord form
  size_t size_ = 0;
  size_t longest_ = 0;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  bool exhausted_ = false;
};

// Counts every word of a text read in its form (text.Form()), passing on the words examined and
// the words inserted; the words of a UTF-8 text are held as the code page 437 bytes of their
// characters, so they cost what a DOS text's words cost. When memory runs out the count stops
// there, Exhausted() set, and the last counts are not passed on.
WordTable CountWords(TextReader& text, const IndexSettings& settings, const Progress& progress = {});

// True when a sorts strictly after b: byte order after turning 'a'-'z' into 'A'-'Z', a proper
// prefix first, an empty word before every other.
bool WordAfter(std::string_view a, std::string_view b);

// One line per word in order: the word, blanks up to column W + 1 (W the longest word, at least
// 10, plus 3), the count right-aligned in 6 columns (wider when it needs more). Words, line ends
// and columns follow the writer's form: a UTF-8 index holds the words' characters in UTF-8.
void WriteWordIndex(const WordTable& list, TextWriter& index);

// 'I': the index of CurrentFile in directory + name + ".IND", in the text's form, made only once
// the whole file is counted, with the counters and the name of the index on the screen.
void BuildWordIndex(const IndexSettings& settings);

}  // namespace zorva
