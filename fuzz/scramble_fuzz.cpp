// Scrambles an arbitrary text as 'R' does in character mode and unscrambles the copy as 'T' does,
// by each method, in memory: the unscrambled copy is the original byte for byte, line ends and
// end marks included, the scrambled copy is as long, and the sums agree across the two runs as
// the user compares them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/scramble.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "platform/testing/test_machine.h"
#include "fuzz_scratch.h"

namespace {

using zorva::fuzz::Check;

struct Copy {
  std::string bytes;
  zorva::ByteSums sums;
};

Copy Transformed(const std::string& text, const zorva::ScrambleSettings& settings, bool scramble) {
  zorva::TextReader in;
  in.OpenBytes(text);
  Copy copy;
  zorva::TextWriter out;
  out.Attach(std::make_unique<zorva::StringSink>(copy.bytes));
  copy.sums = scramble ? zorva::Scramble(in, out, settings) : zorva::Unscramble(in, out, settings);
  Check(out.Close());
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const zorva::ScrambleSettings settings{static_cast<uint8_t>('1' + input.ConsumeIntegralInRange<int>(0, 3)), 'C'};
  const std::string text = input.ConsumeRemainingBytesAsString();
  const Copy scrambled = Transformed(text, settings, true);
  Check(scrambled.bytes.size() == text.size());
  const Copy back = Transformed(scrambled.bytes, settings, false);
  Check(back.bytes == text);
  Check(back.sums.read == scrambled.sums.written);
  Check(back.sums.written == scrambled.sums.read);
  return 0;
}
