// The bytes of a block of 64 that a bit mask keeps, moved together to an output in their order,
// with no branch on where the kept bytes lie. A filter that removes scattered pieces of its text
// (tags, say) marks them in a mask and copies the rest by blocks, where a copy for each run
// between pieces would branch on each run's length. Two ways, for two kinds of processor: one
// instruction that compresses the 64 bytes (AVX-512 VBMI2), or eight shuffles, each picking the
// kept bytes of eight from a table of the 256 ways their bits can fall (SSSE3).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORVA_KEPT_BYTES 1
#endif

namespace zorva {

#if ZORVA_KEPT_BYTES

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

// Each way's Bytes(block, keep, out) writes the bytes of the 64 at `block` whose bits are set in
// `keep` to `out`, in their order, and returns the end of what it wrote. It reads all 64 bytes
// and may write up to 64 past the end it returns.
struct ShuffledKeep {
  static bool Available() {
    static const bool available = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return available;
  }
  // The eight groups are each shuffled and written whether or not they keep a byte.
  __attribute__((target("ssse3,popcnt"))) static char* Bytes(const char* block, uint64_t keep, char* out) {
    for (unsigned group = 0; group < 8; ++group) {
      const auto bits = static_cast<unsigned>(keep >> (8 * group) & 0xFF);
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + 8 * group));
      const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptByteOrder[bits].data()));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, order));
      out += __builtin_popcount(bits);
    }
    return out;
  }
};

#define ZORVA_COMPRESS_TARGET "avx512f,avx512bw,avx512vbmi2,popcnt"

struct CompressedKeep {
  static bool Available() {
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
    return available;
  }
  // Compressed in a register and written whole: written straight from the compression, the
  // bytes would take many times as long on some processors.
  __attribute__((target(ZORVA_COMPRESS_TARGET))) static char* Bytes(const char* block, uint64_t keep, char* out) {
    const __m512i bytes = _mm512_loadu_si512(block);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, bytes));
    return out + __builtin_popcountll(keep);
  }
};

#endif

// The ways above, for a filter to be told which to use (a test runs each the processor has).
enum class KeepWay : uint8_t { kNone, kShuffled, kCompressed };

inline bool KeepWayAvailable(KeepWay way) {
#if ZORVA_KEPT_BYTES
  return way == KeepWay::kNone || (way == KeepWay::kShuffled && ShuffledKeep::Available()) ||
         (way == KeepWay::kCompressed && CompressedKeep::Available());
#else
  return way == KeepWay::kNone;
#endif
}

// The fastest the processor has; kNone where it has neither.
inline KeepWay BestKeepWay() {
  return KeepWayAvailable(KeepWay::kCompressed) ? KeepWay::kCompressed
         : KeepWayAvailable(KeepWay::kShuffled) ? KeepWay::kShuffled
                                                : KeepWay::kNone;
}

}  // namespace zorva
