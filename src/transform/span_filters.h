// The loops of the filters that work over the bytes their reader has buffered, instead of a call
// per byte: whole spans, eight bytes at a time, and the lines that lie wholly inside a span.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/line_operation.h"
#include "platform/byte_masks.h"

namespace zorva {

static_assert(std::endian::native == std::endian::little, "byte masks count from the low end of a word");

inline constexpr uint64_t kEveryByte = 0x0101010101010101;
inline constexpr uint64_t kHighBits = 0x8080808080808080;

inline uint64_t LoadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of each byte of `word` that equals b, and no other bit.
inline uint64_t BytesEqual(uint64_t word, uint8_t b) {
  const uint64_t x = word ^ (kEveryByte * b);
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// The high bit of each byte of `word` that is `lowest` or more, for a `lowest` of 0x80 or more.
inline uint64_t BytesFrom(uint64_t word, uint8_t lowest) {
  const uint64_t low_bits = word & ~kHighBits;  // adding to each byte's low seven bits never carries
  return (low_bits + kEveryByte * (0x100u - lowest)) & word & kHighBits;
}

// Each span of the text goes through process(span), in order, until the text ends.
template <typename Process>
void ForEachSpan(TextReader& in, Process process) {
  for (std::string_view span; !(span = in.Ahead()).empty(); in.Skip(span.size())) {
    process(span);
  }
}

// Calls visit(i), in order, for each byte i of the span whose high bit is set in mark(word, at),
// where mark sees the span eight bytes at a time, `word` holding the bytes from `at` on (the last
// word padded; padding is never visited).
template <typename Mark, typename Visit>
void VisitMarkedBytes(std::string_view span, Mark mark, Visit visit) {
  const auto visit_all = [&visit](uint64_t marks, size_t at) {
    for (; marks != 0; marks &= marks - 1) visit(at + static_cast<size_t>(std::countr_zero(marks)) / 8);
  };
  size_t at = 0;
  for (; at + 8 <= span.size(); at += 8) visit_all(mark(LoadWord(span.data() + at), at), at);
  if (at < span.size()) {
    const size_t left = span.size() - at;
    char tail[8] = {};
    std::memcpy(tail, span.data() + at, left);
    visit_all(mark(LoadWord(tail), at) & ((uint64_t{1} << (8 * left)) - 1), at);
  }
}

// The lines of a span that a filter keeping every line shorter than `kept_below` bytes has to
// look at: the longer lines and those ended by a lone carriage return. They are found from the
// line ends 64 bytes at a time: two line ends in one block are less than 64 bytes apart, so only a
// line that runs into a block from an earlier one can be that long, and a pass over lines that are
// all short makes no stop per line. Below 64 bytes every line is looked at.
class LinesToLookAt {
 public:
  LinesToLookAt(std::string_view span, LineEnds line_ends, size_t kept_below)
      : span_(span),
        line_feeds_(line_ends == LineEnds::kLineFeed),
        kept_below_(kept_below),
        // A filter that looks at every line may pass a few lines of a span and leave: the ends are
        // then found as they are asked, not over the whole span.
        ends_(kept_below_ >= 64 ? std::string_view() : span, line_ends == LineEnds::kLineFeed ? '\n' : '\r') {
    if (kept_below_ >= 64) masks_.Find(span);
  }

  // The start of the first line at or after `line` (a line start) to be looked at; also the first
  // line whose end the span does not show.
  size_t From(size_t line) const {
    if (kept_below_ < 64) return line;
    for (size_t block = line & ~size_t{63}; block < span_.size(); block += 64) {
      // `line` lies in this block or starts it from the one before (after a line feed at its end).
      const uint64_t ends = masks_.Word(EndByte(), block / 64) & BlockBitsFrom(line, block);
      if (ends == 0) {
        if (block + 64 - line >= kept_below_) return line;
        continue;
      }
      if (block + static_cast<size_t>(std::countr_zero(ends)) - line >= kept_below_) return line;
      if (!line_feeds_) {
        // A carriage return last in the span, whose next byte is not known, counts as lone.
        const uint64_t lone = masks_.Word(0, block / 64) & ~masks_.From(1, block + 1) & BlockBitsFrom(line, block);
        if (lone != 0) return StartOfLineEndedAt(block, ends, lone, line);
      }
      line = block + static_cast<size_t>(63 - std::countl_zero(ends)) + (line_feeds_ ? 1 : 2);
    }
    return line;
  }

  // The place of the line end byte of the line at `line` (a carriage return or a line feed, as
  // the text ends its lines), or the span's size when the line does not end in it.
  size_t EndOf(size_t line) {
    if (kept_below_ < 64) return ends_.From(line);
    for (size_t block = line & ~size_t{63}; block < span_.size(); block += 64) {
      const uint64_t ends = masks_.Word(EndByte(), block / 64) & BlockBitsFrom(line, block);
      if (ends != 0) return block + static_cast<size_t>(std::countr_zero(ends));
    }
    return span_.size();
  }

 private:
  // The index of the line end byte among the masks' values.
  size_t EndByte() const { return line_feeds_ ? 1 : 0; }

  // The start of the line that the first lone carriage return of the block ends: after the whole
  // line end before it in the block, or `line` when there is none.
  static size_t StartOfLineEndedAt(size_t block, uint64_t ends, uint64_t lone, size_t line) {
    const uint64_t before = ends & ((uint64_t{1} << std::countr_zero(lone)) - 1);
    return before == 0 ? line : block + static_cast<size_t>(63 - std::countl_zero(before)) + 2;
  }

  std::string_view span_;
  bool line_feeds_;
  size_t kept_below_;
  SpanByteMasks<2> masks_{{'\r', '\n'}};
  BytePositions ends_;
};

// The lines that lie wholly in the buffered span of the reader: at most max_bytes long, and with
// the line end that ends them in the span too (a carriage return with the byte after it, for a
// line feed may belong to it). A line shorter than `kept_below` bytes, or one that keep(text)
// keeps, goes out with the source's own line end, written together with its neighbours; any other
// line is left to replace(text), which writes what takes its place (nothing, for a dropped line).
// A line ended by a lone carriage return always goes to replace, so that every written line end
// is carriage return and line feed. Leaves the reader at the first line it did not pass.
template <typename Keep, typename Replace>
void PassLinesInSpan(TextReader& in, TextWriter& out, size_t max_bytes, size_t kept_below, Keep keep,
                     Replace replace) {
  const std::string_view span = in.Ahead();
  const bool line_feeds = in.Form().line_ends == LineEnds::kLineFeed;
  LinesToLookAt lines(span, in.Form().line_ends, kept_below);
  size_t line = 0;
  size_t written_to = 0;  // the bytes before it are written, or replaced
  for (;;) {
    line = lines.From(line);
    const size_t end = lines.EndOf(line);
    if (end + (line_feeds ? 0 : 1) >= span.size() || end - line > max_bytes) break;
    const std::string_view text = span.substr(line, end - line);
    const bool whole_end = line_feeds || span[end + 1] == '\n';
    const size_t next = end + 1 + (line_feeds ? 0 : whole_end ? 1 : 0);
    if (!whole_end || !keep(text)) {
      out.Write(span.substr(written_to, line - written_to));
      replace(text);
      written_to = next;
    }
    line = next;
  }
  out.Write(span.substr(written_to, line - written_to));
  in.Skip(line);
}

}  // namespace zorva
