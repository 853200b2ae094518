/*
 * Checks the alphabetical index of the words in a text: their order, the folding of upper and
 * lower case, the column layout, the progress counts and the file the program writes. Most tests
 * count the words of a string into a table and compare the index written from it with expected
 * text. One compares it with a second, plainly written implementation on a large generated text.
 * The others run the complete program with queued keys and look at the screen and the files, also
 * when the disk fills up or the source is itself an index.
 */
#include "analysis/word_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <string>

#include <vector>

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

// 'I' with every word group accepted and nothing typed, then the pause and the end of the file.
constexpr std::string_view kIndexAllGroups = "I\r\r\r\r\r \x1bS";

// The order is strict: words equal but for case are not after each other in either direction. "Zz"
// against "Z`" shows that folding is to upper case, since 'Z' (0x5A) sorts before the backquote
// (0x60) while 'z' (0x7A) would sort after it. "\x80" after "\x7F" needs bytes compared as
// unsigned.
TEST(WordAfter, OrdersByUpperCasedBytesWithPrefixesFirst) {
  struct Case {
    std::string a, b;
    bool after;
  } cases[] = {
      {"Eccome", "Ecco", true},       {"Ecco", "Eccome", false},    {"casa", "CASA", false},
      {"Casa", "Albero", true},       {"Zebra", "\x8A", false},     // è (0x8A) after every letter
      {"Perch\x82", "Perche", true},  {"3d", "Albero", false},      {"L'altro", "L-altro", false},
      {"Zz", "Z`", false},            {"\x80", "\x7F", true},       {"", "a", false},
      {"a", "", true},                {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WordAfter(c.a, c.b), c.after) << c.a << " / " << c.b;
}

// The index of a text with every word group.
std::string IndexOf(const std::string& content) {
  // The reader is used up by the counting before the first line is written, since the order and
  // the column width depend on all the words.
  return Filtered(content,
                  [](TextReader& in, TextWriter& out) { WriteWordIndex(CountWords(in, {AllWordGroups()}), out); });
}

TEST(WordIndex, WritesTheSortedWordsWithTheirCounts) {
  const std::string word25 = "Abcdefghijklmnopqrstuvwxy";
  // The word column is as wide as the longest word, but at least 10, plus three spaces; the count
  // is right-aligned in six. So a 25-byte word puts 27 spaces after "A", and 28 + 6 columns in
  // all. The "zz" past the 25th byte is dropped and makes no entry.
  struct Case {
    std::string name, content, index;
  } cases[] = {
      {"3d, Albero, Ecco, Eccome, Zebra, \x8A",
       "Zebra albero 3d\r\nALBERO, ecco eccome \x8A\r\n",
       "3d                1\r\n"
       "Albero            2\r\n"
       "Ecco              1\r\n"
       "Eccome            1\r\n"
       "Zebra             1\r\n"
       "\x8A                 1\r\n"},
      {"words differing in case are one", "casa Casa CASA\r\n", "Casa              3\r\n"},
      {"accents are not folded", "Perch\x82 Perche", "Perche            1\r\nPerch\x82            1\r\n"},
      {"a word of 25 bytes sets the count column", word25 + "zz a",
       "A" + std::string(27, ' ') + "     1\r\n" + word25 + "   " + "     1\r\n"},
      {"no word at all", " ,;. \r\n", ""},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexOf(c.content), c.index) << c.name;
}

TEST(WordIndex, ShowsTheCountersAndTheFileItCreates) {
  TempDir dir;
  WriteFile("t.txt", "uno due\r\nuno\r\n");
  ProgramHarness program;
  // Four Enters accept the word groups and the fifth ends the empty string of further characters.
  program.Run({"t.txt"}, "I\r\r\r\r\r");  // stops at the closing pause
  const std::string rows = program.AllRows();
  // "Examined" counts each occurrence, 3, and "inserted" the different words, 2.
  EXPECT_NE(rows.find("     /-PAROLE-\\\nESAMINATE  INSERITE\n        3         2\n\nCreando il file t.IND\n"),
            std::string::npos)
      << rows;
  EXPECT_EQ(ReadFile("t.IND"), "Due               1\r\nUno               2\r\n");
}

TEST(WordIndex, AnEmptyFileShowsTheHeaderAloneAndStillNamesTheIndex) {
  TempDir dir;
  WriteFile("t.txt", "");
  ProgramHarness program;
  program.Run({"t.txt"}, "I\r\r\r\r\r");
  // With no word, the row where the numbers would stand stays blank; it does not show zeros.
  EXPECT_NE(program.AllRows().find("ESAMINATE  INSERITE\n\n\nCreando il file t.IND\n"), std::string::npos)
      << program.AllRows();
  EXPECT_TRUE(Exists("t.IND"));
}

TEST(WordIndex, CountsNeedingMoreThanSixColumnsWidenTheirField) {
  WordTable table;
  // Both spellings go to one entry, so the count reaches seven digits. The table is filled
  // directly, which avoids scanning a text of over a million words.
  for (int i = 0; i < 1234567; ++i) table.Count(Word::From(i % 2 ? "molte" : "MOLTE"));
  table.Count(Word::From("una"));
  // The line with seven digits grows by one column and the other keeps its six, so the wide count
  // does not shift the rest. The reader that Filtered supplies is ignored.
  EXPECT_EQ(Filtered("", [&table](TextReader&, TextWriter& out) { WriteWordIndex(table, out); }),
            "Molte        1234567\r\nUna               1\r\n");
}

// The screen's counters must end as if they had been updated at every word.
TEST(WordIndex, PassesOnTheCountsAtTheFirstWordThenEvery65536AndAtTheEnd) {
  std::string text;
  // The first three rounds give nine words and the other 69,997 one each: 70,006 in all, three of
  // them different. All three have been met long before the second report.
  for (int i = 0; i < 70000; ++i) text += i < 3 ? "uno due tre " : "uno ";
  std::vector<std::pair<int64_t, int64_t>> passed;
  const Progress progress([&passed](int64_t examined, int64_t inserted) { passed.emplace_back(examined, inserted); });
  TextReader in;
  in.OpenBytes(text);
  CountWords(in, {AllWordGroups()}, progress);
  const std::vector<std::pair<int64_t, int64_t>> expected = {{1, 1}, {65537, 3}, {70006, 3}};
  EXPECT_EQ(passed, expected);
}

// An independent reference: words cut and folded the same way, ordered by std::map on the
// upper-cased bytes, laid out by hand.
std::string ReferenceIndex(const std::string& text, const CharSet& members) {
  // Only ASCII letters are folded, as in the index: accented bytes pass through unchanged and keep
  // their own place in the order.
  auto up = [](std::string w) {
    for (char& c : w) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return w;
  };
  auto capitalized = [](std::string w) {
    for (size_t i = 0; i < w.size(); ++i) {
      if (i == 0 && w[i] >= 'a' && w[i] <= 'z') w[i] = static_cast<char>(w[i] - 32);
      if (i > 0 && w[i] >= 'A' && w[i] <= 'Z') w[i] = static_cast<char>(w[i] + 32);
    }
    return w;
  };
  auto by_bytes = [](const std::string& a, const std::string& b) {
    // Plain char may be signed, which would put the accented bytes before the letters; the casts
    // prevent that.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  };
  std::map<std::string, std::pair<std::string, uint64_t>, decltype(by_bytes)> counts(by_bytes);
  // When the end mark is absent, find gives npos and substr takes the whole text.
  const std::string body = text.substr(0, text.find('\x1A'));
  for (size_t i = 0; i < body.size();) {
    if (!members.Has(static_cast<uint8_t>(body[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < body.size() && members.Has(static_cast<uint8_t>(body[end]))) ++end;
    // The word is cut to 25 bytes, but the scan resumes at the end of the whole run, so that a run
    // of 40 counts once and its last 15 bytes are not taken for another word.
    const std::string word = capitalized(body.substr(i, std::min<size_t>(end - i, 25)));
    auto& entry = counts[up(word)];
    // Spellings that share an upper-cased key also share the capitalized form, so storing it again
    // changes nothing.
    entry.first = word;
    ++entry.second;
    i = end;
  }
  size_t width = 10;
  for (const auto& [key, entry] : counts) width = std::max(width, entry.first.size());
  std::string index;
  for (const auto& [key, entry] : counts) {
    std::string count = std::to_string(entry.second);
    // The size is tested before subtracting because both are unsigned: a seven-digit count would
    // otherwise ask for an enormous padding.
    index += entry.first + std::string(width + 3 - entry.first.size(), ' ') +
             std::string(count.size() < 6 ? 6 - count.size() : 0, ' ') + count + "\r\n";
  }
  return index;
}

TEST(WordIndex, AgreesWithAReferenceCountOnAGeneratedText) {
  // Letters of both cases, accents, joiners, digits, long runs and every kind of separator.
  const std::string alphabet = "abcdeABCDE\x82\x8A\x85'-`0123";
  const std::string separators = " ,.;\t\r\n\x01\xFF";
  std::mt19937 random(1998);
  std::string text;
  // Three buffers' worth of text makes the reader refill while words are being counted.
  while (text.size() < 3 * TextReader::kBufferSize) {
    // About one word in sixteen may be up to 40 bytes long, to pass the 25-byte limit; the others
    // have 1 to 6, short enough to repeat often.
    const size_t length = 1 + random() % (random() % 16 == 0 ? 40 : 6);
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    text += separators[random() % separators.size()];
  }
  // What follows the end mark must not be counted. The literal is split because d would continue
  // the hex escape.
  text += "\x1A" "dopo la fine";
  const std::string expected = ReferenceIndex(text, AllWordGroups());
  // Stops here if the generated text gives few different words, as agreement on a tiny index would
  // prove little.
  ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 1000);
  EXPECT_EQ(IndexOf(text), expected);
}

// Each spelling is remembered up to a few per word; the others are counted all the same.
TEST(WordIndex, CountsEverySpellingOfAWord) {
  std::string text;
  // Each of the low six bits raises one letter: mix 5, binary 101, gives "PaRole". The two higher
  // bits change nothing, so 64 spellings come four times each, 256 words under one entry.
  for (unsigned mix = 0; mix < 256; ++mix) {
    std::string word = "parole";
    for (unsigned i = 0; i < word.size(); ++i) {
      if (mix >> i & 1) word[i] = static_cast<char>(word[i] - 32);
    }
    text += word + (mix % 5 ? " " : "\r\n");
  }
  EXPECT_EQ(IndexOf(text), "Parole          256\r\n");
}

TEST(WordIndex, AFailedWriteKeepsTheOldIndexAndSaysSo) {
  TempDir dir;
  // The source has 200,000 + 6 bytes, four fewer than the limit set below, which leaves too little
  // room for even one line of the index. The long run is one word, cut to 25 bytes.
  WriteFile("t.txt", std::string(200000, 'a') + " b c\r\n");
  WriteFile("t.IND", "vecchio indice\r\n");
  ProgramHarness program;
  // The backup gets through; the index meets a full disk.
  SetWriteFault(200010, ENOSPC);
  program.Run({"t.txt"}, "I\r\r\r\r\r");
  ClearWriteFault();
  EXPECT_NE(program.AllRows().find("disco pieno"), std::string::npos) << program.AllRows();
  // The old content must still be there in full, so a partly written index may not take its place.
  EXPECT_EQ(ReadFile("t.IND"), "vecchio indice\r\n");
}

TEST(WordIndex, OfAnIndexFileReplacesItWithItsOwnIndex) {
  TempDir dir;
  WriteFile("v.ind", "Casa              3\r\n");
  ProgramHarness program;
  ASSERT_EQ(program.Run({"v.ind"}, kIndexAllGroups), 0);
  // Here source and index are one file. The old count is read as a word like the others, since
  // digits are among the accepted groups, and it sorts before the letters. The previous content
  // remains only in the backup.
  EXPECT_EQ(ReadFile("v.ind"), "3                 1\r\nCasa              1\r\n");
  EXPECT_EQ(ReadFile("v.BAK"), "Casa              3\r\n");
}

}  // namespace
}  // namespace zorva
