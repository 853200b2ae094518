#include "transform/squeeze_tabs_repeats.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/markup.h"
#include "console/prompts.h"
#include "control/line_operation.h"
#include "control/menu.h"

namespace zorva {

uint8_t TabSpaces = 0;

namespace {

// Each span of SourceCopy goes through process(span), in order, until the text ends.
template <typename Process>
void ForEachSpan(Process process) {
  for (std::string_view span; !(span = SourceCopy.Ahead()).empty(); SourceCopy.Skip(span.size())) {
    process(span);
  }
}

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
};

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
  std::unique_ptr<char[]> out(new char[TextReader::kBufferSize]);
  const char squeezed = static_cast<char>(b);
  bool in_run = false;  // the byte before was b, so a further b is dropped
  ForEachSpan([&](std::string_view span) {
    // Without branches: every byte is stored, and the cursor moves on unless the byte repeats b.
    char* o = out.get();
    for (const char c : span) {
      const bool is_b = c == squeezed;
      *o = c;
      o += !(is_b && in_run);
      in_run = is_b;
    }
    WorkingFile.Write(std::string_view(out.get(), static_cast<size_t>(o - out.get())));
  });
  EndLineOperation();
}

void ExpandTabs() {
  if (AskSettings) {
    AskSettings = false;
    WriteMarkup("^C11Immetti il ^C13numero di spazi^C11 con cui sostituire ogni carattere di "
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
    const uint64_t start = SourceCopy.Offset();
    ReadChunk(SourceCopy, chunk, line_ended);
    if (!line_ended) {
      PassLongLine(previous, chunk, start);
    } else if (previous.kind != PreviousLine::kHeld || chunk != previous.bytes) {
      WriteChunk(WorkingFile, chunk, true);
      previous.kind = PreviousLine::kHeld;
      previous.bytes = chunk;
    }
  }
  EndLineOperation();
}

void ResetSqueezeTabsRepeatsState() { TabSpaces = 0; }

}  // namespace zorva
