#include "analysis/word_scanner.h"

#include <cstring>
#include <string>

namespace zorva {

using namespace word_bits;

Word Word::From(std::string_view text) {
  std::array<char, sizeof(Word)> bytes{};
  const size_t length = text.copy(bytes.data(), kWordCapacity);
  bytes.back() = static_cast<char>(length);
  Word word;
  std::memcpy(word.parts.data(), bytes.data(), bytes.size());
  return word;
}

template <typename Source>
bool WordScanner<Source>::LoadBlock() {
  if (block_.bytes != nullptr) text_.Skip(static_cast<size_t>(block_.bytes + block_.next - window_start_));
  block_ = Block();
  const std::string_view window = text_.Ahead();
  window_start_ = window.data();
  if (window.empty()) return false;
  block_.bytes = window.data();
  block_.readable = window.size();
  block_.size = static_cast<unsigned>(std::min<size_t>(64, window.size()));
  block_.fast_end = static_cast<unsigned>(std::min<size_t>(block_.size, window.size() - std::min(window.size(), sizeof(Word))));
  Classify(block_, block_.size);
  return true;
}

template <typename Source>
ScannedWord WordScanner<Source>::NextWordSlow() {
  ScannedWord found;
  Block& block = block_;
  // The separators, up to the word's first byte.
  while (block.members == 0) {
    line_count_ += CountBits(block.returns);
    block.next = block.size;
    if (!LoadBlock()) return found;
  }
  const auto first = static_cast<unsigned>(std::countr_zero(block.members));
  line_count_ += CountBits(block.returns & LowBits(first));
  block.returns &= ~LowBits(first);
  block.next = first;
  // A block classified from the word's first byte gives it 64 bytes; only a longer run, or one
  // at the end of the text, is taken piece by piece.
  if (block.next > 0) LoadBlock();
  if (TakeWordInBlock(block, line_count_, found)) return found;
  found.line = line_count_ + (block.bytes[block.next] == '\r');
  std::string word;
  for (;;) {
    // Bits past the block are no members, so a run stops at the block's end at the latest.
    const auto end = static_cast<unsigned>(std::countr_zero(~block.members & (~0ULL << block.next)));
    const bool separated = end < block.size;
    line_count_ += CountBits(separated ? block.returns & BitsThrough(end) : block.returns);
    if (word.size() < kWordCapacity) word.append(block.bytes + block.next, end - block.next);
    block.next = end + separated;
    if (!separated) {
      if (!LoadBlock()) break;  // a word that runs up to the end of the text
      continue;
    }
    block.members &= ~1ULL << end;
    block.returns &= ~1ULL << end;
    break;
  }
  found.word = Word::From(word);
  if (lowered_ != nullptr) found.word = LowerAsciiWord(found.word);
  return found;
}

template class WordScanner<TextReader>;
template class WordScanner<CodeReader>;

}  // namespace zorva
