// Learns the form of arbitrary bytes and reads them in that form, and in each of the others,
// through a buffer far smaller than the text, as chunks two ways (cut from buffered spans, and
// read one by one): both give the same chunks, each chunk is at most 220 characters and never ends
// inside a character of a UTF-8 text that is valid, and the chunks with their line ends give back
// the text up to its end mark.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/line_operation.h"
#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "fuzz_scratch.h"

namespace {

using zorva::fuzz::Check;

std::vector<std::pair<std::string, bool>> Chunks(const std::string& text, const zorva::TextForm& form, bool spans) {
  zorva::TextReader in;
  in.OpenBytes(text);
  in.SetForm(form);
  std::vector<std::pair<std::string, bool>> chunks;
  if (spans) {
    zorva::ForEachChunk(in, [&](std::string_view piece, bool ended) { chunks.emplace_back(piece, ended); });
    return chunks;
  }
  std::string piece;
  bool ended = false;
  while (!in.AtEnd()) {
    zorva::ReadChunk(in, piece, ended);
    chunks.emplace_back(piece, ended);
  }
  return chunks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zorva::TextFormDetector detector;
  detector.Feed(text.substr(0, text.find('\x1A')));
  const zorva::TextForm found = detector.Form();
  const zorva::TextForm forms[] = {found,
                                   {zorva::LineEnds::kLineFeed, zorva::Encoding::kUtf8},
                                   {zorva::LineEnds::kCarriageReturn, zorva::Encoding::kUtf8},
                                   zorva::kDosForm};
  for (const zorva::TextForm& form : forms) {
    const auto chunks = Chunks(text, form, true);
    Check(chunks == Chunks(text, form, false));
    std::string joined;
    for (const auto& [piece, ended] : chunks) {
      Check(zorva::CharCount(piece, form.encoding) <= zorva::kChunkBytes);
      if (form == found && found.IsUtf8()) Check(zorva::WholeCharsEnd(piece, form.encoding) == piece.size());
      joined += piece;
      if (ended) joined += form.line_ends == zorva::LineEnds::kLineFeed ? "\n" : "\r";
    }
    // What the chunks leave out is only line ends: the line feeds after carriage returns.
    std::string expected = text.substr(0, text.find('\x1A'));
    if (form.line_ends == zorva::LineEnds::kCarriageReturn) {
      std::string without;
      for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == '\n' && i > 0 && expected[i - 1] == '\r') continue;
        without.push_back(expected[i]);
      }
      expected = without;
    }
    const std::string line_end = form.line_ends == zorva::LineEnds::kLineFeed ? "\n" : "\r";
    Check(joined == expected || joined == expected + line_end);
  }
  return 0;
}
