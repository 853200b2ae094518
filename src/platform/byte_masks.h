// The places of a few byte values in a whole span of text, as bit masks: bit i of word k of a
// value's mask is set when byte 64k + i of the span is that value. The span is looked at once, 64
// bytes at a time and with the widest vectors the processor has, so that a filter stopping at
// several marks ('<', '>', '&', ';' and line ends, say) learns where the next one is, or whether
// one lies within the next 64 bytes, from a few operations on words, where a mask made at each
// stop would look at the same bytes again for every stop near them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorva {

// The vectors FindByteMasks looks at the bytes with: 16 bytes (SSE2), 32 (AVX2) or 64 (AVX-512),
// each where the processor has it.
enum class MaskVectors : uint8_t { k16, k32, k64 };
bool MaskVectorsAvailable(MaskVectors vectors);
// The widest the processor has.
MaskVectors WidestMaskVectors();

// The masks of `count` byte values for the `size` bytes at p, a word for each value per 64 bytes
// (the words of one block together, in the order of the values); the bits past `size` are clear.
void FindByteMasks(const char* p, size_t size, const char* values, size_t count, uint64_t* words,
                   MaskVectors vectors = WidestMaskVectors());

// The bits of the 64-byte block at `block` for the bytes from `at` on: all of them when `at` is at
// or before the block's start, none when it is past the block.
inline uint64_t BlockBitsFrom(size_t at, size_t block) {
  if (at <= block) return ~uint64_t{0};
  return at - block < 64 ? ~uint64_t{0} << (at - block) : 0;
}

template <size_t N>
class SpanByteMasks {
 public:
  explicit SpanByteMasks(const std::array<char, N>& values) : values_(values) {}

  // Finds the values in `span`, in place of the last span's.
  void Find(std::string_view span) {
    const size_t blocks = (span.size() + 63) / 64;
    if (words_.size() < (blocks + 2) * N) words_.resize((blocks + 2) * N);
    FindByteMasks(span.data(), span.size(), values_.data(), N, words_.data());
    // Blocks of none after the last, for From at the span's end.
    std::fill(words_.begin() + static_cast<ptrdiff_t>(blocks * N), words_.begin() + static_cast<ptrdiff_t>((blocks + 2) * N), 0);
  }

  // The bits of value v (its index among the values) for the 64 bytes of block `block`.
  uint64_t Word(size_t v, size_t block) const { return words_[block * N + v]; }
  // The N words of block `block`, then those of the blocks after it (two of none past the span).
  const uint64_t* Words(size_t block) const { return words_.data() + block * N; }

  // The bits of value v for the 64 bytes from `at` on, `at` at most the span's size; bytes past
  // the span count as none.
  uint64_t From(size_t v, size_t at) const {
    const size_t block = at / 64;
    const unsigned shift = at % 64;
    // Shifted in two steps, so that a shift of 0 takes nothing of the next word.
    return words_[block * N + v] >> shift | (words_[(block + 1) * N + v] << 1) << (63 - shift);
  }

  // The marks of the values whose bits are set in kWhich (bit v for value v), for the
  // MarkedPositions of a span whose masks this holds: passing from one place to the next costs a
  // few operations on the word of the block at hand.
  template <unsigned kWhich>
  struct Marks {
    const SpanByteMasks* masks;
    uint64_t operator()(size_t block) const { return masks->Among<kWhich>(block / 64); }
  };

 private:
  template <unsigned kWhich>
  uint64_t Among(size_t block) const {
    uint64_t word = 0;
    for (size_t v = 0; v < N; ++v) {
      if (kWhich >> v & 1) word |= words_[block * N + v];
    }
    return word;
  }

  std::array<char, N> values_;
  std::vector<uint64_t> words_;
};

}  // namespace zorva
