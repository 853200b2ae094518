#include "transform/line_contraction.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/line_operation.h"
#include "platform/byte_masks.h"
#include "platform/byte_positions.h"
#include "platform/key_names.h"
#include "transform/case_operations.h"
#include "transform/span_filters.h"
#include "transform/text_blocks.h"

namespace zorva {


namespace {

// Both methods see a line as if it came whole, however many chunks it arrives in: nothing is
// inserted or removed where a long line is cut.

void WriteSpaces(TextWriter& out, size_t count) {
  static constexpr std::string_view kSpaces = "                                ";
  for (; count > kSpaces.size(); count -= kSpaces.size()) out.Write(kSpaces);
  out.Write(kSpaces.substr(0, count));
}

// The text a line adds to the joined line: written as it comes, except for its trailing spaces,
// which wait until later text shows they are inside the line, or the line's end decides them.
struct JoinedText {
  size_t held_spaces = 0;
  bool any_text = false;  // a byte other than a space has been written

  void Add(std::string_view text, TextWriter& out) {
    const size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) {
      held_spaces += text.size();
      return;
    }
    WriteSpaces(out, held_spaces);
    out.Write(text.substr(0, last + 1));
    held_spaces = text.size() - last - 1;
    any_text = true;
  }
  void WriteHeldSpaces(TextWriter& out) {
    WriteSpaces(out, held_spaces);
    held_spaces = 0;
  }
  // At the end of a source line: with keep_spaces the spaces that end it stay and stand for the
  // joining space; otherwise they go and one space joins the text to the next line.
  void EndLine(bool keep_spaces, TextWriter& out) {
    if (keep_spaces && held_spaces > 0) {
      WriteSpaces(out, held_spaces);
    } else if (any_text) {
      out.Put(' ');
    }
    *this = {};
  }
};

// Method 1: each sentence, with the run of sentence ends that closes it, becomes one line; the
// spaces after a sentence end are dropped, except the last byte of a source line. Empty lines
// vanish.
class SentenceJoiner {
 public:
  explicit SentenceJoiner(bool keep_spaces) : keep_spaces_(keep_spaces) {}

  void Feed(std::string_view chunk, bool line_ended, TextWriter& out) {
    while (!chunk.empty()) chunk.remove_prefix(Step(chunk, out));
    if (line_ended) EndLine(out);
  }

 private:
  enum State { kText, kRun, kSkip };

  template <typename Pred>
  static size_t CountUntil(std::string_view s, Pred stop) {
    size_t n = 0;
    while (n < s.size() && !stop(s[n])) ++n;
    return n;
  }

  // Takes the bytes at the start of `rest` that belong to the current state, and changes the
  // state at the first byte that does not; returns how many bytes it took.
  size_t Step(std::string_view rest, TextWriter& out) {
    switch (state_) {
      case kText: {
        const size_t n = FindSentenceEnd(rest);
        text_.Add(rest.substr(0, n), out);
        if (n < rest.size()) {
          text_.WriteHeldSpaces(out);  // spaces before a sentence end are inside the sentence
          text_ = {};
          state_ = kRun;
        }
        return n;
      }
      case kRun: {
        const size_t n = CountUntil(rest, [](char c) { return !IsSentenceEnd(c); });
        out.Write(rest.substr(0, n));
        if (n < rest.size()) {
          out.WriteLineEnd();
          state_ = kSkip;
          skipped_ = 0;
        }
        return n;
      }
      case kSkip: {
        const size_t n = CountUntil(rest, [](char c) { return c != ' '; });
        skipped_ += n;
        if (n < rest.size()) state_ = kText;
        return n;
      }
    }
    return rest.size();
  }

  void EndLine(TextWriter& out) {
    switch (state_) {
      case kText:
        text_.EndLine(keep_spaces_, out);
        break;
      case kRun:  // the sentence closes the line
        out.WriteLineEnd();
        break;
      case kSkip:  // the line's last byte is a space, the one byte never skipped
        if (keep_spaces_ && skipped_ > 0) out.Put(' ');
        break;
    }
    state_ = kText;
  }

  bool keep_spaces_;
  State state_ = kText;
  JoinedText text_;
  size_t skipped_ = 0;  // spaces passed after the sentence end
};

// Method 2: each paragraph becomes one line; the first empty line after it ends that line and
// each further one gives an empty line. A line of spaces ends no paragraph.
class ParagraphJoiner {
 public:
  explicit ParagraphJoiner(bool keep_spaces) : keep_spaces_(keep_spaces) {}

  void Feed(std::string_view chunk, bool line_ended, TextWriter& out) {
    text_.Add(chunk, out);
    line_has_bytes_ = line_has_bytes_ || !chunk.empty();
    if (!line_ended) return;
    if (line_has_bytes_) {
      text_.EndLine(keep_spaces_, out);
    } else {
      out.WriteLineEnd();
    }
    line_has_bytes_ = false;
  }

 private:
  bool keep_spaces_;
  JoinedText text_;
  bool line_has_bytes_ = false;
};

// The fast way, for the lines that lie wholly in the reader's span: each line is joined on its
// own (both methods start every line afresh), into one buffer written at once.

// The joined text of a span, built from pieces of the span: most of them are a few dozen bytes,
// copied as 256 (a longer one 64 more at a time) into the buffer's slack where the span has bytes
// enough after them, so that a piece costs no loop whose length varies.
class JoinedSpan {
 public:
  static constexpr size_t kBlock = 64;
  // The room past the joined text, and the bytes past a piece that copying it may read: the
  // pieces between two stops are mostly shorter, and go with no loop, whose count of turns no
  // processor could guess.
  static constexpr size_t kSlack = 4 * kBlock;

  JoinedSpan(std::string_view span, const TextForm& form, char* to) : span_(span), to_(to) {
    const std::string_view line_end = form.LineEnd();
    line_end.copy(line_end_, line_end.size());
    line_end_size_ = line_end.size();
  }

  void Copy(size_t from, size_t end) {
    const size_t n = end - from;
    if (from + kSlack <= span_.size() && end + kBlock <= span_.size()) {
      std::memcpy(to_, span_.data() + from, kSlack);
      for (size_t i = kSlack; i < n; i += kBlock) std::memcpy(to_ + i, span_.data() + from + i, kBlock);
    } else {
      std::memcpy(to_, span_.data() + from, n);
    }
    to_ += n;
  }
  void PutLineEnd() {
    std::memcpy(to_, line_end_, 2);
    to_ += line_end_size_;
  }
  void Put(char c) { *to_++ = c; }
  // A space or nothing, without a branch on which: the space is stored, and kept or not.
  void PutSpaceIf(bool space) {
    *to_ = ' ';
    to_ += space ? 1 : 0;
  }

  // What the last part of a line (after its last sentence, or all of it) adds to the joined line:
  // its text, and a space joining it to the next line's, unless the spaces kept at its end do.
  void PutJoinedTail(size_t from, size_t end, bool keep_spaces) {
    size_t text_end = end;
    while (text_end > from && span_[text_end - 1] == ' ') --text_end;
    Copy(from, keep_spaces ? end : text_end);
    if (text_end > from && (!keep_spaces || text_end == end)) Put(' ');
  }

  char* To() const { return to_; }
  void BackTo(char* to) { to_ = to; }

 private:
  std::string_view span_;
  char* to_;
  char line_end_[2] = {};
  size_t line_end_size_;
};

struct SentenceAndLineEnds {
  char line_end;
  uint64_t operator()(const char* p) const { return SentenceEndsMask64{}(p) | BytesEqualMask64(p, line_end); }
};

// Joins the whole lines of a span from the line at `from` on, by method 1 (or 2), one sentence
// end and line end at a time; returns where it stopped: at the first line whose end the span does
// not show (for a carriage return, with the byte after it).
class SpanJoiner {
 public:
  SpanJoiner(const TextForm& form, bool keep_spaces)
      : line_end_(form.LineEndByte()), line_feeds_(form.line_ends == LineEnds::kLineFeed), keep_spaces_(keep_spaces) {}

  size_t JoinSentences(std::string_view span, size_t from, JoinedSpan& joined) const {
    auto events = PositionsIn(span, SentenceAndLineEnds{line_end_});
    size_t line = from;             // where the line being joined starts
    char* line_to = joined.To();    // and where its joined text starts
    size_t part = from;             // where the part of the line after its last sentence starts
    for (size_t at = from;;) {
      const size_t p = events.From(at);
      if (p == span.size()) break;
      if (span[p] == line_end_) {
        const size_t next = AfterLineEnd(span, p);
        if (next == 0) break;
        joined.PutJoinedTail(part, p, keep_spaces_);
        line = part = at = next;
        line_to = joined.To();
        continue;
      }
      // A sentence, with its run of sentence ends, becomes a line; the spaces after it go.
      size_t run_end = p + 1;
      while (run_end < span.size() && IsSentenceEnd(span[run_end])) ++run_end;
      size_t spaces_end = run_end;
      while (spaces_end < span.size() && span[spaces_end] == ' ') ++spaces_end;
      if (spaces_end == span.size()) break;
      joined.Copy(part, run_end);
      joined.PutLineEnd();
      if (span[spaces_end] != line_end_) {
        part = at = spaces_end;
        continue;
      }
      // The line ends there: the sentence closed it, or a space after it is its last byte.
      const size_t next = AfterLineEnd(span, spaces_end);
      if (next == 0) break;
      if (keep_spaces_ && spaces_end > run_end) joined.Put(' ');
      line = part = at = next;
      line_to = joined.To();
    }
    joined.BackTo(line_to);  // the line the span cuts is joined the slow way, from its start
    return line;
  }

  size_t JoinParagraphs(std::string_view span, size_t from, JoinedSpan& joined) const {
    BytePositions ends(span, line_end_);
    size_t line = from;
    for (;;) {
      const size_t p = ends.From(line);
      const size_t next = p == span.size() ? 0 : AfterLineEnd(span, p);
      if (next == 0) return line;
      // An empty line ends the paragraph; any other line joins it.
      if (p == line) {
        joined.PutLineEnd();
      } else {
        joined.PutJoinedTail(line, p, keep_spaces_);
      }
      line = next;
    }
  }

 private:
  // Where the line after the line end at `end` starts; 0 when the span does not tell.
  size_t AfterLineEnd(std::string_view span, size_t end) const {
    if (line_feeds_) return end + 1;
    if (end + 1 >= span.size()) return 0;
    return end + 1 + (span[end + 1] == '\n' ? 1 : 0);
  }

  char line_end_;
  bool line_feeds_;
  bool keep_spaces_;
};

// The compiler keeps the results of 64-byte compares in mask registers and moves them back and
// forth for the work on words that follows; an empty statement that wants the word in a general
// register moves it there once.
inline uint64_t InGeneralRegister(uint64_t word) {
  asm("" : "+r"(word));
  return word;
}

// Where joining whole lines changes them, found 64 bytes at a time from the masks of the bytes it
// looks at: the lines are copied as they are up to each stop, a few times a line (never for a line
// that ends with its sentence), and what happens at a stop is read from the bytes around it.
// A stop is where a line end is put, after a sentence that its line goes on from, or where a line
// end is dropped, with the empty lines after it that go too (by sentences). Lines that end in
// spaces or with a lone carriage return are left to be joined line by line, so that a stop never
// has to look back over spaces.
class JoinMarks {
 public:
  JoinMarks(const TextForm& form, bool by_sentences, MaskVectors vectors)
      : returns_(form.line_ends == LineEnds::kCarriageReturn),
        by_sentences_(by_sentences),
        wide_(vectors == MaskVectors::k64 && MaskVectorsAvailable(MaskVectors::k64)) {}

  // Finds the marks of `lines`, whole lines at the start of a span.
  void Find(std::string_view lines) {
    stops_.resize((lines.size() + 63) / 64);
    stopped_blocks_.resize(stops_.size());
    // Room for a mark at every byte, given but not touched: only the marks found take memory.
    if (line_by_line_room_ < lines.size()) {
      line_by_line_ = std::make_unique_for_overwrite<uint32_t[]>(lines.size());
      line_by_line_room_ = lines.size();
    }
    line_by_line_count_ = 0;
#if ZORVA_MASKS_512
    if (wide_) return FindWide(lines);
#endif
    FindFor<NarrowBlocks>(lines);
  }

  // The stops among the 64 bytes of block k.
  uint64_t Stops(size_t k) const { return stops_[k]; }
  // The blocks that hold stops, in order: a pass over the stops asks no block whether it has any,
  // which is as hard to guess as a coin.
  std::span<const uint32_t> StoppedBlocks() const { return {stopped_blocks_.data(), stopped_block_count_}; }
  // Bytes of the lines to be joined line by line, in order: line ends after a space, lone
  // carriage returns.
  std::span<const uint32_t> LineByLine() const { return {line_by_line_.get(), line_by_line_count_}; }

 private:
#if ZORVA_MASKS_512
  // Every processor with these vectors has the word instructions that take a complement as they
  // and (BMI), without which the compiler does that work in mask registers, moving each word there
  // and back.
  __attribute__((target(ZORVA_MASKS_512_TARGET ",bmi,bmi2"), flatten)) void FindWide(std::string_view lines) {
    FindFor<WideBlocks>(lines);
  }
#endif

  // The loop made for the text's line ends and the method, which it then never asks about.
  template <typename Blocks>
  [[gnu::always_inline]] void FindFor(std::string_view lines) {
    if (returns_) {
      by_sentences_ ? FindBy<Blocks, true, true>(lines) : FindBy<Blocks, true, false>(lines);
    } else {
      by_sentences_ ? FindBy<Blocks, false, true>(lines) : FindBy<Blocks, false, false>(lines);
    }
  }

  // The marks of the block before that a block's first byte looks back at: the top bit of each.
  struct Before {
    uint64_t e = 0, s = 0, r = 0, breaks = uint64_t{1} << 63, dropped_ends = 0, dropped_fed = 0;
  };

  template <typename Blocks, bool kReturns, bool kBySentences>
  [[gnu::always_inline]] void FindBy(std::string_view lines) {
    // All in locals, which the stores of the marks cannot touch, so that they stay in registers.
    Before was;  // the text starts as a line does, after a line end
    uint64_t* const stops = stops_.data();
    uint32_t* const stopped = stopped_blocks_.data();
    uint32_t* const line_by_line = line_by_line_.get();
    size_t line_by_line_count = 0, stopped_count = 0;
    size_t at = 0;
    for (; at + 64 < lines.size(); at += 64) {
      MarkBlock<Blocks, kReturns, kBySentences>(lines.data() + at, lines[at + 64], at, was, stops, stopped,
                                                stopped_count, line_by_line, line_by_line_count);
    }
    // The last block, shorter or not, is read from a copy padded with zeros, which are none of the
    // bytes looked at; nothing follows it.
    if (at < lines.size()) {
      char tail[64] = {};
      std::memcpy(tail, lines.data() + at, lines.size() - at);
      MarkBlock<Blocks, kReturns, kBySentences>(tail, '\0', at, was, stops, stopped, stopped_count, line_by_line,
                                                line_by_line_count);
    }
    line_by_line_count_ = line_by_line_count;
    stopped_block_count_ = stopped_count;
  }

  // The marks of the 64 bytes at p, the text's from `at` on; `next` is the byte after them.
  template <typename Blocks, bool kReturns, bool kBySentences>
  [[gnu::always_inline]] static void MarkBlock(const char* p, char next, size_t at, Before& was, uint64_t* stops,
                                               uint32_t* stopped, size_t& stopped_count, uint32_t* line_by_line,
                                               size_t& line_by_line_count) {
    const uint64_t e = kBySentences ? InGeneralRegister(Blocks::SentenceEnds(p)) : 0;
    const uint64_t s = InGeneralRegister(Blocks::Equal(p, ' '));
    const uint64_t r = kReturns ? InGeneralRegister(Blocks::Equal(p, '\r')) : 0;
    const uint64_t f = InGeneralRegister(Blocks::Equal(p, '\n'));
    const uint64_t ends = kReturns ? r : f;
    const uint64_t fed = kReturns ? f & Shifted(r, was.r) : 0;  // the line feeds of carriage returns
    const uint64_t breaks = ends | fed;
    // Right after a sentence that goes on in its line: a line end is put.
    const uint64_t line_end_put = kBySentences ? Shifted(e, was.e) & ~e & ~ends : 0;
    // A line end stays after a sentence (by sentences), or ends an empty line (by paragraphs).
    const uint64_t dropped_ends = ends & ~(kBySentences ? Shifted(e, was.e) : Shifted(breaks, was.breaks));
    // A dropped line end right after another goes with the stop of the first.
    const uint64_t dropped_fed = kReturns ? fed & Shifted(dropped_ends, was.dropped_ends) : dropped_ends;
    const uint64_t block_stops = line_end_put | (dropped_ends & ~Shifted(dropped_fed, was.dropped_fed));
    stops[at / 64] = block_stops;
    stopped[stopped_count] = static_cast<uint32_t>(at / 64);  // kept only when it has stops
    stopped_count += block_stops != 0;
    const uint64_t lone = kReturns ? r & ~Next(f, next == '\n') : 0;
    for (uint64_t marks = (ends & Shifted(s, was.s)) | lone; marks != 0; marks &= marks - 1) {
      line_by_line[line_by_line_count++] = static_cast<uint32_t>(at + static_cast<size_t>(std::countr_zero(marks)));
    }
    was = {e, s, r, breaks, dropped_ends, dropped_fed};
  }

  // The bits of a block moved one byte on: bit i tells of byte i - 1 (the top bit of the block
  // before), or of byte i + 1 (`next_bit` for the first byte of the block after).
  static uint64_t Shifted(uint64_t word, uint64_t word_before) { return word << 1 | word_before >> 63; }
  static uint64_t Next(uint64_t word, bool next_bit) { return word >> 1 | uint64_t{next_bit} << 63; }

  bool returns_;
  bool by_sentences_;
  bool wide_;
  std::vector<uint64_t> stops_;
  std::vector<uint32_t> stopped_blocks_;
  size_t stopped_block_count_ = 0;
  std::unique_ptr<uint32_t[]> line_by_line_;
  size_t line_by_line_room_ = 0;
  size_t line_by_line_count_ = 0;
  static_assert(TextReader::kBufferSize <= UINT32_MAX, "a place in a span fits 32 bits");
};

// Joins the whole lines of a span by their marks; the lines that the marks leave to be joined
// line by line go through the SpanJoiner.
class BlockJoiner {
 public:
  BlockJoiner(const TextForm& form, bool by_sentences, bool keep_spaces, MaskVectors vectors)
      : form_(form),
        by_sentences_(by_sentences),
        marks_(form, by_sentences, vectors),
        line_by_line_(form, keep_spaces) {}

  // Returns how many bytes of the span it took, as the SpanJoiner does.
  size_t Join(std::string_view span, JoinedSpan& joined) {
    span_ = span;
    const size_t whole = WholeLinesEnd(span, form_);
    marks_.Find(span.substr(0, whole));
    next_block_ = 0;
    size_t from = 0;
    for (const size_t mark : marks_.LineByLine()) {
      if (mark < from) continue;  // in a line joined line by line already
      const size_t start = LineStart(from, mark);
      Copy(from, start, joined);
      // The line and the byte after its line end, which the SpanJoiner wants to see.
      const size_t next = AfterLineEnd(mark);
      const std::string_view lines = span.substr(0, next + 1);
      from = by_sentences_ ? line_by_line_.JoinSentences(lines, start, joined)
                           : line_by_line_.JoinParagraphs(lines, start, joined);
    }
    Copy(from, whole, joined);
    return whole;
  }

 private:
  // The start of the line that ends at `end`, a line start at `from` or after it.
  size_t LineStart(size_t from, size_t end) const {
    const void* last = ::memrchr(span_.data() + from, form_.LineEndByte(), end - from);
    if (last == nullptr) return from;
    return AfterLineEnd(static_cast<size_t>(static_cast<const char*>(last) - span_.data()));
  }
  // Where the line after the line end at `end` begins.
  size_t AfterLineEnd(size_t end) const {
    return end + 1 + (form_.line_ends == LineEnds::kCarriageReturn && span_[end + 1] == '\n' ? 1 : 0);
  }
  // Past the empty lines from `line` on, which go when joining by sentences, up to `to`.
  size_t PastEmptyLines(size_t line, size_t to) const {
    if (by_sentences_) {
      while (line < to && span_[line] == form_.LineEndByte()) line = AfterLineEnd(line);
    }
    return std::min(line, to);
  }
  // The first byte at or after `at` that is no space, for spaces that a byte other than a space
  // follows in the span: found eight bytes at a time, most runs taking one look whatever their
  // length, which varies in no order a processor could guess.
  size_t PastSpaces(size_t at) const {
    for (; at + 8 <= span_.size(); at += 8) {
      const uint64_t others = ~BytesEqual(LoadWord(span_.data() + at), ' ') & kHighBits;
      if (others != 0) return at + static_cast<size_t>(std::countr_zero(others)) / 8;
    }
    while (span_[at] == ' ') ++at;
    return at;
  }
  // Whether the byte before `at` ends a line (a line feed a character of its line is not one).
  bool AfterLineBreak(size_t at) const {
    if (form_.line_ends == LineEnds::kLineFeed) return span_[at - 1] == '\n';
    return span_[at - 1] == '\r' || (span_[at - 1] == '\n' && at >= 2 && span_[at - 2] == '\r');
  }

  // The joined text of the lines from `from` to `to` (both line starts), copied between the stops.
  void Copy(size_t from, size_t to, JoinedSpan& joined) {
    size_t copied = PastEmptyLines(from, to);  // the stop before them was passed
    const std::span<const uint32_t> blocks = marks_.StoppedBlocks();
    while (next_block_ < blocks.size() && size_t{blocks[next_block_]} * 64 + 64 <= copied) ++next_block_;
    for (; next_block_ < blocks.size(); ++next_block_) {
      const size_t block = size_t{blocks[next_block_]} * 64;
      if (block >= to) break;
      uint64_t stops = marks_.Stops(block / 64) & BlockBitsFrom(copied, block) & ~BlockBitsFrom(to, block);
      for (; stops != 0; stops &= stops - 1) {
        const size_t stop = block + static_cast<size_t>(std::countr_zero(stops));
        joined.Copy(copied, stop);
        if (by_sentences_ && IsSentenceEnd(span_[stop - 1])) {
          // A sentence its line goes on from: a line end, and the spaces after it go (they never
          // run to the line's end: such a line is joined line by line).
          joined.PutLineEnd();
          copied = PastSpaces(stop);
        } else {
          // A line end: a space joins the text before it to the next line's; the empty lines
          // after it go too, by sentences.
          joined.PutSpaceIf(!AfterLineBreak(stop));
          copied = PastEmptyLines(AfterLineEnd(stop), to);
        }
      }
      if (block + 64 > to) break;  // the rest of the block is looked at again after `to`
    }
    joined.Copy(copied, to);
  }

  TextForm form_;
  bool by_sentences_;
  std::string_view span_;
  JoinMarks marks_;
  size_t next_block_ = 0;  // the first of the marks' blocks with stops not passed yet
  SpanJoiner line_by_line_;
};

// Each line that the span holds whole goes the fast way; a line cut by the span's end goes
// chunk by chunk through the joiner, which ends it as the fast way would.
template <typename Joiner, typename JoinSpan>
void JoinLines(TextReader& in, TextWriter& out, Joiner joiner, JoinSpan join_span) {
  // Joining never makes a text more than twice as long: a line end takes at most the two bytes
  // of a sentence end and the byte after it.
  std::unique_ptr<char[]> joined_text(new char[2 * TextReader::kBufferSize + 2 + JoinedSpan::kSlack]);
  std::string chunk;
  bool line_ended = false;
  while (!in.AtEnd()) {
    const std::string_view span = in.Ahead();
    JoinedSpan joined(span, in.Form(), joined_text.get());
    const size_t taken = join_span(span, joined);
    out.Write(std::string_view(joined_text.get(), static_cast<size_t>(joined.To() - joined_text.get())));
    in.Skip(taken);
    if (in.AtEnd()) break;
    do {
      ReadChunk(in, chunk, line_ended);
      joiner.Feed(chunk, line_ended, out);
    } while (!line_ended && !in.AtEnd());
  }
}

}  // namespace

ContractionSettings AskContractionSettings(const ContractionSettings& last) {
  ContractionSettings settings = last;
  WriteMarkup("%n^C11Scegli il ^C13metodo^C11 di ^C13contrazione^C11 delle righe da utilizzare:%n");
  WriteMarkup(
      "  [^C151^C11] Unione righe fino a carattere di punteggiatura%n"
      "  [^C152^C11] Unione righe fino a una riga vuota%n");
  WriteMarkup("  ^C15>^C11> ");
  uint8_t& method = settings.ContractionMethod;
  do {
    method = ReadKeyPairUpper().character;
  } while (method != '1' && method != '2' && method != '0' && method != kEscape);
  if (!settings.Chosen()) return settings;
  ToneClick();
  WriteMarkup(std::string("^C14") + static_cast<char>(method) + "%n");
  WriteMarkup(
      "^C11Vanno ^C13preservati^C11 i caratteri \"^C13spazio^C11\" nell'unione di due righe? "
      " ^C11[^C10S^C11/^C10N^C11]? ^C14");
  settings.KeepSpaces = AskYesNo() == 'S';
  return settings;
}

void ContractLines(TextReader& in, TextWriter& out, const ContractionSettings& settings) {
  ContractLinesWith(WidestMaskVectors(), in, out, settings);
}

void ContractLinesWith(MaskVectors vectors, TextReader& in, TextWriter& out, const ContractionSettings& settings) {
  const bool by_sentences = settings.ContractionMethod == '1';
  BlockJoiner block_joiner(in.Form(), by_sentences, settings.KeepSpaces, vectors);
  const auto join_span = [&](std::string_view span, JoinedSpan& joined) { return block_joiner.Join(span, joined); };
  if (by_sentences) {
    JoinLines(in, out, SentenceJoiner(settings.KeepSpaces), join_span);
  } else {
    JoinLines(in, out, ParagraphJoiner(settings.KeepSpaces), join_span);
  }
}

}  // namespace zorva
