#include "transform/case_operations.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "frame/line_operation.h"
#include "platform/byte_masks.h"
#include "platform/byte_positions.h"
#include "platform/text.h"
#include "transform/byte_map.h"
#include "transform/text_blocks.h"

namespace zorva {
bool EmptyLineFilter::Keep(std::string_view chunk, bool line_ended) {
  const bool keep = !previous_ended || !chunk.empty();
  previous_ended = line_ended;
  return keep;
}

namespace {

// A case change touches each byte on its own, so it runs over whole buffers in a loop the
// compiler turns into vector code: only the bytes from `first` to first + 25 move by `shift`.
void MapCase(TextReader& in, TextWriter& out, char first, int shift) {
  MapSpansByLines(in, out, [first, shift](std::string_view span, char* converted) {
    for (size_t i = 0; i < span.size(); ++i) {
      const char c = span[i];
      converted[i] = static_cast<char>(c + (static_cast<unsigned char>(c - first) < 26 ? shift : 0));
    }
  }, LineFeeds::kKept);
}

// A converter that capitalizes the blocks of 64 bytes of each span, looking at them with the
// widest vectors the processor has or those given (a test runs each way):
// Derived::CapitalizeBlock<Blocks>(block, size, text_at, converted) writes the 64 bytes at `block`
// to `converted`, the first `size` of them the text's, from its byte `text_at` on. The last,
// shorter block of a span is read from a copy padded with zeros: neither letters nor marks, they
// only pass a carry on.
template <typename Derived>
class BlockCapitals {
 public:
  explicit BlockCapitals(MaskVectors vectors)
      : wide_(vectors == MaskVectors::k64 && MaskVectorsAvailable(MaskVectors::k64)) {}

  void operator()(std::string_view span, char* converted) {
#if ZORVA_MASKS_512
    if (wide_) {
      CapitalizeWide(span, converted);
    } else {
      Capitalize<NarrowBlocks>(span, converted);
    }
#else
    Capitalize<NarrowBlocks>(span, converted);
#endif
    offset_ += span.size();
  }

 private:
#if ZORVA_MASKS_512
  __attribute__((target(ZORVA_MASKS_512_TARGET), flatten)) void CapitalizeWide(std::string_view span, char* converted) {
    Capitalize<WideBlocks>(span, converted);
  }
#endif

  template <typename Blocks>
  [[gnu::always_inline]] void Capitalize(std::string_view span, char* converted) {
    Derived& blocks = static_cast<Derived&>(*this);
    size_t at = 0;
    for (; at + 64 <= span.size(); at += 64) {
      blocks.template CapitalizeBlock<Blocks>(span.data() + at, 64, offset_ + at, converted + at);
    }
    if (at < span.size()) {
      char tail[64] = {};
      span.copy(tail, span.size() - at, at);
      blocks.template CapitalizeBlock<Blocks>(tail, span.size() - at, offset_ + at, tail);
      std::memcpy(converted + at, tail, span.size() - at);
    }
  }

  bool wide_;
  size_t offset_ = 0;  // the text before the span
};

// The letters a capital is due on, 64 bytes at a time: a capital falls due at each sentence end
// and at each empty line, and is given to the next letter. Taking a non-letter as a 1 bit, the
// addition of the due places runs a carry along the non-letters from each due place to the next
// letter, where it stops and leaves a 1: exactly the letters that get a capital. A carry out of
// the block is a capital still due.
class SentenceCapitals : public BlockCapitals<SentenceCapitals> {
 public:
  SentenceCapitals(LineEnds line_ends, MaskVectors vectors)
      : BlockCapitals(vectors), line_feeds_(line_ends == LineEnds::kLineFeed) {}

  template <typename Blocks>
  [[gnu::always_inline]] void CapitalizeBlock(const char* block, size_t size, size_t /*text_at*/, char* converted) {
    const uint64_t letters = Blocks::Letters(block);
    const uint64_t due = Blocks::SentenceEnds(block) | EmptyLineEnds<Blocks>(block, size - 1);
    uint64_t carried;
    const bool carry_out = __builtin_add_overflow(~letters, due, &carried);
    const bool carry_in_out = __builtin_add_overflow(carried, uint64_t{capital_due_}, &carried);
    capital_due_ = carry_out || carry_in_out;
    Blocks::ClearBit5(block, carried & letters, converted);  // a small letter's capital, or the capital itself
  }

 private:
  // The places of the line ends that close an empty line: a line end right after another. `last`
  // is the place of the block's last byte of text.
  template <typename Blocks>
  [[gnu::always_inline]] uint64_t EmptyLineEnds(const char* block, size_t last) {
    const uint64_t feeds = Blocks::Equal(block, '\n');
    if (line_feeds_) {
      const uint64_t empty = feeds & (feeds << 1 | after_line_end_);
      after_line_end_ = (feeds >> last) & 1;
      return empty;
    }
    // A carriage return ends a line, with the line feed after it if there is one; a lone line
    // feed is a byte of its line. A carriage return right after a line end ends an empty line.
    const uint64_t returns = Blocks::Equal(block, '\r');
    const uint64_t after_returns = returns << 1 | after_return_;
    const uint64_t whole_ends = feeds & after_returns;  // line feeds that close a line end
    const uint64_t empty = returns & (after_returns | whole_ends << 1 | after_line_end_);
    after_return_ = (returns >> last) & 1;
    after_line_end_ = (whole_ends >> last) & 1;
    return empty;
  }

  bool line_feeds_;
  bool capital_due_ = true;
  // What the text before the block ends with: a whole line end (true at the start, which is the
  // start of a line too), or a carriage return whose line feed may follow.
  bool after_line_end_ = true;
  bool after_return_ = false;
};

// The capital at each line start of a code page 437 text, 64 bytes at a time: as for sentences,
// a carry runs from each line end to the next letter, which gets the capital when it lies among
// the first 220 bytes of its line. Only the block's first capital can have its line start before
// the block (any other has a line end between it and the one before); that start is kept as the
// place of the last line start seen.
class LineStartCapitalsByBlocks : public BlockCapitals<LineStartCapitalsByBlocks> {
 public:
  LineStartCapitalsByBlocks(LineEnds line_ends, MaskVectors vectors)
      : BlockCapitals(vectors), line_feeds_(line_ends == LineEnds::kLineFeed) {}

  template <typename Blocks>
  [[gnu::always_inline]] void CapitalizeBlock(const char* block, size_t size, size_t text_at, char* converted) {
    const uint64_t letters = Blocks::Letters(block);
    const uint64_t feeds = Blocks::Equal(block, '\n');
    const uint64_t valid = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
    uint64_t ends = feeds, starts;
    if (line_feeds_) {
      starts = feeds << 1 | end_before_;
      end_before_ = feeds >> (size - 1) & 1;
    } else {
      // After a carriage return, or after the line feed that follows one.
      ends = Blocks::Equal(block, '\r');
      const uint64_t after_return = ends << 1 | end_before_;
      const uint64_t return_feeds = after_return & feeds;
      starts = (after_return & ~feeds) | return_feeds << 1 | feed_of_return_before_;
      end_before_ = ends >> (size - 1) & 1;
      feed_of_return_before_ = return_feeds >> (size - 1) & 1;
    }
    starts &= valid;
    uint64_t carried;
    const bool carry_out = __builtin_add_overflow(~letters, ends, &carried);
    const bool carry_in_out = __builtin_add_overflow(carried, uint64_t{capital_due_}, &carried);
    capital_due_ = carry_out || carry_in_out;
    uint64_t capitals = carried & letters & valid;
    const uint64_t first = capitals & -capitals;
    if (first != 0 && (starts & ((first << 1) - 1)) == 0 &&
        text_at + static_cast<size_t>(std::countr_zero(first)) - last_start_ >= kChunkBytes) {
      capitals &= ~first;  // past the first 220 bytes of its line
    }
    if (starts != 0) last_start_ = text_at + 63 - static_cast<size_t>(std::countl_zero(starts));
    Blocks::ClearBit5(block, capitals, converted);
  }

 private:
  bool line_feeds_;
  bool capital_due_ = true;  // the text starts a line
  uint64_t end_before_ = 0;  // the byte before the block ends a line (a carriage return, or a line feed)
  uint64_t feed_of_return_before_ = 0;  // it is the line feed after a carriage return
  size_t last_start_ = 0;  // the last line start before the block, in the text
};

struct AsciiLetters {
  uint64_t operator()(const char* p) const { return AsciiLettersMask64(p); }
};

// The capital at each line start: the first letter among the first 220 characters of a line (the
// first chunk it is read in) becomes a capital, found from the places of letters and line ends.
class LineStartCapitals {
 public:
  explicit LineStartCapitals(const TextForm& form) : form_(form) {}

  void operator()(std::string_view span, char* converted) {
    span.copy(converted, span.size());
    auto letters = PositionsIn(span, AsciiLetters{});
    BytePositions ends(span, form_.LineEndByte());
    // A line feed that follows the carriage return ending the span before belongs to its line end.
    size_t at = after_return_ && span[0] == '\n' ? 1 : 0;
    while (at < span.size()) {  // `at` is in a line, `seen_` characters of it before
      const size_t end = ends.From(at);
      if (seeking_) {
        const size_t letter = letters.From(at);
        if (letter < end) {
          if (seen_ + CharsUpToChunk(span, at, letter) < kChunkBytes) converted[letter] = UpperAsciiChar(span[letter]);
          seeking_ = false;
        } else if (end == span.size()) {  // the line goes on in the next span
          seen_ += CharsUpToChunk(span, at, end);
          seeking_ = seen_ < kChunkBytes;
        }
      }
      if (end == span.size()) break;
      at = end + 1;
      if (form_.line_ends == LineEnds::kCarriageReturn && at < span.size() && span[at] == '\n') ++at;
      seeking_ = true;
      seen_ = 0;
    }
    after_return_ = form_.line_ends == LineEnds::kCarriageReturn && span.back() == '\r';
  }

 private:
  // The characters from `from` to `to`, counted up to 220 (more never matter): in UTF-8 by their
  // first bytes, which the end of a span never parts from the character's other bytes.
  size_t CharsUpToChunk(std::string_view span, size_t from, size_t to) const {
    if (!form_.IsUtf8()) return std::min(to - from, kChunkBytes);
    size_t chars = 0;
    for (size_t i = from; i < to && chars < kChunkBytes; ++i) chars += StartsChar(span[i]) ? 1 : 0;
    return chars;
  }

  TextForm form_;
  bool seeking_ = true;  // the current line's capital is still to come
  size_t seen_ = 0;      // the characters of the current line in spans before, up to 220
  bool after_return_ = false;
};

// The lines a span holds whole written without the empty ones, while each line end is as it will
// be written (a carriage return and its line feed; in a text of line feeds, a line feed): runs of
// lines are copied whole, an empty line being a line end at a line start, found from the masks of
// the line-end bytes 64 at a time. Returns the size of the lines taken: all, or up to the line of
// the first lone carriage return, which then goes chunk by chunk.
class EmptyLineSweep {
 public:
  EmptyLineSweep(const TextForm& form, TextWriter& out) : form_(form), out_(out) {}

  size_t operator()(std::string_view span) {
    const size_t whole = WholeLinesEnd(span, form_);
    const bool dos = form_.line_ends == LineEnds::kCarriageReturn;
    masks_.Find(span.substr(0, whole));
    // The line ends before each block's bytes (bits 63 and 62 of the block before): the span starts
    // a line, as if a whole line end came just before it.
    uint64_t returns_before = uint64_t{1} << 62, feeds_before = uint64_t{1} << 63;
    size_t copied = 0;
    for (size_t block = 0; block < whole; block += 64) {
      const uint64_t returns = masks_.Word(0, block / 64), feeds = masks_.Word(1, block / 64);
      const uint64_t feeds_after = feeds << 1 | feeds_before >> 63;
      const uint64_t line_starts = dos ? feeds_after & (returns << 2 | returns_before >> 62) : feeds_after;
      // A carriage return that no line feed follows (one last among the whole lines, too).
      const uint64_t lone = dos ? returns & ~masks_.From(1, block + 1) : 0;
      const uint64_t before_lone = (lone & -lone) - 1;  // every bit when there is none
      for (uint64_t empty = (dos ? returns : feeds) & line_starts & before_lone; empty != 0; empty &= empty - 1) {
        const size_t at = block + static_cast<size_t>(std::countr_zero(empty));
        out_.Write(span.substr(copied, at - copied));
        copied = at + (dos ? 2 : 1);
      }
      if (lone != 0) {  // taken up to the start of its line, after the line end before it
        const size_t first_lone = block + static_cast<size_t>(std::countr_zero(lone));
        const size_t end_before = first_lone == 0 ? std::string_view::npos : span.rfind('\r', first_lone - 1);
        return Taken(span, copied, end_before == std::string_view::npos ? 0 : end_before + 2);
      }
      returns_before = returns;
      feeds_before = feeds;
    }
    return Taken(span, copied, whole);
  }

 private:
  // The lines up to `end` are taken: what is left of them since `copied` goes as it is.
  size_t Taken(std::string_view span, size_t copied, size_t end) {
    out_.Write(span.substr(copied, end - copied));
    return end;
  }

  TextForm form_;
  TextWriter& out_;
  SpanByteMasks<2> masks_{{'\r', '\n'}};
};

}  // namespace

void LowerCase(TextReader& in, TextWriter& out) { MapCase(in, out, 'A', 32); }

void UpperCase(TextReader& in, TextWriter& out) { MapCase(in, out, 'a', -32); }

void CapitalizeLineStarts(TextReader& in, TextWriter& out) { CapitalizeLineStartsWith(WidestMaskVectors(), in, out); }

// A UTF-8 line start counts characters, not bytes: found line by line.
void CapitalizeLineStartsWith(MaskVectors vectors, TextReader& in, TextWriter& out) {
  const TextForm form = in.Form();
  if (form.IsUtf8()) return MapSpansByLines(in, out, LineStartCapitals(form), LineFeeds::kKept);
  MapSpansByLines(in, out, LineStartCapitalsByBlocks(form.line_ends, vectors), LineFeeds::kKept);
}

void DeleteEmptyLines(TextReader& in, TextWriter& out) {
  EmptyLineFilter rule;
  SweepOrReadLines(in, EmptyLineSweep(in.Form(), out), [&rule, &out](std::string_view chunk, bool line_ended) {
    if (rule.Keep(chunk, line_ended)) WriteChunk(out, chunk, line_ended);
  });
}

void CapitalizeSentences(TextReader& in, TextWriter& out) { CapitalizeSentencesWith(WidestMaskVectors(), in, out); }

void CapitalizeSentencesWith(MaskVectors vectors, TextReader& in, TextWriter& out) {
  MapSpansByLines(in, out, SentenceCapitals(in.Form().line_ends, vectors), LineFeeds::kKept);
}

}  // namespace zorva
