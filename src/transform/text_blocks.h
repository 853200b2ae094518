// The questions that the filters looking at text 64 bytes at a time ask of a block: where its
// letters, sentence ends or bytes of one value are, and its bytes with some letters made capitals.
// NarrowBlocks answers with 16-byte vectors, anywhere; WideBlocks with one 64-byte vector, for code
// built for AVX-512BW and run where the processor has it (MaskVectorsAvailable(MaskVectors::k64)).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/byte_positions.h"
#include "transform/case_operations.h"

namespace zorva {

// Copies the 64 bytes at `from` to `to`, bit 5 cleared in those marked in `marks`. Spread into a
// byte mask 16 bytes at a time, which costs the same however many are marked.
inline void ClearMarkedBit5(const char* from, uint64_t marks, char* to) {
#if defined(__SSE2__)
  const __m128i bit_of_byte = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  for (int i = 0; i < 4; ++i, marks >>= 16) {
    // The low byte of the 16 marks over the first eight bytes, the high byte over the last eight.
    __m128i spread = _mm_set1_epi16(static_cast<int16_t>(marks & 0xFFFF));
    spread = _mm_unpacklo_epi8(spread, spread);
    spread = _mm_unpacklo_epi16(spread, spread);
    spread = _mm_unpacklo_epi32(spread, spread);
    const __m128i marked = _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_byte), bit_of_byte);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i), _mm_andnot_si128(_mm_and_si128(marked, _mm_set1_epi8(0x20)), bytes));
  }
#else
  std::memcpy(to, from, 64);
  for (; marks != 0; marks &= marks - 1) to[std::countr_zero(marks)] &= ~0x20;
#endif
}

// What the filters that look at text 64 bytes at a time ask of a block, by 16-byte vectors.
struct NarrowBlocks {
  static uint64_t Letters(const char* p) { return AsciiLettersMask64(p); }
  static uint64_t SentenceEnds(const char* p) { return SentenceEndsMask64{}(p); }
  static uint64_t Equal(const char* p, char b) { return BytesEqualMask64(p, b); }
  static void ClearBit5(const char* from, uint64_t marks, char* to) { ClearMarkedBit5(from, marks, to); }
};

#if ZORVA_MASKS_512
// The same by one 64-byte vector, for code built for AVX-512BW.
struct WideBlocks {
  ZORVA_MASKS_512_CODE static uint64_t Letters(const char* p) { return AsciiLettersMask512(p); }
  ZORVA_MASKS_512_CODE static uint64_t SentenceEnds(const char* p) { return BytesAmongMask512<'!', '.', '?'>(p); }
  ZORVA_MASKS_512_CODE static uint64_t Equal(const char* p, char b) { return BytesEqualMask512(p, b); }
  ZORVA_MASKS_512_CODE static void ClearBit5(const char* from, uint64_t marks, char* to) {
    const __m512i bytes = _mm512_loadu_si512(from);
    _mm512_storeu_si512(to, _mm512_mask_blend_epi8(marks, bytes, _mm512_and_si512(bytes, _mm512_set1_epi8(~0x20))));
  }
};
#endif

}  // namespace zorva
