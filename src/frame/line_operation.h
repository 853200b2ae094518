// The frame through which every operation rewrites the current file: the file is kept whole as
// the run's first work file ("$ZORVA$1.TMP") in the current directory, read from there, and the
// new content is written beside the file and put in its place only once it is complete. The file
// keeps its date and time; a failed write leaves the old content and says so. The operations
// themselves are filters over a reader and a writer, most of them line by line in chunks of at
// most 220 bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/byte_positions.h"
#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

inline constexpr size_t kChunkBytes = 220;

// Reads at most 220 characters of the current line (never a line-end byte); `line_ended` tells
// whether the piece closes its line, whose line end is then consumed.
void ReadChunk(TextReader& stream, std::string& piece, bool& line_ended);

// Writes the piece and, when end_line is true, a line end of the text's form.
inline void WriteChunk(TextWriter& stream, std::string_view piece, bool end_line) {
  stream.Write(piece);
  if (end_line) stream.WriteLineEnd();
}

// What every operation that rewrites the text is: a function from the old content to the new,
// which knows nothing of files, the screen or the keyboard.
using TextFilter = std::function<void(TextReader& in, TextWriter& out)>;

// How far what a filter does depends on the text: on every line before (most filters), or on each
// line alone (what it writes for the line, and the warnings it gives there), so that the text's
// parts, cut between lines, can be rewritten apart. Worth saying only of a filter whose own work
// outweighs the copy that puts the second part after the first ('F', 'H'): a light one, such as
// a byte map, is faster over the whole text.
enum class FilterReach { kAcrossLines, kWithinLines };

// Runs a filter on CurrentFile through the frame: the wait notice is shown, the old content is
// read from the work file, the new one written beside the file and put in its place once
// complete, with the old date and time. False (the user told, the file as it was) when the file
// could not be rewritten. A filter that works within lines rewrites a long text's two halves at
// once, the second on a thread of its own: the result is the same, byte for byte, and so are the
// warnings, those of the second half held until the first is done.
bool RewriteCurrentFile(const TextFilter& filter, FilterReach reach = FilterReach::kAcrossLines);

// Hands each chunk that the reader's buffered span holds whole to take(piece, line_ended), cut as
// ReadChunk cuts them, the piece lasting for the call, and moves the reader past them. It stops
// where the span no longer tells what ReadChunk would: at the last bytes of a line whose line end
// is not buffered yet.
template <typename Take>
void CutChunksInSpan(TextReader& in, Take&& take) {
  const TextForm form = in.Form();
  std::string_view span = in.Ahead();
  span = span.substr(0, WholeCharsEnd(span, form.encoding));
  BytePositions ends(span, form.LineEndByte());
  // A carriage return may be followed by the line feed that belongs to it: known only when the
  // next byte is buffered.
  const size_t seen_after_end = form.line_ends == LineEnds::kCarriageReturn ? 1 : 0;
  size_t line = 0;  // the chunks before it are taken, their line ends skipped
  for (;;) {
    const size_t end = ends.From(line);  // the span's size when no line ends in it
    // Something other than a line end follows each full chunk taken here.
    if (form.IsUtf8()) {
      while (end - line > kChunkBytes) {  // fewer bytes can only hold fewer characters
        const size_t chunk = BytesOfChars(span.substr(line, end - line), kChunkBytes, Encoding::kUtf8);
        if (line + chunk == end) break;
        take(span.substr(line, chunk), false);
        line += chunk;
      }
    } else {
      for (; end - line > kChunkBytes; line += kChunkBytes) take(span.substr(line, kChunkBytes), false);
    }
    if (end + seen_after_end >= span.size()) break;
    take(span.substr(line, end - line), true);
    line = end + 1 + (seen_after_end && span[end + 1] == '\n' ? 1 : 0);
  }
  in.Skip(line);
}

// The size of the lines a span holds whole, with their line ends: a carriage return with the byte
// after it, for a line feed may belong to it.
inline size_t WholeLinesEnd(std::string_view span, const TextForm& form) {
  if (form.line_ends == LineEnds::kLineFeed) {
    const size_t last = span.rfind('\n');
    return last == std::string_view::npos ? 0 : last + 1;
  }
  const size_t last = span.size() < 2 ? std::string_view::npos : span.rfind('\r', span.size() - 2);
  return last == std::string_view::npos ? 0 : last + (span[last + 1] == '\n' ? 2 : 1);
}

// The text line by line, for a filter with a fast way over whole lines. The lines a buffered span
// holds whole go through sweep_span(span), which writes what their chunks would give and returns
// the size of the lines it took (from the first on, fewer when it leaves some); the line after
// them is read chunk by chunk, as the frame reads a file, and each chunk goes to
// convert_chunk(chunk, ended), which writes what it gives.
template <typename SweepSpan, typename ConvertChunk>
void SweepOrReadLines(TextReader& in, SweepSpan sweep_span, ConvertChunk convert_chunk) {
  std::string chunk;
  while (!in.AtEnd()) {
    in.Skip(sweep_span(in.Ahead()));
    for (bool ended = false; !ended && !in.AtEnd();) {
      ReadChunk(in, chunk, ended);
      convert_chunk(chunk, ended);
    }
  }
}

// Every chunk of the text, in order, to visit(piece, line_ended); the piece lasts for the call.
template <typename Visit>
void ForEachChunk(TextReader& in, Visit visit) {
  std::string chunk;
  bool line_ended = false;
  while (!in.AtEnd()) {
    CutChunksInSpan(in, visit);
    if (in.AtEnd()) break;
    ReadChunk(in, chunk, line_ended);
    visit(std::string_view(chunk), line_ended);
  }
}

// The loop of a filter that changes the text chunk by chunk: every chunk goes through
// change(chunk, line_ended), which may alter it and returns false to drop it.
template <typename Change>
void FilterByChunks(TextReader& in, TextWriter& out, Change change) {
  std::string chunk;
  ForEachChunk(in, [&](std::string_view piece, bool line_ended) {
    chunk.assign(piece);
    if (change(chunk, line_ended)) WriteChunk(out, chunk, line_ended);
  });
}

// Re-cuts what a pass leaves of each line into the chunks that a later pass would read from a file
// holding that result (at most 220 bytes of one line, the last one closing it), so that two passes
// can run in one rewrite and the file is replaced once, by the result of both.
class ChunkRecutter {
 public:
  explicit ChunkRecutter(Encoding encoding) : encoding_(encoding) {}

  // Takes what a pass left of a chunk; hands each chunk that is now complete to
  // emit(chunk, line_ended), which may change it.
  template <typename Emit>
  void Put(std::string_view piece, bool line_ended, Emit&& emit) {
    pending_.append(piece);
    size_t start = 0;
    // A chunk of exactly 220 characters closes its line only when the line ends there: held until
    // known.
    for (;;) {
      const std::string_view rest = std::string_view(pending_).substr(start);
      const size_t chunk = BytesOfChars(rest, kChunkBytes, encoding_);
      if (chunk == rest.size()) break;
      chunk_.assign(rest.substr(0, chunk));
      emit(chunk_, false);
      start += chunk;
    }
    pending_.erase(0, start);
    if (!line_ended) return;
    chunk_.swap(pending_);
    pending_.clear();
    emit(chunk_, true);
  }

 private:
  Encoding encoding_;
  std::string pending_;  // characters of the current line not handed on yet, at most 220
  std::string chunk_;
};

// Drops an operation in progress (the program is ending): the old content stays in place.
void AbandonLineOperation();

}  // namespace zorva
