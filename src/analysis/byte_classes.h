// Bit masks of up to 64 bytes at a time: which bytes belong to a set and which are carriage
// returns. The word scanner reads a text through them instead of byte by byte.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text.h"

namespace zorva {

struct ByteMasks {
  uint64_t members = 0;  // bit k: byte k belongs to the set
  uint64_t returns = 0;  // bit k: byte k is a carriage return
};

class ByteClassifier {
 public:
  explicit ByteClassifier(const CharSet& set);
  // Bit k of the masks describes byte k of the `count` bytes at p (count at most 64); the bits
  // from count on are zero. With `lowered`, the count bytes are also written there with 'A'-'Z'
  // lowered, in the same pass.
  ByteMasks Classify(const char* p, unsigned count, char* lowered = nullptr) const;

 private:
  std::array<uint8_t, 256> member_{};  // 1 for the bytes of the set
  // For vector units: row[low nibble] has bit h set when (h << 4 | low) is a member, h 0-7 in
  // the first table and 8-15 in the second; each repeated for both 16-byte lanes.
  alignas(32) std::array<uint8_t, 32> rows_low_{};
  alignas(32) std::array<uint8_t, 32> rows_high_{};
  bool vector_ = false;  // the processor has the vector unit the tables are for
};

}  // namespace zorva
