#include "transform/squeeze_tabs_repeats.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "console/markup.h"
#include "console/prompts.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "transform/span_filters.h"

namespace zorva {

uint8_t TabSpaces = 0;

namespace {

// Moves past the rest of the current line, its line end left, handing each piece to take(piece);
// returns how many bytes that was.
template <typename Take>
uint64_t PassRestOfLine(TextReader& in, Take take) {
  uint64_t passed = 0;
  for (std::string_view span; !(span = in.Ahead()).empty();) {
    const void* cr = std::memchr(span.data(), '\r', span.size());
    const size_t n = cr ? static_cast<size_t>(static_cast<const char*>(cr) - span.data()) : span.size();
    take(span.substr(0, n));
    in.Skip(n);
    passed += n;
    if (cr) break;
  }
  return passed;
}

// Whether the `length` bytes of line text at offsets a and b of the stream are the same; the
// stream is left anywhere.
bool SameBytes(TextReader& in, uint64_t a, uint64_t b, uint64_t length) {
  constexpr uint64_t kBlock = 64 * 1024;
  std::string block_a, block_b;
  for (uint64_t done = 0; done < length;) {
    const size_t n = static_cast<size_t>(std::min(kBlock, length - done));
    block_a.clear();
    block_b.clear();
    in.Seek(a + done);
    in.TakeLineBytes(block_a, n);
    in.Seek(b + done);
    in.TakeLineBytes(block_b, n);
    if (block_a.size() != n || block_a != block_b) return false;
    done += n;
  }
  return true;
}

// The line written last, which the next line is compared with. A line of one chunk is held; a
// longer one is known by its place in SourceCopy, so no line needs to be held whole.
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
void PassRepeatsInSpan(PreviousLine& previous) {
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
  PassLinesInSpan(kChunkBytes, keep, [&](std::string_view line) {
    if (repeats(line)) return;
    WriteChunk(WorkingFile, line, true);
    note_kept(line);
  });
  if (kept_in_span) previous.Hold(kept);
}

void WritePiece(std::string_view piece) { WorkingFile.Write(piece); }

// A line longer than one chunk, whose first chunk has been read from `start`.
void PassLongLine(PreviousLine& previous, const std::string& first_chunk, uint64_t start) {
  if (previous.kind != PreviousLine::kInSource) {
    // A line held in one chunk is shorter: this one differs and goes straight through.
    WorkingFile.Write(first_chunk);
    previous.length = first_chunk.size() + PassRestOfLine(SourceCopy, WritePiece);
  } else {
    const uint64_t length = first_chunk.size() + PassRestOfLine(SourceCopy, [](std::string_view) {});
    SourceCopy.SkipLineEnd();
    const uint64_t next_line = SourceCopy.Offset();
    if (length == previous.length && SameBytes(SourceCopy, previous.offset, start, length)) {
      SourceCopy.Seek(next_line);
      return;
    }
    SourceCopy.Seek(start);
    previous.length = PassRestOfLine(SourceCopy, WritePiece);
  }
  SourceCopy.SkipLineEnd();
  WorkingFile.WriteLineEnd();
  previous.kind = PreviousLine::kInSource;
  previous.offset = start;
}

}  // namespace

void SqueezeRuns(uint8_t b) {
  BeginLineOperation();
  bool in_run = false;  // the text so far ends with b
  ForEachSpan([&](std::string_view span) {
    // A byte is dropped where it and the byte before it are both b.
    const auto repeats = [&](uint64_t word, size_t at) {
      const bool before = at == 0 ? in_run : span[at - 1] == static_cast<char>(b);
      const uint64_t equal = BytesEqual(word, b);
      return equal & ((equal << 8) | (before ? 0x80 : 0));
    };
    size_t written = 0;
    VisitMarkedBytes(span, repeats, [&](size_t i) {
      WorkingFile.Write(span.substr(written, i - written));
      written = i + 1;
    });
    WorkingFile.Write(span.substr(written));
    in_run = span.back() == static_cast<char>(b);
  });
  EndLineOperation();
}

void ExpandTabs() {
  if (AskSettings) {
    AskSettings = false;
    WriteMarkup(
        "^C11Immetti il ^C13numero di spazi^C11 con cui sostituire ogni carattere di "
        "^C13tabulazione^C11:%n  > ^C14");
    TabSpaces = 8;
    ReadByteNumber(TabSpaces);
    WriteMarkup("^C11");
  }
  const std::string spaces(TabSpaces, ' ');
  BeginLineOperation();
  ForEachSpan([&spaces](std::string_view span) {
    for (size_t tab; (tab = span.find('\t')) != std::string_view::npos; span.remove_prefix(tab + 1)) {
      WorkingFile.Write(span.substr(0, tab));
      WorkingFile.Write(spaces);
    }
    WorkingFile.Write(span);
  });
  EndLineOperation();
}

void RemoveRepeatedLines() {
  BeginLineOperation();
  PreviousLine previous;
  std::string chunk;
  bool line_ended = false;
  while (!SourceCopy.AtEnd()) {
    PassRepeatsInSpan(previous);
    if (SourceCopy.AtEnd()) break;
    // A line that the buffered span does not hold whole, or a long one.
    const uint64_t start = SourceCopy.Offset();
    ReadChunk(SourceCopy, chunk, line_ended);
    if (!line_ended) {
      PassLongLine(previous, chunk, start);
    } else if (!previous.Holds(chunk)) {
      WriteChunk(WorkingFile, chunk, true);
      previous.Hold(chunk);
    }
  }
  EndLineOperation();
}

void ResetSqueezeTabsRepeatsState() { TabSpaces = 0; }

}  // namespace zorva
