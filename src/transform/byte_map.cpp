#include "transform/byte_map.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORVA_PAIR_BLOCKS 1
#endif

#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "transform/span_filters.h"

namespace zorva {

ByteTable IdentityTable() {
  ByteTable table;
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<char>(v);
  return table;
}

namespace {

// What the table changes, which decides how much of each span must be looked at.
struct TableReach {
  bool ascii_changes = false;   // some byte below 0x80 changes: every byte is looked at
  int lowest_high_change = -1;  // the lowest byte from 0x80 up that changes; -1 for none
};
TableReach ReachOf(const ByteTable& table) {
  TableReach reach;
  for (unsigned v = 0; v < 256; ++v) {
    if (table[v] == static_cast<char>(v)) continue;
    if (v < 0x80) {
      reach.ascii_changes = true;
    } else if (reach.lowest_high_change < 0) {
      reach.lowest_high_change = static_cast<int>(v);
    }
  }
  return reach;
}

#if ZORVA_MASKS_512
#define ZORVA_TABLE_LOOKUP_TARGET "avx512f,avx512bw,avx512vbmi"

// Whether the processor looks up 64 bytes at once in a table of 128 (AVX-512 VBMI).
bool TableLookupAvailable() {
  static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return available;
}

// The bytes of the span through the table into `converted`, 64 at a time: each looked up in both
// halves of the table, the half its top bit names taken. No byte is looked at on its own, however
// many the table changes.
__attribute__((target(ZORVA_TABLE_LOOKUP_TARGET))) void ConvertSpanByVectors(std::string_view span, const ByteTable& table,
                                                                               char* converted) {
  const __m512i quarter0 = _mm512_loadu_si512(table.data()), quarter1 = _mm512_loadu_si512(table.data() + 64);
  const __m512i quarter2 = _mm512_loadu_si512(table.data() + 128), quarter3 = _mm512_loadu_si512(table.data() + 192);
  for (size_t at = 0; at < span.size(); at += 64) {
    const size_t left = span.size() - at;
    const __mmask64 here = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
    const __m512i bytes = _mm512_maskz_loadu_epi8(here, span.data() + at);
    const __m512i low = _mm512_permutex2var_epi8(quarter0, bytes, quarter1);  // by the low seven bits
    const __m512i high = _mm512_permutex2var_epi8(quarter2, bytes, quarter3);
    _mm512_mask_storeu_epi8(converted + at, here, _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high));
  }
}
#endif

// The bytes of the span through the table into `converted`, eight at a time where the table
// changes only bytes from 0x80 up: the bytes below the lowest one it changes are never looked at.
void ConvertSpan(std::string_view span, const ByteTable& table, const TableReach& reach, char* converted) {
  if (reach.ascii_changes) {
    for (size_t i = 0; i < span.size(); ++i) converted[i] = table[static_cast<uint8_t>(span[i])];
    return;
  }
  std::memcpy(converted, span.data(), span.size());
  if (reach.lowest_high_change < 0) return;
  const auto lowest = static_cast<uint8_t>(reach.lowest_high_change);
  VisitMarkedBytes(
      span, [lowest](uint64_t word, size_t) { return BytesFrom(word, lowest); },
      [converted, bytes = span.data(), &table](size_t i) {
        converted[i] = table[static_cast<uint8_t>(bytes[i])];
      });
}

// The places of a UTF-8 text where a character of two bytes or more may start whose first two
// bytes are those of one of a set, found sixteen at a time: each of the four nibbles of the pair
// is looked up in a table of eight groups (the set's pairs grouped by their lead's low three
// bits), and a place is visited when one group has all four. Some places that hold no pair of the
// set are visited too, never one that holds one, so the visitor checks what it finds; in a text
// of accented letters most leads are those of letters the set lacks and are passed unvisited.
class LeadPairFilter {
 public:
  void Add(char lead, char next) {
    const auto group = static_cast<uint8_t>(1u << (static_cast<uint8_t>(lead) & 7));
    const int nibbles[4] = {static_cast<uint8_t>(lead) >> 4, lead & 0x0F, static_cast<uint8_t>(next) >> 4, next & 0x0F};
    for (size_t k = 0; k < 4; ++k) groups_[k][nibbles[k]] |= group;
  }

  // Calls visit(at), in order, for every place the set's pairs may start at in the blocks of
  // the text; returns where the blocks end, the rest being left to the caller.
  template <typename Visitor>
  size_t Visit(std::string_view text, Visitor visit) const {
#if ZORVA_PAIR_BLOCKS
    if (blocks_) return VisitBlocks(text, visit);
#endif
    (void)text;
    (void)visit;
    return 0;
  }

 private:
#if ZORVA_PAIR_BLOCKS
  template <typename Visitor>
  __attribute__((target("ssse3"))) size_t VisitBlocks(std::string_view text, Visitor& visit) const {
    const __m128i low_nibble = _mm_set1_epi8(0x0F);
    size_t at = 0;
    // Each block's leads with the byte after each: one byte past the block is read.
    for (; at + 17 <= text.size(); at += 16) {
      const __m128i leads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      const __m128i nexts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 1));
      const __m128i found = _mm_and_si128(
          _mm_and_si128(GroupsOf(_mm_and_si128(_mm_srli_epi16(leads, 4), low_nibble), groups_[0]),
                        GroupsOf(_mm_and_si128(leads, low_nibble), groups_[1])),
          _mm_and_si128(GroupsOf(_mm_and_si128(_mm_srli_epi16(nexts, 4), low_nibble), groups_[2]),
                        GroupsOf(_mm_and_si128(nexts, low_nibble), groups_[3])));
      auto marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(found, _mm_setzero_si128()))) ^ 0xFFFFu;
      for (; marks != 0; marks &= marks - 1) visit(at + static_cast<size_t>(std::countr_zero(marks)));
    }
    return at;
  }

  // The groups of the table that hold each byte's nibble.
  __attribute__((target("ssse3"))) static __m128i GroupsOf(__m128i nibbles, const uint8_t (&table)[16]) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)), nibbles);
  }

  bool blocks_ = __builtin_cpu_supports("ssse3");
#endif
  uint8_t groups_[4][16] = {};  // by lead's high and low nibble, next byte's high and low nibble
};

// A byte table as it works on UTF-8 characters: the UTF-8 of the target of each code page 437
// character it changes, and the bytes that start such a character, which are all the bytes that
// need a look (most UTF-8 bytes start no character the table changes).
class CharTable {
 public:
  explicit CharTable(const ByteTable& table) {
    two_byte_codes_.fill(kForeignChar);
    for (unsigned code = 0; code < 256; ++code) {
      const auto target = static_cast<uint8_t>(table[code]);
      if (target == code) continue;
      AppendChar(targets_[code], target, Encoding::kUtf8);
      std::string self;
      AppendChar(self, static_cast<uint8_t>(code), Encoding::kUtf8);
      may_change_[static_cast<uint8_t>(self[0])] = true;
      ascii_changes_ = ascii_changes_ || code < 0x80;
      if (self.size() == 2) two_byte_codes_[TwoByteCodePoint(self[0], self[1])] = static_cast<int16_t>(code);
      if (self.size() > 1) pairs_.Add(self[0], self[1]);
    }
  }

  // The characters of `text` (whole ones) through the table, to `out`.
  void Write(std::string_view text, TextWriter& out) const {
    size_t written = 0;  // the bytes before it are written
    const auto look = [&](size_t at) {
      if (!may_change_[static_cast<uint8_t>(text[at])]) return;
      const TextChar c = ChangedCharAt(text, at);
      if (c.code == kForeignChar || targets_[c.code].empty()) return;
      out.Write(text.substr(written, at - written));
      out.Write(targets_[c.code]);
      written = at + c.length;
    };
    if (ascii_changes_) {
      // A continuation byte starts nothing the table changes.
      for (size_t at = 0; at < text.size(); ++at) look(at);
    } else {
      // Only the first bytes of characters of two bytes or more: those whose first two bytes
      // may be a changed character's, sixteen bytes at a time where the processor can; the
      // rest every such first byte, eight bytes at a time.
      const size_t from = pairs_.Visit(text, look);
      VisitMarkedBytes(
          text.substr(from), [](uint64_t word, size_t) { return BytesFrom(word, 0xC2); },
          [from, &look](size_t i) { look(from + i); });
    }
    out.Write(text.substr(written));
  }

 private:
  // The character at text[at], whose first byte may start one the table changes: the two-byte
  // characters of the accented letters, the most frequent, found in a table of their own.
  TextChar ChangedCharAt(std::string_view text, size_t at) const {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return {lead, 1};
    if (Utf8SequenceLength(lead) == 2 && at + 1 < text.size() && !StartsChar(text[at + 1])) {
      return {two_byte_codes_[TwoByteCodePoint(text[at], text[at + 1])], 2};
    }
    return CharAt(text, at, Encoding::kUtf8);
  }

  LeadPairFilter pairs_;
  std::string targets_[256];  // empty for a character the table leaves
  std::array<bool, 256> may_change_{};
  bool ascii_changes_ = false;
  std::array<int16_t, kTwoByteCodePoints> two_byte_codes_;  // of the characters the table changes, else kForeignChar
};

// The buffered characters of the reader up to the last whole one, handed to take(piece) and
// passed, until the text ends; a character cut by the buffer's end is read whole on its own.
template <typename Take>
void ForEachWholeSpan(TextReader& in, Take take) {
  std::string cut;
  for (std::string_view span; !(span = in.Ahead()).empty();) {
    const std::string_view whole = span.substr(0, WholeCharsEnd(span, Encoding::kUtf8));
    if (whole.empty()) {
      cut.clear();
      in.TakeLineChars(cut, 1);
      take(std::string_view(cut));
    } else {
      take(whole);
      in.Skip(whole.size());
    }
  }
}

}  // namespace

void MapCharsByLines(TextReader& in, TextWriter& out, ByteTable table) {
  table['\r'] = '\r';
  const bool line_feeds = in.Form().line_ends == LineEnds::kLineFeed;
  if (line_feeds) table['\n'] = '\n';  // every line feed ends a line
  const CharTable chars(table);
  bool after_cr = false;   // the text so far ends with a carriage return: its line feed may follow
  bool line_open = false;  // the text so far ends inside a line, whose line end is still due
  ForEachWholeSpan(in, [&](std::string_view span) {
    if (line_feeds) {
      chars.Write(span, out);
      line_open = span.back() != '\n';
      return;
    }
    // Each carriage return goes out with a line feed: its own, or one given to a lone one.
    size_t from = 0;
    if (after_cr) {
      out.Put('\n');
      if (span[0] == '\n') from = 1;
    }
    after_cr = false;
    BytePositions returns(span, '\r');
    for (size_t cr = returns.From(from); cr < span.size(); cr = returns.From(from)) {
      chars.Write(span.substr(from, cr + 1 - from), out);
      from = cr + 1;
      if (from == span.size()) {
        after_cr = true;
        break;
      }
      out.Put('\n');
      if (span[from] == '\n') ++from;
    }
    chars.Write(span.substr(from), out);
    line_open = from < span.size();
  });
  if (after_cr) {
    out.Put('\n');
  } else if (line_open) {
    out.WriteLineEnd();
  }
}

void MapBytesByLines(TextReader& in, TextWriter& out, ByteTable table, MaskVectors vectors) {
  table['\r'] = '\r';
  const LineFeeds line_feeds = table['\n'] == '\n' ? LineFeeds::kKept : LineFeeds::kMapped;
#if ZORVA_MASKS_512
  if (vectors == MaskVectors::k64 && TableLookupAvailable()) {
    MapSpansByLines(
        in, out, [&table](std::string_view span, char* converted) { ConvertSpanByVectors(span, table, converted); },
        line_feeds);
    return;
  }
#else
  (void)vectors;
#endif
  const TableReach reach = ReachOf(table);
  MapSpansByLines(
      in, out, [&table, &reach](std::string_view span, char* converted) { ConvertSpan(span, table, reach, converted); },
      line_feeds);
}

}  // namespace zorva
