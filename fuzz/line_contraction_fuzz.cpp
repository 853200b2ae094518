// Joins an arbitrary text with 'O', by either method, with spaces kept or not, in a text of
// carriage returns or of line feeds, looking at its bytes 16 or 64 at a time, in memory, and
// checks the result against the plain model of joining each line on its own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_scratch.h"
#include "line_join_model.h"
#include "platform/byte_masks.h"
#include "platform/byte_sinks.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "transform/line_contraction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const char method = input.ConsumeBool() ? '1' : '2';
  const bool keep_spaces = input.ConsumeBool();
  const zorva::TextForm form{input.ConsumeBool() ? zorva::LineEnds::kLineFeed : zorva::LineEnds::kCarriageReturn,
                             zorva::Encoding::kCp437};
  const zorva::MaskVectors vectors = input.ConsumeBool() ? zorva::MaskVectors::k64 : zorva::MaskVectors::k16;
  const std::string text = input.ConsumeRemainingBytesAsString();

  zorva::TextReader in;
  in.OpenBytes(text);
  in.SetForm(form);
  std::string written;
  zorva::TextWriter out;
  out.Attach(std::make_unique<zorva::StringSink>(written));
  out.SetForm(form);
  zorva::ContractLinesWith(vectors, in, out, {static_cast<uint8_t>(method), keep_spaces});
  zorva::fuzz::Check(out.Close());
  zorva::fuzz::Check(written == zorva::testing::JoinedByModel(text, form, method, keep_spaces));
  return 0;
}
