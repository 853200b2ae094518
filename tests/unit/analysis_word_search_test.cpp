/*
 * Checks the search for one word on three levels: the record it writes for a text held in memory,
 * the finder against a slower scan of every word, and whole runs of the program. RecordOf serves
 * the first level; ScannedOccurrences and FoundOccurrences serve the second, both filling an
 * Occurrences so that one comparison covers lines and count. The whole runs put their files in a
 * TempDir, feed the keys built by SearchKeys to a ProgramHarness, and then read the screen rows or
 * the files left behind.
 */
#include "analysis/word_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/char_sets.h"
#include "analysis/word_finder.h"
#include "analysis/word_scanner.h"
#include "filter_run.h"
#include "platform/testing/write_faults.h"
#include "program_harness.h"
#include "word_groups.h"

namespace zorva {
namespace {

using testing::AllWordGroups;
using testing::Exists;
using testing::Filtered;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// 'P' with every word group accepted and nothing typed, then the word and the report's name.
std::string SearchKeys(const std::string& word, const std::string& report) {
  // An empty `report` still sends its return, so the keys for "casa" end in "casa\r\r". Tests that
  // go on past the search append their own keys to this string.
  return "P\r\r\r\r\r" + word + "\r" + report + "\r";
}

// The record of a search for `word`, typed so, in t.txt, with every word group.
std::string RecordOf(const std::string& content, const std::string& word) {
  // The name "t.txt" only goes into the record's wording; the text searched is `content`.
  const SearchSettings settings{AllWordGroups(), SoughtWordOf(word)};
  return Filtered(content,
                  [&settings](TextReader& in, TextWriter& out) { WriteWordLines(in, out, settings, "t.txt"); });
}

TEST(WordSearch, ListsElevenLineNumbersALineThenEndsWithAFullStop) {
  std::string content;
  for (int line = 1; line <= 30; ++line) {
    if (line == 3 || line == 20 || line == 25) content += "la casa";
    if (line == 17) content += "Casa, CASA!";  // twice on one line: listed twice
    if (line >= 5 && line <= 11) content += "casa\x8A";  // è is a word letter: no match
    if (line >= 5 && line <= 11) content += " casa";
    content += "\r\n";
  }
  // The first row is filled by 3, the seven lines from 5 to 11, 17 twice and 20, which makes
  // eleven; 25 is the twelfth and opens the second row. Numbers are right-aligned in five columns,
  // and a full row keeps its comma when more follow.
  EXPECT_EQ(RecordOf(content, "casa"),
            "La parola \"Casa\" in \"t.txt\" si Trova alle RIGHE:\r\n"
            "    3,     5,     6,     7,     8,     9,    10,    11,    17,    17,    20,\r\n"
            "   25.\r\n");
}

TEST(WordSearch, FindsWholeWordsWhateverTheirAsciiCase) {
  // Starts with the quote that closes the file name, so each expected record stops at "t.txt"
  // without one.
  const std::string none = "\"  NON ESISTE !\r\n";
  struct Case {
    std::string name, content, word, record;
  } cases[] = {
      {"no occurrence", "tavolo sedia\r\n", "casa", "La parola \"Casa\" in \"t.txt" + none},
      {"upper-case word, mixed text", "casa\r\nCasa CASA", "CASA",
       "La parola \"Casa\" in \"t.txt\" si Trova alle RIGHE:\r\n    1,     2,     2.\r\n"},
      {"accents are not folded", "PERCH\x90\r\n", "perch\x82",
       "La parola \"Perch\x82\" in \"t.txt" + none},
      {"a word with a separator in it never matches", "la casa\r\n", "la casa",
       "La parola \"La casa\" in \"t.txt" + none},
      {"an empty word never matches", "casa\r\n", "", "La parola \"\" in \"t.txt" + none},
      {"a long word is cut to 25 bytes", "abcdefghijklmnopqrstuvwxyzzz\r\n", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       "La parola \"Abcdefghijklmnopqrstuvwxy\" in \"t.txt\" si Trova alle RIGHE:\r\n    1.\r\n"},
      {"a word that ends its line keeps its line", "\r\n\r\nuno casa\r\ndue\r\n", "casa",
       "La parola \"Casa\" in \"t.txt\" si Trova alle RIGHE:\r\n    3.\r\n"},
  };
  // In the case of the long word the text has 28 letters and the typed word 26. Both are cut to
  // the same 25, ending in 'y', and so they match although the whole words differ.
  for (const Case& c : cases) EXPECT_EQ(RecordOf(c.content, c.word), c.record) << c.name;
}

// `lines` keeps the order of the text and repeats a line for each match on it, so equality also
// catches a wrong order or a lost duplicate. `examined` counts every word, matching or not.
struct Occurrences {
  std::vector<int64_t> lines;
  int64_t examined = 0;
  bool operator==(const Occurrences&) const = default;
};
// Lets a failed EXPECT_EQ print both results readably; it must stay in the namespace of
// Occurrences for the test library to find it.
std::ostream& operator<<(std::ostream& out, const Occurrences& o) {
  out << o.examined << " words, found on";
  for (int64_t line : o.lines) out << " " << line;
  return out;
}

// The reference: every word as NextWord gives it, compared after CapitalizeWord.
Occurrences ScannedOccurrences(const std::string& text, const CharSet& set, const Word& sought) {
  TextReader in;
  in.OpenBytes(text);
  WordScanner words(in, set);
  Occurrences found;
  // An empty word marks the end of the text, so the loop needs no other test for it.
  for (ScannedWord w = words.NextWord(); !w.word.empty(); w = words.NextWord()) {
    ++found.examined;
    CapitalizeWord(w.word);
    if (!sought.empty() && w.word == sought) found.lines.push_back(w.line);
  }
  return found;
}

// The finder returns the number of words examined and reports each match through the callback, one
// call per occurrence.
Occurrences FoundOccurrences(const std::string& text, const CharSet& set, const Word& sought) {
  TextReader in;
  in.OpenBytes(text);
  Occurrences found;
  found.examined = FindOccurrences(in, set, sought, [&found](int64_t line) { found.lines.push_back(line); });
  return found;
}

// Texts of several reader windows, so that words stand across their edges, with words of every
// length up to past 64 bytes in mixed case, and sought words taken from them with their case
// changed: the finder must find what the scanner finds, under sets that hold a letter in one case
// only, or a carriage return or a space.
TEST(FindOccurrences, FindsWhatEveryWordComparedWouldFind) {
  // A return and a space are in the alphabet too, so a generated "word" is one word only under a
  // set that holds them; under the others the scanner splits it.
  const std::string alphabet = "aAbBcC\x82\x90'-0\r ";
  const std::string separators = " ,.\t\r\n\x01\xFF";
  CharSet lower_only = LowerLetters;
  lower_only |= CharSet::Range('A', 'B');
  CharSet with_returns = AllWordGroups();
  with_returns.Add('\r');
  CharSet with_spaces = AllWordGroups();
  with_spaces.Add(' ');
  const CharSet sets[] = {AllWordGroups(), lower_only, with_returns, with_spaces};
  // A fixed seed lets a failing round be repeated.
  std::mt19937 random(1998);
  for (int round = 0; round < 12; ++round) {
    // Twelve rounds use each of the four sets three times, and since the end mark comes every
    // third round, each set meets it exactly once.
    const CharSet& set = sets[round % std::size(sets)];
    std::string text;
    std::vector<std::string> words;
    // More than two buffers of text put at least two window edges inside it.
    while (text.size() < 2 * TextReader::kBufferSize + 5000) {
      // About one word in eight may reach 70 bytes, the others at most 7, so both cut words and
      // frequent short matches occur.
      const size_t length = 1 + random() % (random() % 8 == 0 ? 70 : 7);
      std::string word;
      for (size_t i = 0; i < length; ++i) word += alphabet[random() % alphabet.size()];
      text += word + separators[random() % separators.size()];
      words.push_back(word);
    }
    // The literal is split because 'c', 'a' and 'b' are hex digits and would otherwise be read as
    // part of the escape.
    if (round % 3 == 0) text += "\x1A" "cab";  // nothing after the end mark is read
    std::vector<std::string> starting_with_return;
    for (const std::string& word : words) {
      if (word[0] == '\r') starting_with_return.push_back(word);
    }
    for (int pick = 0; pick < 6; ++pick) {
      // The first pick has exactly 25 bytes, the length at which words are cut; the second begins
      // with a return, which belongs to a word only under `with_returns`. The modulo needs a list
      // that is not empty, which a text this long provides.
      std::string typed = pick == 0   ? std::string(25, 'a')
                          : pick == 1 ? starting_with_return[random() % starting_with_return.size()]
                                      : words[random() % words.size()];
      for (char& c : typed) {
        // Raising about half the letters must not change the result, because the comparison
        // ignores ASCII case.
        if (random() % 2) c = UpperAsciiChar(c);
      }
      const Word sought = SoughtWordOf(typed);
      const Occurrences expected = ScannedOccurrences(text, set, sought);
      EXPECT_EQ(FoundOccurrences(text, set, sought), expected) << round << " " << typed;
    }
  }
}

// The reader hands its text over a window at a time: a word cut by the edge of a window, at any
// byte, is found all the same, and a longer run cut there is not.
TEST(FindOccurrences, FindsAWordAcrossTheEdgeOfTheReadersWindow) {
  const std::string word25 = "Abcdefghijklmnopqrstuvwxy";
  for (const std::string& word : {std::string("Lettera"), word25}) {
    for (size_t cut = 1; cut < word.size(); ++cut) {
      std::string text;
      while (text.size() < TextReader::kBufferSize - cut - 1) text += "\r\n";
      // The loop may overshoot by one byte, so this only ever shortens the text, leaving a lone
      // return at its end. With the space added below, the word starts `cut` bytes before the
      // edge: with a cut of 1, only the 'L' of "Lettera" is in the first window.
      text.resize(TextReader::kBufferSize - cut - 1, ' ');
      // Returns are counted, not line feeds, since the last line end may have lost its line feed
      // and still counts.
      const int64_t line = 1 + static_cast<int64_t>(std::count(text.begin(), text.end(), '\r'));
      const std::string after = " " + word + "z fine\r\n" + std::string(1000, ' ');
      const Occurrences found = FoundOccurrences(text + " " + word + after, AllWordGroups(), SoughtWordOf(word));
      // "Letteraz" is another word, but the 25-letter word followed by 'z' is cut back to 25 bytes
      // and matches a second time on the same line. The three words examined are the word, its
      // longer form and "fine".
      const std::vector<int64_t> expected_lines =
          word.size() == kWordCapacity ? std::vector<int64_t>{line, line} : std::vector<int64_t>{line};
      EXPECT_EQ(found.lines, expected_lines) << word << " cut after " << cut;
      EXPECT_EQ(found.examined, 3) << word << " cut after " << cut;
    }
  }
}

TEST(WordSearch, ShowsItsCountersWhenTheReportIsAFile) {
  TempDir dir;
  WriteFile("t.txt", "casa uno casa due\r\n");
  ProgramHarness program;
  program.Run({"t.txt"}, SearchKeys("casa", "R.TXT"));  // stops at the closing pause
  // The four words are casa, uno, casa and due.
  EXPECT_NE(program.AllRows().find("    /-PAROLE-\\\nESAMINATE   TROVATE\n      4         2\n"), std::string::npos)
      << program.AllRows();
}

TEST(WordSearch, AnEmptyReportNameShowsTheRecordOnTheScreenWithoutCounters) {
  TempDir dir;
  WriteFile("t.txt", "uno\r\ncasa\r\n");
  ProgramHarness program;
  program.Run({"t.txt"}, SearchKeys("casa", ""));
  const std::string rows = program.AllRows();
  EXPECT_NE(rows.find("La parola \"Casa\" in \"t.txt\" si Trova alle RIGHE:\n    2.\n"), std::string::npos) << rows;
  // The search is case-sensitive, so "La parola" in the record does not count as the counters'
  // heading.
  EXPECT_EQ(rows.find("PAROLE"), std::string::npos) << rows;
}

TEST(WordSearch, WithGlobaleEachFileAddsItsRecordToOneReport) {
  TempDir dir;
  WriteFile("a.doc", "casa\r\n");
  WriteFile("b.doc", "niente\r\n");
  WriteFile("c.doc", "\r\ncasa\r\n");
  WriteFile("R.TXT", "vecchio rapporto\r\n");
  ProgramHarness program;
  // The word and the report name are typed once for all three files. The old R.TXT must be
  // replaced by the first record, and the later ones added after it.
  EXPECT_EQ(program.Run({"*.doc", "/G"}, SearchKeys("casa", "r.txt") + " \x1bS"), 0);
  EXPECT_EQ(ReadFile("R.TXT"),
            "La parola \"Casa\" in \"a.doc\" si Trova alle RIGHE:\r\n    1.\r\n"
            "La parola \"Casa\" in \"b.doc\"  NON ESISTE !\r\n"
            "La parola \"Casa\" in \"c.doc\" si Trova alle RIGHE:\r\n    2.\r\n");
}

TEST(WordSearch, WithGlobaleAReportMadeAmongTheFilesIsPassedOver) {
  TempDir dir;
  WriteFile("A.TXT", "casa\r\n");
  WriteFile("B.TXT", "casa\r\n");
  ProgramHarness program;
  program.Run({"*.txt", "/G"}, SearchKeys("casa", "z.txt"));  // stops at the closing pause
  // The report itself matches "*.txt" and contains the word, so examining it would add a third
  // record.
  EXPECT_EQ(ReadFile("Z.TXT"),
            "La parola \"Casa\" in \"A.TXT\" si Trova alle RIGHE:\r\n    1.\r\n"
            "La parola \"Casa\" in \"B.TXT\" si Trova alle RIGHE:\r\n    1.\r\n");
  EXPECT_NE(program.AllRows().find("\"Z.TXT\" \x8A il rapporto stesso: non lo esamino."), std::string::npos)
      << program.AllRows();
}

TEST(WordSearch, ARefusedReportNameIsAskedAgainAndTheFileStaysWhole) {
  TempDir dir;
  for (const std::string refused : {"t.txt", "t.bak", "$zorva$1.tmp"}) {
    // Files stay from one pass to the next, so the text is written afresh. R.TXT stays as well: a
    // report that appended to it would show two records.
    WriteFile("t.txt", "casa\r\n");
    ProgramHarness program;
    program.Run({"t.txt"}, SearchKeys("casa", refused) + "R.TXT\r");
    EXPECT_NE(program.AllRows().find("in uso"), std::string::npos) << refused << "\n" << program.AllRows();
    EXPECT_EQ(ReadFile("t.txt"), "casa\r\n") << refused;
    EXPECT_EQ(ReadFile("t.BAK"), "casa\r\n") << refused;
    EXPECT_EQ(ReadFile("R.TXT"), "La parola \"Casa\" in \"t.txt\" si Trova alle RIGHE:\r\n    1.\r\n") << refused;
  }
}

TEST(WordSearch, WithGlobaleEveryFileOfTheRunIsRefusedAsReport) {
  TempDir dir;
  WriteFile("a.doc", "casa\r\n");
  WriteFile("b.doc", "casa\r\n");
  ProgramHarness program;
  // The word is also in b.doc, a later file of the run, so taking it as the report would destroy a
  // text still to be searched.
  program.Run({"*.doc", "/G"}, SearchKeys("casa", "b.doc") + "R.TXT\r");
  EXPECT_NE(program.AllRows().find("in uso"), std::string::npos) << program.AllRows();
  EXPECT_EQ(ReadFile("b.doc"), "casa\r\n");
  EXPECT_EQ(ReadFile("R.TXT"),
            "La parola \"Casa\" in \"a.doc\" si Trova alle RIGHE:\r\n    1.\r\n"
            "La parola \"Casa\" in \"b.doc\" si Trova alle RIGHE:\r\n    1.\r\n");
}

TEST(WordSearch, TheNullDeviceTakesTheReportAndNoFileIsMade) {
  TempDir dir;
  WriteFile("t.txt", "casa\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, SearchKeys("casa", "nul") + " \x1bS"), 0);
  // A default-constructed iterator is the end of the directory; an ordinary file named after the
  // device would make three entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // the file and its backup
}

TEST(WordSearch, AReportThatCannotBeMadeIsReportedAndTheMenuComesBack) {
  TempDir dir;
  WriteFile("t.txt", "casa\r\n");
  ProgramHarness program;
  program.Run({"t.txt"}, SearchKeys("casa", "manca/R.TXT"));  // stops at the closing pause
  const std::string rows = program.AllRows();
  const size_t error = rows.find("!!! ERRORE !!! Non posso scrivere il rapporto su \"MANCA/R.TXT\"");
  EXPECT_NE(error, std::string::npos) << rows;
  // Searching from the error's position proves the pause comes after the message.
  EXPECT_NE(rows.find("[Fatto, Premi un Tasto]", error), std::string::npos) << rows;
  EXPECT_FALSE(Exists("manca"));
}

TEST(WordSearch, AReportThatLosesBytesIsReported) {
  TempDir dir;
  WriteFile("t.txt", "casa\r\n");
  ProgramHarness program;
  // The backup takes the 6 bytes of "casa\r\n", which leaves 4 for the record before writing
  // fails.
  SetWriteFault(10, ENOSPC);  // past the backup, into the record
  program.Run({"t.txt"}, SearchKeys("casa", "R.TXT"));
  // Cleared before the checks, so that the fault does not reach later writes.
  ClearWriteFault();
  EXPECT_NE(program.AllRows().find("disco pieno"), std::string::npos) << program.AllRows();
}

}  // namespace
}  // namespace zorva
