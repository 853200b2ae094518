#include "transform/squeeze_tabs_repeats.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "console/markup.h"
#include "console/prompts.h"
#include "frame/line_operation.h"
#include "platform/byte_masks.h"
#include "transform/span_filters.h"

namespace zorva {

namespace {

// Moves past the rest of the current line, its line end left, handing each piece to take(piece);
// returns how many bytes that was.
template <typename Take>
uint64_t PassRestOfLine(TextReader& in, Take take) {
  const char line_end = in.Form().LineEndByte();
  uint64_t passed = 0;
  for (std::string_view span; !(span = in.Ahead()).empty();) {
    const void* end = std::memchr(span.data(), line_end, span.size());
    const size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - span.data()) : span.size();
    take(span.substr(0, n));
    in.Skip(n);
    passed += n;
    if (end) break;
  }
  return passed;
}

// The `length` bytes of the stream from `offset` on, as they are, into `block`.
void ReadBytesAt(TextReader& in, uint64_t offset, size_t length, std::string& block) {
  block.clear();
  in.Seek(offset);
  while (block.size() < length) {
    const std::string_view bytes = in.TakeRawBytes(length - block.size());
    if (bytes.empty()) break;
    block.append(bytes);
  }
}

// Whether the `length` bytes of line text at offsets a and b of the stream are the same (bytes,
// not characters, so that a UTF-8 line is measured as it is passed); the stream is left anywhere.
bool SameBytes(TextReader& in, uint64_t a, uint64_t b, uint64_t length) {
  constexpr uint64_t kBlock = 64 * 1024;
  std::string block_a, block_b;
  for (uint64_t done = 0; done < length;) {
    const size_t n = static_cast<size_t>(std::min(kBlock, length - done));
    ReadBytesAt(in, a + done, n, block_a);
    ReadBytesAt(in, b + done, n, block_b);
    if (block_a.size() != n || block_a != block_b) return false;
    done += n;
  }
  return true;
}

// The line written last, which the next line is compared with. A line of one chunk is held; a
// longer one is known by its place in the text read, so no line needs to be held whole.
struct PreviousLine {
  enum Kind { kNone, kHeld, kInSource } kind = kNone;
  std::string bytes;
  uint64_t offset = 0;
  uint64_t length = 0;

  bool Holds(std::string_view line) const { return kind == kHeld && bytes == line; }
  void Hold(std::string_view line) {
    kind = kHeld;
    bytes.assign(line);
  }
};

// The lines of at most one chunk that the buffered span holds whole; a repeated one is dropped.
void PassRepeatsInSpan(TextReader& in, TextWriter& out, PreviousLine& previous) {
  // The last line kept is remembered by its place in the span until the span is left.
  std::string_view kept;
  bool kept_in_span = false;
  const auto repeats = [&](std::string_view line) {
    return kept_in_span ? line == kept : previous.Holds(line);
  };
  const auto note_kept = [&](std::string_view line) {
    kept = line;
    kept_in_span = true;
  };
  const auto keep = [&](std::string_view line) {
    if (repeats(line)) return false;
    note_kept(line);
    return true;
  };
  PassLinesInSpan(in, out, kChunkBytes, /*kept_below=*/0, keep, [&](std::string_view line) {
    if (repeats(line)) return;
    WriteChunk(out, line, true);
    note_kept(line);
  });
  if (kept_in_span) previous.Hold(kept);
}

// A line longer than one chunk, whose first chunk has been read from `start`.
void PassLongLine(TextReader& in, TextWriter& out, PreviousLine& previous, const std::string& first_chunk,
                  uint64_t start) {
  const auto write_piece = [&out](std::string_view piece) { out.Write(piece); };
  if (previous.kind != PreviousLine::kInSource) {
    // A line held in one chunk is shorter: this one differs and goes straight through.
    out.Write(first_chunk);
    previous.length = first_chunk.size() + PassRestOfLine(in, write_piece);
  } else {
    const uint64_t length = first_chunk.size() + PassRestOfLine(in, [](std::string_view) {});
    in.SkipLineEnd();
    const uint64_t next_line = in.Offset();
    if (length == previous.length && SameBytes(in, previous.offset, start, length)) {
      in.Seek(next_line);
      return;
    }
    in.Seek(start);
    previous.length = PassRestOfLine(in, write_piece);
  }
  in.SkipLineEnd();
  out.WriteLineEnd();
  previous.kind = PreviousLine::kInSource;
  previous.offset = start;
}

}  // namespace

void SqueezeRuns(TextReader& in, TextWriter& out, uint8_t b) {
  bool in_run = false;  // the text so far ends with b
  SpanByteMasks<1> masks({static_cast<char>(b)});
  ForEachSpan(in, [&](std::string_view span) {
    masks.Find(span);
    // A byte is dropped where it and the byte before it are both b.
    uint64_t before = in_run ? 1 : 0;
    size_t written = 0;
    for (size_t block = 0; block < span.size(); block += 64) {
      const uint64_t equal = masks.Word(0, block / 64);
      for (uint64_t repeats = equal & (equal << 1 | before); repeats != 0; repeats &= repeats - 1) {
        const size_t i = block + static_cast<size_t>(std::countr_zero(repeats));
        out.Write(span.substr(written, i - written));
        written = i + 1;
      }
      before = equal >> 63;
    }
    out.Write(span.substr(written));
    in_run = span.back() == static_cast<char>(b);
  });
}

void SqueezeCarriageReturns(TextReader& in, TextWriter& out) { SqueezeRuns(in, out, '\r'); }

void SqueezeSpaces(TextReader& in, TextWriter& out) { SqueezeRuns(in, out, ' '); }

TabSettings AskTabSettings(const TabSettings&) {
  WriteMarkup(
      "^C11Immetti il ^C13numero di spazi^C11 con cui sostituire ogni carattere di "
      "^C13tabulazione^C11:%n  > ^C14");
  TabSettings settings{8};
  ReadByteNumber(settings.TabSpaces);
  WriteMarkup("^C11");
  return settings;
}

void ExpandTabs(TextReader& in, TextWriter& out, const TabSettings& settings) {
  const std::string spaces(settings.TabSpaces, ' ');
  SpanByteMasks<1> masks({'\t'});
  ForEachSpan(in, [&](std::string_view span) {
    masks.Find(span);
    MarkedPositions<SpanByteMasks<1>::Marks<1>> tabs(span.size(), {&masks});
    size_t written = 0;
    for (size_t tab = tabs.From(0); tab < span.size(); tab = tabs.From(written)) {
      out.Write(span.substr(written, tab - written));
      out.Write(spaces);
      written = tab + 1;
    }
    out.Write(span.substr(written));
  });
}

void RemoveRepeatedLines(TextReader& in, TextWriter& out) {
  PreviousLine previous;
  std::string chunk;
  bool line_ended = false;
  while (!in.AtEnd()) {
    PassRepeatsInSpan(in, out, previous);
    if (in.AtEnd()) break;
    // A line that the buffered span does not hold whole, or a long one.
    const uint64_t start = in.Offset();
    ReadChunk(in, chunk, line_ended);
    if (!line_ended) {
      PassLongLine(in, out, previous, chunk, start);
    } else if (!previous.Holds(chunk)) {
      WriteChunk(out, chunk, true);
      previous.Hold(chunk);
    }
  }
}

}  // namespace zorva
