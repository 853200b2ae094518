/*
 * Checks how bytes are sorted into sets and how a text is cut into words, from the scanner down to
 * the bit masks, and then the console dialogue that lets the user build a set. The scanning tests
 * feed a string through a TextReader and a WordScanner until an empty word comes back, and compare
 * the words and line numbers with a written list. The mask test compares ByteClassifier with plain
 * set lookups on random bytes. The dialogue tests queue the keys first, because DefineValidSet
 * takes its answers from them, and then read the resulting set and the screen rows.
 */
#include "analysis/char_sets.h"
#include "analysis/word_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/prompts.h"
#include "console_fixture.h"
#include "screen_text.h"

namespace zorva {
namespace {

// The defaulted comparison lets a whole vector of results be checked at once, so a wrong word, a
// wrong line and a missing or extra word all fail the same way.
struct Found {
  std::string word;
  int64_t line;
  bool operator==(const Found&) const = default;
};
// Lets the test library print a mismatch as uno@1.
std::ostream& operator<<(std::ostream& out, const Found& f) { return out << f.word << "@" << f.line; }

// Every word of a text as NextWord gives it.
std::vector<Found> Words(const std::string& content, const CharSet& set) {
  TextReader text;
  text.OpenBytes(content);
  std::vector<Found> words;
  WordScanner scanner(text, set);
  // An empty word is the end signal, so it is not stored. The word is copied into a string because
  // w is overwritten by the next call.
  for (ScannedWord w = scanner.NextWord(); !w.word.empty(); w = scanner.NextWord()) {
    words.push_back({std::string(w.word.View()), w.line});
  }
  return words;
}

// The first set is taken by value: |= changes that copy, and shared sets such as UpperLetters stay
// as they were for the other tests.
CharSet Joined(CharSet a, const CharSet& b) { return a |= b; }

TEST(NextWord, SplitsRunsOfMembersAndNumbersTheirLines) {
  const CharSet letters = Joined(UpperLetters, LowerLetters);
  const CharSet with_joiners = Joined(letters, WordJoiners);
  const std::string thirty = "abcdefghijklmnopqrstuvwxyzABCD";
  struct Case {
    std::string name, content;
    CharSet set;
    std::vector<Found> expected;
  } cases[] = {
      {"30 letters give their first 25", thirty + " dopo", letters,
       {{thirty.substr(0, 25), 1}, {"dopo", 1}}},
      {"no line end after the last word", "uno due", letters, {{"uno", 1}, {"due", 1}}},
      {"a word before CR LF keeps its line", "uno\r\ndue", letters, {{"uno", 1}, {"due", 2}}},
      {"blank lines are counted", "\r\n\r\ntre", letters, {{"tre", 3}}},
      {"apostrophe separates without joiners", "l'altro", letters, {{"l", 1}, {"altro", 1}}},
      {"apostrophe joins with joiners", "l'altro", with_joiners, {{"l'altro", 1}}},
      {"0x1A ends the text", "uno\x1A" "due", letters, {{"uno", 1}}},
      {"a lone LF is a separator, no line", "uno\ndue\rtre", letters, {{"uno", 1}, {"due", 1}, {"tre", 2}}},
      {"an empty set finds nothing", "uno due\r\n", CharSet(), {}},
      {"a space member joins words, cut at 25", "tante parole tutte in fila\r\nx",
       Joined(letters, SpaceOnly), {{"tante parole tutte in fil", 1}, {"x", 2}}},
      {"a run of 150 letters is one word", "\r\n" + std::string(150, 'a') + "\r\nb", letters,
       {{std::string(25, 'a'), 2}, {"b", 3}}},
      {"a carriage return as a member", "a\rb c", Joined(letters, CharSet{'\r'}), {{"a\rb", 1}, {"c", 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.content, c.set), c.expected) << c.name;
}

TEST(NextWord, LeavesLineCountOnTheNextLineAfterAWordEndingItsLine) {
  TextReader text;
  text.OpenBytes("uno\r\ndue");
  WordScanner scanner(text, LowerLetters);
  // The scanner has already passed the line end when it returns the word, so the word's own line
  // must be used: LineCount() is one ahead here.
  EXPECT_EQ(scanner.NextWord().line, 1);
  EXPECT_EQ(scanner.LineCount(), 2);
}

// The reader hands the scanner its buffer a window at a time: words, lines and the end mark must
// come out the same across a refill.
TEST(NextWord, WorksAcrossTheReadersBufferBoundary) {
  const size_t boundary = TextReader::kBufferSize;
  std::string content(boundary - 3, ' ');
  content += "parola\r\n";
  content += std::string(boundary, '\r');
  content += "fine\x1A" "dopo";
  const std::vector<Found> expected = {{"parola", 1}, {"fine", 2 + static_cast<int64_t>(boundary)}};
  EXPECT_EQ(Words(content, LowerLetters), expected);
}

// The bit masks must say of every byte what the set says, and the lowered copy must lower exactly
// 'A'-'Z', whichever way the processor computes them: 64 bytes at a time, or fewer at the end of a
// window.
TEST(ByteClassifier, AgreesWithTheSetOnEveryByte) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated from the round
  // it prints.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    CharSet set;
    // Draws may repeat, so a set has from 1 to at most 120 members.
    for (int i = 0; i < 1 + round % 120; ++i) set.Add(static_cast<uint8_t>(random()));
    const ByteClassifier classes(set);
    char bytes[64];
    // One round in three draws only from CR, LF, 'a' and space; among 256 random values returns
    // would be too rare to test that mask well.
    for (char& b : bytes) b = static_cast<char>(round % 3 == 0 ? "\r\na "[random() % 4] : random());
    for (unsigned count : {64u, 63u, 1u}) {
      char lowered[64];
      const ByteMasks masks = classes.Classify(bytes, count, lowered);
      for (unsigned k = 0; k < 64; ++k) {
        const auto c = static_cast<uint8_t>(bytes[k]);
        // The array holds real data past count, so this also demands that the bits from count up
        // are zero: with count 1, a member at position 1 must not show.
        ASSERT_EQ((masks.members >> k) & 1, k < count && set.Has(c)) << round << " " << count << " " << k;
        ASSERT_EQ((masks.returns >> k) & 1, k < count && c == '\r') << round << " " << count << " " << k;
        // Past count the lowered copy may never have been written, and it starts uninitialized, so
        // it is not read there.
        if (k < count) {
          ASSERT_EQ(lowered[k], LowerAsciiChar(bytes[k])) << round << " " << count << " " << k;
        }
      }
    }
  }
}

TEST(CapitalizeWord, RaisesTheFirstAsciiLetterAndLowersTheRest) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"casa", "Casa"},
      {"CASA", "Casa"},
      {"cAsA", "Casa"},
      {"\x90" "COLE", "\x90" "cole"},       // ÉCOLE: É is no ASCII letter
      {"\x8A" "CCO", "\x8A" "cco"},         // èCCO: the first byte is not raised
      {"perch\x82", "Perch\x82"},           // perché
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "Abcdefghijklmnopqrstuvwxy"},
      {"@[`{Z", "@[`{z"},                    // the neighbours of the letters stay
      {"", ""},
  };
  // The 25-letter case fills a word to the length at which the scanner cuts.
  for (const Case& c : cases) {
    Word word = Word::From(c.before);
    CapitalizeWord(word);
    EXPECT_EQ(word.View(), c.after) << c.before;
  }
}

TEST(SetToString, ListsMembersInByteOrder) {
  EXPECT_EQ(SetToString(CharSet()), "");
  EXPECT_EQ(SetToString(Punctuation), "!,.:;?");
  EXPECT_EQ(SetToString(Joined(Operators, Brackets)), "()*+-/<=>[]{}");
  EXPECT_EQ(SetToString(AccentedLetters), "\x82\x85\x8A\x8D\x90\x95\x97\xA2");
  const std::string full = SetToString(CharSet::Range(0, 255));
  // All 256 values do not fit: the string stops at 255 characters, and 0xFF, last in byte order,
  // is the one left out.
  ASSERT_EQ(full.size(), 255u);
  EXPECT_EQ(static_cast<uint8_t>(full.back()), 0xFE);
  // Order and repeats in the string do not matter: five characters give three members.
  EXPECT_EQ(StringToSet("cabba"), (CharSet{'a', 'b', 'c'}));
  EXPECT_EQ(StringToSet(""), CharSet());
}

class DefineValidSetTest : public ConsoleTest {};

TEST_F(DefineValidSetTest, WordVariantJoinsTheAcceptedGroupsAndTheTypedCharacters) {
  // One key answers each group: S takes the letters, N and n refuse the next two, and Enter takes
  // the joiners, as it counts as yes. Then "55" and Enter answer the free string; it brings in '5'
  // although the digits were refused, and the repeat adds nothing.
  machine.keys.Push("SNn\r" "55\r");
  EXPECT_EQ(DefineValidSet(SetVariant::kWord, "INTRO%n"),
            Joined(Joined(Joined(UpperLetters, LowerLetters), WordJoiners), CharSet{'5'}));
  EXPECT_EQ(ScreenRow(1), "INTRO");
  EXPECT_EQ(ScreenRow(2), "Vuoi che siano validi i seguenti insiemi? [S\x8D/No; INVIO=S\x8D)");
  EXPECT_EQ(ScreenRow(3), " - \"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\" [S/N]? S");
  EXPECT_EQ(ScreenRow(4), " - \"0123456789\" [S/N]? N");
  EXPECT_EQ(ScreenRow(6), " - \"'-`\" [S/N]? S");
  EXPECT_EQ(ScreenRow(7), " - altri caratteri validi (introdurli come stringa): 55");
  EXPECT_EQ(CellColour(6, 3), 13);  // the members in magenta
}

TEST_F(DefineValidSetTest, TypedControlBytesAndByte255JoinTheSet) {
  // Eight refusals leave the set empty, so the result can come only from the typed bytes, none of
  // which belongs to a group.
  machine.keys.Push("NNNNNNNN|\t\xFF\r");
  EXPECT_EQ(DefineValidSet(SetVariant::kValidity, ""), (CharSet{'|', '\t', 0xFF}));
}

TEST_F(DefineValidSetTest, AllEightValidityGroupsMake103ValidBytes) {
  // Eight Enters accept the groups and the ninth ends an empty string.
  machine.keys.Push("\r\r\r\r\r\r\r\r\r");
  const CharSet valid = DefineValidSet(SetVariant::kValidity, "");
  // From space to '~' there are 95 bytes, 94 without '|'; eight accented letters and the pound
  // sign make 103.
  EXPECT_EQ(valid.Count(), 103);
  for (unsigned v = ' '; v <= '~'; ++v) EXPECT_EQ(valid.Has(static_cast<uint8_t>(v)), v != '|') << v;
  EXPECT_TRUE(valid.Has(0x9C));
  EXPECT_FALSE(valid.Has('\t'));
  EXPECT_EQ(ScreenRow(2), " - \" ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\" [S/N]? S");
  EXPECT_EQ(ScreenRow(7), " - \"()*+-/<=>[]{}\" [S/N]? S");
  EXPECT_EQ(ScreenRow(8), " - \"#$%&~\x9C\" [S/N]? S");  // '%' shown as itself
  EXPECT_EQ(ScreenRow(9), " - \"@\\^_\" [S/N]? S");
}

}  // namespace
}  // namespace zorva
