// Re-cuts an arbitrary text with 'Z' at an arbitrary width, in memory, and checks what the
// operation promises: no written line is wider than the width, no byte but the spaces at a break
// is lost, repeated or moved (with the spaces kept, not even those), and no line end is lost.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_sinks.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "dos_lines.h"
#include "fuzz_scratch.h"
#include "transform/line_width.h"

namespace {

using zorva::fuzz::Check;
using zorva::testing::DosLines;

std::string Joined(const std::vector<std::string>& lines, bool without_spaces) {
  std::string all;
  for (const std::string& line : lines) all += line;
  if (without_spaces) all.erase(std::remove(all.begin(), all.end(), ' '), all.end());
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t width = input.ConsumeIntegralInRange<uint8_t>(1, 255);
  const bool keep_spaces = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();
  zorva::TextReader in;
  in.OpenBytes(text);
  std::string written;
  zorva::TextWriter out;
  out.Attach(std::make_unique<zorva::StringSink>(written));
  zorva::WrapLines(in, out, {width, keep_spaces});
  Check(out.Close());

  const std::vector<std::string> before = DosLines(text);
  const std::vector<std::string> after = DosLines(written);
  for (const std::string& line : after) Check(line.size() <= width);
  Check(written.empty() || (written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0));
  Check(after.size() >= before.size());
  Check(Joined(after, !keep_spaces) == Joined(before, !keep_spaces));
  return 0;
}
