#include "transform/span_filters.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

// Every byte value at every place of a word, beside neighbours that straddle the same tests.
TEST(ByteMasks, MarkExactlyTheBytesThatPass) {
  const uint8_t neighbours[] = {0x00, 0x0D, 0x20, 0x7F, 0x80, 0x91, 0x92, 0xFF};
  for (unsigned v = 0; v < 256; ++v) {
    for (int place = 0; place < 8; ++place) {
      uint8_t bytes[8];
      for (int k = 0; k < 8; ++k) bytes[k] = neighbours[(v + k) % 8];
      bytes[place] = static_cast<uint8_t>(v);
      uint64_t word;
      std::memcpy(&word, bytes, 8);
      for (const uint8_t b : {0x0D, 0x20, 0x80, 0xFF}) {
        const bool equal = (BytesEqual(word, b) >> (8 * place + 7)) & 1;
        EXPECT_EQ(equal, v == b) << v << " = " << int{b};
      }
      for (const uint8_t lowest : {0x80, 0x92, 0xFF}) {
        const bool from = (BytesFrom(word, lowest) >> (8 * place + 7)) & 1;
        EXPECT_EQ(from, v >= lowest) << v << " >= " << int{lowest};
      }
    }
  }
}

}  // namespace
}  // namespace zorva
