/*
 * Compares text with a few byte values and packs the matches into 64-bit words. FindByteMasks
 * sends the whole 64-byte blocks to one of three block loops, chosen by the vectors asked for and
 * those the processor has, then handles a shorter last block through a padded copy. Every path
 * writes the same layout, so the choice changes only the speed.
 */
#include "platform/byte_masks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORVA_WIDE_MASKS 1
#endif

namespace zorva {
namespace {

// The words of one block of 64 bytes.
void FindInBlock(const char* p, const char* values, size_t count, uint64_t* words) {
#if defined(__SSE2__)
  // Loaded once and compared with each value in turn. Each lane gives 16 bits, moved to its place
  // in the word: a match at byte 5 of lane 2 sets bit 37.
  __m128i lanes[4];
  for (int i = 0; i < 4; ++i) lanes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
  for (size_t v = 0; v < count; ++v) {
    const __m128i wanted = _mm_set1_epi8(values[v]);
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes[i], wanted))))
              << (16 * i);
    }
    words[v] = mask;
  }
#else
  for (size_t v = 0; v < count; ++v) {
    uint64_t mask = 0;
    // Widened before the shift, since a match may have to reach bit 63.
    for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(p[i] == values[v]) << i;
    words[v] = mask;
  }
#endif
}

void FindInBlocks(const char* p, size_t blocks, const char* values, size_t count, uint64_t* words) {
  for (size_t block = 0; block < blocks; ++block) FindInBlock(p + 64 * block, values, count, words + block * count);
}

#if ZORVA_WIDE_MASKS
// Compiled for AVX2 whatever the rest of the build targets, so it may run only after the processor
// has been checked.
__attribute__((target("avx2"))) void FindInBlocksWide(const char* p, size_t blocks, const char* values, size_t count,
                                                      uint64_t* words) {
  for (size_t block = 0; block < blocks; ++block, p += 64, words += count) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    for (size_t v = 0; v < count; ++v) {
      const __m256i wanted = _mm256_set1_epi8(values[v]);
      // Unsigned first: a match at byte 31 makes the int negative, and widening that would set all
      // the upper bits.
      const auto low_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
      const auto high_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
      words[v] = low_bits | static_cast<uint64_t>(high_bits) << 32;
    }
  }
}
#endif

#if ZORVA_WIDE_MASKS
__attribute__((target("avx512f,avx512bw"))) void FindInBlocksWidest(const char* p, size_t blocks, const char* values,
                                                                     size_t count, uint64_t* words) {
  for (size_t block = 0; block < blocks; ++block, p += 64, words += count) {
    const __m512i bytes = _mm512_loadu_si512(p);
    for (size_t v = 0; v < count; ++v) words[v] = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(values[v]));
  }
}
#endif

}  // namespace

bool MaskVectorsAvailable(MaskVectors vectors) {
#if ZORVA_WIDE_MASKS
  static const bool k32 = __builtin_cpu_supports("avx2");
  // Comparing bytes in 64-byte vectors needs the BW extension besides the foundation set.
  static const bool k64 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  // k16 is always accepted, for FindInBlock has a plain loop where SSE2 is not compiled in.
  return vectors == MaskVectors::k16 || (vectors == MaskVectors::k32 && k32) || (vectors == MaskVectors::k64 && k64);
#else
  return vectors == MaskVectors::k16;
#endif
}

MaskVectors WidestMaskVectors() {
  static const MaskVectors widest = MaskVectorsAvailable(MaskVectors::k64)   ? MaskVectors::k64
                                    : MaskVectorsAvailable(MaskVectors::k32) ? MaskVectors::k32
                                                                             : MaskVectors::k16;
  return widest;
}

void FindByteMasks(const char* p, size_t size, const char* values, size_t count, uint64_t* words,
                   MaskVectors vectors) {
  const size_t blocks = size / 64;
#if ZORVA_WIDE_MASKS
  // A width the processor lacks falls through to the 16-byte path instead of running an illegal
  // instruction.
  if (vectors == MaskVectors::k64 && MaskVectorsAvailable(vectors)) {
    FindInBlocksWidest(p, blocks, values, count, words);
  } else if (vectors == MaskVectors::k32 && MaskVectorsAvailable(vectors)) {
    FindInBlocksWide(p, blocks, values, count, words);
  } else {
    FindInBlocks(p, blocks, values, count, words);
  }
#else
  (void)vectors;
  FindInBlocks(p, blocks, values, count, words);
#endif
  if (const size_t left = size % 64; left != 0) {
    // The copy keeps the 64-byte loads from reading past the end of the text.
    char tail[64] = {};
    std::memcpy(tail, p + 64 * blocks, left);
    uint64_t* last = words + blocks * count;
    FindInBlock(tail, values, count, last);
    // The zero padding would match a wanted value of 0. With 70 bytes, left is 6 and the mask 0x3F
    // keeps bits 0 to 5; left is at most 63, so the shift stays defined.
    for (size_t v = 0; v < count; ++v) last[v] &= (uint64_t{1} << left) - 1;  // never the padding
  }
}

}  // namespace zorva
