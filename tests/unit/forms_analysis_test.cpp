// The analyses on texts of the other forms: the index, the word search, the foreign characters
// and the scrambled copies of a text in another form are those of its DOS text, changed into the
// form; characters code page 437 lacks are foreign, never part of a word, and kept whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/char_sets.h"
#include "analysis/foreign_chars.h"
#include "analysis/scramble.h"
#include "analysis/word_index.h"
#include "analysis/word_search.h"
#include "frame/current_form.h"
#include "program_harness.h"
#include "text_forms.h"
#include "word_groups.h"

namespace zorva {
namespace {

using testing::AllWordGroups;
using testing::ExpectSameInEveryForm;
using testing::FilteredInForm;
using testing::ForeignChars;
using testing::FormName;
using testing::GeneratedDosText;
using testing::GeneratedUtf8TextWithForeignChars;
using testing::InForm;
using testing::IsValidUtf8ByIconv;
using testing::kOtherForms;
using testing::kUtf8Form;
using testing::kUtf8LfForm;
using testing::Occurrences;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::TextRecipe;
using testing::WriteFile;

constexpr TextForm kUtf8Forms[] = {kUtf8Form, kUtf8LfForm};

// Generated DOS texts of several seeds: long lines, a last line without its line end, and one text
// longer than the reader's buffer, so that its characters are cut by the buffer's refills.
std::vector<std::string> SampleDosTexts() {
  std::vector<std::string> texts;
  for (uint32_t seed = 1; seed <= 4; ++seed) texts.push_back(GeneratedDosText(seed));
  texts.push_back(GeneratedDosText(5, TextRecipe{.lines = 30, .final_line_end = false}));
  texts.push_back(GeneratedDosText(6, TextRecipe{.lines = 4000, .long_line_percent = 20}));
  return texts;
}

// The word groups, and a set that makes long runs: the space and every byte from 0x80 on join
// them, so that words are cut at 25 characters of up to three bytes each in UTF-8.
std::vector<CharSet> WordSets() {
  CharSet long_runs = AllWordGroups();
  long_runs.Add(' ');
  long_runs |= CharSet::Range(0x80, 0xFF);
  return {AllWordGroups(), long_runs};
}

// The validity groups: every printable ASCII byte but '|', the accented letters and the pound sign.
const CharSet kValidityGroups = StringToSet(
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{}~"
    "\x82\x85\x8A\x8D\x90\x95\x97\x9C\xA2");

void WriteIndex(TextReader& in, TextWriter& out, const CharSet& set) { WriteWordIndex(CountWords(in, {set}), out); }

// A few words of the DOS text, as the scanner reads them, to be sought: some with letters from
// 0x80 on where the text has them.
std::vector<std::string> WordsToSeek(const std::string& dos_text, const CharSet& set) {
  TextReader in;
  in.OpenBytes(dos_text);
  WordScanner scanner(in, set);
  std::vector<std::string> words;
  int n = 0;
  bool upper_taken = false;
  for (ScannedWord w = scanner.NextWord(); !w.word.empty() && words.size() < 4; w = scanner.NextWord(), ++n) {
    const std::string word(w.word.View());
    const bool upper = std::any_of(word.begin(), word.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    if ((upper && !upper_taken) || n % 37 == 3) {
      upper_taken = upper_taken || upper;
      words.push_back(word);
    }
  }
  return words;
}

SearchSettings SearchFor(const std::string& word, const CharSet& set) { return {set, SoughtWordOf(word), "R.TXT"}; }

TEST(FormsAnalysis, TheIndexIsTheDosTextsIndexInTheForm) {
  for (const std::string& text : SampleDosTexts()) {
    for (const CharSet& set : WordSets()) {
      ExpectSameInEveryForm(text, [&set](TextReader& in, TextWriter& out) { WriteIndex(in, out, set); });
    }
  }
}

TEST(FormsAnalysis, TheWordSearchFindsTheDosTextsLinesInTheForm) {
  for (const std::string& text : SampleDosTexts()) {
    for (const CharSet& set : WordSets()) {
      for (const std::string& word : WordsToSeek(text, set)) {
        SCOPED_TRACE(word);
        const SearchSettings settings = SearchFor(word, set);
        ExpectSameInEveryForm(text, [&settings](TextReader& in, TextWriter& out) {
          WriteWordLines(in, out, settings, "t.txt");
        });
      }
    }
  }
}

TEST(FormsAnalysis, TheForeignCharactersAreTheDosTextsInTheForm) {
  for (const std::string& text : SampleDosTexts()) {
    ExpectSameInEveryForm(text, [](TextReader& in, TextWriter& out) {
      WriteForeignChars(in, out, {kValidityGroups, "R.TXT"}, "t.txt");
    });
  }
}

// A word whose characters the reader's buffer cuts, at every byte of them: é, ─ and then a
// foreign 😀 across the refill.
TEST(FormsAnalysis, ACharacterCutByTheReadersBufferIsReadWhole) {
  CharSet set = AllWordGroups();
  set.Add(0xC4);  // ─
  for (size_t shift = 1; shift <= 8; ++shift) {
    SCOPED_TRACE(shift);
    const std::string before(TextReader::kBufferSize - shift, 'a');
    const std::string text = before + " x\x82\xC4y z\r\nx\x82\xC4y\r\n";
    const auto index = [&set](TextReader& in, TextWriter& out) { WriteIndex(in, out, set); };
    ExpectSameInEveryForm(text, index);
    ExpectSameInEveryForm(text, [&set](TextReader& in, TextWriter& out) {
      WriteWordLines(in, out, SearchFor("x\x82\xC4y", set), "t.txt");
    });
    EXPECT_EQ(FilteredInForm(before + "\xF0\x9F\x98\x80x\n", kUtf8LfForm, index),
              FilteredInForm(before + "|x\n", kUtf8LfForm, index));
  }
}

// What 'R' (or 'T') writes for a text read and written in a form, with its sums.
struct Copy {
  std::string bytes;
  ByteSums sums;
};
Copy CopyInForm(const std::string& text, const TextForm& form, const ScrambleSettings& settings, bool scramble) {
  Copy copy;
  copy.bytes = FilteredInForm(text, form, [&](TextReader& in, TextWriter& out) {
    copy.sums = scramble ? Scramble(in, out, settings) : Unscramble(in, out, settings);
  });
  return copy;
}

// The byte that the transformation turns into `result`.
char ByteBecoming(uint8_t result, uint8_t method, bool scramble) {
  return static_cast<char>(scramble ? UnscrambleByte(result, method) : ScrambleByte(result, method));
}

std::string Without(std::string text, std::string_view piece) {
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
  return text;
}

// Line mode is defined on characters: the copy of a text in another form, and its sums, are the
// DOS text's. The texts lack the byte a method turns into a carriage return: inside a line of the
// DOS copy it may stand before a line feed that the method made too, a pair that the change of
// form cannot tell from a line end.
TEST(FormsAnalysis, ALineCopyAndItsSumsAreTheDosTextsInTheForm) {
  for (const bool scramble : {true, false}) {
    for (const char method : {'1', '2', '3', '4'}) {
      const ScrambleSettings settings{static_cast<uint8_t>(method), 'L'};
      for (const std::string& sample : SampleDosTexts()) {
        const std::string text = Without(sample, std::string(1, ByteBecoming('\r', method, scramble)));
        const Copy dos = CopyInForm(text, kDosForm, settings, scramble);
        for (const TextForm& form : kOtherForms) {
          SCOPED_TRACE(FormName(form) + " method " + method + (scramble ? " R" : " T"));
          const Copy copy = CopyInForm(InForm(text, form), form, settings, scramble);
          EXPECT_EQ(copy.bytes, InForm(dos.bytes, form));
          EXPECT_EQ(copy.sums.read, dos.sums.read);
          EXPECT_EQ(copy.sums.written, dos.sums.written);
        }
      }
    }
  }
}

// Each character code page 437 lacks replaced by '|', which no set of the tests holds: the words
// must be the same, since a foreign character is never a member either.
std::string ForeignCharsAsBars(std::string text) {
  for (const std::string& c : ForeignChars()) {
    for (size_t at = text.find(c); at != std::string::npos; at = text.find(c, at)) text.replace(at, c.size(), "|");
  }
  return text;
}

size_t ForeignCharCount(const std::string& text) {
  size_t count = 0;
  for (const std::string& c : ForeignChars()) count += Occurrences(text, c);
  return count;
}

TEST(FormsAnalysis, ForeignCharactersEndWordsAndAreNeverPartOfOne) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    for (const TextForm& form : kUtf8Forms) {
      SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed));
      const std::string text = GeneratedUtf8TextWithForeignChars(seed, form);
      const std::string barred = ForeignCharsAsBars(text);
      ASSERT_GT(ForeignCharCount(text), 0u);
      for (const CharSet& set : WordSets()) {
        const auto index = [&set](TextReader& in, TextWriter& out) { WriteIndex(in, out, set); };
        const std::string written = FilteredInForm(text, form, index);
        EXPECT_EQ(written, FilteredInForm(barred, form, index));
        EXPECT_EQ(ForeignCharCount(written), 0u);
        EXPECT_TRUE(IsValidUtf8ByIconv(written));
        // The DOS text the UTF-8 text is made from, its 0x7F bytes standing for the foreign
        // characters: its words are the UTF-8 text's.
        for (const std::string& word : WordsToSeek(GeneratedDosText(seed, TextRecipe{.extra_alphabet = "\x7F"}), set)) {
          const SearchSettings settings = SearchFor(word, set);
          const auto search = [&settings](TextReader& in, TextWriter& out) {
            WriteWordLines(in, out, settings, "t.txt");
          };
          EXPECT_EQ(FilteredInForm(text, form, search), FilteredInForm(barred, form, search)) << word;
        }
      }
    }
  }
}

TEST(FormsAnalysis, EveryForeignCharacterIsReportedWhole) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    for (const TextForm& form : kUtf8Forms) {
      SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed));
      const std::string text = GeneratedUtf8TextWithForeignChars(seed, form);
      // Even a set of every code page 437 byte leaves them foreign.
      for (const CharSet& valid : {kValidityGroups, CharSet::Range(0x00, 0xFF)}) {
        const std::string report = FilteredInForm(
            text, form, [&valid](TextReader& in, TextWriter& out) { WriteForeignChars(in, out, {valid, ""}, "t.txt"); });
        EXPECT_TRUE(IsValidUtf8ByIconv(report));
        EXPECT_EQ(Occurrences(report, "Codice ASCII=U+"), ForeignCharCount(text));
        for (const std::string& c : ForeignChars()) {
          EXPECT_EQ(Occurrences(report, "Carattere=" + c + "  alla"), Occurrences(text, c)) << c;
        }
      }
    }
  }
}

// Round trips of 'R' then 'T': character mode gives back every text byte for byte, whatever it
// holds after a 0x1A too; line mode every text without the characters whose codes the method
// turns into the form's line end or into 0x1A (which, in DOS text too, end a line or the text
// when the copy is read back). The copy by lines stays valid UTF-8 and keeps each foreign
// character whole.
TEST(FormsAnalysis, ScramblingAndUnscramblingGiveTheTextBackWithItsForeignCharacters) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    for (const TextForm& form : kUtf8Forms) {
      for (const char method : {'1', '2', '3', '4'}) {
        SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed) + " method " + method);
        const std::string text = GeneratedUtf8TextWithForeignChars(seed, form);
        const ScrambleSettings by_bytes{static_cast<uint8_t>(method), 'C'};
        const std::string whole = text + "\x1A" + ForeignChars()[seed] + "\xFF\r\n";
        const Copy scrambled = CopyInForm(whole, form, by_bytes, true);
        const Copy back = CopyInForm(scrambled.bytes, form, by_bytes, false);
        EXPECT_EQ(back.bytes, whole);
        EXPECT_EQ(back.sums.written, scrambled.sums.read);

        const ScrambleSettings by_lines{static_cast<uint8_t>(method), 'L'};
        std::string kept = text;
        for (const uint8_t lost : {static_cast<uint8_t>(form.LineEndByte()), uint8_t{0x1A}}) {
          kept = Without(kept, InForm(std::string(1, ByteBecoming(lost, method, true)), kUtf8Form));
        }
        const Copy line_copy = CopyInForm(kept, form, by_lines, true);
        EXPECT_TRUE(IsValidUtf8ByIconv(line_copy.bytes));
        for (const std::string& c : ForeignChars()) EXPECT_EQ(Occurrences(line_copy.bytes, c), Occurrences(kept, c)) << c;
        const Copy line_back = CopyInForm(line_copy.bytes, form, by_lines, false);
        EXPECT_EQ(line_back.bytes, kept);
        EXPECT_EQ(line_back.sums.written, line_copy.sums.read);
        EXPECT_EQ(line_back.sums.read, line_copy.sums.written);
      }
    }
  }
}

// The choices the rule leaves, shown on small texts in UTF-8 with line feeds.
TEST(FormsAnalysis, SmallUtf8TextsShowWhatEachAnalysisWrites) {
  const auto index = [](TextReader& in, TextWriter& out) { WriteIndex(in, out, AllWordGroups()); };
  const std::string e25 = [] {
    std::string s;
    for (int i = 0; i < 25; ++i) s += "\xC3\xA9";
    return s;
  }();
  struct Case {
    std::string name, text, index;
  } index_cases[] = {
      // é (0x82) sorts before à (0x85), as in the DOS index, though its UTF-8 bytes sort after.
      {"code page 437 order", "\xC3\xA0 \xC3\xA9 z\n",
       "Z" + std::string(17, ' ') + "1\n\xC3\xA9" + std::string(17, ' ') + "1\n\xC3\xA0" + std::string(17, ' ') + "1\n"},
      {"a foreign character ends a word", "ab\xE2\x82\xAC" "cd\n",
       "Ab" + std::string(16, ' ') + "1\nCd" + std::string(16, ' ') + "1\n"},
      {"25 characters, not bytes", e25 + "\xC3\xA9\xC3\xA9" "a\n", e25 + "        1\n"},
  };
  for (const Case& c : index_cases) EXPECT_EQ(FilteredInForm(c.text, kUtf8LfForm, index), c.index) << c.name;

  const SearchSettings perche = SearchFor("PERCH\x82", AllWordGroups());
  EXPECT_EQ(FilteredInForm("perch\xC3\xA9\nPERCH\xC3\x89 perch\xC3\xA9\xE2\x82\xAC\n", kUtf8LfForm,
                           [&perche](TextReader& in, TextWriter& out) { WriteWordLines(in, out, perche, "t.txt"); }),
            "La parola \"Perch\xC3\xA9\" in \"t.txt\" si Trova alle RIGHE:\n    1,     2.\n");

  const std::string foreign = FilteredInForm(
      "\xC3\xA9\xE2\x82\xAC\t\n\xC3\xB1\xF0\x9F\x98\x80\xC2\x85\xE2\x98\xBA\n", kUtf8LfForm,
      [](TextReader& in, TextWriter& out) { WriteForeignChars(in, out, {kValidityGroups, ""}, "t.txt"); });
  EXPECT_EQ(foreign.substr(foreign.find("SONO:")),
            "SONO:\n"
            "Codice ASCII=U+20AC  Carattere=\xE2\x82\xAC  alla Riga     1\n"
            "Codice ASCII=  9  Carattere=\t  alla Riga     1\n"
            "Codice ASCII=164  Carattere=\xC3\xB1  alla Riga     2\n"
            "Codice ASCII=U+1F600  Carattere=\xF0\x9F\x98\x80  alla Riga     2\n"
            "Codice ASCII=U+0085  Carattere=   alla Riga     2\n"  // a control character: shown as a space
            "Codice ASCII=U+263A  Carattere=\xE2\x98\xBA  alla Riga     2\n");
  EXPECT_EQ(foreign.substr(0, foreign.find("in \"")),
            "I caratteri ESTRANEI all'insieme \" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
            "[\\]^_`abcdefghijklmnopqrstuvwxyz{}~\xC3\xA9\xC3\xA0\xC3\xA8\xC3\xAC\xC3\x89\xC3\xB2\xC3\xB9\xC2\xA3"
            "\xC3\xB3\"\n");

  // 'a' (0x61) becomes 0x9E, ₧ (U+20A7); € is kept, its bytes in both sums.
  const Copy copy = CopyInForm("a\xE2\x82\xAC\n", kUtf8LfForm, {'3', 'L'}, true);
  EXPECT_EQ(copy.bytes, "\xE2\x82\xA7\xE2\x82\xAC\n");
  EXPECT_EQ(copy.sums.read, 0x61u + 0xE2 + 0x82 + 0xAC);
  EXPECT_EQ(copy.sums.written, 0x9Eu + 0xE2 + 0x82 + 0xAC);
}

// The operations on a UTF-8 file with line feeds write their files in its form.
TEST(FormsAnalysis, TheOperationsWriteTheirFilesInTheTextsForm) {
  TempDir dir;
  const std::string text = "citt\xC3\xA0 \xE2\x82\xAC casa\nCasa|\n";
  WriteFile("t.txt", text);
  {
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, "I\r\r\r\r\r \x1bS"), 0);
  }
  EXPECT_EQ(ReadFile("t.IND"), "Casa              2\nCitt\xC3\xA0             1\n");
  {
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, "E\r\r\r\r\r\r\r\r\rR.TXT\r \x1bS"), 0);
  }
  const std::string report = ReadFile("R.TXT");
  EXPECT_NE(report.find("in \"t.txt\" SONO:\nCodice ASCII=U+20AC  Carattere=\xE2\x82\xAC  alla Riga     1\n"
                        "Codice ASCII=124  Carattere=|  alla Riga     2\n"),
            std::string::npos)
      << report;
  {
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, "P\r\r\r\r\rcasa\rR.TXT\r \x1bS"), 0);
  }
  EXPECT_EQ(ReadFile("R.TXT"), "La parola \"Casa\" in \"t.txt\" si Trova alle RIGHE:\n    1,     2.\n");
  // The copy by lines is recognised as UTF-8 with line feeds in the next run, and undone.
  for (const std::string mode : {"L", "C"}) {
    {
      ProgramHarness program;
      EXPECT_EQ(program.Run({"t.txt"}, "R3" + mode + " \x1bS"), 0);
    }
    {
      ProgramHarness program;
      EXPECT_EQ(program.Run({"t.CRT"}, "T3" + mode + " \x1bS"), 0);
    }
    EXPECT_EQ(ReadFile("t.DCR"), text) << mode;
  }
  // Within the run a copy by lines keeps the form of its text, though ≥ (0xF2) became a carriage
  // return in it (▀£ûïïz the rest), which would make its bytes read as lines of carriage returns.
  WriteFile("g.txt", "\xE2\x89\xA5 citt\xC3\xA0\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"g.txt"}, "R3L \x1bS"), 0);
  EXPECT_EQ(ReadFile("g.CRT"), "\r\xE2\x96\x80\xC2\xA3\xC3\xBB\xC3\xAF\xC3\xAFz\n");
  EXPECT_EQ(FormOfText("g.CRT"), kUtf8LfForm);
}

}  // namespace
}  // namespace zorva

namespace zorva {
namespace {

// With /Globale one report gathers the records of texts of several forms: it takes one form, UTF-8
// when any text is UTF-8 (a code page 437 text's record is converted into it) and lines of line
// feeds only when every text has them.
TEST(FormsAnalysis, AReportOfTextsOfSeveralFormsIsOneForm) {
  struct Case {
    const char* a_content;  // a.doc
    const char* b_content;  // b.doc
    const char* report;
  } cases[] = {
      {"caff\x8A casa\r\n", "citt\xC3\xA0 casa\n",
       "La parola \"Casa\" in \"a.doc\" si Trova alle RIGHE:\r\n    1.\r\n"
       "La parola \"Casa\" in \"b.doc\" si Trova alle RIGHE:\r\n    1.\r\n"},
      {"casa\n", "citt\xC3\xA0\ncasa\n",
       "La parola \"Casa\" in \"a.doc\" si Trova alle RIGHE:\n    1.\n"
       "La parola \"Casa\" in \"b.doc\" si Trova alle RIGHE:\n    2.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("a.doc", c.a_content);
    WriteFile("b.doc", c.b_content);
    ProgramHarness program;
    EXPECT_EQ(program.Run({"*.doc", "/G"}, "P\r\r\r\r\rcasa\rR.TXT\r \x1bS"), 0);
    EXPECT_EQ(ReadFile("R.TXT"), c.report);
  }
  // The foreign characters' report names a code page 437 text's characters in UTF-8.
  TempDir dir;
  WriteFile("a.doc", "caff\x8A\xB0\r\n");
  WriteFile("b.doc", "\xE2\x82\xAC\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"*.doc", "/G"}, "E\r\r\r\r\r\r\r\r\rR.TXT\r \x1bS"), 0);
  const std::string report = ReadFile("R.TXT");
  EXPECT_TRUE(IsValidUtf8ByIconv(report)) << report;
  EXPECT_NE(report.find("Codice ASCII=176  Carattere=\xE2\x96\x91  alla Riga     1"), std::string::npos) << report;
  EXPECT_NE(report.find("Codice ASCII=U+20AC  Carattere=\xE2\x82\xAC"), std::string::npos) << report;
}

}  // namespace
}  // namespace zorva
