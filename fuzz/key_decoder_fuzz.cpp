// Feeds the key decoder arbitrary bytes with arbitrary gaps between them and checks what every
// reader of the keyboard relies on: a 0 is always followed by a scan code, both typed; a paste
// gives only characters, never an extended key or an Escape; and once the input has ended
// nothing is left waiting, a paste included.
//
// The bytes come from the front of the input and the gaps from its back, so that a seed is a
// terminal's byte string as it reads, followed by the gaps (zero bytes: none).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "platform/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr uint8_t kEscapeKey = 27;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  zorva::KeyDecoder decoder;
  std::vector<zorva::KeyCode> codes;
  int64_t now = 0;
  while (input.remaining_bytes() > 0) {
    const uint8_t byte = input.ConsumeBytes<uint8_t>(1).front();
    // Gaps beyond the paste gap, so that pastes without an end marker end by time as well.
    now += input.ConsumeIntegralInRange<int>(0, 2 * zorva::KeyDecoder::kPasteGapMs);
    decoder.Expire(now);
    decoder.Feed(byte, now);
    if (const auto deadline = decoder.Deadline()) Check(*deadline > now);
    while (decoder.HasCode()) codes.push_back(decoder.PopCode());
  }
  decoder.EndOfInput();
  Check(!decoder.Deadline());
  while (decoder.HasCode()) codes.push_back(decoder.PopCode());
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].pasted) {
      Check(codes[i].code != 0 && codes[i].code != kEscapeKey);
      continue;
    }
    if (codes[i].code != 0) continue;
    Check(i + 1 < codes.size() && codes[i + 1].code != 0 && !codes[i + 1].pasted);
    ++i;
  }
  return 0;
}
