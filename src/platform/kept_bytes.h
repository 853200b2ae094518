// The bytes of a block of 64 that a bit mask keeps, moved together to an output in their order:
// eight bytes at a time, each eight picked by one shuffle from a table of the 256 ways their bits
// can fall, with no branch on where the kept bytes lie. A filter that removes scattered pieces of
// its text (tags, say) marks them in a mask and copies the rest by blocks, where a copy for each
// run between pieces would branch on each run's length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORVA_KEPT_BYTES 1
#endif

namespace zorva {

// For each byte value k of a mask, the places of its set bits in order, then zeros.
inline constexpr auto kKeptByteOrder = [] {
  std::array<std::array<uint8_t, 8>, 256> order{};
  for (unsigned k = 0; k < 256; ++k) {
    unsigned n = 0;
    for (uint8_t i = 0; i < 8; ++i) {
      if (k >> i & 1) order[k][n++] = i;
    }
  }
  return order;
}();

// Whether KeepBytes may be used: the processor has the byte shuffle and the bit count it needs.
inline bool KeptBytesAvailable() {
#if ZORVA_KEPT_BYTES
  static const bool available = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
  return available;
#else
  return false;
#endif
}

#if ZORVA_KEPT_BYTES
// Writes the bytes of the 64 at `block` whose bits are set in `keep` to `out`, in their order;
// returns the end of what it wrote. It reads all 64 bytes and may write up to eight past the end
// it returns: the eight groups are each shuffled and written whether or not they keep a byte, so
// that no branch depends on where the bytes lie.
__attribute__((target("ssse3,popcnt"))) inline char* KeepBytes(const char* block, uint64_t keep, char* out) {
  for (unsigned group = 0; group < 8; ++group) {
    const auto bits = static_cast<unsigned>(keep >> (8 * group) & 0xFF);
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + 8 * group));
    const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptByteOrder[bits].data()));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, order));
    out += __builtin_popcount(bits);
  }
  return out;
}
#endif

}  // namespace zorva
