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
#if defined(__x86_64__)
#include <immintrin.h>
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

#if defined(__x86_64__)
// The same masks by one 64-byte vector, for code built for AVX-512BW (ZORVA_MASKS_512_CODE, or
// called from a function built with ZORVA_MASKS_512_TARGET) and run where the processor has it
// (MaskVectorsAvailable(MaskVectors::k64)).
#define ZORVA_MASKS_512 1
#define ZORVA_MASKS_512_TARGET "avx512f,avx512bw"
#define ZORVA_MASKS_512_CODE inline __attribute__((target(ZORVA_MASKS_512_TARGET)))

ZORVA_MASKS_512_CODE uint64_t BytesEqualMask512(const char* p, char b) {
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(b));
}

template <char... bytes>
ZORVA_MASKS_512_CODE uint64_t BytesAmongMask512(const char* p) {
  const __m512i lane = _mm512_loadu_si512(p);
  return (_mm512_cmpeq_epi8_mask(lane, _mm512_set1_epi8(bytes)) | ...);
}

ZORVA_MASKS_512_CODE uint64_t AsciiLettersMask512(const char* p) {
  const __m512i folded = _mm512_or_si512(_mm512_loadu_si512(p), _mm512_set1_epi8(0x20));
  return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(folded, _mm512_set1_epi8('a')), _mm512_set1_epi8(26));
}
#endif

// The places of marked bytes among the first `size` of a text: block_marks(b) gives the marks of
// the 64 bytes from b on (b a multiple of 64 below size), bit i for byte b + i, none past size.
template <typename BlockMarks>
class MarkedPositions {
 public:
  MarkedPositions(size_t size, BlockMarks block_marks) : size_(size), block_marks_(block_marks) { Load(0); }

  // The position of the first marked byte at or after `from`, or the size when there is none.
  // Asked with positions that never go back, it looks at each block once.
  size_t From(size_t from) {
    if (from >= block_ + 64) Load(from & ~size_t{63});
    // A position before the block, which an earlier answer passed, holds none of the bytes.
    if (from > block_) mask_ &= ~uint64_t{0} << (from - block_);
    while (mask_ == 0) {
      if (block_ + 64 >= size_) return size_;
      Load(block_ + 64);
    }
    return block_ + static_cast<size_t>(std::countr_zero(mask_));
  }

 private:
  void Load(size_t block) {
    block_ = block;
    mask_ = block < size_ ? block_marks_(block) : 0;
  }

  size_t size_;
  BlockMarks block_marks_;
  size_t block_ = 0;   // where the 64 bytes of mask_ begin
  uint64_t mask_ = 0;  // the marked places among them, less those before the last asked
};

// The marks that mask_of(p) gives the 64 bytes at p, for the blocks of a span: the last, shorter
// block is read from a copy padded with zeros, whose padding is never marked.
template <typename MaskOf>
struct SpanMarks {
  std::string_view span;
  MaskOf mask_of;

  uint64_t operator()(size_t block) const {
    if (block + 64 <= span.size()) return mask_of(span.data() + block);
    const size_t left = span.size() - block;
    char tail[64] = {};
    std::memcpy(tail, span.data() + block, left);
    return mask_of(tail) & ((uint64_t{1} << left) - 1);
  }
};

// The places in a span of the bytes that mask_of marks.
template <typename MaskOf>
MarkedPositions<SpanMarks<MaskOf>> PositionsIn(std::string_view span, MaskOf mask_of) {
  return MarkedPositions<SpanMarks<MaskOf>>(span.size(), SpanMarks<MaskOf>{span, mask_of});
}

struct EqualBytes {
  char byte;
  uint64_t operator()(const char* p) const { return BytesEqualMask64(p, byte); }
};

// The places of one byte value.
class BytePositions : public MarkedPositions<SpanMarks<EqualBytes>> {
 public:
  BytePositions(std::string_view span, char byte)
      : MarkedPositions(span.size(), SpanMarks<EqualBytes>{span, EqualBytes{byte}}) {}
};

// The places of the carriage returns that no line feed follows: in DOS text, where every line
// ends with both, a pass over a span seldom stops. A carriage return last in the span, whose next
// byte is not known, counts among them.
class LoneCarriageReturns {
 public:
  explicit LoneCarriageReturns(std::string_view span) : positions_(span.size(), Marks{span}) {}
  size_t From(size_t from) { return positions_.From(from); }

 private:
  struct Marks {
    std::string_view span;
    uint64_t operator()(size_t block) const {
      if (block + 65 <= span.size()) return Lone(span.data() + block);  // the byte after the block too
      const size_t left = span.size() - block;
      char tail[65] = {};
      std::memcpy(tail, span.data() + block, left);
      return Lone(tail) & (left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1);
    }
    static uint64_t Lone(const char* p) { return BytesEqualMask64(p, '\r') & ~BytesEqualMask64(p + 1, '\n'); }
  };
  MarkedPositions<Marks> positions_;
};

}  // namespace zorva
