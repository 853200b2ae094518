// Runs the rewrite of 'H' (tags removed, then entities replaced, and the tags alone) over a text
// of any bytes, line ends and 0x1A included, and checks it against the passes run chunk by chunk
// on each line as the frame reads it: the sweep over the lines a read buffer holds, with its
// masks of 64 bytes and the lines it leaves to the plain way, must give the same bytes.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/line_operation.h"
#include "platform/byte_sinks.h"
#include "platform/machine.h"
#include "platform/testing/test_machine.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "transform/html_to_text.h"
#include "fuzz_scratch.h"

namespace {

using zorva::HtmlPass;
using zorva::fuzz::Check;

const std::vector<std::pair<std::string, std::string>> kCommands = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&egrave;", "\x8A"}, {"&nbsp;", ""}, {"&x;", "&x;y"},
    {"&lungo;", std::string(25, 'L')}, {"&" + std::string(23, 'n') + ";", "N"}, {"&" + std::string(24, 'm'), "M"},
};

std::string ThroughChunks(HtmlPass::Kind kind, std::string_view line) {
  HtmlPass pass(kind);
  std::string out, chunk;
  size_t start = 0;
  do {
    chunk.assign(line.substr(start, zorva::kChunkBytes));
    start += chunk.size();
    pass.Apply(chunk, start == line.size());
    out += chunk;
  } while (start < line.size());
  return out;
}

// Each line as the frame reads it, through the tag pass and, with `entities`, the entity pass.
std::string LineByLine(std::string_view text, bool entities) {
  text = text.substr(0, text.find('\x1A'));
  std::string out;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\r', start), text.size());
    const std::string stripped = ThroughChunks(HtmlPass::Kind::kTags, text.substr(start, end - start));
    out += (entities ? ThroughChunks(HtmlPass::Kind::kEntities, stripped) : stripped) + "\r\n";
    start = end + (end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

std::string Rewritten(const std::string& text, void (*filter)(zorva::TextReader&, zorva::TextWriter&)) {
  zorva::TextReader in;
  in.OpenBytes(text);
  std::string written;
  zorva::TextWriter out;
  out.Attach(std::make_unique<zorva::StringSink>(written));
  filter(in, out);
  Check(out.Close());
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zorva::TestMachine machine;
  zorva::fuzz::BlankKeys blanks;
  zorva::TheMachine().keys = &blanks;
  zorva::HtmlCommandCount = kCommands.size();
  for (size_t i = 0; i < kCommands.size(); ++i) zorva::HtmlCommands[i] = {kCommands[i].first, kCommands[i].second};
  const std::string text(reinterpret_cast<const char*>(data), size);

  Check(Rewritten(text, zorva::RemoveTags) == LineByLine(text, false));
  Check(Rewritten(text, zorva::RemoveTagsAndReplaceEntities) == LineByLine(text, true));
  zorva::TheMachine().keys = &machine.keys;
  return 0;
}
