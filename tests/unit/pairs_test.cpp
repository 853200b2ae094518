#include "transform/replace_pairs.h"
#include "transform/pair_passes.h"

#include <gtest/gtest.h>

#include <random>

#include "frame/line_operation.h"
#include "control/program_state.h"
#include "platform/byte_sinks.h"
#include "program_harness.h"
#include "text_forms.h"

namespace zorva {
namespace {

using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(SplitPair, CutsALineIntoTwoWords) {
  const std::string long_word(30, 'w');
  struct Case {
    std::string line, first, second;
  } cases[] = {
      {"ab x", "ab", "x"},
      {"a    b   c", "a", "b"},
      {"parola", "parola", ""},
      {"parola   ", "parola", ""},
      {"   x y", "", "x"},
      {"a\tb c", "a\tb", "c"},
      {"di_un di_una", "di_un", "di_una"},
      {long_word + " " + long_word, std::string(25, 'w'), std::string(25, 'w')},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string first = "old", second = "old";
    SplitPair(c.line, first, second);
    EXPECT_EQ(first, c.first) << c.line;
    EXPECT_EQ(second, c.second) << c.line;
  }
}

TEST(FindFrom, FindsExactBytesAtOrAfterThePosition) {
  EXPECT_EQ(FindFrom("abab", "ab", 0), 0u);
  EXPECT_EQ(FindFrom("abab", "ab", 1), 2u);
  EXPECT_EQ(FindFrom("abab", "ab", 3), std::string::npos);
  EXPECT_EQ(FindFrom("Casa", "casa", 0), std::string::npos);
  EXPECT_EQ(FindFrom("abab", "", 0), std::string::npos);
}

TEST(FindFrom, AgreesWithAPlainSearchOnLongTexts) {
  std::mt19937 random(1998);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 120, ' '), pattern(1 + random() % 7, ' ');
    for (char& c : text) c = "abc"[random() % 3];
    for (char& c : pattern) c = "abc"[random() % 3];
    for (size_t pos = 0; pos <= text.size(); ++pos) {
      ASSERT_EQ(FindFrom(text, pattern, pos), text.find(pattern, pos)) << text << " / " << pattern << " @" << pos;
    }
  }
}

std::vector<ReplacementPair> Pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<ReplacementPair> pairs;
  for (const auto& [from, to] : list) pairs.push_back({from, to});
  return pairs;
}

TEST(ReplaceAllPairs, AppliesEachPairInTurnLeftToRight) {
  struct Case {
    std::vector<ReplacementPair> pairs;
    std::string before, after;
  } cases[] = {
      {Pairs({{"ab", "x"}}), "abab", "xx"},
      {Pairs({{"ab", "x"}}), "aab", "ax"},
      {Pairs({{"a", "aa"}}), "banana", "baanaanaa"},  // an inserted text is not searched again
      {Pairs({{"a", "b"}, {"b", "c"}}), "ab", "cc"},  // a later pair sees what an earlier inserted
      {Pairs({{"b", "c"}, {"a", "b"}}), "ab", "bc"},
      {Pairs({{"casa", "CASA"}}), "Casa", "Casa"},
      {Pairs({{"parola", ""}}), "una parola, due parole", "una , due parole"},
      {Pairs({{"", "x"}}), "abc", "abc"},
  };
  for (Case& c : cases) {
    std::string text = c.before;
    ReplaceAllPairs(text, c.pairs);
    EXPECT_EQ(text, c.after) << c.before;
  }
}

// Lines through the stream in pieces of the given sizes (the last one takes the rest), each
// line closed by a carriage return as the operation gives them.
std::string ThroughStream(const std::vector<std::string>& lines, const std::vector<ReplacementPair>& pairs,
                          const std::vector<size_t>& cuts) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  PairStream stream(pairs);
  std::string out;
  size_t at = 0;
  for (size_t cut : cuts) {
    const std::string piece = text.substr(at, cut);
    at += piece.size();
    stream.Input() += piece;
    out += stream.Run(false);
  }
  stream.Input() += text.substr(at);
  return out += stream.Run(true);
}

std::string EachLineWhole(const std::vector<std::string>& lines, const std::vector<ReplacementPair>& pairs) {
  std::string out;
  for (std::string line : lines) {
    ReplaceAllPairs(line, pairs);
    out += line + "\r";
  }
  return out;
}

TEST(PairStream, AnOccurrenceAtAnyOffsetAroundACutIsReplaced) {
  const std::string from = "di un tempo lontano ormai";  // 25 bytes, the longest a pair holds
  const auto pairs = Pairs({{from.c_str(), "X"}});
  for (size_t at = kChunkBytes - from.size() - 2; at <= kChunkBytes + 2; ++at) {
    const std::vector<std::string> lines = {std::string(at, '.') + from + std::string(300, '.')};
    EXPECT_EQ(ThroughStream(lines, pairs, {kChunkBytes, kChunkBytes}),
              std::string(at, '.') + "X" + std::string(300, '.') + "\r")
        << at;
  }
}

// Words of a few bytes drawn from an alphabet, of a length between two bounds.
struct RandomWords {
  std::mt19937 random;
  std::string operator()(size_t shortest, size_t longest, std::string_view alphabet) {
    std::string w(std::uniform_int_distribution<size_t>(shortest, longest)(random), ' ');
    for (char& c : w) c = alphabet[random() % alphabet.size()];
    return w;
  }
};

// Whatever the pairs, interacting ones included, and wherever the text is cut, each line comes
// out as the whole line would: every byte once, in order, every occurrence found, none across
// two lines.
TEST(PairStream, GivesEachLineWhatTheWholeLineGives) {
  RandomWords word{std::mt19937(1998)};
  std::mt19937& random = word.random;
  for (int round = 0; round < 300; ++round) {
    std::vector<ReplacementPair> pairs(1 + random() % 10);
    for (ReplacementPair& pair : pairs) pair = {word(0, 5, "ab c\n"), word(0, 8, "ab c\n")};
    std::vector<std::string> lines(random() % 6);
    for (std::string& line : lines) line = word(0, 1500, "ab c\n");
    std::vector<size_t> cuts(random() % 12);
    for (size_t& cut : cuts) cut = random() % 700;
    ASSERT_EQ(ThroughStream(lines, pairs, cuts), EachLineWhole(lines, pairs)) << "round " << round;
  }
}

TEST(PairsInteract, TellsWhenALaterPairCouldMeetWhatAnEarlierOneChanged) {
  struct Case {
    ReplacementPair earlier, later;
    bool interact;
  } cases[] = {
      {{"a", "b"}, {"b", "c"}, true},            // the inserted text holds the later string
      {{"del", "dello"}, {"lo", "x"}, true},
      {{"ab", "xy"}, {"yz", "q"}, true},         // the later string starts in the inserted text
      {{"ab", "xy"}, {"wx", "q"}, true},         // ... or ends in it
      {{" e ", " ed "}, {"che ", ""}, true},
      {{"che", ""}, {"testo", "x"}, true},       // a deletion joins the bytes around it
      {{"che", ""}, {"e", "x"}, false},          // one byte cannot lie across the join
      {{"la", "LA"}, {"il", "lo"}, false},
      {{"casa", "dimora"}, {"sole", "Sole"}, false},
      {{"", "x"}, {"x", "y"}, false},            // an empty search string never matches
      {{"x", "y"}, {"", "y"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PairsInteract(c.earlier, c.later), c.interact) << c.earlier.From << " -> " << c.earlier.To << " / " << c.later.From;
  }
}

TEST(PairPasses, PairsThatCannotActOnOneAnotherShareAScan) {
  EXPECT_EQ(PairPasses(Pairs({{"la", "LA"}, {"il", "lo"}, {"per", "PER"}})).PassCount(), 1u);
  EXPECT_EQ(PairPasses(Pairs({{"a", "b"}, {"c", "d"}, {"b", "e"}, {"f", "g"}})).PassCount(), 2u);
  EXPECT_EQ(PairPasses(Pairs({{"", "x"}})).PassCount(), 0u);
}

// A later string is found across the join a deletion leaves, across two joins near one another,
// and not beside a deletion where the text does not make it.
TEST(PairPasses, LaterStringsAreFoundAcrossTheJoinsOfDeletions) {
  const std::vector<ReplacementPair> pairs = Pairs({{"che ", ""}, {"testo", "X"}});
  const std::string filler(100, '.');
  for (const std::string line : {"tesche to", "tche esche to", "testo che ", "chetesto", "te che sto"}) {
    std::string text = filler + line + filler + "\r\n";
    std::string expected = filler + line + filler;
    ReplaceAllPairs(expected, pairs);
    PairPasses(pairs).Apply(text);
    EXPECT_EQ(text, expected + "\r\n") << line;
  }
}

// Strings that overlap at every start of long lines, in numbers no ordinary text reaches: each
// line still comes out as the pairs one after the other make it.
TEST(PairPasses, ThickOverlapsGiveWhatThePairsGive) {
  std::vector<ReplacementPair> thirty_two;  // all found at each start
  for (char c = 'A'; thirty_two.size() < 32; ++c) thirty_two.push_back({"aa", std::string(1, c)});
  struct Case {
    std::vector<ReplacementPair> pairs;
    std::string line;
  } cases[] = {
      {thirty_two, std::string(20001, 'a')},
      {Pairs({{"aa", "x"}, {"ab", "c"}}), std::string(3000, 'a') + "b" + std::string(3000, 'a')},
      {Pairs({{"ab", "x"}, {"ba", "y"}, {"\n", "z"}}), [] {
         std::string line;
         while (line.size() < 5000) line += "ab";
         return line + "\nba";
       }()},
  };
  for (Case& c : cases) {
    std::string text = c.line + "\r\n" + c.line + "\r\n\nx";
    std::string expected = c.line, last = "\nx";
    ReplaceAllPairs(expected, c.pairs);
    ReplaceAllPairs(last, c.pairs);
    PairPasses passes(c.pairs);
    EXPECT_EQ(passes.PassCount(), 1u);
    passes.Apply(text);
    EXPECT_EQ(text, expected + "\r\n" + expected + "\r\n" + last) << c.line.substr(0, 10);
  }
}

// Whatever the pairs, interacting and overlapping ones included, lines closed by carriage return
// and line feed come out as each line would one pair after the other; a line feed of a line end
// is never taken by a string that begins with one. Lines long and short, so that both the wide
// scan and the byte-by-byte one are crossed.
TEST(PairPasses, GiveWhatThePairsGiveOneAfterTheOther) {
  RandomWords word{std::mt19937(2024)};
  std::mt19937& random = word.random;
  for (int round = 0; round < 2000; ++round) {
    std::vector<ReplacementPair> pairs(1 + random() % 12);
    const std::string alphabet = round % 2 ? "ab\x82 c\n" : "abcdefgh";
    for (ReplacementPair& pair : pairs) pair = {word(0, 4, alphabet), word(0, 6, alphabet)};
    std::string text, expected;
    for (size_t lines = random() % 5; lines > 0; --lines) {
      std::string line = word(0, 400, alphabet);
      text += line + "\r\n";
      ReplaceAllPairs(line, pairs);
      expected += line + "\r\n";
    }
    if (random() % 2) {  // a last line left open
      std::string line = word(1, 100, alphabet);
      text += line;
      ReplaceAllPairs(line, pairs);
      expected += line;
    }
    PairPasses(pairs).Apply(text);
    ASSERT_EQ(text, expected) << "round " << round;
  }
}

// The last two scans searched at once: the later pairs' strings lie in what the earlier pairs
// insert (several times in one replacement, at its start or end, across two replacements), across
// the joins deletions leave, and in the text as it was; the lines, long enough for the wide scan,
// come out as the pairs one after the other make them.
TEST(PairPasses, LaterPairsFindWhatEarlierOnesMadeAndWhatWasThere) {
  RandomWords word{std::mt19937(7031)};
  std::mt19937& random = word.random;
  for (int round = 0; round < 1500; ++round) {
    std::vector<ReplacementPair> pairs;
    for (size_t n = 1 + random() % 4; n > 0; --n) pairs.push_back({word(1, 4, "abcd"), word(0, 9, "xyab")});
    for (size_t n = 1 + random() % 3; n > 0; --n) {
      const std::string& made = pairs[random() % pairs.size()].To;
      const size_t at = made.empty() ? 0 : random() % made.size();
      std::string from = made.substr(at, 1 + random() % 4) + word(0, 2, "xyabcd");
      pairs.push_back({from, word(0, 5, "xyzq")});
    }
    std::string text, expected;
    for (size_t lines = 1 + random() % 4; lines > 0; --lines) {
      std::string line = word(0, 700, "abcdxy");
      text += line + "\r\n";
      ReplaceAllPairs(line, pairs);
      expected += line + "\r\n";
    }
    PairPasses(pairs).Apply(text);
    ASSERT_EQ(text, expected) << "round " << round;
  }
}

// What the pairs make of a DOS text read from a file: each line (a carriage return ends it, a line
// feed right after belongs to the line end, 0x1A ends the text) as the pairs one after the other
// make it, closed by carriage return and line feed.
std::string EachDosLineThroughThePairs(std::string_view text, const std::vector<ReplacementPair>& pairs) {
  text = text.substr(0, text.find('\x1A'));
  std::string out;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\r', start), text.size());
    std::string line(text.substr(start, end - start));
    ReplaceAllPairs(line, pairs);
    out += line + "\r\n";
    start = end + 1 + (end + 1 < text.size() && text[end + 1] == '\n' ? 1 : 0);
  }
  return out;
}

// Texts of several read buffers made of the pairs' own words, so that occurrences crowd every
// stretch of it: short and empty lines (so many in some that line ends meet every cut of the text), lines longer than a read buffer, lone carriage returns
// and line feeds, sometimes a 0x1A near the end; pairs that grow, shrink or delete their words,
// that act on one another (several scans), overlap, begin with a line feed or are 25 bytes long.
// Every line comes out as the pairs one after the other make it, and every form of the text gets
// what its DOS text gets.
TEST(ReplacePairs, EveryLineOfALongTextGetsWhatThePairsGiveIt) {
  const std::string longest(kPairWordBytes, 'z');
  const std::vector<std::vector<ReplacementPair>> pair_lists = {
      Pairs({{"la", "LA"}, {"casa", "dimora"}, {"del", "dello"}, {" e ", " ed "}, {"il", "lo"}, {"sole", "Sole"},
             {"per", "PER"}, {"di un", "di una"}, {"che", ""}, {"testo", "testo scritto"}}),
      Pairs({{"aa", "b"}, {"ab", "a"}, {"ba", "aab"}, {"b", "bb"}, {"a a", ""}}),
      {{"\nla", "X"}, {"a\nc", "\n"}, {longest, "y"}, {"z", longest}, {"la", std::string(25, 'q')}},
  };
  const std::vector<std::string> words = {"la", "casa", "del", "e", "il", "sole", "per", "di", "un", "che", "testo",
                                          "a", "b", "aab", "zzzz", longest, "c", "\x82\x85"};
  std::mt19937 random(2026);
  for (const std::vector<ReplacementPair>& pairs : pair_lists) {
    for (int round = 0; round < 6; ++round) {
      const size_t size = TextReader::kBufferSize * (1 + round % 3) + random() % 70000 - 35000;
      std::string text;
      const bool plain_line_ends = round % 2 == 0;  // only carriage return and line feed, for the other forms
      const unsigned line_ends = round % 3 == 2 ? 45 : 12;  // in a hundred pieces: some texts of short lines
      while (text.size() < size) {
        const unsigned pick = random() % 100;
        if (pick < line_ends) {
          text += "\r\n";
        } else if (pick < line_ends + 2 && !plain_line_ends) {
          text += random() % 2 ? "\r" : "\n";
        } else {
          text += words[random() % words.size()];
          text += pick % 3 ? " " : "";
        }
      }
      if (round % 3 == 0) {  // a line longer than a read buffer, after some line end
        const size_t line_start = text.find('\n', random() % text.size()) + 1;
        text.insert(line_start, std::string(TextReader::kBufferSize + random() % 1000, "ab "[random() % 3]) + "\r\n");
      }
      if (!plain_line_ends && round % 3 == 1) text.insert(text.size() - random() % 500, "\x1A");
      SCOPED_TRACE("round " + std::to_string(round) + " of pairs " + pairs[0].From);
      const auto replace = [&pairs](TextReader& in, TextWriter& out) { ReplacePairs(in, out, pairs); };
      ASSERT_EQ(testing::FilteredInForm(text, kDosForm, replace), EachDosLineThroughThePairs(text, pairs));
      if (plain_line_ends) testing::ExpectSameInEveryForm(text, replace);
    }
  }
}

class PairFileRun : public ::testing::Test {
 protected:
  // 'F' on t.txt with the keys typed at the question; returns the new content.
  std::string Replace(const std::string& content, const std::string& answer) {
    WriteFile("t.txt", content);
    testing::SetOldStamp("t.txt");
    EXPECT_EQ(program.Run({"t.txt"}, "F" + answer + "\r \x1bS", dir.path() + "/"), 0);
    EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
    EXPECT_TRUE(PairList.empty());
    return ReadFile("t.txt");
  }
  TempDir dir;
  ProgramHarness program;
};

TEST_F(PairFileRun, ThePairFileRulesApplyToTheFile) {
  struct Case {
    std::string pairs, before, after;
  } cases[] = {
      {"di_un di_una\r\nparola\r\n\r\n   x y\r\na\tb c\r\nvia  strada  ignorato\r\n",
       "di un tempo, parola x\r\na\tb a b\r\nvia\r\n", "di una tempo,  x\r\nc a b\r\nstrada\r\n"},
      {"", "a\r\nb", "a\r\nb\r\n"},  // no pair: the file is written as it was read
      // A lone carriage return ends a line, a lone line feed is a byte of it; a string never
      // takes the line feed of a line end.
      {"b B\r\nc\nd CD\r\n\nx Y\r\n", "a\rb\r\nc\nd\r\n\nx\r\nd\r\nx",
       "a\r\nB\r\nCD\r\nY\r\nd\r\nx\r\n"},
      {"\r\n\r\n", "a b\r\n", "a b\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile("p.sos", c.pairs);
    EXPECT_EQ(Replace(c.before, "p.sos"), c.after) << c.pairs;
  }
}

TEST_F(PairFileRun, TheProposedNameIsTheSampleBesideTheProgram) {
  WriteFile("ZORVA.SOS", "perche' perch\x82\r\n");
  EXPECT_EQ(Replace("perche' no\r\n", ""), "perch\x82 no\r\n");
}

TEST_F(PairFileRun, ALongLineIsReplacedAcrossChunksAndGrowsWithoutLoss) {
  WriteFile("p.sos", "di_un DI_UN\r\n# " + std::string(25, '#') + "\r\n");
  const std::string head(218, 'x');
  const std::string line = head + "di un" + std::string(300, '#') + "fine";
  EXPECT_EQ(Replace(line + "\r\nbreve\r\n", "p.sos"),
            head + "DI UN" + std::string(300 * 25, '#') + "fine\r\nbreve\r\n");
}

// A line far longer than the pieces lines are gathered in, among short ones, with pairs that act
// on one another: every line as the pairs make it of the whole line.
TEST_F(PairFileRun, ALineLongerThanAPieceComesOutAsTheWholeLineGives) {
  WriteFile("p.sos", "ab b\r\nbb a\r\nba abc\r\n");
  std::mt19937 random(7);
  std::vector<std::string> lines = {"abba", std::string(300 * 1024, ' '), "babab", ""};
  for (char& c : lines[1]) c = "ab"[random() % 2];
  std::string content, expected;
  const std::vector<ReplacementPair> pairs = Pairs({{"ab", "b"}, {"bb", "a"}, {"ba", "abc"}});
  for (std::string line : lines) {
    content += line + "\r\n";
    ReplaceAllPairs(line, pairs);
    expected += line + "\r\n";
  }
  EXPECT_EQ(Replace(content, "p.sos"), expected);
}

TEST_F(PairFileRun, AMissingPairFileIsNamedAndTheFileKeepsItsContent) {
  WriteFile("t.txt", "abc\r\n");
  testing::SetOldStamp("t.txt");
  EXPECT_EQ(program.Run({"t.txt"}, "Fnessuno.sos\r"), 3);  // the keys end at the warning's pause
  EXPECT_NE(program.AllRows().find("ATTENZIONE: Non Trovo il File \"nessuno.sos\""), std::string::npos)
      << program.AllRows();
  EXPECT_EQ(ReadFile("t.txt"), "abc\r\n");
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
}

TEST_F(PairFileRun, AGlobalRunAsksOnceAndReadsThePairFileForEveryFile) {
  WriteFile("a.txt", "uno\r\n");
  WriteFile("b.txt", "uno due\r\n");
  WriteFile("p.sos", "uno 1\r\n");
  EXPECT_EQ(program.Run({"*.txt", "/G"}, "Fp.sos\r \x1bS"), 0);
  EXPECT_EQ(ReadFile("a.txt"), "1\r\n");
  EXPECT_EQ(ReadFile("b.txt"), "1 due\r\n");
}

}  // namespace
}  // namespace zorva
