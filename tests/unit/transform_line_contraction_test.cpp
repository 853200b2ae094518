#include "transform/line_contraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "filter_run.h"
#include "line_join_model.h"
#include "text_forms.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::AfterKeys;
using testing::Filtered;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Case {
  const char* keys;  // the method and the answer on spaces, as typed
  std::string before, after;
};

void ExpectJoins(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const ContractionSettings settings{static_cast<uint8_t>(c.keys[0]), c.keys[1] == 'S'};
    EXPECT_EQ(Filtered(c.before, [&](TextReader& in, TextWriter& out) { ContractLines(in, out, settings); }), c.after)
        << c.keys << ": " << c.before.substr(0, 60);
  }
}

TEST(ContractLines, RunsFromTheMenuOnTheFile) {
  TempDir dir;
  EXPECT_EQ(AfterKeys("Una\r\nfrase. Poi\r\n", "O1N"), "Una frase.\r\nPoi ");
  EXPECT_EQ(AfterKeys("a  \r\nb\r\n\r\nc\r\n", "O2S"), "a  b \r\nc ");
}

TEST(ContractLines, MethodOneMakesEachSentenceALine) {
  TempDir dir;
  ExpectJoins({
      {"1N", "Questa \x8A una\r\nfrase. Questa\r\npure! Fine\r\n",
       "Questa \x8A una frase.\r\nQuesta pure!\r\nFine "},
      {"1N", "Davvero?! S\x8D.\r\n", "Davvero?!\r\nS\x8D.\r\n"},
      {"1N", "3.5 metri\r\n", "3.\r\n5 metri "},
      {"1N", "a.\r\n\r\nb.\r\n", "a.\r\nb.\r\n"},
      {"1S", "uno   \r\ndue.\r\n", "uno   due.\r\n"},
      {"1N", "uno   \r\ndue.\r\n", "uno due.\r\n"},
      {"1N", "a .  b\r\n", "a .\r\nb "},
      // The last byte of a line is never skipped after a sentence end; kept only with spaces kept.
      {"1N", "fine.  \r\ndopo\r\n", "fine.\r\ndopo "},
      {"1S", "fine.  \r\ndopo\r\n", "fine.\r\n dopo "},
      {"1N", "   \r\n", ""},
      {"1S", "   \r\n", "   "},
  });
}

TEST(ContractLines, MethodOneSeesALongLineWhole) {
  TempDir dir;
  const std::string x218(218, 'x'), x219(219, 'x');
  ExpectJoins({
      // A space at byte 220 stays a space between words.
      {"1N", x219 + " yy\r\nz.\r\n", x219 + " yy z.\r\n"},
      // Trailing spaces across byte 220 all go.
      {"1N", x218 + "     \r\nb.\r\n", x218 + " b.\r\n"},
      {"1S", x218 + "     \r\nb.\r\n", x218 + "     b.\r\n"},
      // A run of sentence ends, or the spaces after it, cut at byte 220.
      {"1N", x219 + "?! dopo\r\n", x219 + "?!\r\ndopo "},
      {"1N", x218 + ".  dopo\r\n", x218 + ".\r\ndopo "},
      {"1N", x219 + ".\r\n", x219 + ".\r\n"},
  });
}

TEST(ContractLines, MethodTwoMakesEachParagraphALine) {
  TempDir dir;
  const std::string x220(220, 'x');
  ExpectJoins({
      {"2N", "a b\r\nc\r\n\r\nd\r\ne\r\n", "a b c \r\nd e "},
      {"2N", "a\r\n\r\n\r\nb\r\n", "a \r\n\r\nb "},
      {"2N", "\r\na\r\n", "\r\na "},
      {"2N", "a\r\n   \r\nb\r\n", "a b "},
      {"2N", "a   \r\nb\r\n", "a b "},
      {"2S", "a   \r\nb\r\n", "a   b "},  // kept spaces stand for the joining space
      {"2N", x220 + "   \r\nb\r\n", x220 + " b "},
      {"2N", x220 + "y\r\n", x220 + "y "},
  });
}

// Texts dense in sentence ends, spaces and line ends of every kind, long enough to cross the
// reader's buffer several times, so that lines are cut by its end in every way. In the prose
// texts a line seldom ends in a space or with a lone carriage return, and most lines end with
// their sentence, as in most texts, so that whole runs of lines are joined 64 bytes at a time.
TEST(ContractLines, BothMethodsJoinEachLineOnItsOwn) {
  for (const bool line_feeds : {false, true}) {
    const TextForm form = line_feeds ? testing::kLfForm : kDosForm;
    const std::string dense = line_feeds ? "aaaB   .!?\n\x82" : "aaaB   .!?\r\n\r\x82";
    for (const bool prose : {false, true}) {
      for (const size_t size : {size_t{300}, 3 * TextReader::kBufferSize + 5}) {
        for (uint32_t seed = 1; seed <= 2; ++seed) {
          std::mt19937 rng(seed);
          std::string text;
          while (text.size() < size) {
            const char c = prose ? "aaaaaaaaaaaaB    .,?|"[rng() % 21] : dense[rng() % dense.size()];
            if (c != '|') {
              text += c;
              continue;
            }
            const uint32_t last = rng() % 8;  // mostly a sentence end, now and then a space
            if (!text.empty() && text.back() != '\n' && last < 6) text.back() = last < 5 ? '.' : 'a';
            text += line_feeds ? "\n" : last == 7 ? "\r" : "\r\n";
          }
          for (const char method : {'1', '2'}) {
            for (const bool keep_spaces : {false, true}) {
              const std::string expected = testing::JoinedByModel(text, form, method, keep_spaces);
              const ContractionSettings settings{static_cast<uint8_t>(method), keep_spaces};
              for (const MaskVectors vectors : {MaskVectors::k16, MaskVectors::k64}) {
                const std::string joined = testing::FilteredInForm(text, form, [&](TextReader& in, TextWriter& out) {
                  ContractLinesWith(vectors, in, out, settings);
                });
                // The first difference, not a diff of texts this long.
                const auto differing = std::mismatch(joined.begin(), joined.end(), expected.begin(), expected.end());
                const auto differs = static_cast<size_t>(differing.second - expected.begin());
                EXPECT_EQ(differs, expected.size())
                    << (line_feeds ? "LF " : "DOS ") << (prose ? "prose " : "") << size << " seed " << seed
                    << " method " << method << (keep_spaces ? " S" : " N") << " vectors " << static_cast<int>(vectors);
              }
            }
          }
        }
      }
    }
  }
}

TEST(ContractLines, CancellingLeavesEveryFileOfTheRunUntouched) {
  TempDir dir;
  WriteFile("a.txt", "uno\r\ndue\r\n");
  WriteFile("b.txt", "tre\r\nquattro\r\n");
  for (const char* cancel : {"0", "\x1b"}) {
    ProgramHarness program;
    EXPECT_EQ(program.Run({"*.txt", "/G"}, std::string("O") + cancel + " \x1bS"), 0);
    EXPECT_EQ(ReadFile("a.txt"), "uno\r\ndue\r\n");
    EXPECT_EQ(ReadFile("b.txt"), "tre\r\nquattro\r\n");
  }
  // The next choice of 'O' asks again.
  ProgramHarness program;
  EXPECT_EQ(program.Run({"*.txt", "/G"}, "O0 O2N \x1bS"), 0);
  EXPECT_EQ(ReadFile("a.txt"), "uno due ");
  EXPECT_EQ(ReadFile("b.txt"), "tre quattro ");
}

TEST(ContractLines, AsksForTheMethodIgnoringOtherKeys) {
  TempDir dir;
  WriteFile("t.txt", "a\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"},
                        "Ox9\x34"
                        "1"),
            3);  // stopped at the question on spaces
  EXPECT_EQ(program.Row(21), "Scegli il metodo di contrazione delle righe da utilizzare:");
  EXPECT_EQ(program.Row(22), "  [1] Unione righe fino a carattere di punteggiatura");
  EXPECT_EQ(program.Row(23), "  [2] Unione righe fino a una riga vuota");
  EXPECT_EQ(program.Row(24), "  >> 1");
  EXPECT_EQ(program.Row(25), "Vanno preservati i caratteri \"spazio\" nell'unione di due righe?  [S/N]?");
}

}  // namespace
}  // namespace zorva
