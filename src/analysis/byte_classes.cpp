#include "analysis/byte_classes.h"

#include <bit>
#include <cstring>

#include "analysis/word_bits.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZORVA_AVX2 1
#endif

namespace zorva {
namespace {

#ifdef ZORVA_AVX2
// What one vector pass adds to the masks: the marked byte, the lowered copy.
struct VectorExtras {
  const ByteClassifier::Mark* mark;
  char* lowered;
};

// 32 bytes classified in a few instructions: the low nibble picks a row of the set's bitmap
// (one table for bytes below 0x80, one above), the high nibble the bit in it.
__attribute__((target("avx2"))) ByteMasks ClassifyHalf(const char* p, __m256i rows_low, __m256i rows_high,
                                                       const VectorExtras& extras) {
  const __m256i bit_of_high = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,
                                               1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i low = _mm256_and_si256(x, nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
  // The top bit of x chooses the table of bytes from 0x80 on.
  const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(rows_low, low), _mm256_shuffle_epi8(rows_high, low), x);
  const __m256i bit = _mm256_shuffle_epi8(bit_of_high, high);
  const __m256i member = _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit);
  const __m256i cr = _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\r'));
  ByteMasks masks{static_cast<uint32_t>(_mm256_movemask_epi8(member)), static_cast<uint32_t>(_mm256_movemask_epi8(cr))};
  if (extras.mark != nullptr) {
    const __m256i cased = _mm256_or_si256(x, _mm256_set1_epi8(static_cast<char>(extras.mark->case_bit)));
    const __m256i marked = _mm256_cmpeq_epi8(cased, _mm256_set1_epi8(static_cast<char>(extras.mark->value)));
    masks.marked = static_cast<uint32_t>(_mm256_movemask_epi8(marked));
  }
  if (extras.lowered != nullptr) {
    // Signed comparisons: the bytes from 0x80 on are below 'A'.
    const __m256i upper = _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8('A' - 1)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8('Z' + 1), x));
    const __m256i lowered_x = _mm256_or_si256(x, _mm256_and_si256(upper, _mm256_set1_epi8(0x20)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(extras.lowered), lowered_x);
  }
  return masks;
}

__attribute__((target("avx2"))) ByteMasks ClassifyBlock(const char* p, const uint8_t* rows_low, const uint8_t* rows_high,
                                                        const ByteClassifier::Mark* mark, char* lowered) {
  const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(rows_low));
  const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(rows_high));
  const ByteMasks first = ClassifyHalf(p, low, high, {mark, lowered});
  const ByteMasks second = ClassifyHalf(p + 32, low, high, {mark, lowered != nullptr ? lowered + 32 : nullptr});
  return ByteMasks{second.members << 32 | first.members, second.returns << 32 | first.returns,
                   second.marked << 32 | first.marked};
}
#endif

// Of 64 bytes of UTF-8: the bytes from 0xC0 on (each starts a character of several bytes, or
// makes none), and the line feeds.
uint64_t LeadsPlain(const char* p) {
  uint64_t leads = 0;
  for (unsigned k = 0; k < 64; ++k) leads |= static_cast<uint64_t>(static_cast<uint8_t>(p[k]) >= 0xC0) << k;
  return leads;
}

uint64_t FeedsPlain(const char* p) {
  uint64_t feeds = 0;
  for (unsigned k = 0; k < 64; ++k) feeds |= static_cast<uint64_t>(p[k] == '\n') << k;
  return feeds;
}

#ifdef ZORVA_AVX2
// ClassifyBlock on UTF-8, with the line feeds among the returns when `line_feeds`, and with the
// characters U+0080-U+00FF (the accented letters: a lead 0xC2 or 0xC3 and one byte after it)
// classified too, by their last 7 bits in `latin_rows` as ClassifyHalf classifies a byte below
// 0x80. Gives in `leads` the bytes from 0xC0 on these leave to be classified one by one: none
// when all are of such characters, but for one the next block ends.
__attribute__((target("avx2"))) ByteMasks ClassifyUtf8Block(const char* p, const uint8_t* rows_low,
                                                            const uint8_t* rows_high, const uint8_t* latin_rows,
                                                            const ByteClassifier::Mark* mark, bool line_feeds,
                                                            uint64_t& leads) {
  ByteMasks masks = ClassifyBlock(p, rows_low, rows_high, mark, nullptr);
  const __m256i bit_of_high = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,
                                               1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i rows = _mm256_load_si256(reinterpret_cast<const __m256i*>(latin_rows));
  const __m256i top_two = _mm256_set1_epi8(static_cast<char>(0xC0));
  const __m256i latin_lead = _mm256_set1_epi8(static_cast<char>(0xC2));
  uint64_t all_leads = 0;
  uint64_t latin_leads = 0;
  uint64_t latin_members = 0;  // the bytes after the leads of member characters
  __m256i before = _mm256_setzero_si256();
  for (unsigned half = 0; half < 2; ++half) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
    // Each byte's previous one; the first byte's is the last of the half before (none: 0).
    const __m256i prev = _mm256_alignr_epi8(x, _mm256_permute2x128_si256(before, x, 0x21), 15);
    before = x;
    const auto shift = 32 * half;
    const __m256i lead = _mm256_cmpeq_epi8(_mm256_and_si256(x, top_two), top_two);
    all_leads |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(lead))) << shift;
    const __m256i is_latin = _mm256_cmpeq_epi8(_mm256_andnot_si256(_mm256_set1_epi8(1), x), latin_lead);
    latin_leads |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(is_latin))) << shift;
    const __m256i after_latin = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_andnot_si256(_mm256_set1_epi8(1), prev), latin_lead),
        _mm256_cmpeq_epi8(_mm256_and_si256(x, top_two), _mm256_set1_epi8(static_cast<char>(0x80))));
    // The character's last 7 bits: the lead's lowest, the continuation's six.
    const __m256i bits7 = _mm256_or_si256(_mm256_and_si256(x, _mm256_set1_epi8(0x3F)),
                                          _mm256_and_si256(_mm256_slli_epi16(prev, 6), _mm256_set1_epi8(0x40)));
    const __m256i row = _mm256_shuffle_epi8(rows, _mm256_and_si256(bits7, _mm256_set1_epi8(0x0F)));
    const __m256i bit = _mm256_shuffle_epi8(bit_of_high, _mm256_and_si256(_mm256_srli_epi16(bits7, 4), _mm256_set1_epi8(0x07)));
    const __m256i member = _mm256_and_si256(after_latin, _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit));
    latin_members |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(member))) << shift;
    if (line_feeds) {
      const auto feeds = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\n'))));
      masks.returns |= static_cast<uint64_t>(feeds) << shift;
    }
  }
  masks.members |= latin_members | latin_members >> 1;
  leads = (all_leads & ~latin_leads) != 0 ? all_leads : all_leads & 1ULL << 63;
  return masks;
}
#endif


// The set's members below 0x80, a line feed counted as a carriage return when lines end there.
CharSet AsciiMembers(const CharSet& set, bool line_feeds) {
  CharSet ascii;
  for (unsigned v = 0; v < 0x80; ++v) {
    if (set.Has(static_cast<uint8_t>(v))) ascii.Add(static_cast<uint8_t>(v));
  }
  if (line_feeds) set.Has('\r') ? ascii.Add('\n') : ascii.Remove('\n');
  return ascii;
}

}  // namespace

ByteClassifier::ByteClassifier(const CharSet& set, std::optional<char> marked) {
  for (unsigned v = 0; v < 256; ++v) {
    if (!set.Has(static_cast<uint8_t>(v))) continue;
    member_[v] = 1;
    std::array<uint8_t, 32>& rows = v < 0x80 ? rows_low_ : rows_high_;
    rows[v & 0x0F] = static_cast<uint8_t>(rows[v & 0x0F] | 1u << ((v >> 4) & 7));
    rows[16 + (v & 0x0F)] = rows[v & 0x0F];
  }
  if (marked) {
    const char lower = LowerAsciiChar(*marked);
    const uint8_t case_bit = lower != UpperAsciiChar(lower) ? 0x20 : 0;
    mark_ = Mark{case_bit, static_cast<uint8_t>(lower | case_bit)};
  }
#ifdef ZORVA_AVX2
  vector_ = __builtin_cpu_supports("avx2");
#endif
}

ByteMasks ByteClassifier::Classify(const char* p, unsigned count, char* lowered) const {
#ifdef ZORVA_AVX2
  if (vector_ && count == 64) {
    return ClassifyBlock(p, rows_low_.data(), rows_high_.data(), mark_ ? &*mark_ : nullptr, lowered);
  }
#endif
  ByteMasks masks;
  for (unsigned k = 0; k < count; ++k) {
    const auto c = static_cast<uint8_t>(p[k]);
    masks.members |= static_cast<uint64_t>(member_[c]) << k;
    masks.returns |= static_cast<uint64_t>(c == '\r') << k;
    if (mark_) masks.marked |= static_cast<uint64_t>(mark_->Has(c)) << k;
  }
  if (lowered != nullptr) {
    for (unsigned k = 0; k < count; ++k) lowered[k] = LowerAsciiChar(p[k]);
  }
  return masks;
}

Utf8ByteClassifier::Utf8ByteClassifier(const CharSet& set, std::optional<char> marked, bool line_feeds)
    : ascii_(AsciiMembers(set, line_feeds), marked), set_(set), line_feeds_(line_feeds) {
  for (unsigned bits = 0x80; bits < 0x800; ++bits) {
    const char bytes[2] = {static_cast<char>(0xC0 | bits >> 6), static_cast<char>(0x80 | (bits & 0x3F))};
    const TextChar c = Utf8CharAt(std::string_view(bytes, 2), 0);
    two_byte_members_[bits] = c.code != kForeignChar && set.Has(static_cast<uint8_t>(c.code));
  }
  for (unsigned v = 0; v < 0x80; ++v) {  // U+0080 + v
    if (two_byte_members_[0x80 + v] == 0) continue;
    latin_rows_[v & 0x0F] = static_cast<uint8_t>(latin_rows_[v & 0x0F] | 1u << (v >> 4));
    latin_rows_[16 + (v & 0x0F)] = latin_rows_[v & 0x0F];
  }
#ifdef ZORVA_AVX2
  vector_ = __builtin_cpu_supports("avx2");
#endif
}

// A character of three or four bytes, or bytes that make none: whether it is a member, its bytes
// in `length`.
bool Utf8ByteClassifier::HasLong(const char* at, const char* end, size_t& length) const {
  const TextChar c = Utf8CharAt(std::string_view(at, static_cast<size_t>(end - at)), 0);
  length = c.length;
  return c.code != kForeignChar && set_.Has(static_cast<uint8_t>(c.code));
}

Utf8Block Utf8ByteClassifier::Classify(const char* p, const char* end, uint64_t carry) const {
  Utf8Block block;
  uint64_t leads;
#ifdef ZORVA_AVX2
  if (vector_) {
    const ByteClassifier::Mark* mark = ascii_.mark_ ? &*ascii_.mark_ : nullptr;
    block.masks = ClassifyUtf8Block(p, ascii_.rows_low_.data(), ascii_.rows_high_.data(), latin_rows_.data(), mark,
                                    line_feeds_, leads);
  } else
#endif
  {
    block.masks = ascii_.Classify(p, 64);
    if (line_feeds_) block.masks.returns |= FeedsPlain(p);
    leads = LeadsPlain(p);
  }
  block.masks.members |= carry;
  for (; leads != 0; leads &= leads - 1) {
    const auto k = static_cast<unsigned>(std::countr_zero(leads));
    const char* const at = p + k;
    const auto lead = static_cast<uint8_t>(at[0]);
    size_t length = 2;
    bool member;
    if (lead >= 0xC2 && lead < 0xE0 && end - at >= 2 && !StartsChar(at[1])) {  // the accented letters, by a look
      member = two_byte_members_[(lead & 0x1Fu) << 6 | (static_cast<uint8_t>(at[1]) & 0x3Fu)] != 0;
    } else {
      member = HasLong(at, end, length);
    }
    if (member) block.masks.members |= word_bits::LowBits(static_cast<unsigned>(length)) << k;
    const size_t past = k + length;  // beyond 64: the character goes on in the next block
    if (past > 64) {
      block.spill = static_cast<unsigned>(past - 64);
      block.carry = member ? word_bits::LowBits(block.spill) : 0;
    }
  }
  return block;
}

}  // namespace zorva
