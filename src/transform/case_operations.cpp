#include "transform/case_operations.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/line_operation.h"
#include "platform/text.h"
#include "transform/byte_map.h"

namespace zorva {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const CharSet SentenceEnds = {'!', '.', '?'};

// Sixteen bytes at a time where the processor allows: most of a text lies between sentence ends.
size_t FindSentenceEnd(std::string_view text, size_t from) {
  size_t at = from;
#if defined(__SSE2__)
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('!')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('?')));
    if (const int found = _mm_movemask_epi8(ends)) return at + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(found)));
  }
#endif
  for (; at < text.size(); ++at) {
    if (SentenceEnds.Has(static_cast<uint8_t>(text[at]))) return at;
  }
  return text.size();
}

void LineStartCapitalizer::Apply(std::string& chunk, bool line_ended) {
  if (!chunk.empty() && at_line_start) {
    size_t i = 0;
    while (i + 1 < chunk.size() && !IsAsciiLetter(chunk[i])) ++i;
    chunk[i] = UpperAsciiChar(chunk[i]);
  }
  at_line_start = line_ended;
}

bool EmptyLineFilter::Keep(std::string_view chunk, bool line_ended) {
  const bool keep = !previous_ended || !chunk.empty();
  previous_ended = line_ended;
  return keep;
}

void SentenceCapitalizer::Apply(std::string& chunk, bool line_ended) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    if (!capital_due) {
      // Until a sentence ends, no byte changes.
      i = FindSentenceEnd(chunk, i);
      if (i == chunk.size()) break;
      capital_due = true;
    } else if (IsAsciiLetter(chunk[i])) {
      chunk[i] = UpperAsciiChar(chunk[i]);
      capital_due = false;
    }
  }
  if (chunk.empty() && previous_ended) capital_due = true;
  previous_ended = line_ended;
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
  });
}

}  // namespace

void LowerCase(TextReader& in, TextWriter& out) { MapCase(in, out, 'A', 32); }

void UpperCase(TextReader& in, TextWriter& out) { MapCase(in, out, 'a', -32); }

void CapitalizeLineStarts(TextReader& in, TextWriter& out) {
  LineStartCapitalizer rule;
  FilterByChunks(in, out, [&rule](std::string& chunk, bool line_ended) {
    rule.Apply(chunk, line_ended);
    return true;
  });
}

void DeleteEmptyLines(TextReader& in, TextWriter& out) {
  EmptyLineFilter rule;
  ForEachChunk(in, [&rule, &out](std::string_view chunk, bool line_ended) {
    if (rule.Keep(chunk, line_ended)) WriteChunk(out, chunk, line_ended);
  });
}

void CapitalizeSentences(TextReader& in, TextWriter& out) {
  SentenceCapitalizer rule;
  FilterByChunks(in, out, [&rule](std::string& chunk, bool line_ended) {
    rule.Apply(chunk, line_ended);
    return true;
  });
}

}  // namespace zorva
