// Runs both HTML passes over a line cut into arbitrary chunks of at most 220 bytes, as the frame
// delivers a long line, and checks that no byte is lost or repeated: the result is the line with
// some complete tags removed (every one, when no tag is longer than a chunk) or with some
// entities that have a command replaced by its text, and the entity pass gives what one scan of
// the whole line gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/testing/test_machine.h"
#include "transform/html_to_text.h"
#include "fuzz_scratch.h"

namespace {

using zorva::HtmlPass;
using zorva::fuzz::Check;

const std::vector<std::pair<std::string, std::string>> kCommands = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&egrave;", "\x8A"}, {"&nbsp;", ""}, {"&x;", "&x;y"},
};

void LoadCommands() {
  zorva::HtmlCommandCount = kCommands.size();
  for (size_t i = 0; i < kCommands.size(); ++i) {
    zorva::HtmlCommands[i] = {kCommands[i].first, kCommands[i].second};
  }
}

std::string ThroughChunks(HtmlPass::Kind kind, const std::string& line, const std::vector<size_t>& cuts) {
  HtmlPass pass(kind);
  std::string out, chunk;
  size_t start = 0;
  size_t next_cut = 0;
  do {
    const size_t size = std::min(line.size() - start, next_cut < cuts.size() ? cuts[next_cut++] : 220);
    chunk.assign(line, start, size);
    start += size;
    pass.Apply(chunk, start == line.size());
    out += chunk;
  } while (start < line.size());
  return out;
}

// What a run of the input starting at `at` may become: the end of the run and its replacement.
using Rewrites = std::vector<std::pair<size_t, std::string>>;

Rewrites TagAt(const std::string& in, size_t at) {
  if (in[at] != '<') return {};
  const size_t close = in.find('>', at + 1);
  if (close == std::string::npos) return {};
  return {{close + 1, ""}};
}

Rewrites EntityAt(const std::string& in, size_t at) {
  Rewrites rewrites;
  if (in[at] != '&') return rewrites;
  for (const auto& [key, text] : kCommands) {
    if (in.compare(at, key.size(), key) == 0) rewrites.push_back({at + key.size(), text});
  }
  return rewrites;
}

// True when `out` is `in` with some runs rewritten as `at` allows, every other byte kept once.
// Bytes where no run starts are matched one by one; only where one does is a second way tried.
template <typename At>
bool ObtainedBy(const std::string& in, const std::string& out, At at) {
  std::set<std::pair<size_t, size_t>> tried;
  std::vector<std::pair<size_t, size_t>> todo = {{0, 0}};
  while (!todo.empty()) {
    auto [i, j] = todo.back();
    todo.pop_back();
    for (;;) {
      if (i == in.size()) {
        if (j == out.size()) return true;
        break;
      }
      const bool kept = j < out.size() && in[i] == out[j];
      const Rewrites rewrites = at(in, i);
      if (!rewrites.empty()) {
        if (!tried.insert({i, j}).second) break;
        for (const auto& [end, text] : rewrites) {
          if (out.compare(j, text.size(), text) == 0) todo.push_back({end, j + text.size()});
        }
      }
      if (!kept) break;
      ++i;
      ++j;
    }
  }
  return false;
}

bool TagsWithinAChunk(const std::string& line) {
  for (size_t open = line.find('<'); open != std::string::npos; open = line.find('<', open + 1)) {
    const size_t close = line.find('>', open + 1);
    if (close == std::string::npos) return true;
    if (close - open > 200) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  zorva::TestMachine machine;
  zorva::fuzz::BlankKeys blanks;
  zorva::TheMachine().keys = &blanks;
  LoadCommands();
  std::vector<size_t> cuts(input.ConsumeIntegralInRange<size_t>(0, 40));
  for (size_t& cut : cuts) cut = input.ConsumeIntegralInRange<size_t>(1, 220);
  std::string line = input.ConsumeRemainingBytesAsString();
  std::replace(line.begin(), line.end(), '\r', '\n');  // a line holds no carriage return

  const std::string stripped = ThroughChunks(HtmlPass::Kind::kTags, line, cuts);
  Check(ObtainedBy(line, stripped, TagAt));
  if (TagsWithinAChunk(line)) Check(stripped == ThroughChunks(HtmlPass::Kind::kTags, line, {line.size() + 1}));

  const std::string replaced = ThroughChunks(HtmlPass::Kind::kEntities, line, cuts);
  Check(ObtainedBy(line, replaced, EntityAt));
  std::string whole = line;
  size_t open_pos = 0;
  zorva::ReplaceEntities(whole, open_pos);
  Check(replaced == whole);
  zorva::TheMachine().keys = &machine.keys;
  return 0;
}
