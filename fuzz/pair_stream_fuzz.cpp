// Feeds the pair stream a text of several lines in pieces of arbitrary sizes, asking for what is
// final at arbitrary moments, and checks that it gives exactly what the pairs give applied one
// after the other to the whole text: no byte lost, repeated or moved, and no occurrence missed
// or invented where a piece was cut. The same lines closed by carriage return and line feed go
// through the passes that search for several pairs at once, which must give the same lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "transform/pair_passes.h"
#include "transform/replace_pairs.h"
#include "fuzz_scratch.h"

namespace {

using zorva::ReplacementPair;
using zorva::fuzz::Check;

// A small alphabet, so that search strings meet the text often.
std::string Word(FuzzedDataProvider& input, size_t longest) {
  std::string word(input.ConsumeIntegralInRange<size_t>(0, longest), ' ');
  for (char& c : word) c = "ab _\n\x82"[input.ConsumeIntegralInRange<int>(0, 5)];
  return word;
}

// Each pair replaces every occurrence left to right; what it inserts is not searched again.
std::string Reference(std::string text, const std::vector<ReplacementPair>& pairs) {
  for (const ReplacementPair& pair : pairs) {
    if (pair.From.empty()) continue;
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(pair.From); at != std::string::npos; at = text.find(pair.From, from)) {
      out.append(text, from, at - from);
      out += pair.To;
      from = at + pair.From.size();
    }
    out.append(text, from);
    text.swap(out);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<ReplacementPair> pairs(input.ConsumeIntegralInRange<size_t>(0, 5));
  for (ReplacementPair& pair : pairs) pair = {Word(input, 6), Word(input, 8)};
  // Lines of the small alphabet, each closed by a carriage return as the operation closes them.
  std::vector<std::string> lines(input.ConsumeIntegralInRange<size_t>(0, 12));
  std::string text;
  for (std::string& line : lines) text += (line = Word(input, 300)) + '\r';

  zorva::PairStream stream(pairs);
  std::string result;
  size_t given = 0;
  while (given < text.size()) {
    const size_t piece = std::min(text.size() - given, input.ConsumeIntegralInRange<size_t>(1, 700));
    stream.Input().append(text, given, piece);
    given += piece;
    if (input.ConsumeBool()) result += stream.Run(false);
  }
  result += stream.Run(true);
  Check(result == Reference(text, pairs));

  std::string closed_lines, expected;
  for (const std::string& line : lines) {
    closed_lines += line + "\r\n";
    expected += Reference(line, pairs) + "\r\n";
  }
  zorva::PairPasses(pairs).Apply(closed_lines);
  Check(closed_lines == expected);
  return 0;
}
