#include "platform/utf8_validation.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZORVA_BLOCK_CHECK 1
#endif

namespace zorva {
namespace {

#if ZORVA_BLOCK_CHECK
// The three tables of the check: each names what may go wrong when a byte's high nibble, its
// low nibble, or the next byte's high nibble is what it is; a pair of bytes is wrong when one bit
// is set in all three.
constexpr uint8_t kTooShort = 1 << 0;      // a lead or ASCII where a continuation is due
constexpr uint8_t kTooLong = 1 << 1;       // a continuation after ASCII
constexpr uint8_t kOverlong3 = 1 << 2;     // E0 followed by 80-9F
constexpr uint8_t kTooLarge = 1 << 3;      // F4 followed by 90-BF, or F5 and more
constexpr uint8_t kSurrogate = 1 << 4;     // ED followed by A0-BF
constexpr uint8_t kOverlong2 = 1 << 5;     // C0 or C1
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5-FF followed by 80-8F
constexpr uint8_t kOverlong4 = 1 << 6;     // F0 followed by 80-8F
constexpr uint8_t kTwoConts = 1 << 7;      // two continuations in a row (checked with the third byte)
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

constexpr uint8_t kByte1High[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr uint8_t kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
    kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000};
constexpr uint8_t kByte2High[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort};

__attribute__((target("ssse3"))) inline __m128i Lookup(__m128i nibbles, const uint8_t (&table)[16]) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)), nibbles);
}

// The errors of each byte of `input` with the bytes before it (`previous` the block before).
__attribute__((target("ssse3"))) __m128i BlockErrors(__m128i input, __m128i previous) {
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
  const __m128i special = _mm_and_si128(
      _mm_and_si128(Lookup(_mm_and_si128(_mm_srli_epi16(prev1, 4), low_nibble), kByte1High),
                    Lookup(_mm_and_si128(prev1, low_nibble), kByte1Low)),
      Lookup(_mm_and_si128(_mm_srli_epi16(input, 4), low_nibble), kByte2High));
  // The third and fourth bytes of a character must be continuations: seen two and three bytes on.
  const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
  const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i must_continue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(must_continue, special);
}

__attribute__((target("ssse3"))) void CheckBlocks(const uint8_t* p, size_t blocks, uint8_t (&previous)[16],
                                                  bool& error, bool& saw_high) {
  __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous));
  __m128i errors = _mm_setzero_si128();
  __m128i high = _mm_setzero_si128();
  for (size_t i = 0; i < blocks; ++i, p += 16) {
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    high = _mm_or_si128(high, input);
    // Every block is checked: in a text of accented words a test for plain ASCII blocks costs
    // more in wrong guesses than the check it saves.
    errors = _mm_or_si128(errors, BlockErrors(input, prev));
    prev = input;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(previous), prev);
  error |= _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) != 0xFFFF;
  saw_high |= _mm_movemask_epi8(high) != 0;
}

// The same check on 32 bytes at a time, where the processor has 256-bit integer vectors: the
// bytes before a block's upper half are the end of its lower half, those before its lower half
// the end of the block before.
__attribute__((target("avx2"))) inline __m256i Lookup32(__m256i nibbles, const uint8_t (&table)[16]) {
  return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table))),
                             nibbles);
}

template <int kBack>
__attribute__((target("avx2"))) inline __m256i BytesBefore(__m256i input, __m256i previous) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - kBack);
}

__attribute__((target("avx2"))) __m256i BlockErrors32(__m256i input, __m256i previous) {
  const __m256i low_nibble = _mm256_set1_epi8(0x0F);
  const __m256i prev1 = BytesBefore<1>(input, previous);
  const __m256i special = _mm256_and_si256(
      _mm256_and_si256(Lookup32(_mm256_and_si256(_mm256_srli_epi16(prev1, 4), low_nibble), kByte1High),
                       Lookup32(_mm256_and_si256(prev1, low_nibble), kByte1Low)),
      Lookup32(_mm256_and_si256(_mm256_srli_epi16(input, 4), low_nibble), kByte2High));
  const __m256i third = _mm256_subs_epu8(BytesBefore<2>(input, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(BytesBefore<3>(input, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must_continue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must_continue, special);
}

__attribute__((target("avx2"))) void CheckBlockPairs(const uint8_t* p, size_t pairs, uint8_t (&previous)[16],
                                                     bool& error, bool& saw_high) {
  __m256i prev = _mm256_inserti128_si256(_mm256_setzero_si256(),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous)), 1);
  __m256i errors = _mm256_setzero_si256();
  __m256i high = _mm256_setzero_si256();
  for (size_t i = 0; i < pairs;) {
    // A stretch of 512 bytes of ASCII needs the check of its first 32 only, against what came
    // before; after ASCII, ASCII is valid. Stretches that long are either all ASCII or hold an
    // accented letter in most texts, so the test is rarely a wrong guess; a test for each block
    // would be one too often in a text of accented words.
    constexpr size_t kStretch = 16;
    if (pairs - i >= kStretch) {
      __m256i any = _mm256_setzero_si256();
      for (size_t k = 0; k < kStretch; ++k) {
        any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k)));
      }
      if (_mm256_movemask_epi8(any) == 0) {
        errors = _mm256_or_si256(errors, BlockErrors32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), prev));
        prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * (kStretch - 1)));
        p += 32 * kStretch;
        i += kStretch;
        continue;
      }
    }
    const size_t end = std::min(pairs, i + kStretch);
    for (; i < end; ++i, p += 32) {
      const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      high = _mm256_or_si256(high, input);
      errors = _mm256_or_si256(errors, BlockErrors32(input, prev));
      prev = input;
    }
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(previous), _mm256_extracti128_si256(prev, 1));
  error |= _mm256_testz_si256(errors, errors) == 0;
  saw_high |= _mm256_movemask_epi8(high) != 0;
}
#endif

}  // namespace

Utf8Validation::Utf8Validation(bool allow_block_check) {
#if ZORVA_BLOCK_CHECK
  vector_ = allow_block_check && __builtin_cpu_supports("ssse3");
  wide_ = vector_ && __builtin_cpu_supports("avx2");
#else
  vector_ = false;
  (void)allow_block_check;
#endif
}

void Utf8Validation::Feed(std::string_view bytes) {
  if (error_) return;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t size = bytes.size();
  if (!vector_) {
    FeedScalar(p, size);
    return;
  }
  if (held_size_ > 0) {
    const size_t taken = std::min(size, sizeof held_ - held_size_);
    std::memcpy(held_ + held_size_, p, taken);
    held_size_ += taken;
    p += taken;
    size -= taken;
    if (held_size_ < sizeof held_) return;
    FeedBlocks(held_, 1);
    held_size_ = 0;
  }
  FeedBlocks(p, size / 16);
  held_size_ = size % 16;
  std::memcpy(held_, p + size - held_size_, held_size_);
}

void Utf8Validation::FeedBlocks(const uint8_t* p, size_t blocks) {
#if ZORVA_BLOCK_CHECK
  if (wide_) {
    CheckBlockPairs(p, blocks / 2, previous_, error_, saw_high_);
    p += 32 * (blocks / 2);
    blocks %= 2;
  }
  CheckBlocks(p, blocks, previous_, error_, saw_high_);
#else
  FeedScalar(p, blocks * 16);
#endif
}

bool Utf8Validation::Valid() const {
  if (error_) return false;
  if (!vector_) return due_ == 0;
  // The held bytes, then ASCII: a character still open at the end meets a byte that cannot
  // continue it.
  Utf8Validation rest = *this;
  uint8_t last[32] = {};
  std::memcpy(last, held_, held_size_);
  rest.FeedBlocks(last, held_size_ > 0 ? 2 : 1);
  return !rest.error_;
}

bool Utf8Validation::SawHighByte() const {
  if (saw_high_) return true;
  for (size_t i = 0; i < held_size_; ++i) {
    if (held_[i] >= 0x80) return true;
  }
  return false;
}

void Utf8Validation::ComeAfter(const Utf8Validation& earlier) {
  error_ = error_ || !earlier.Valid();
  saw_high_ = saw_high_ || earlier.SawHighByte();
}

// One byte at a time, for processors without the block check.
void Utf8Validation::FeedScalar(const uint8_t* p, size_t size) {
  for (const uint8_t* end = p + size; p < end && !error_; ++p) {
    const uint8_t b = *p;
    saw_high_ |= b >= 0x80;
    if (due_ > 0) {
      error_ = b < next_low_ || b > next_high_;
      next_low_ = 0x80;
      next_high_ = 0xBF;
      --due_;
      continue;
    }
    if (b < 0x80) continue;
    if (b < 0xC2 || b > 0xF4) {
      error_ = true;
    } else if (b < 0xE0) {
      due_ = 1;
    } else if (b < 0xF0) {
      due_ = 2;
      if (b == 0xE0) next_low_ = 0xA0;   // no overlong form
      if (b == 0xED) next_high_ = 0x9F;  // no surrogate
    } else {
      due_ = 3;
      if (b == 0xF0) next_low_ = 0x90;   // no overlong form
      if (b == 0xF4) next_high_ = 0x8F;  // nothing beyond U+10FFFF
    }
  }
}

}  // namespace zorva
