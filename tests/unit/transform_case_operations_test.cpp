// Menu keys '1'-'5' over texts in memory, and each once from the menu on a file.
#include "transform/case_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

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
  for (const Case& c : cases) EXPECT_EQ(Filtered(c.before, FilterOf(c.key)), c.after) << c.key << ": " << c.before;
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

// Texts dense in line ends of every kind (lone carriage returns and line feeds, empty lines) and
// long enough to cross the reader's buffer several times, so that spans and blocks end anywhere.
TEST(CaseOperations, CapitalsAfterSentenceEndsAgreeWithTheRuleOnChunks) {
  for (const bool line_feeds : {false, true}) {
    const TextForm form = line_feeds ? testing::kLfForm : kDosForm;
    const std::string alphabet = line_feeds ? "aaaaaB  .\n\n\x82x" : "aaaaaB  .\r\n\r\n\x82x";
    for (const size_t size : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{5000}, 3 * TextReader::kBufferSize + 7}) {
      for (uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        std::string text(size, ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        const std::string fast = testing::FilteredInForm(text, form, CapitalizeSentences);
        const std::string by_chunks = testing::FilteredInForm(text, form, SentenceCapitalsByChunks);
        // The first difference, not a diff of texts this long.
        const size_t differs = std::mismatch(fast.begin(), fast.end(), by_chunks.begin(), by_chunks.end()).first - fast.begin();
        EXPECT_EQ(differs, by_chunks.size()) << (line_feeds ? "LF " : "DOS ") << size << " seed " << seed;
      }
    }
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
