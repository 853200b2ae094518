// Bit masks of up to 64 bytes at a time: which bytes belong to a set, which are carriage returns
// and which are one marked byte. The word scanner and the word finder read a text through them
// instead of byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "platform/text_form.h"

namespace zorva {

struct ByteMasks {
  uint64_t members = 0;  // bit k: byte k belongs to the set
  uint64_t returns = 0;  // bit k: byte k is a carriage return
  uint64_t marked = 0;   // bit k: byte k is the marked byte, in either ASCII case
};

class ByteClassifier {
 public:
  explicit ByteClassifier(const CharSet& set, std::optional<char> marked = std::nullopt);
  // Bit k of the masks describes byte k of the `count` bytes at p (count at most 64); the bits
  // from count on are zero, and so is every bit of `marked` when no byte is marked. With
  // `lowered`, the count bytes are also written there with 'A'-'Z' lowered, in the same pass.
  ByteMasks Classify(const char* p, unsigned count, char* lowered = nullptr) const;

  // A byte is the marked one when, with this bit set, it equals the marked byte with it set too:
  // 0x20 for a letter, whose two cases differ only there, 0 for any other byte.
  struct Mark {
    uint8_t case_bit = 0;
    uint8_t value = 0;
    bool Has(uint8_t c) const { return static_cast<uint8_t>(c | case_bit) == value; }
  };

 private:
  friend class Utf8ByteClassifier;  // classifies the ASCII bytes of UTF-8 through the same tables

  std::array<uint8_t, 256> member_{};  // 1 for the bytes of the set
  // For vector units: row[low nibble] has bit h set when (h << 4 | low) is a member, h 0-7 in
  // the first table and 8-15 in the second; each repeated for both 16-byte lanes.
  alignas(32) std::array<uint8_t, 32> rows_low_{};
  alignas(32) std::array<uint8_t, 32> rows_high_{};
  std::optional<Mark> mark_;
  bool vector_ = false;  // the processor has the vector unit the tables are for
};

// 64 bytes of a UTF-8 text classified as the code page 437 bytes of its characters would be, each
// byte standing for the character it is part of: a member when that character's code page 437
// byte belongs to the set (a character code page 437 lacks, or a byte that makes no character,
// never does). In a text of line feeds a line feed ends a line and is a member as a carriage
// return would be, which also ends one. The marked byte is the first of the marked character.
struct Utf8Block {
  ByteMasks masks;
  uint64_t carry = 0;  // the members among the next block's first bytes: the rest of this one's last character
  unsigned spill = 0;  // how many of the next block's first bytes are the rest of this one's last character
};

class Utf8ByteClassifier {
 public:
  Utf8ByteClassifier(const CharSet& set, std::optional<char> marked, bool line_feeds);
  // The 64 bytes at p, of which the first continue the previous block's last character as its
  // `carry` tells; the bytes up to `end` are readable, and `end` cuts no character.
  Utf8Block Classify(const char* p, const char* end, uint64_t carry) const;

 private:
  bool HasLong(const char* at, const char* end, size_t& length) const;

  ByteClassifier ascii_;                        // the set's members below 0x80
  CharSet set_;
  std::array<uint8_t, 0x800> two_byte_members_{};  // 1 for the two-byte characters in the set, by their 11 bits
  // Those of U+0080-U+00FF as ByteClassifier's rows of the bytes below 0x80, by their last 7 bits.
  alignas(32) std::array<uint8_t, 32> latin_rows_{};
  bool line_feeds_;
  bool vector_ = false;
};

}  // namespace zorva
