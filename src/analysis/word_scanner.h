// Words out of a text: the scanner that reads them against a set of word characters, and the
// normalisation that makes words compare alike whatever their ASCII case.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "analysis/byte_classes.h"
#include "analysis/code_reader.h"
#include "analysis/word_bits.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace zorva {

inline constexpr size_t kWordCapacity = 25;

// A word of at most 25 bytes, held as four 8-byte parts: its bytes in memory order, zeros after
// them, and its length in the last of the 32 bytes. A word thus moves, compares and hashes as
// four numbers, which stay in registers on the way from the scanner to the word table.
struct Word {
  std::array<uint64_t, 4> parts{};

  // The first 25 bytes of a text.
  static Word From(std::string_view text);
  size_t length() const { return (parts[3] >> word_bits::ByteShift(7)) & 0xFF; }
  bool empty() const { return length() == 0; }
  std::string_view View() const { return std::string_view(reinterpret_cast<const char*>(parts.data()), length()); }
  bool operator==(const Word& other) const {
    const std::array<uint64_t, 4>& a = parts;
    const std::array<uint64_t, 4>& b = other.parts;
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
  }
};
static_assert(sizeof(Word) == 32);

struct ScannedWord {
  Word word;         // empty when the text ended before another word began
  int64_t line = 0;  // the line the word stands on
};

// How the scanner hands its words over.
enum class WordForm {
  kAsWritten,
  // Every 'A'-'Z' lowered, as LowerAsciiWord gives it, at no cost of its own: the bytes are
  // lowered 64 at a time while they are classified.
  kLowered,
};

// NextWord over one text stream with one set. Each word is the next maximal run of members:
// its first 25 bytes (the rest of a longer run is skipped, never returned as a second word) and
// the line it stands on; lines are counted from 1, one more for every carriage return read. The
// separator after the word is consumed with it; when that is a carriage return, LineCount()
// already counts the next line. The scanner owns the stream while it scans: the stream advances
// a block at a time.
//
// The text is classified 64 bytes at a time into bit masks of members and carriage returns, so
// a word costs a few bit operations instead of a branch per byte: the word index spends its
// time here. The stream is a TextReader of DOS text, or a CodeReader giving a text of another
// form as the codes of its DOS text.
template <typename Source = TextReader>
class WordScanner {
 public:
  WordScanner(Source& text, const CharSet& set, WordForm form = WordForm::kAsWritten)
      : text_(text), classes_(set), lowered_(form == WordForm::kLowered ? lowered_bytes_.data() : nullptr) {}
  WordScanner(const WordScanner&) = delete;  // its blocks may point into itself
  WordScanner& operator=(const WordScanner&) = delete;

  // An empty word when the text ended before another word began.
  ScannedWord NextWord() {
    ScannedWord found;
    Scan([&found](const ScannedWord& word) {
      found = word;
      return false;
    });
    return found;
  }

  // Hands every word in turn to visit(const ScannedWord&), until it returns false or the text
  // ends. The state of the block stays in registers from one word to the next, so LineCount() is
  // up to date only once the scan returns; each word carries its own line.
  template <typename Visit>
  void Scan(Visit visit);

  // The line reading stands on: wide enough for any file.
  int64_t LineCount() const { return line_count_; }

 private:
  // A block of up to 64 bytes in the reader's buffer. The masks hold only the bytes not read yet:
  // their bits are cleared as reading goes on.
  struct Block {
    const char* bytes = nullptr;
    size_t readable = 0;   // bytes that may be read from `bytes` on (the rest of the window)
    uint64_t members = 0;  // bit k: byte k is a member
    uint64_t returns = 0;  // bit k: byte k is a carriage return
    unsigned size = 0;
    // A word ending before `fast_end` can be read eight bytes at a time: it ends inside the
    // block, and 32 bytes from its start are readable.
    unsigned fast_end = 0;
    unsigned next = 0;  // the next byte to read, kept up to date only when leaving the fast path
    const char* word_bytes = nullptr;  // where words are read: `bytes`, or their lowered copy
  };

  // The common case: the next word and the separator after it stand inside the block, with room
  // to read the word eight bytes at a time. False (nothing consumed) otherwise.
  static bool TakeWordInBlock(Block& block, int64_t& lines, ScannedWord& found);
  // When the block holds no further whole word: the next block starts at the next member (or
  // after the block), inside the window already read, so the word crossing the old block's end
  // gets 64 bytes. False when this cannot help: a run of 64 members, or the window's end near.
  bool MoveBlockOn(Block& block, int64_t& lines);
  // Every other case: separators across windows, a run of 64 members or more, the end of the text.
  ScannedWord NextWordSlow();
  // Classifies up to 64 bytes from where reading stands, asking the reader for more bytes when
  // needed; false at the end of the text.
  bool LoadBlock();
  // The masks of `count` bytes from block.bytes, and where the block's words are read.
  void Classify(Block& block, unsigned count);

  Source& text_;
  ByteClassifier classes_;
  Block block_;
  int64_t line_count_ = 1;
  const char* window_start_ = nullptr;  // where the reader stands: the window's first byte
  // A block's bytes lowered, and room after them for a word read eight bytes at a time from any
  // of them; lowered_ points to it when the words are handed over lowered, else it is nullptr.
  alignas(32) std::array<char, 64 + sizeof(Word)> lowered_bytes_{};
  char* lowered_;
};

template <typename Source>
inline bool WordScanner<Source>::TakeWordInBlock(Block& block, int64_t& lines, ScannedWord& found) {
  using namespace word_bits;
  if (block.members == 0) return false;
  const auto first = static_cast<unsigned>(std::countr_zero(block.members));
  // Bits past the block are no members, so the run ends at the block's end at the latest.
  const auto end = static_cast<unsigned>(std::countr_zero(~block.members & (~0ULL << first)));
  if (end >= block.fast_end) return false;
  found.line = lines;
  // Up to the separator after the word; the word's line counts the returns before it and one
  // that is its own first byte.
  if (const uint64_t returns = block.returns & BitsThrough(end)) {
    found.line += CountBits(returns & BitsThrough(first));
    lines += CountBits(returns);
    block.returns &= ~1ULL << end;
  }
  block.members &= ~1ULL << end;
  const size_t length = std::min<size_t>(end - first, kWordCapacity);
  const std::array<uint64_t, 4>& keep = kWordMasks[length];
  const char* bytes = block.word_bytes + first;
  found.word.parts = {LoadEight(bytes) & keep[0], LoadEight(bytes + 8) & keep[1], LoadEight(bytes + 16) & keep[2],
                      (LoadEight(bytes + 24) & keep[3]) | static_cast<uint64_t>(length) << ByteShift(7)};
  return true;
}

template <typename Source>
inline bool WordScanner<Source>::MoveBlockOn(Block& block, int64_t& lines) {
  using namespace word_bits;
  constexpr unsigned kBlock = 64;
  const unsigned start = block.members != 0 ? static_cast<unsigned>(std::countr_zero(block.members)) : block.size;
  if (start == 0 || block.readable < start + kBlock + sizeof(Word)) return false;
  lines += CountBits(block.members != 0 ? block.returns & BitsThrough(start - 1) : block.returns);
  block.bytes += start;
  block.readable -= start;
  block.size = kBlock;
  block.fast_end = kBlock;
  Classify(block, kBlock);
  return true;
}

template <typename Source>
inline void WordScanner<Source>::Classify(Block& block, unsigned count) {
  const ByteMasks masks = classes_.Classify(block.bytes, count, lowered_);
  block.members = masks.members;
  block.returns = masks.returns;
  block.word_bytes = lowered_ != nullptr ? lowered_ : block.bytes;
}

template <typename Source>
template <typename Visit>
void WordScanner<Source>::Scan(Visit visit) {
  Block block = block_;
  int64_t lines = line_count_;
  ScannedWord found;
  for (;;) {
    if (TakeWordInBlock(block, lines, found)) {
      if (visit(found)) continue;
      break;
    }
    if (MoveBlockOn(block, lines)) continue;
    block_ = block;
    line_count_ = lines;
    found = NextWordSlow();
    block = block_;
    lines = line_count_;
    if (found.word.empty() || !visit(found)) break;
  }
  block_ = block;
  line_count_ = lines;
}

// Every 'A'-'Z' lowered: the form that words differing only in ASCII case share, and from which
// CapitalizeWord gives their common form.
inline Word LowerAsciiWord(const Word& word) {
  using word_bits::LowerAsciiLetters;
  const std::array<uint64_t, 4>& p = word.parts;
  // The length in the last byte is at most 25, no letter.
  return Word{{LowerAsciiLetters(p[0]), LowerAsciiLetters(p[1]), LowerAsciiLetters(p[2]), LowerAsciiLetters(p[3])}};
}

// First byte 'a'-'z' raised, every later 'A'-'Z' lowered; every other byte, accented letters
// included, stays. Works on the four parts at once.
inline void CapitalizeWord(Word& word) {
  using namespace word_bits;
  if (word.empty()) return;
  std::array<uint64_t, 4>& parts = word.parts;
  const auto first = static_cast<uint8_t>(UpperAsciiChar(static_cast<char>(parts[0] >> ByteShift(0))));
  parts[0] = (LowerAsciiLetters(parts[0]) & ~(0xFFULL << ByteShift(0))) | static_cast<uint64_t>(first) << ByteShift(0);
  parts[1] = LowerAsciiLetters(parts[1]);
  if (word.length() > 16) {  // rare: the parts after the first 16 bytes are zero otherwise
    parts[2] = LowerAsciiLetters(parts[2]);
    parts[3] = LowerAsciiLetters(parts[3]);
  }
}

}  // namespace zorva
