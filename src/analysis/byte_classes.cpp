#include "analysis/byte_classes.h"

#include <cstring>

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

}  // namespace zorva
