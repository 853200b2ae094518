// The places of one byte value in a span of text, found 64 bytes at a time: passing from one
// carriage return to the next, or one '<' to the next, costs a few operations on a bit mask, not
// a call that searches.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorva {

// One bit per byte of the 64 at p, set where the byte is b.
inline uint64_t BytesEqualMask64(const char* p, char b) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(b);
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(p[i] == b) << i;
  return mask;
#endif
}

// One bit per byte of the 64 at p, set where the byte is any of `bytes`.
template <char... bytes>
inline uint64_t BytesAmongMask64(const char* p) {
  uint64_t mask = 0;
#if defined(__SSE2__)
  for (int i = 0; i < 4; ++i) {
    const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i found = (_mm_cmpeq_epi8(lane, _mm_set1_epi8(bytes)) | ...);
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(found))) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(((p[i] == bytes) || ...)) << i;
#endif
  return mask;
}

// One bit per byte of the 64 at p, set where the byte is an ASCII letter.
inline uint64_t AsciiLettersMask64(const char* p) {
  uint64_t mask = 0;
#if defined(__SSE2__)
  for (int i = 0; i < 4; ++i) {
    // Lower case and upper case differ in bit 5 alone; bytes from 0x80 compare as negative.
    const __m128i folded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)) | _mm_set1_epi8(0x20);
    const __m128i letters = _mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)) & _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1));
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(letters))) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const char folded = static_cast<char>(p[i] | 0x20);
    mask |= static_cast<uint64_t>(folded >= 'a' && folded <= 'z') << i;
  }
#endif
  return mask;
}

// The places of the bytes that mask_of(p) marks among the 64 at p, in a span of text.
template <typename MaskOf>
class MarkedPositions {
 public:
  MarkedPositions(std::string_view span, MaskOf mask_of) : span_(span), mask_of_(mask_of) { Load(0); }

  // The position of the first marked byte at or after `from`, or the span's size when there is
  // none. Asked with positions that never go back, it looks at each byte of the span once.
  size_t From(size_t from) {
    if (from >= block_ + 64) Load(from & ~size_t{63});
    // A position before the block, which an earlier answer passed, holds none of the bytes.
    if (from > block_) mask_ &= ~uint64_t{0} << (from - block_);
    while (mask_ == 0) {
      if (block_ + 64 >= span_.size()) return span_.size();
      Load(block_ + 64);
    }
    return block_ + static_cast<size_t>(std::countr_zero(mask_));
  }

 private:
  void Load(size_t block) {
    block_ = block;
    if (block + 64 <= span_.size()) {
      mask_ = mask_of_(span_.data() + block);
      return;
    }
    const size_t left = block < span_.size() ? span_.size() - block : 0;
    char tail[64] = {};
    std::memcpy(tail, span_.data() + block - (left == 0 ? block : 0), left);
    mask_ = mask_of_(tail) & ((uint64_t{1} << left) - 1);  // never the padding
  }

  std::string_view span_;
  MaskOf mask_of_;
  size_t block_ = 0;   // where the 64 bytes of mask_ begin
  uint64_t mask_ = 0;  // the marked places among them, less those before the last asked
};

struct EqualBytes {
  char byte;
  uint64_t operator()(const char* p) const { return BytesEqualMask64(p, byte); }
};

// The places of one byte value.
class BytePositions : public MarkedPositions<EqualBytes> {
 public:
  BytePositions(std::string_view span, char byte) : MarkedPositions(span, EqualBytes{byte}) {}
};

}  // namespace zorva
