// Bit masks of up to 64 bytes at a time: which bytes belong to a set, which are carriage returns
// and which are one marked byte. The word scanner and the word finder read a text through them
// instead of byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/text.h"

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
  std::array<uint8_t, 256> member_{};  // 1 for the bytes of the set
  // For vector units: row[low nibble] has bit h set when (h << 4 | low) is a member, h 0-7 in
  // the first table and 8-15 in the second; each repeated for both 16-byte lanes.
  alignas(32) std::array<uint8_t, 32> rows_low_{};
  alignas(32) std::array<uint8_t, 32> rows_high_{};
  std::optional<Mark> mark_;
  bool vector_ = false;  // the processor has the vector unit the tables are for
};

}  // namespace zorva
