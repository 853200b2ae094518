// Menu keys '1'-'5': case changes and the removal of empty lines, line by line. None asks anything.
#pragma once

#include <string>
#include <string_view>

#include "platform/byte_masks.h"
#include "platform/byte_positions.h"
#include "platform/text.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// '!', '.' and '?': the bytes after which a sentence starts.
inline bool IsSentenceEnd(char c) { return c == '!' || c == '.' || c == '?'; }
// Their places among the 64 bytes at p.
struct SentenceEndsMask64 {
  uint64_t operator()(const char* p) const { return BytesAmongMask64<'!', '.', '?'>(p); }
};
// The position of the first of them in `text`, or text.size().
inline size_t FindSentenceEnd(std::string_view text) { return PositionsIn(text, SentenceEndsMask64{}).From(0); }

void LowerCase(TextReader& in, TextWriter& out);             // '1'
void UpperCase(TextReader& in, TextWriter& out);             // '2'
void CapitalizeLineStarts(TextReader& in, TextWriter& out);  // '3'
void DeleteEmptyLines(TextReader& in, TextWriter& out);      // '4'
void CapitalizeSentences(TextReader& in, TextWriter& out);   // '5'
// The same as '3' and '5', the bytes looked at with the vectors given where the processor has
// them (a test runs each way).
void CapitalizeLineStartsWith(MaskVectors vectors, TextReader& in, TextWriter& out);
void CapitalizeSentencesWith(MaskVectors vectors, TextReader& in, TextWriter& out);

// The rules on one chunk, with the flags they carry from chunk to chunk.
struct EmptyLineFilter {
  bool previous_ended = true;
  // False when the chunk is an empty line to drop.
  bool Keep(std::string_view chunk, bool line_ended);
};

}  // namespace zorva
