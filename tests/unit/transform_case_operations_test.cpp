// Menu keys '1'-'5' over texts in memory, and each once from the menu on a file.
#include "transform/case_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filter_run.h"
#include "text_forms.h"
#include "frame/line_operation.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::Filtered;
using testing::TempDir;

TextFilter FilterOf(const std::string& key) {
  switch (key[0]) {
    case '1': return LowerCase;
    case '2': return UpperCase;
    case '3': return CapitalizeLineStarts;
    case '4': return DeleteEmptyLines;
    default: return CapitalizeSentences;
  }
}

TEST(CaseOperations, ChangeTheTextByTheirRules) {
  const std::string filler(219, ' ');
  struct Case {
    const char* key;
    std::string before, after;
  } cases[] = {
      {"1", "PERCH\x90 Ciao\r\n", "perch\x90 ciao\r\n"},
      {"2", "perch\x82 ciao", "PERCH\x82 CIAO\r\n"},
      {"2", "123,.;\r\n", "123,.;\r\n"},
      {"3", "   1) elenco\r\n\x8A vero\r\nEcco\r\n", "   1) Elenco\r\n\x8A Vero\r\nEcco\r\n"},
      {"3", filler + "1x\r\n", filler + "1x\r\n"},
      // Lines that the reader's buffer cuts: at the line feed of a line end, and long before
      // the first letter.
      {"3", std::string(TextReader::kBufferSize - 1, '1') + "\r\n" + std::string(219, '1') + "a\r\n",
       std::string(TextReader::kBufferSize - 1, '1') + "\r\n" + std::string(219, '1') + "A\r\n"},
      {"3", std::string(TextReader::kBufferSize + 9, '1') + "a\r\n", std::string(TextReader::kBufferSize + 9, '1') + "a\r\n"},
      {"4", "a\r\n\r\n\r\nb\r\n   \r\n", "a\r\nb\r\n   \r\n"},
      {"4", "\r\n\r\n", ""},
      {"5", "fine. inizio! altro? ecco\r\n", "Fine. Inizio! Altro? Ecco\r\n"},
      {"5", "circa 3.5 metri\r\n", "Circa 3.5 Metri\r\n"},
      {"5", "fine.\r\nnuova\r\n", "Fine.\r\nNuova\r\n"},
      {"5", "fine\r\nnuova\r\n", "Fine\r\nnuova\r\n"},
      {"5", "a\r\n\r\nb\r\n", "A\r\n\r\nB\r\n"},
      {"5", "Fine. \x8A vero\r\n", "Fine. \x8A Vero\r\n"},
      // An empty line whose line end starts a block of 64 bytes, the line end before it ending the
      // block before.
      {"5", std::string(62, 'a') + "\r\n\r\nx\r\n", "A" + std::string(61, 'a') + "\r\n\r\nX\r\n"},
      {"5", "A" + std::string(218, 'x') + ".y\r\n", "A" + std::string(218, 'x') + ".Y\r\n"},
  };
  for (const Case& c : cases) EXPECT_TRUE(Filtered(c.before, FilterOf(c.key)) == c.after) << c.key << ": " << c.before.substr(0, 60);
}

// Capitals after sentence ends as a rule on the chunks of each line: a capital falls due at a
// sentence end and at an empty line, and goes to the next letter.
void SentenceCapitalsByChunks(TextReader& in, TextWriter& out) {
  bool capital_due = true;
  bool previous_ended = true;
  FilterByChunks(in, out, [&](std::string& chunk, bool line_ended) {
    for (char& c : chunk) {
      if (c == '.' || c == '!' || c == '?') {
        capital_due = true;
      } else if (capital_due && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) {
        c = UpperAsciiChar(c);
        capital_due = false;
      }
    }
    if (chunk.empty() && previous_ended) capital_due = true;
    previous_ended = line_ended;
    return true;
  });
}

// The capital at a line start as a rule on the first chunk of each line.
void LineStartCapitalsByChunks(TextReader& in, TextWriter& out) {
  bool at_line_start = true;
  FilterByChunks(in, out, [&](std::string& chunk, bool line_ended) {
    if (!chunk.empty() && at_line_start) {
      size_t i = 0;
      while (i + 1 < chunk.size() && !((chunk[i] | 0x20) >= 'a' && (chunk[i] | 0x20) <= 'z')) ++i;
      chunk[i] = UpperAsciiChar(chunk[i]);
    }
    at_line_start = line_ended;
    return true;
  });
}

// The empty lines dropped as a rule on chunks: an empty chunk after a line end.
void EmptyLinesByChunks(TextReader& in, TextWriter& out) {
  EmptyLineFilter rule;
  ForEachChunk(in, [&rule, &out](std::string_view chunk, bool line_ended) {
    if (rule.Keep(chunk, line_ended)) WriteChunk(out, chunk, line_ended);
  });
}

// A text of `size` bytes or a few more, of pieces drawn from `pieces`.
std::string TextOfPieces(uint32_t seed, size_t size, const std::vector<std::string>& pieces) {
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < size) text += pieces[rng() % pieces.size()];
  return text;
}

// The fast rule against the rule on chunks, on texts long enough to cross the reader's buffer
// several times, so that spans and blocks end anywhere: texts dense in line ends of every kind
// (lone carriage returns and line feeds, empty lines), and texts of long lines with few letters,
// whose first letter falls on either side of the 220th character; in each form.
void ExpectSameAsByChunks(const testing::FormFilter& fast, const testing::FormFilter& by_chunks) {
  const std::vector<std::string> dense = {"a", "a", "a", "B", " ", " ", ".", "\r", "\n", "\r\n", "\x82", "x",
                                          "z", "Z", "@", "[", "`", "{"};  // the letters' bounds, and the bytes beside them
  std::vector<std::string> sparse_pieces(300, "1");
  sparse_pieces.insert(sparse_pieces.end(), {"a", "\r\n", ".", " ", "\x82", "\x8A\x8A"});
  const std::vector<std::string>& sparse = sparse_pieces;
  for (const TextForm& form : {kDosForm, testing::kLfForm, testing::kUtf8Form, testing::kUtf8LfForm}) {
    for (const std::vector<std::string>* pieces : {&dense, &sparse}) {
      for (const size_t size : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{5000}, 3 * TextReader::kBufferSize + 7}) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
          std::string text = TextOfPieces(seed, size, *pieces);
          if (form.line_ends == LineEnds::kLineFeed) std::erase(text, '\r');
          if (form.IsUtf8()) text = testing::InForm(text, TextForm{LineEnds::kCarriageReturn, Encoding::kUtf8});
          const std::string fast_result = testing::FilteredInForm(text, form, fast);
          const std::string chunks_result = testing::FilteredInForm(text, form, by_chunks);
          // The first difference, not a diff of texts this long.
          const size_t differs = std::mismatch(fast_result.begin(), fast_result.end(), chunks_result.begin(), chunks_result.end()).first -
                                 fast_result.begin();
          EXPECT_EQ(differs, chunks_result.size()) << testing::FormName(form) << " " << size << " seed " << seed;
        }
      }
    }
  }
}

// By each width of vectors the processor has.
TEST(CaseOperations, CapitalsAfterSentenceEndsAgreeWithTheRuleOnChunks) {
  for (const MaskVectors vectors : {MaskVectors::k16, MaskVectors::k64}) {
    if (!MaskVectorsAvailable(vectors)) continue;
    SCOPED_TRACE(static_cast<int>(vectors));
    ExpectSameAsByChunks([vectors](TextReader& in, TextWriter& out) { CapitalizeSentencesWith(vectors, in, out); },
                         SentenceCapitalsByChunks);
  }
}

TEST(CaseOperations, EmptyLinesGoAsByTheRuleOnChunks) { ExpectSameAsByChunks(DeleteEmptyLines, EmptyLinesByChunks); }

TEST(CaseOperations, CapitalsAtLineStartsAgreeWithTheRuleOnChunks) {
  for (const MaskVectors vectors : {MaskVectors::k16, MaskVectors::k64}) {
    if (!MaskVectorsAvailable(vectors)) continue;
    SCOPED_TRACE(static_cast<int>(vectors));
    ExpectSameAsByChunks([vectors](TextReader& in, TextWriter& out) { CapitalizeLineStartsWith(vectors, in, out); },
                         LineStartCapitalsByChunks);
  }
}

TEST(CaseOperations, RunFromTheMenuOnTheFile) {
  TempDir dir;
  const std::string text = "uNa riga. due\r\n\r\nTre\r\n";
  for (const char* key : {"1", "2", "3", "4", "5"}) {
    EXPECT_EQ(testing::AfterKeys(text, key), Filtered(text, FilterOf(key))) << key;
  }
}

}  // namespace
}  // namespace zorva
