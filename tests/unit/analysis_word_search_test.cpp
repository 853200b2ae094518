#include "analysis/word_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  return "P\r\r\r\r\r" + word + "\r" + report + "\r";
}

// The record of a search for `word`, typed so, in t.txt, with every word group.
std::string RecordOf(const std::string& content, const std::string& word) {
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
  EXPECT_EQ(RecordOf(content, "casa"),
            "La parola \"Casa\" in \"t.txt\" si Trova alle RIGHE:\r\n"
            "    3,     5,     6,     7,     8,     9,    10,    11,    17,    17,    20,\r\n"
            "   25.\r\n");
}

TEST(WordSearch, FindsWholeWordsWhateverTheirAsciiCase) {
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
  for (const Case& c : cases) EXPECT_EQ(RecordOf(c.content, c.word), c.record) << c.name;
}

TEST(WordSearch, ShowsItsCountersWhenTheReportIsAFile) {
  TempDir dir;
  WriteFile("t.txt", "casa uno casa due\r\n");
  ProgramHarness program;
  program.Run({"t.txt"}, SearchKeys("casa", "R.TXT"));  // stops at the closing pause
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
  EXPECT_EQ(rows.find("PAROLE"), std::string::npos) << rows;
}

TEST(WordSearch, WithGlobaleEachFileAddsItsRecordToOneReport) {
  TempDir dir;
  WriteFile("a.doc", "casa\r\n");
  WriteFile("b.doc", "niente\r\n");
  WriteFile("c.doc", "\r\ncasa\r\n");
  WriteFile("R.TXT", "vecchio rapporto\r\n");
  ProgramHarness program;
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
  EXPECT_EQ(ReadFile("Z.TXT"),
            "La parola \"Casa\" in \"A.TXT\" si Trova alle RIGHE:\r\n    1.\r\n"
            "La parola \"Casa\" in \"B.TXT\" si Trova alle RIGHE:\r\n    1.\r\n");
  EXPECT_NE(program.AllRows().find("\"Z.TXT\" \x8A il rapporto stesso: non lo esamino."), std::string::npos)
      << program.AllRows();
}

TEST(WordSearch, ARefusedReportNameIsAskedAgainAndTheFileStaysWhole) {
  TempDir dir;
  for (const std::string refused : {"t.txt", "t.bak", "$zorva$1.tmp"}) {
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
  EXPECT_NE(rows.find("[Fatto, Premi un Tasto]", error), std::string::npos) << rows;
  EXPECT_FALSE(Exists("manca"));
}

TEST(WordSearch, AReportThatLosesBytesIsReported) {
  TempDir dir;
  WriteFile("t.txt", "casa\r\n");
  ProgramHarness program;
  SetWriteFault(10, ENOSPC);  // past the backup, into the record
  program.Run({"t.txt"}, SearchKeys("casa", "R.TXT"));
  ClearWriteFault();
  EXPECT_NE(program.AllRows().find("disco pieno"), std::string::npos) << program.AllRows();
}

}  // namespace
}  // namespace zorva
