// The frame through which every operation rewrites the current file: the file is kept whole as
// "$ZORVA$1.TMP" in the current directory, read from there in chunks of at most 220 bytes of one
// line, and the new content is written beside the file and put in its place only once it is
// complete. The file keeps its date and time; a failed write leaves the old content and says so.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace zorva {

inline constexpr std::string_view kWorkFile1 = "$ZORVA$1.TMP";
inline constexpr std::string_view kWorkFile2 = "$ZORVA$2.TMP";
inline constexpr std::string_view kWorkFile3 = "$ZORVA$3.TMP";
inline constexpr size_t kChunkBytes = 220;

// Open during an operation: the old content, and the new content being written.
extern TextReader SourceCopy;
extern TextWriter& WorkingFile;

// Shows the wait notice and opens the two streams for CurrentFile. When the file cannot be
// prepared it says so and returns false; SourceCopy then stands at its end, so an operation's
// loop does nothing and EndLineOperation changes nothing.
bool BeginLineOperation();

// Reads at most 220 bytes of the current line (never a line-end byte); `line_ended` tells whether
// the piece closes its line, whose line end is then consumed.
void ReadChunk(TextReader& stream, std::string& piece, bool& line_ended);

// Writes the piece and, when end_line is true, carriage return and line feed.
inline void WriteChunk(TextWriter& stream, std::string_view piece, bool end_line) {
  stream.Write(piece);
  if (end_line) stream.WriteLineEnd();
}

// Puts the new content in place with the file's old date and time and removes the work file.
// When any write failed, the old content stays, the user is told, and false is returned.
bool EndLineOperation();

// The whole loop of an operation that changes the file chunk by chunk: every chunk goes through
// change(chunk, line_ended), which may alter it and returns false to drop it.
template <typename Change>
bool RewriteByChunks(Change change) {
  BeginLineOperation();
  std::string chunk;
  bool line_ended = false;
  while (!SourceCopy.AtEnd()) {
    ReadChunk(SourceCopy, chunk, line_ended);
    if (change(chunk, line_ended)) WriteChunk(WorkingFile, chunk, line_ended);
  }
  return EndLineOperation();
}

// Drops an operation in progress (the program is ending): the old content stays in place.
void AbandonLineOperation();

}  // namespace zorva
