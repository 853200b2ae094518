// Feeds the key decoder arbitrary bytes with arbitrary gaps between them and checks what every
// reader of the keyboard relies on: a 0 is always followed by a scan code, and once the input
// has ended nothing is left waiting.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "platform/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  zorva::KeyDecoder decoder;
  std::vector<uint8_t> codes;
  int64_t now = 0;
  while (input.remaining_bytes() > 0) {
    const uint8_t byte = input.ConsumeIntegral<uint8_t>();
    now += input.ConsumeIntegralInRange<int>(0, 2 * zorva::KeyDecoder::kEscapeDelayMs);
    decoder.Expire(now);
    decoder.Feed(byte, now);
    if (const auto deadline = decoder.Deadline()) Check(*deadline > now);
    while (decoder.HasCode()) codes.push_back(decoder.PopCode());
  }
  decoder.EndOfInput();
  Check(!decoder.Deadline());
  while (decoder.HasCode()) codes.push_back(decoder.PopCode());
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0) continue;
    Check(i + 1 < codes.size() && codes[i + 1] != 0);
    ++i;
  }
  return 0;
}
