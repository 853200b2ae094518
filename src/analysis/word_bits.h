// Bit operations on eight bytes at a time, for the word scanner and its words.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// The functions that read a whole text word by word are built twice, for the baseline x86-64
// processor and for one with bit-manipulation, population-count and AVX2 instructions; the
// loader picks the one the processor can run. Elsewhere, and with clang (which cannot flatten a
// function it clones; the fuzz targets are built with it), they are built once.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define ZORVA_WORD_LOOP __attribute__((flatten, target_clones("arch=x86-64-v3", "default")))
#else
#define ZORVA_WORD_LOOP
#endif

namespace zorva::word_bits {

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;

// Where byte j (0-7, in memory order) of an 8-byte value read in the machine's order stands.
inline constexpr unsigned ByteShift(unsigned j) {
  return std::endian::native == std::endian::little ? 8 * j : 56 - 8 * j;
}

// Eight bytes from p, in the machine's order.
inline uint64_t LoadEight(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bits set in x. Written out because the baseline instruction set has no population count and
// the library call would cost more than the count.
inline int CountBits(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * kOnes) >> 56);
}

// The low `count` bits (count up to 64).
inline constexpr uint64_t LowBits(unsigned count) { return count >= 64 ? ~0ULL : (1ULL << count) - 1; }

// Bits 0 to `last` (last up to 63), without a branch.
inline constexpr uint64_t BitsThrough(unsigned last) { return (2ULL << last) - 1; }

// 'A'-'Z' lowered in all eight bytes at once; every other byte is left as it is.
inline uint64_t LowerAsciiLetters(uint64_t x) {
  const uint64_t low7 = x & (0x7F * kOnes);
  const uint64_t from_a = low7 + (0x80 - 'A') * kOnes;      // top bit: at least 'A'
  const uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;  // top bit: beyond 'Z'
  const uint64_t upper = from_a & ~past_z & ~x & (0x80 * kOnes);
  return x | (upper >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

// For each length 0-25, the masks of the four 8-byte parts that keep a word's first bytes.
inline constexpr std::array<std::array<uint64_t, 4>, 26> kWordMasks = [] {
  std::array<std::array<uint64_t, 4>, 26> masks{};
  for (unsigned length = 0; length < masks.size(); ++length) {
    for (unsigned byte = 0; byte < length; ++byte) masks[length][byte / 8] |= 0xFFULL << ByteShift(byte % 8);
  }
  return masks;
}();

}  // namespace zorva::word_bits
