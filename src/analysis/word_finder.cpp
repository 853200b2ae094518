#include "analysis/word_finder.h"

#include <array>
#include <bit>
#include <optional>
#include <string_view>

#include "analysis/byte_classes.h"
#include "analysis/code_reader.h"
#include "analysis/word_bits.h"

namespace zorva {
namespace {

using namespace word_bits;

constexpr unsigned kBlock = 64;

// The state of one search. A run of members that stands wholly in the middle of a window of the
// reader is decided in the block it starts in; the few bytes at the edges of each window are
// taken one by one, and the run they leave open carries on into the next window.
class OccurrenceFinder {
 public:
  OccurrenceFinder(const CharSet& set, const Word& sought, const std::function<void(int64_t)>& occurrence,
                   const Progress& progress);
  // The whole text, from a TextReader of DOS text or a CodeReader of a text of another form.
  template <typename Source>
  void Read(Source& text);
  int64_t examined() const { return examined_; }

 private:
  // One byte, at the edge of a window.
  void Step(char byte);
  // `count` blocks of 64 bytes from p, with 64 more readable after them: each block is read with
  // the masks of the next, so that every run starting in it, up to 25 bytes and the separator
  // after them, is decided there.
  void TakeBlocks(const char* p, size_t count);
  // The run starting at bit k of a block, whose members are `members` and the next block's
  // `next_members`, has the sought word's length, or for a word of 25 bytes at least that.
  bool RunFits(uint64_t members, uint64_t next_members, unsigned k) const;
  // The sought word's bytes at p, in either ASCII case; 32 bytes are readable from p.
  bool MatchesAt(const char* p) const;
  void Found(int64_t line);

  CharSet set_;
  ByteClassifier classes_;  // marks the sought word's first byte
  size_t length_;
  std::array<uint64_t, 4> lowered_parts_{};  // the sought word lowered, without its length
  const std::function<void(int64_t)>& occurrence_;
  const Progress& progress_;

  int64_t lines_ = 1;
  int64_t examined_ = 0;
  int64_t found_ = 0;
  bool in_run_ = false;    // the last byte read is a member
  bool open_ = false;      // the run in progress, taken byte by byte, may still be an occurrence
  size_t run_length_ = 0;  // its bytes so far, while open
  int64_t run_line_ = 0;   // the line it started on
};

OccurrenceFinder::OccurrenceFinder(const CharSet& set, const Word& sought,
                                   const std::function<void(int64_t)>& occurrence, const Progress& progress)
    : set_(set),
      classes_(set, sought.empty() ? std::nullopt : std::optional<char>(sought.View()[0])),
      length_(sought.length()),
      occurrence_(occurrence),
      progress_(progress) {
  const Word lowered = LowerAsciiWord(sought);
  for (size_t i = 0; i < lowered_parts_.size(); ++i) lowered_parts_[i] = lowered.parts[i] & kWordMasks[length_][i];
}

template <typename Source>
void OccurrenceFinder::Read(Source& text) {
  for (std::string_view window = text.Ahead(); !window.empty(); window = text.Ahead()) {
    const char* p = window.data();
    const char* const end = p + window.size();
    while (p < end && open_) Step(*p++);  // a run the window before left undecided
    if (end - p >= 2 * kBlock) {
      const size_t blocks = static_cast<size_t>(end - p) / kBlock - 1;
      TakeBlocks(p, blocks);
      p += blocks * kBlock;
    }
    while (p < end) Step(*p++);
    text.Skip(window.size());
  }
  if (open_ && run_length_ == length_) Found(run_line_);  // a word that runs up to the end of the text
}

void OccurrenceFinder::Step(char byte) {
  const auto c = static_cast<uint8_t>(byte);
  lines_ += c == '\r';
  if (!set_.Has(c)) {
    if (open_ && run_length_ == length_) Found(run_line_);
    in_run_ = open_ = false;
    return;
  }
  if (!in_run_) {
    in_run_ = true;
    progress_.Update(++examined_, found_);
    run_line_ = lines_;
    run_length_ = 0;
    open_ = length_ > 0;
  }
  if (!open_) return;
  open_ = run_length_ < length_ &&
          static_cast<uint8_t>(LowerAsciiChar(byte)) == (lowered_parts_[run_length_ / 8] >> ByteShift(run_length_ % 8) & 0xFF);
  ++run_length_;
  if (open_ && run_length_ == kWordCapacity) {  // the rest of a longer run is no part of the word
    Found(run_line_);
    open_ = false;
  }
}

void OccurrenceFinder::TakeBlocks(const char* p, size_t count) {
  ByteMasks block = classes_.Classify(p, kBlock);
  for (size_t i = 0; i < count; ++i, p += kBlock) {
    const ByteMasks next = classes_.Classify(p + kBlock, kBlock);
    const uint64_t starts = block.members & ~(block.members << 1 | static_cast<uint64_t>(in_run_));
    const int64_t before = examined_;
    examined_ += CountBits(starts);
    for (uint64_t candidates = starts & block.marked; candidates != 0; candidates &= candidates - 1) {
      const auto k = static_cast<unsigned>(std::countr_zero(candidates));
      if (RunFits(block.members, next.members, k) && MatchesAt(p + k)) {
        Found(lines_ + CountBits(block.returns & BitsThrough(k)));
      }
    }
    lines_ += CountBits(block.returns);
    in_run_ = block.members >> 63;
    progress_.Advance(before, examined_, found_);
    block = next;
  }
  open_ = false;
}

bool OccurrenceFinder::RunFits(uint64_t members, uint64_t next_members, unsigned k) const {
  const uint64_t separators = ~members >> k;  // bit j: byte k + j of the block is no member
  size_t run;
  if (separators != 0) {
    run = static_cast<size_t>(std::countr_zero(separators));
  } else {
    run = kBlock - k + static_cast<size_t>(std::countr_one(next_members));
  }
  return run == length_ || (length_ == kWordCapacity && run > length_);
}

bool OccurrenceFinder::MatchesAt(const char* p) const {
  const std::array<uint64_t, 4>& keep = kWordMasks[length_];
  uint64_t differ = 0;
  for (size_t i = 0; i < keep.size(); ++i) differ |= LowerAsciiLetters(LoadEight(p + 8 * i) & keep[i]) ^ lowered_parts_[i];
  return differ == 0;
}

void OccurrenceFinder::Found(int64_t line) {
  ++found_;
  occurrence_(line);
}

}  // namespace

ZORVA_WORD_LOOP int64_t FindOccurrences(TextReader& text, const CharSet& set, const Word& sought,
                                        const std::function<void(int64_t line)>& occurrence,
                                        const Progress& progress) {
  OccurrenceFinder finder(set, sought, occurrence, progress);
  if (text.Form().IsDos()) {
    finder.Read(text);
  } else {
    CodeReader codes(text);
    finder.Read(codes);
  }
  return finder.examined();
}

}  // namespace zorva
