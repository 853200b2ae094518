#include "analysis/word_finder.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/byte_classes.h"
#include "analysis/code_reader.h"
#include "analysis/word_bits.h"

namespace zorva {
namespace {

using namespace word_bits;

constexpr unsigned kBlock = 64;

// The sought word as the blocks compare it: its bytes lowered, the masks that keep them, their
// number, and whether a longer run counts too (a word of 25 characters, the rest of a longer
// run being no part of it).
struct BlockWord {
  std::array<uint64_t, 4> lowered{};
  std::array<uint64_t, 4> keep{};
  size_t length = 0;
  bool capped = false;
};

// A word of up to 32 bytes as the blocks compare it.
BlockWord BlockWordOf(std::string_view bytes, bool capped) {
  char lowered[32] = {};
  char keep[32] = {};
  for (size_t i = 0; i < bytes.size(); ++i) {
    lowered[i] = LowerAsciiChar(bytes[i]);
    keep[i] = static_cast<char>(0xFF);
  }
  BlockWord word;
  std::memcpy(word.lowered.data(), lowered, sizeof lowered);
  std::memcpy(word.keep.data(), keep, sizeof keep);
  word.length = bytes.size();
  word.capped = capped;
  return word;
}

// A UTF-8 text in windows that cut no character: a character the reader's buffer cuts is
// gathered on its own, across the refill (bytes that make no character stay as they are, each
// a character of its own).
class Utf8Windows {
 public:
  explicit Utf8Windows(TextReader& text) : text_(text) {}
  std::string_view Ahead() {
    cut_.clear();
    const std::string_view bytes = text_.Ahead();
    const size_t whole = WholeCharsEnd(bytes, Encoding::kUtf8);
    if (whole > 0 || bytes.empty()) return bytes.substr(0, whole);
    cut_.push_back(static_cast<char>(text_.ReadByte()));
    const size_t length = Utf8SequenceLength(static_cast<uint8_t>(cut_[0]));
    while (cut_.size() < length && !text_.AtEnd() && !StartsChar(text_.Ahead()[0])) {
      cut_.push_back(static_cast<char>(text_.ReadByte()));
    }
    return cut_;
  }
  // Past the whole window given last.
  void Skip(size_t n) {
    if (cut_.empty()) text_.Skip(n);
  }

 private:
  TextReader& text_;
  std::string cut_;  // the bytes of a cut character, already read
};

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
  // The whole of a UTF-8 text, its bytes classified as they are (lines of line feeds when
  // `line_feeds`), when UsableOnUtf8 allows it.
  void ReadUtf8(TextReader& text, std::string_view sought_utf8, bool line_feeds);
  int64_t examined() const { return examined_; }

 private:
  // Windows of a text: the edges stepped through by `step_one`, which gives where the next
  // character starts, and the middle by `blocks` (start, count of whole blocks, window end),
  // which gives where the bytes after them start.
  template <typename Source, typename StepOne, typename Blocks>
  void ReadWindows(Source& text, StepOne step_one, Blocks blocks);
  // One byte, at the edge of a window.
  void Step(char byte);
  // `count` blocks of 64 bytes from p, with 64 more readable after them, each classified by
  // `classify` in order: each block is read with the masks of the next, so that every run
  // starting in it, up to the sought word's bytes and the separator after them, is decided there.
  template <typename Classify>
  void TakeBlocks(const char* p, size_t count, Classify classify);
  // The run starting at bit k of a block, whose members are `members` and the next block's
  // `next_members`, has the sought word's length, or for a capped word at least that.
  bool RunFits(uint64_t members, uint64_t next_members, unsigned k) const;
  // The sought word's bytes at p, in either ASCII case; 32 bytes are readable from p.
  bool MatchesAt(const char* p) const;
  void Found(int64_t line);

  CharSet set_;
  ByteClassifier classes_;  // marks the sought word's first byte
  size_t length_;
  std::array<uint64_t, 4> lowered_parts_{};  // the sought word lowered, without its length
  BlockWord block_word_;                    // in the bytes the blocks read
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
  block_word_ = {lowered_parts_, kWordMasks[length_], length_, length_ == kWordCapacity};
}

template <typename Source>
void OccurrenceFinder::Read(Source& text) {
  ReadWindows(
      text,
      [this](const char* p, const char*) {
        Step(*p);
        return p + 1;
      },
      [this](const char* p, size_t count, const char*) {
        TakeBlocks(p, count, [this](const char* block) { return classes_.Classify(block, kBlock); });
        return p + count * kBlock;
      });
}

void OccurrenceFinder::ReadUtf8(TextReader& text, std::string_view sought_utf8, bool line_feeds) {
  block_word_ = BlockWordOf(sought_utf8, length_ == kWordCapacity);
  const Utf8ByteClassifier classes(
      set_, sought_utf8.empty() ? std::nullopt : std::optional<char>(sought_utf8[0]), line_feeds);
  Utf8Windows windows(text);
  ReadWindows(
      windows,
      [this, line_feeds](const char* p, const char* end) {
        const TextChar c = Utf8CharAt(std::string_view(p, static_cast<size_t>(end - p)), 0);
        const char code = c.code == kForeignChar ? kForeignCode : static_cast<char>(c.code);
        Step(line_feeds && code == '\n' ? '\r' : code);
        return p + c.length;
      },
      [this, &classes](const char* p, size_t count, const char* end) {
        uint64_t carry = 0;
        unsigned spill = 0;       // of the block classified last
        unsigned last_spill = 0;  // of the one before it, the last one taken
        TakeBlocks(p, count, [&](const char* block) {
          const Utf8Block classified = classes.Classify(block, end, carry);
          carry = classified.carry;
          last_spill = spill;
          spill = classified.spill;
          return classified.masks;
        });
        return p + count * kBlock + last_spill;
      });
}

template <typename Source, typename StepOne, typename Blocks>
void OccurrenceFinder::ReadWindows(Source& text, StepOne step_one, Blocks blocks) {
  for (std::string_view window = text.Ahead(); !window.empty(); window = text.Ahead()) {
    const char* p = window.data();
    const char* const end = p + window.size();
    while (p < end && open_) p = step_one(p, end);  // a run the window before left undecided
    if (end - p >= 2 * kBlock) p = blocks(p, static_cast<size_t>(end - p) / kBlock - 1, end);
    while (p < end) p = step_one(p, end);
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

template <typename Classify>
void OccurrenceFinder::TakeBlocks(const char* p, size_t count, Classify classify) {
  ByteMasks block = classify(p);
  for (size_t i = 0; i < count; ++i, p += kBlock) {
    const ByteMasks next = classify(p + kBlock);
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
  return run == block_word_.length || (block_word_.capped && run > block_word_.length);
}

bool OccurrenceFinder::MatchesAt(const char* p) const {
  const std::array<uint64_t, 4>& keep = block_word_.keep;
  uint64_t differ = 0;
  for (size_t i = 0; i < keep.size(); ++i) {
    differ |= LowerAsciiLetters(LoadEight(p + 8 * i) & keep[i]) ^ block_word_.lowered[i];
  }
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
  const TextForm form = text.Form();
  const std::string sought_utf8 = form.IsUtf8() ? InEncoding(sought.View(), Encoding::kUtf8) : std::string();
  if (form.IsDos()) {
    finder.Read(text);
  } else if (form.IsUtf8() && sought_utf8.size() <= sizeof(Word) && !set.Has(static_cast<uint8_t>(kForeignCode))) {
    // The bytes compared as they are: of the 32 a block compares at once, and with foreign
    // characters never members.
    finder.ReadUtf8(text, sought_utf8, form.line_ends == LineEnds::kLineFeed);
  } else {
    CodeReader codes(text);
    finder.Read(codes);
  }
  return finder.examined();
}

}  // namespace zorva
