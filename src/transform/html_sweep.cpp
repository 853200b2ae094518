#include "transform/html_sweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "frame/line_operation.h"
#include "platform/byte_masks.h"
#include "platform/byte_positions.h"
#include "platform/kept_bytes.h"
#include "platform/text.h"
#include "transform/html_to_text.h"

namespace zorva {
namespace {

// The new text of the lines of a span, built straight in the writer's buffer where it lends room,
// and otherwise in a buffer of its own that goes to the writer when full. What is built stays
// until kept, so that a line can be taken back; the room has some bytes to spare past its end,
// so that a short piece is copied in blocks of fixed size instead of by a call that measures it.
// A piece that would not fit is refused (its line then goes the plain way), and only text that
// is decided goes on through the writer.
class SweptText {
 public:
  static constexpr size_t kBlock = 32;
  static constexpr size_t kSpare = 4 * kBlock;
  // What a line may grow to in the room at hand, when it begins, before it is kept first.
  static constexpr size_t kLineRoom = 16 * 1024;

  explicit SweptText(TextWriter& out) : out_(out) {}
  SweptText(const SweptText&) = delete;
  SweptText& operator=(const SweptText&) = delete;

  // Where the next byte goes, and where the room ends.
  char* Mark() const { return at_; }
  char* RoomEnd() const { return end_; }
  // What is built ends at `end`: before a mark, to take back what was built after it; past the
  // mark, after building there in place.
  void BuiltUpTo(char* end) { at_ = end; }
  bool Fits(size_t more) const { return static_cast<size_t>(end_ - at_) >= more + kSpare; }

  // The `size` bytes at p, of which `readable` may be read; false, with nothing built, when they
  // do not fit.
  bool Append(const char* p, size_t size, size_t readable) {
    if (!Fits(size)) return false;
    if (size <= kSpare && readable >= kSpare) {
      std::memcpy(at_, p, kSpare);  // a fixed size costs no branch on the size
    } else {
      std::memcpy(at_, p, size);
    }
    at_ += size;
    return true;
  }
  bool Append(const EntityReplacer::Slot& slot) {
    if (slot.text_size > EntityReplacer::kPadded) return Append(slot.command->Text.data(), slot.text_size, 0);
    if (!Fits(EntityReplacer::kPadded)) return false;
    std::memcpy(at_, slot.text.data(), EntityReplacer::kPadded);
    at_ += slot.text_size;
    return true;
  }
  // Decided text after what is built: in the room when it fits, else through the writer.
  void Put(std::string_view text) {
    if (Append(text.data(), text.size(), 0)) return;
    Hand();
    out_.Write(text);
    Lend();
  }
  // Keeps what is built and takes fresh room (the first room, at the start).
  void Keep() {
    Hand();
    Lend();
  }
  // Keeps what is built; nothing more may be built.
  void Finish() {
    Hand();
    begin_ = at_ = end_ = nullptr;
  }

 private:
  // What is built goes to the writer.
  void Hand() {
    const auto size = static_cast<size_t>(at_ - begin_);
    if (begin_ == own_.get()) {
      out_.Write(std::string_view(begin_, size));
    } else {
      out_.Wrote(size);
    }
    at_ = begin_;
  }
  // Room from the writer, as much as its buffer has left up to kRoom; where it has too little
  // (or none to lend), the text is built in the own buffer and written on, which also fills the
  // writer's buffer to its end.
  void Lend() {
    constexpr size_t kRoom = 64 * 1024;
    for (size_t size = kRoom; size >= kLineRoom + kSpare; size /= 2) {
      if (char* room = out_.Room(size)) {
        begin_ = at_ = room;
        end_ = room + size;
        return;
      }
    }
    if (!own_) own_ = std::make_unique_for_overwrite<char[]>(kRoom);
    begin_ = at_ = own_.get();
    end_ = begin_ + kRoom;
  }

  TextWriter& out_;
  std::unique_ptr<char[]> own_;
  char* begin_ = nullptr;  // what is built, not yet kept, lies from here to at_
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// The marks the sweep over a span stops at, in the order of their masks.
enum HtmlMark : unsigned { kOpen, kClose, kAmp, kSemicolon, kLineEnd, kLineFeed, kHtmlMarks };
using HtmlMasks = SpanByteMasks<kHtmlMarks>;

HtmlMasks MasksFor(const TextForm& form) { return HtmlMasks({'<', '>', '&', ';', form.LineEndByte(), '\n'}); }

// Both steps over the lines a span holds whole (the tag step alone, without entities), each line
// getting what its chunks would. Most lines are decided as they are swept: each tag closed on its
// line within 220 bytes of its '<' goes (it closes wherever the chunks are cut), and each entity
// whose ';' comes before any '<' or line end among the 26 bytes after its '&' (so that no tag lies
// inside) and that has a command is replaced; an '&' that the line's end or 26 bytes reach without
// a ';' ends the scan of the line. The lines are swept by blocks of 64 bytes (SweepBlocks) for as
// long as that decides them; a line it leaves is swept stop by stop (SweepLine, for tags closed
// within 64 bytes), and a line that holds anything else (a longer or unfinished tag, an unknown
// entity, which calls for a warning) is taken back and done the plain way: the tag step by the
// rule of its chunks, then one scan for entities.
template <bool kEntities>
class SpanSweep {
 public:
  SpanSweep(std::string_view span, const TextForm& form, const EntityReplacer* replacer, KeepWay keep,
            HtmlMasks& masks, SweptText& text)
      : span_(span), form_(form), replacer_(replacer), keep_(keep), masks_(masks), text_(text),
        whole_(FindMarks(span, form, masks)), stops_(whole_, HtmlMasks::Marks<kStops>{&masks}) {}

  // Writes the new text of the lines and returns their size.
  size_t Run() {
    text_.Keep();
    for (size_t line = 0; line < whole_;) {
      MakeRoom(line);
#if ZORVA_KEPT_BYTES
      if (keep_ != KeepWay::kNone) {
        line = SweepBlocks(line);
        if (line == whole_) break;
        MakeRoom(line);
      }
#endif
      char* const mark = text_.Mark();
      const size_t copied = copied_;
      size_t end;
      if (!SweepLine(line, end)) {
        text_.BuiltUpTo(mark);
        copied_ = copied;
        end = span_.find(form_.LineEndByte(), line);
        PlainLine(line, end);
      }
      line = NextLine(end);
    }
    Put(whole_);
    text_.Finish();
    return whole_;
  }

 private:
  static constexpr unsigned kStops = 1u << kOpen | (kEntities ? 1u << kAmp : 0) | 1u << kLineEnd;

  // Finds the marks of the lines the span holds whole; returns their size.
  static size_t FindMarks(std::string_view span, const TextForm& form, HtmlMasks& masks) {
    const size_t whole = WholeLinesEnd(span, form);
    masks.Find(span.substr(0, whole));
    return whole;
  }

  // A line may begin at `line`: room for it to grow to kLineRoom before it is kept.
  void MakeRoom(size_t line) {
    if (!text_.Fits(SweptText::kLineRoom + (line - copied_))) {
      Put(line);
      text_.Keep();
    }
  }

  // What a sweep of blocks writes at most for one block: its bytes, a text for each entity (of
  // at least 2 bytes), a line feed, and 64 bytes copied past the end.
  static constexpr size_t kBlockRoom = 64 + 32 * EntityReplacer::kPadded + 1 + 64;

#if ZORVA_KEPT_BYTES
  // The lines from `start` on, 64 bytes at a time, for as long as they hold only what a sweep
  // decides, with no branch taken for each tag: the tags of each block found from its masks
  // (TagsOfBlock), the bytes outside them kept together (ShuffledKeep or CompressedKeep), the
  // entities' texts put in between. A block holding anything the sweep does not decide (a tag
  // that runs over its line's end or past 220 bytes, a lone carriage return, an '&' to take the
  // plain way) drops what was built of the line it began in; so does a block that the room left
  // could not take. Returns where that line begins, or whole_.
  size_t SweepBlocks(size_t start) {
    return keep_ == KeepWay::kCompressed ? SweepBlocksCompressed(start) : SweepBlocksShuffled(start);
  }
  // The sweep for each way of keeping bytes, built for the processor that has it: everything the
  // sweep calls is built into it.
  __attribute__((target("ssse3,popcnt"), flatten)) size_t SweepBlocksShuffled(size_t start) {
    return SweepBlocksKeeping<ShuffledKeep>(start);
  }
  __attribute__((target(ZORVA_COMPRESS_TARGET), flatten)) size_t SweepBlocksCompressed(size_t start) {
    return SweepBlocksKeeping<CompressedKeep>(start);
  }
  template <typename Keep>
  [[gnu::always_inline]] size_t SweepBlocksKeeping(size_t start) {
    Put(start);
    // What the loop reads is held in locals: for all the compiler knows, a byte written through
    // `out` could change any member, which it would then read again for every block.
    const char* const text = span_.data();
    const size_t size = span_.size();
    const size_t whole = whole_;
    const uint64_t* const words = masks_.Words(0);
    const char* const room_end = text_.RoomEnd() - kBlockRoom;
    // A lone carriage return sends its block the plain way, so that each one swept has its line feed.
    const bool returns = form_.line_ends == LineEnds::kCarriageReturn;
    const size_t line_end_size = returns ? 2 : 1;
    char* out = text_.Mark();
    size_t line = start;      // the last line begun before the block
    char* line_out = out;     // where its new text begins
    // A tag open at the block's start; open_ends != 0 says the same, but is known only once the
    // tags of the block before are found, which this need not wait for.
    bool tag_open = false;
    size_t open_ends = 0;     // the block ends that tag has been open at, one after the other
    bool scan_ended = false;  // the entity scan of the line ended in an earlier block
    size_t done = start;      // the bytes before it are built, or go: a line or an entity may begin a block
    for (size_t block = start & ~size_t{63}; block < whole; block += 64) {
      if (out > room_end) return LeaveAt(line, line_out);
      const uint64_t* const marks = words + block / 64 * kHtmlMarks;
      const uint64_t* const next_marks = marks + kHtmlMarks;
      const auto from = static_cast<unsigned>(std::max(done, block) - block);
      const auto last = static_cast<unsigned>(std::min<size_t>(whole - block, 64));
      const uint64_t valid = ~uint64_t{0} << from & ~uint64_t{0} >> (64 - last);
      const uint64_t opens = marks[kOpen] & valid;
      const uint64_t closes = marks[kClose] & valid;
      const uint64_t ends = marks[kLineEnd] & valid;
      const BlockTags tags = TagsOfBlock(opens, closes, uint64_t{1} << from, tag_open);
      const uint64_t in_tags = tags.bytes;

      // A tag open at its line's end, a lone carriage return, a tag closed more than 220 bytes
      // after its '<' (a longer one open at a block's end is met again where it closes). A tag
      // open at two block ends is at most 191 bytes long: only one open at three or more is
      // measured, from where it began.
      bool undecided = (in_tags & ends) != 0;
      if (returns) undecided |= (ends & ~(marks[kLineFeed] >> 1 | next_marks[kLineFeed] << 63)) != 0;
      if ((open_ends >= 3) & (tags.ends != 0)) [[unlikely]] {
        undecided |= block + static_cast<size_t>(std::countr_zero(tags.ends)) - TagStartIn(block - 64 * open_ends) >
                     kChunkBytes;
      }
      if (undecided) return LeaveAt(line, line_out);
      open_ends = tags.open_after ? (tags.starts != 0 ? 1 : open_ends + 1) : 0;

      char tail[64];
      const char* bytes = text + block;
      if (block + 64 > size) {  // the groups of eight read stay within the block
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, bytes, size - block);
        bytes = tail;
      }
      // The last line begun in the block (past the block when a line feed begins the next one);
      // with no line end, a place no entity of the block lies past.
      const size_t next_line = block + 64 - static_cast<size_t>(std::countl_zero(ends | 1)) + line_end_size - 1;
      const uint64_t keep = ~in_tags & valid;
      // The kept bytes not yet written, each run up to an entity written straight from the block:
      // gathered once into a buffer and copied from there, each run would wait for the gathered
      // bytes to reach memory.
      uint64_t unwritten = keep;
      uint64_t gone = 0;          // the entities' bytes in the block
      size_t put_after_line = 0;  // the bytes of their texts put from next_line on
      if constexpr (kEntities) {
        uint64_t amps = marks[kAmp] & valid & ~in_tags;
        // The marks of this block and the next, for the 26 bytes after each '&'.
        const uint64_t semicolons = marks[kSemicolon], next_semicolons = next_marks[kSemicolon];
        const uint64_t next_opens = next_marks[kOpen], next_ends = next_marks[kLineEnd];
        const auto after = [](uint64_t here, uint64_t next, unsigned at) { return here >> at >> 1 | next << (63 - at); };
        if (scan_ended) {
          amps &= ~((ends & -ends) * 2 - 1);  // the '&'s of the line whose scan ended
          scan_ended = ends == 0;
        }
        while (amps != 0) {
          const auto at = static_cast<unsigned>(std::countr_zero(amps));
          amps &= amps - 1;
          // An '&' among the bytes of the entity before goes with them. A test that the processor
          // guesses, where taking such bits out of amps would make each '&' wait for the entity
          // before it to be measured.
          if (block + at < done) continue;
          const Entity entity = EntityOf(block + at, after(ends, next_ends, at), after(semicolons, next_semicolons, at),
                                         after(opens, next_opens, at));
          if (entity.slot != nullptr && entity.slot->text_size <= EntityReplacer::kPadded) {
            // The kept bytes up to the entity, then its text in place of its bytes.
            out = Keep::Bytes(bytes, unwritten & ((uint64_t{1} << at) - 1), out);
            std::memcpy(out, entity.slot->text.data(), EntityReplacer::kPadded);
            out += entity.slot->text_size;
            put_after_line += block + at >= next_line ? entity.slot->text_size : 0;
            const auto entity_end = static_cast<unsigned>(std::min<size_t>(at + entity.size, 64));
            const uint64_t past = entity_end == 64 ? 0 : ~uint64_t{0} << entity_end;
            gone |= past ^ ~uint64_t{0} << at;
            unwritten &= past;
            done = block + at + entity.size;
          } else if (entity.ends_scan) {
            const uint64_t later_ends = ends & ~uint64_t{0} << at << 1;
            amps &= ~((later_ends & -later_ends) * 2 - 1);
            scan_ended = later_ends == 0;
          } else {
            return LeaveAt(line, line_out);
          }
        }
      }
      out = Keep::Bytes(bytes, unwritten, out);

      // Where the text of the last line begun in the block begins: where the block's text ends,
      // less what the block gave from there on (bytes kept, texts put). Chosen without a branch,
      // as most blocks, but not all, end a line.
      const size_t line_in_block = next_line - block;
      const uint64_t from_line = line_in_block < 64 ? ~uint64_t{0} << line_in_block : 0;
      char* const next_line_out = out - (__builtin_popcountll(keep & ~gone & from_line) + put_after_line);
      line = ends != 0 ? next_line : line;
      line_out = ends != 0 ? next_line_out : line_out;
      if ((ends != 0) & (line_in_block > 64)) {  // a line feed that begins the next block ends this line
        *out++ = '\n';
        done = next_line;
        line_out = out;
      }
      tag_open = tags.open_after;
    }
    copied_ = whole_;
    text_.BuiltUpTo(out);
    return whole_;
  }

  // Where the tag open at the end of the block at `block` begins in it: at the first '<' after its
  // last '>' or line end (a tag swept never runs over a line end, and begins after the line's).
  size_t TagStartIn(size_t block) const {
    const uint64_t* const marks = masks_.Words(block / 64);
    const uint64_t barriers = marks[kClose] | marks[kLineEnd];
    const uint64_t after = barriers == 0 ? ~uint64_t{0} : ~uint64_t{0} << (63 - std::countl_zero(barriers)) << 1;
    return block + static_cast<size_t>(std::countr_zero(marks[kOpen] & after));
  }

  // What was built from the line at `line` on is dropped, for the line to be done another way.
  size_t LeaveAt(size_t line, char* line_out) {
    text_.BuiltUpTo(line_out);
    copied_ = line;
    return line;
  }
#endif

  // The span's bytes from copied_ up to `to` go on as they are; false when they do not fit.
  bool Copy(size_t to) {
    if (!text_.Append(span_.data() + copied_, to - copied_, span_.size() - copied_)) return false;
    copied_ = to;
    return true;
  }
  // The same for bytes that are decided.
  void Put(size_t to) {
    text_.Put(span_.substr(copied_, to - copied_));
    copied_ = to;
  }

  // The line from `start` swept, its end found; false when it holds what the sweep leaves to the
  // plain way.
  bool SweepLine(size_t start, size_t& end) {
    bool scan_ended = false;
    for (size_t at = stops_.From(start);;) {
      const char mark = span_[at];
      if (mark == form_.LineEndByte()) {
        end = at;
        return true;
      }
      const uint64_t ends = masks_.From(kLineEnd, at + 1);
      if (mark == '<') {
        const uint64_t closes = masks_.From(kClose, at + 1);
        if (closes == 0 || (ends & ((closes & -closes) - 1)) != 0) return false;
        if (!Copy(at)) return false;
        copied_ = at + 2 + static_cast<size_t>(std::countr_zero(closes));
        at = stops_.From(copied_);
        continue;
      }
      if (scan_ended) {
        at = stops_.From(at + 1);
        continue;
      }
      const Entity entity = EntityAt(at);
      if (entity.slot != nullptr) {
        if (!Copy(at) || !text_.Append(*entity.slot)) return false;
        copied_ = at + entity.size;
        at = stops_.From(copied_);
      } else if (entity.ends_scan) {
        scan_ended = true;
        at = stops_.From(at + 1);
      } else {
        return false;
      }
    }
  }

  // What the '&' at `at` begins, as far as a sweep decides it.
  struct Entity {
    const EntityReplacer::Slot* slot = nullptr;  // the command of an entity, to be replaced
    size_t size = 0;                             // its bytes, from the '&' to the ';'
    bool ends_scan = false;                      // no entity: the scan of the line ends
  };
  // None of these for an '&' that the sweep leaves to the plain way: an entity without a command
  // (which warns), one whose name the key cuts, a '<' that may begin a tag inside an entity.
  Entity EntityAt(size_t at) const {
    return EntityOf(at, masks_.From(kLineEnd, at + 1), masks_.From(kSemicolon, at + 1), masks_.From(kOpen, at + 1));
  }
  // The same from the marks of the 64 bytes after the '&'.
  Entity EntityOf(size_t at, uint64_t ends, uint64_t semicolons, uint64_t opens) const {
    constexpr uint64_t kReach = (uint64_t{1} << kEntityReach) - 1;  // the bytes after an '&' looked at
    semicolons &= kReach;
    const uint64_t stops = (opens | ends) & kReach;
    const uint64_t first_stop = stops & -stops;  // 0 when there is none
    if ((semicolons & (first_stop - 1)) != 0) {
      const size_t size = static_cast<size_t>(std::countr_zero(semicolons)) + 2;
      // A longer name is cut to make its key; the key is compared 32 bytes at once.
      if (size > kHtmlKeyBytes || span_.size() - at < EntityReplacer::kPadded) return {};
      return {replacer_->SlotAt(span_.data() + at, size), size, false};
    }
    return {nullptr, 0, (first_stop & ends) != 0 || (first_stop == 0 && NoSemicolonAmongChars(at))};
  }

  // For the '&' at `at`, with neither ';' nor '<' nor a line end among the 26 bytes after it:
  // whether none of them lies among the 26 characters after it either, which in UTF-8 may be more
  // bytes (up to 64 here).
  bool NoSemicolonAmongChars(size_t at) const {
    if (form_.encoding == Encoding::kCp437) return true;
    const size_t bytes = BytesOfChars(span_.substr(at + 1, 64), kEntityReach, form_.encoding);
    if (bytes == 64 || at + 1 + bytes >= span_.size()) return false;
    const uint64_t window = (uint64_t{1} << bytes) - 1;
    const uint64_t ends = masks_.From(kLineEnd, at + 1) & window;
    const uint64_t stops = (masks_.From(kOpen, at + 1) | masks_.From(kSemicolon, at + 1)) & window;
    return (stops & ((ends & -ends) - 1)) == 0;  // up to the line's end, if it ends there
  }

  void PlainLine(size_t start, size_t end) {
    Put(start);
    line_.assign(span_.substr(start, end - start));
    StripTagsOfLine(line_, form_.encoding);
    if constexpr (kEntities) {
      size_t open_pos;
      replacer_->Replace(line_, open_pos);
    }
    text_.Put(line_);
    copied_ = end;
  }

  // Past the line end at `end`; one of a lone carriage return is written whole.
  size_t NextLine(size_t end) {
    if (form_.line_ends == LineEnds::kLineFeed) return end + 1;
    if (span_[end + 1] == '\n') return end + 2;
    Put(end);
    text_.Put(form_.LineEnd());
    copied_ = end + 1;
    return end + 1;
  }

  std::string_view span_;
  TextForm form_;
  const EntityReplacer* replacer_;
  KeepWay keep_;  // how the block sweep keeps bytes; kNone: no block sweep
  HtmlMasks& masks_;
  SweptText& text_;
  size_t whole_;       // the size of the lines the span holds whole
  MarkedPositions<HtmlMasks::Marks<kStops>> stops_;
  size_t copied_ = 0;  // the bytes before it are built, or removed
  std::string line_;   // a line done the plain way
};

}  // namespace

struct HtmlSweep::Parts {
  Parts(const TextForm& form_, const EntityReplacer* replacer_, KeepWay keep_, TextWriter& out)
      : form(form_), replacer(replacer_), keep(keep_), masks(MasksFor(form_)), text(out) {}
  TextForm form;
  const EntityReplacer* replacer;
  KeepWay keep;
  HtmlMasks masks;
  SweptText text;
};

HtmlSweep::HtmlSweep(const TextForm& form, const EntityReplacer* replacer, TextWriter& out, KeepWay keep)
    : parts_(std::make_unique<Parts>(form, replacer, KeepWayAvailable(keep) ? keep : KeepWay::kNone, out)) {}

HtmlSweep::~HtmlSweep() = default;

size_t HtmlSweep::Sweep(std::string_view span) {
  Parts& p = *parts_;
  if (p.replacer == nullptr) return SpanSweep<false>(span, p.form, nullptr, p.keep, p.masks, p.text).Run();
  return SpanSweep<true>(span, p.form, p.replacer, p.keep, p.masks, p.text).Run();
}

}  // namespace zorva
