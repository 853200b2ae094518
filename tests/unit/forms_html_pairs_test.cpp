// 'H', 'F' and 'O' on the other forms of text: each gives what it gives on the DOS text, changed
// into the form, and passes the characters code page 437 lacks through whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "control/program_state.h"
#include "frame/line_operation.h"
#include "platform/testing/test_machine.h"
#include "platform/text.h"
#include "program_harness.h"
#include "text_forms.h"
#include "transform/html_to_text.h"
#include "transform/line_contraction.h"
#include "transform/replace_pairs.h"

namespace zorva {
namespace {

using testing::ExpectSameInEveryForm;
using testing::FilteredInForm;
using testing::ForeignChars;
using testing::GeneratedDosText;
using testing::GeneratedUtf8TextWithForeignChars;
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

constexpr uint32_t kSeeds[] = {1, 7, 42, 1998, 31337};
// Many long lines, so that constructs meet the 220-character chunk boundaries.
const TextRecipe kLongLines{.lines = 60, .long_line_percent = 30};
// More than the reader buffers at once: the lines its end cuts go chunk by chunk.
const TextRecipe kLongText{.lines = 2500, .long_line_percent = 30};

// The lines of a text (ended by `line_end`) with pieces put in at random places.
std::string WithPieces(const std::string& text, const std::vector<std::string>& pieces, std::mt19937& rng,
                       std::string_view line_end = "\r\n") {
  std::string out;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(line_end, start), text.size());
    std::string line = text.substr(start, end - start);
    // Places of the line as it was, from the last on, so that no piece lands inside another; in
    // UTF-8 only between characters.
    std::vector<size_t> places(rng() % 8);
    for (size_t& at : places) at = rng() % (line.size() + 1);
    std::sort(places.rbegin(), places.rend());
    for (const size_t at : places) {
      if (at == line.size() || StartsChar(line[at])) line.insert(at, pieces[rng() % pieces.size()]);
    }
    out += line;
    if (end < text.size()) out += line_end;
    start = end + line_end.size();
  }
  return out;
}

// Every foreign character as often in `after` as in `before`.
void ExpectForeignCharsKept(const std::string& before, const std::string& after) {
  EXPECT_TRUE(IsValidUtf8ByIconv(after));
  for (const std::string& c : ForeignChars()) EXPECT_EQ(Occurrences(after, c), Occurrences(before, c)) << c;
}

// ---- 'H' ----

class HtmlForms : public ::testing::Test {
 protected:
  HtmlForms() {
    ResetProgramState();
    // Accented letters in names and texts; texts longer than their entities; names of 24 and 25
    // characters, which the key keeps with and without their ';', and one of 13 (26 bytes in
    // UTF-8) whose key keeps it.
    const std::pair<std::string, std::string> commands[] = {
        {"egrave", "\x8A"},
        {"amp", "&"},
        {"citt\x85", "CITT\x85\x85"},
        {"lungo", std::string(25, '\x82')},
        {std::string(24, '\x85'), "N"},
        {std::string(25, '\x8A'), "M"},
        {std::string(13, '\x85'), "T"},
        {"shy", ""},
    };
    for (const auto& [name, text] : commands) {
      HtmlCommands[HtmlCommandCount++] = {CutTo("&" + name + ";", kHtmlKeyBytes), text};
    }
  }
  ~HtmlForms() override { ResetProgramState(); }

  static const std::vector<std::string>& Markup() {
    static const std::vector<std::string> pieces = {
        "<b>", "</p>", "<a href=\"caff\x8A.htm\">", "<img src=\"" + std::string(150, 'i') + "\">",
        "<img alt=\"" + std::string(300, '\x97') + "\">", "&egrave;", "&amp;", "&citt\x85;", "&lungo;",
        "&shy;", "&" + std::string(24, '\x85') + ";", "&" + std::string(25, '\x8A') + ";", "&" + std::string(13, '\x85') + ";", "&ignoto;",
        "&" + std::string(30, '\x82') + ";", "<", "&"};
    return pieces;
  }

  // Each warning waits for a key: the keys used count them.
  size_t WarningsDuring(const std::function<void()>& work) { return machine.BlanksTakenBy(work); }
  // The filter, with the warnings of each run counted into `warnings`.
  testing::FormFilter Counting(const testing::FormFilter& filter, std::vector<size_t>& warnings) {
    return [this, filter, &warnings](TextReader& in, TextWriter& out) {
      warnings.push_back(WarningsDuring([&] { filter(in, out); }));
    };
  }

  TestMachine machine;
};

TEST_F(HtmlForms, EveryFormGetsWhatItsDosTextGets) {
  for (const uint32_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::string page = WithPieces(GeneratedDosText(seed, kLongText), Markup(), rng);
    for (const auto& filter : {testing::FormFilter(RemoveTags), testing::FormFilter(RemoveTagsAndReplaceEntities)}) {
      std::vector<size_t> warnings;
      ExpectSameInEveryForm(page, Counting(filter, warnings));
      EXPECT_EQ(warnings, std::vector<size_t>(1 + std::size(kOtherForms), warnings[0]));
    }
  }
}

// A line through a pass as the frame delivers it: chunks of 220 characters, the last one ending it.
std::string ThroughChunks(HtmlPass::Kind kind, const std::string& line, Encoding encoding) {
  HtmlPass pass(kind, encoding);
  std::string out;
  for (size_t at = 0;;) {
    std::string piece = line.substr(at, BytesOfChars(std::string_view(line).substr(at), kChunkBytes, encoding));
    at += piece.size();
    const bool ended = at == line.size();
    pass.Apply(piece, ended);
    out += piece;
    if (ended) return out;
  }
}

// The passes over the chunks of a long line, which the rewrite takes for a line its read buffer
// cuts: the same rule, constructs cut by a chunk's end included.
TEST_F(HtmlForms, APassOverChunksGetsWhatItsDosLineGets) {
  for (const uint32_t seed : kSeeds) {
    std::mt19937 rng(seed);
    const std::string page = WithPieces(GeneratedDosText(seed, kLongLines), Markup(), rng);
    for (size_t start = 0; start < page.size();) {
      const size_t end = page.find("\r\n", start);
      const std::string line = page.substr(start, end - start);
      start = end + 2;
      for (const HtmlPass::Kind kind : {HtmlPass::Kind::kTags, HtmlPass::Kind::kEntities}) {
        std::string dos, utf8;
        const size_t dos_warnings = WarningsDuring([&] { dos = ThroughChunks(kind, line, Encoding::kCp437); });
        const size_t utf8_warnings = WarningsDuring(
            [&] { utf8 = ThroughChunks(kind, InEncoding(line, Encoding::kUtf8), Encoding::kUtf8); });
        ASSERT_EQ(utf8, InEncoding(dos, Encoding::kUtf8)) << seed << ": " << line;
        ASSERT_EQ(utf8_warnings, dos_warnings) << seed << ": " << line;
      }
    }
  }
}

// Characters code page 437 lacks: those in a removed tag go with it, the others stay whole.
TEST_F(HtmlForms, ForeignCharactersOutsideTagsStayWhole) {
  const std::string only_in_tags = "\xE3\x81\x82";  // あ
  std::vector<std::string> pieces;
  for (const std::string& piece : Markup()) {
    // A lone '<', or a tag longer than a chunk, may keep what follows it up to the chunk's end.
    if (piece != "<" && piece.size() < kChunkBytes) pieces.push_back(InEncoding(piece, Encoding::kUtf8));
  }
  pieces.push_back("<span title=\"" + only_in_tags + "\xE2\x82\xAC\">");
  pieces.push_back("&x\xE2\x82\xAC;");  // an entity of no command stays
  for (const TextForm form : {kUtf8Form, kUtf8LfForm}) {
    for (const uint32_t seed : kSeeds) {
      SCOPED_TRACE(testing::FormName(form) + " " + std::to_string(seed));
      std::string text = GeneratedUtf8TextWithForeignChars(seed, form, kLongLines);
      std::replace(text.begin(), text.end(), '<', '(');  // no tag but those put in
      std::mt19937 rng(seed);
      const std::string page = WithPieces(text, pieces, rng, form.LineEnd());
      std::vector<size_t> warnings;
      const std::string result = FilteredInForm(page, form, Counting(RemoveTagsAndReplaceEntities, warnings));
      EXPECT_EQ(Occurrences(result, only_in_tags), 0u);
      // The euros of the tags are gone with them.
      std::string page_outside_tags = page;
      for (size_t at; (at = page_outside_tags.find("<span")) != std::string::npos;) {
        page_outside_tags.erase(at, page_outside_tags.find('>', at) + 1 - at);
      }
      ExpectForeignCharsKept(page_outside_tags, result);
    }
  }
}

TEST_F(HtmlForms, AWarningShowsTheEntityByItsCharacters) {
  const std::string warned = FilteredInForm("&caff\xC3\xA8\xE2\x82\xAC;\n", kUtf8LfForm,
                                            [this](TextReader& in, TextWriter& out) {
                                              machine.keys.Push(" ");
                                              RemoveTagsAndReplaceEntities(in, out);
                                            });
  EXPECT_EQ(warned, "&caff\xC3\xA8\xE2\x82\xAC;\n");
  EXPECT_NE(ScreenRows().find(std::string("Comando Sconosciuto \"&caff\x8A") + char(kForeignGlyph) + ";\""),
            std::string::npos)
      << ScreenRows();
}

class HtmlFileForms : public ::testing::Test {
 protected:
  // 'H' on t.htm with the command file beside the program; returns the new content.
  std::string Convert(const std::string& program_dir, const std::string& content, const std::string& keys = "") {
    WriteFile("t.htm", content);
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.htm"}, "H" + keys, program_dir), 3);
    screen_ = program.AllRows();
    return ReadFile("t.htm");
  }
  TempDir dir;
  std::string screen_;
};

// A command file of UTF-8 and line feeds means the characters it shows: in a UTF-8 text they are
// written as they are; in a code page 437 text (a page of ASCII alone is one) as its bytes, and a
// command holding a character code page 437 lacks leaves its entity as an unknown one.
TEST_F(HtmlFileForms, AUtf8CommandFileServesTextsOfEitherEncoding) {
  WriteFile("ZORVA.HTM", "egrave \xC3\xA8\neuro \xE2\x82\xAC\nhellip \xE2\x80\xA6\n");
  const std::string here = dir.path() + "/";
  EXPECT_EQ(Convert(here, "<p>caff&egrave; 5&euro;&hellip; \xE2\x98\xBA</p>\n"),
            "caff\xC3\xA8 5\xE2\x82\xAC\xE2\x80\xA6 \xE2\x98\xBA\n");
  EXPECT_EQ(screen_.find("ATTENZIONE"), std::string::npos) << screen_;
  EXPECT_EQ(Convert(here, "caff&egrave; 5&euro;\r\n", " "), "caff\x8A 5&euro;\r\n");
  EXPECT_NE(screen_.find("Comando Sconosciuto \"&euro;\""), std::string::npos) << screen_;
}

TEST_F(HtmlFileForms, TheShippedCommandsServeAUtf8Text) {
  EXPECT_EQ(Convert(testing::BuildDirectory(), "<p>caff&egrave; &euro; \xE2\x98\xBA &laquo;s&igrave;&raquo;</p>\n"),
            "caff\xC3\xA8 EUR \xE2\x98\xBA \xC2\xABs\xC3\xAC\xC2\xBB\n");
  EXPECT_EQ(screen_.find("ATTENZIONE"), std::string::npos) << screen_;
}

// ---- 'F' ----

// Accented letters on both sides, strings whose UTF-8 is longer than 32 bytes, pairs that act on
// one another, a deletion, and strings with a line feed, which only a DOS pair file can hold.
std::vector<ReplacementPair> AccentedPairs() {
  return {
      {"\x82", "e'"},
      {"perch\x82", "PERCH\x90"},
      {"a", "\x85\x85"},
      {"\x8A\x8A", ""},
      {"e'", "\x8A"},
      {std::string(20, '\x85') + "abcde", "X"},
      {"Xy", std::string(25, '\x82')},
      {"b c", "\x87_\x87"},
      {"\nA", "Z"},
      {"q\nr", "Z"},
  };
}

const std::vector<std::string> kPairPieces = {"perch\x82", std::string(20, '\x85') + "abcde", "y", "\x8A\x8A",
                                              "b c"};

void ExpectPairsSameInEveryForm(const std::string& dos_text) {
  const std::vector<ReplacementPair> pairs = AccentedPairs();
  ExpectSameInEveryForm(dos_text, [&pairs](TextReader& in, TextWriter& out) { ReplacePairs(in, out, pairs); });
}

TEST(PairForms, EveryFormGetsWhatItsDosTextGets) {
  for (const uint32_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    ExpectPairsSameInEveryForm(WithPieces(GeneratedDosText(seed, kLongLines), kPairPieces, rng));
  }
}

// A line longer than the pieces lines are gathered in goes through the pairs on its own.
TEST(PairForms, ALineLongerThanAPieceGetsWhatItsDosLineGets) {
  std::mt19937 rng(5);
  std::string line;
  while (line.size() < 150 * 1024) {
    std::string text = WithPieces(GeneratedDosText(static_cast<uint32_t>(line.size()), kLongLines), kPairPieces, rng);
    std::erase(text, '\r');
    std::replace(text.begin(), text.end(), '\n', ' ');
    line += text;
  }
  ExpectPairsSameInEveryForm("prima\r\n" + line + "\r\ndopo\r\n" + line);
  ExpectPairsSameInEveryForm(line + "\r\ndopo\r\n\r\n");
}

TEST(PairForms, ForeignCharactersStayWholeAndUtf8PairsReplaceThem) {
  const std::string euro = "\xE2\x82\xAC";
  for (const TextForm form : {kUtf8Form, kUtf8LfForm}) {
    for (const uint32_t seed : kSeeds) {
      SCOPED_TRACE(testing::FormName(form) + " " + std::to_string(seed));
      const std::string text = GeneratedUtf8TextWithForeignChars(seed, form, kLongLines);
      const std::vector<ReplacementPair> pairs = AccentedPairs();
      ExpectForeignCharsKept(text, FilteredInForm(text, form, [&pairs](TextReader& in, TextWriter& out) {
                               ReplacePairs(in, out, pairs);
                             }));
      const std::vector<ReplacementPair> utf8_pairs = {{euro, "EUR"}, {"\xC3\xA8", "\xE2\x80\x94"}};
      const std::string replaced = FilteredInForm(text, form, [&utf8_pairs](TextReader& in, TextWriter& out) {
        ReplacePairs(in, out, utf8_pairs, Encoding::kUtf8);
      });
      EXPECT_TRUE(IsValidUtf8ByIconv(replaced));
      EXPECT_EQ(Occurrences(replaced, euro), 0u);
      EXPECT_EQ(Occurrences(replaced, "EUR"), Occurrences(text, "EUR") + Occurrences(text, euro));
      EXPECT_EQ(Occurrences(replaced, "\xE2\x80\x94"), Occurrences(text, "\xE2\x80\x94") + Occurrences(text, "\xC3\xA8"));
    }
  }
}

// A pair file is read in its own form and its pairs carried into the text's: a pair holding a
// character code page 437 lacks does nothing to a code page 437 text.
TEST(PairFileForms, APairFileOfEitherFormServesTextsOfEitherForm) {
  const std::string utf8_pairs = "perch\xC3\xA9 perche'\n\xE2\x82\xAC EUR\nEURO \xE2\x82\xAC\n\xC3\xA8_a e'_a\n";
  const std::string dos_pairs = "perche' perch\x82\r\ncitta' citt\x85\r\n";
  struct Case {
    std::string pairs, before, after;
  } cases[] = {
      {utf8_pairs, "perch\xC3\xA9 costa 5\xE2\x82\xAC? \xC3\xA8 a EURO\n", "perche' costa 5EUR? e' a \xE2\x82\xAC\n"},
      {utf8_pairs, "perch\x82 costa 5 EURO, \x8A a\r\n", "perche' costa 5 EURO, e' a\r\n"},
      {dos_pairs, "perche' la citta' \xE2\x82\xAC\n", "perch\xC3\xA9 la citt\xC3\xA0 \xE2\x82\xAC\n"},
      {dos_pairs, "perche'\ncitta'\n", "perch\x82\ncitt\x85\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile("p.sos", c.pairs);
    WriteFile("t.txt", c.before);
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, "Fp.sos\r \x1bS", dir.path() + "/"), 0);
    EXPECT_EQ(ReadFile("t.txt"), c.after) << c.before;
  }
}

// ---- 'O' ----

TEST(ContractionForms, EveryFormGetsWhatItsDosTextGets) {
  for (const ContractionSettings settings :
       {ContractionSettings{'1', false}, ContractionSettings{'1', true}, ContractionSettings{'2', false},
        ContractionSettings{'2', true}}) {
    const auto contract = [settings](TextReader& in, TextWriter& out) { ContractLines(in, out, settings); };
    for (const uint32_t seed : kSeeds) {
      SCOPED_TRACE(std::to_string(settings.ContractionMethod) + (settings.KeepSpaces ? "S " : "N ") +
                   std::to_string(seed));
      ExpectSameInEveryForm(GeneratedDosText(seed, kLongLines), contract);
      for (const TextForm form : {kUtf8Form, kUtf8LfForm}) {
        const std::string text = GeneratedUtf8TextWithForeignChars(seed, form, kLongLines);
        ExpectForeignCharsKept(text, FilteredInForm(text, form, contract));
      }
    }
  }
}

}  // namespace
}  // namespace zorva
