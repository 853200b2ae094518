// Whether bytes are valid UTF-8 (no overlong form, no surrogate, nothing beyond U+10FFFF, no
// character cut short), learnt from pieces of any size given in order. Sixteen bytes at a time
// where the processor has byte shuffles, every character checked at once by table lookups
// instead of a branch per byte: a text is read through once more to learn its form, so this runs
// at memory speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorva {

class Utf8Validation {
 public:
  // Byte by byte when the block check is not allowed (or the processor lacks it).
  explicit Utf8Validation(bool allow_block_check = true);
  void Feed(std::string_view bytes);
  // True while every byte fed could still be valid UTF-8 (a cut character may yet be completed).
  bool StillValid() const { return !error_; }
  // Valid as a whole: nothing wrong and no character left cut at the end.
  bool Valid() const;
  // Some byte fed was 0x80 or more.
  bool SawHighByte() const;
  // This validation was fed the bytes that follow, from a character's start, those `earlier` was
  // fed: it now tells of them all.
  void ComeAfter(const Utf8Validation& earlier);

 private:
  void FeedBlocks(const uint8_t* p, size_t blocks);  // 16 bytes each
  void FeedScalar(const uint8_t* p, size_t size);

  bool vector_;               // the processor can run the block check
  bool wide_ = false;         // and on 32 bytes at a time
  bool error_ = false;
  bool saw_high_ = false;
  uint8_t held_[16] = {};     // bytes not yet a whole block
  size_t held_size_ = 0;
  uint8_t previous_[16] = {}; // the last block checked, whose characters may run into the next
  // Scalar state: the continuation bytes still due, and the limits on the next one.
  int due_ = 0;
  uint8_t next_low_ = 0x80;
  uint8_t next_high_ = 0xBF;
};

}  // namespace zorva
