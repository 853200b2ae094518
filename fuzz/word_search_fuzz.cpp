// Looks for a word in an arbitrary text under an arbitrary set of word characters, as 'P' does,
// and compares with every word of the text as NextWord gives it, compared after CapitalizeWord:
// the same lines in the same order, and the same number of words examined. The text may be put
// across the edge of the reader's first window, where the search carries a word from one window
// into the next.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/word_finder.h"
#include "analysis/word_scanner.h"
#include "analysis/word_search.h"
#include "platform/text.h"
#include "platform/text_reader.h"
#include "fuzz_scratch.h"

namespace {

using zorva::fuzz::Check;

struct Occurrences {
  std::vector<int64_t> lines;
  int64_t examined = 0;
  bool operator==(const Occurrences&) const = default;
};

Occurrences Scanned(const std::string& text, const zorva::CharSet& set, const zorva::Word& sought) {
  zorva::TextReader in;
  in.OpenBytes(text);
  zorva::WordScanner words(in, set);
  Occurrences found;
  for (zorva::ScannedWord w = words.NextWord(); !w.word.empty(); w = words.NextWord()) {
    ++found.examined;
    zorva::CapitalizeWord(w.word);
    if (!sought.empty() && w.word == sought) found.lines.push_back(w.line);
  }
  return found;
}

Occurrences Found(const std::string& text, const zorva::CharSet& set, const zorva::Word& sought) {
  zorva::TextReader in;
  in.OpenBytes(text);
  Occurrences found;
  found.examined = zorva::FindOccurrences(in, set, sought, [&found](int64_t line) { found.lines.push_back(line); });
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  zorva::CharSet set = input.ConsumeBool() ? zorva::CharSet::Range('a', 'z') : zorva::CharSet();
  if (input.ConsumeBool()) set |= zorva::CharSet::Range('A', 'Z');
  for (const uint8_t member : input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 8))) set.Add(member);
  const zorva::Word sought = zorva::SoughtWordOf(input.ConsumeRandomLengthString(30));
  const bool across_edge = input.ConsumeBool();
  const size_t before_edge = input.ConsumeIntegralInRange<size_t>(0, 40);
  std::string text = input.ConsumeRemainingBytesAsString();
  if (across_edge) text.insert(0, zorva::TextReader::kBufferSize - before_edge, ' ');
  Check(Found(text, set, sought) == Scanned(text, set, sought));
  return 0;
}
