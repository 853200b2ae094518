/*
 * Compares the byte masks with a plain scan of the same bytes, on random text dense with the
 * values sought. The first test has FindByteMasks fill its words with each vector width the
 * processor offers and reads them bit by bit; the second goes through SpanByteMasks, where Find
 * has to run on the text before From or a MarkedPositions asks about it. The last tests, built
 * when ZORVA_KEPT_BYTES is set, check how the bytes chosen by a mask are packed together. The
 * seeds are fixed, so a failure comes back with the same bytes.
 */
#include "platform/byte_masks.h"
#include "platform/byte_positions.h"
#include "platform/kept_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zorva {
namespace {

constexpr std::array<char, 3> kValues = {'<', '&', '\r'};

// Bytes mostly of the values sought, of awkward sizes: a block of 64 bytes cut anywhere.
std::string RandomBytes(std::mt19937& random, size_t size) {
  static constexpr char kBytes[] = {'<', '&', '\r', '\n', 'a', '\0', '\xFF', '\x80'};
  std::string bytes(size, ' ');
  for (char& c : bytes) c = kBytes[random() % sizeof kBytes];
  return bytes;
}

TEST(SpanByteMasks, EveryWayOfFindingGivesTheBitOfEachByte) {
  std::mt19937 random(1998);
  for (const MaskVectors vectors : {MaskVectors::k16, MaskVectors::k32, MaskVectors::k64}) {
    if (!MaskVectorsAvailable(vectors)) continue;
    const int wide = static_cast<int>(vectors);
    for (const size_t size : {0, 1, 63, 64, 65, 127, 128, 200, 4096 + 37}) {
      const std::string bytes = RandomBytes(random, size);
      // One word per value for each block of 64 begun: 65 bytes make 2 blocks and 6 words, 0 bytes
      // make none.
      std::vector<uint64_t> words((size + 63) / 64 * kValues.size(), 0);
      FindByteMasks(bytes.data(), size, kValues.data(), kValues.size(), words.data(), vectors);
      // Runs to the end of the last block, past the text, where the bits must be clear: for 65
      // bytes it goes up to place 127.
      for (size_t at = 0; at < words.size() * 64 / kValues.size(); ++at) {
        for (size_t v = 0; v < kValues.size(); ++v) {
          // The words of a block lie together, one per value: place 70 with v = 1 is bit 6 of word
          // 1 * 3 + 1 = 4.
          const bool set = words[at / 64 * kValues.size() + v] >> (at % 64) & 1;
          ASSERT_EQ(set, at < size && bytes[at] == kValues[v]) << wide << " " << size << " " << at << " " << v;
        }
      }
    }
  }
}

TEST(SpanByteMasks, ASpanTellsTheNext64BytesAndThePlacesInOrder) {
  std::mt19937 random(42);
  SpanByteMasks<kValues.size()> masks(kValues);
  for (const size_t size : {0, 5, 64, 130, 1000}) {
    const std::string bytes = RandomBytes(random, size);
    masks.Find(bytes);
    // The place just after the text is asked too, and must give an empty mask.
    for (size_t at = 0; at <= size; ++at) {
      uint64_t expected = 0;
      for (size_t i = 0; i < 64 && at + i < size; ++i) expected |= uint64_t{bytes[at + i] == '&'} << i;
      ASSERT_EQ(masks.From(1, at), expected) << size << " " << at;
    }
    // '<' and '\r', from places that step on by one or jump ahead.
    MarkedPositions places(size, SpanByteMasks<kValues.size()>::Marks<0b101>{&masks});
    for (size_t at = 0; at <= size; at += 1 + (random() % 3 == 0 ? random() % 100 : 0)) {
      size_t expected = at;
      while (expected < size && bytes[expected] != '<' && bytes[expected] != '\r') ++expected;
      ASSERT_EQ(places.From(at), expected) << size << " " << at;
    }
  }
}

#if ZORVA_KEPT_BYTES
// The bytes a mask keeps come out in order, whichever bits of the eight groups are set, by each
// way the processor offers (a sweep that keeps bytes differs by nothing else between them).
template <typename Keep>
void ExpectKeptInOrder() {
  if (!Keep::Available()) GTEST_SKIP() << "not on this processor";
  std::mt19937_64 random(7);
  std::string block(64, ' ');
  // The 64 bytes all differ, so one that is lost, repeated or out of place shows in the
  // comparison.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('0' + i);
  std::vector<uint64_t> masks = {0, ~uint64_t{0}, 1, uint64_t{1} << 63, 0x8000000000000001, 0x00FF00FF00FF00FF,
                                 0xF0F0F0F0F0F0F0F0};
  for (int i = 0; i < 200; ++i) masks.push_back(random() & random());
  for (const uint64_t keep : masks) {
    std::string expected;
    for (size_t i = 0; i < 64; ++i) {
      if (keep >> i & 1) expected += block[i];
    }
    char out[128];
    // Bytes returns the end of what it kept, so its distance from out is the count.
    const size_t size = static_cast<size_t>(Keep::Bytes(block.data(), keep, out) - out);
    EXPECT_EQ(std::string(out, size), expected) << std::hex << keep;
  }
}

TEST(KeptBytes, EightShufflesWriteTheKeptBytesInOrder) { ExpectKeptInOrder<ShuffledKeep>(); }
TEST(KeptBytes, OneCompressionWritesTheKeptBytesInOrder) { ExpectKeptInOrder<CompressedKeep>(); }
#endif

}  // namespace
}  // namespace zorva
