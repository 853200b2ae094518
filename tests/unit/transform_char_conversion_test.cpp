#include "transform/char_conversion.h"

#include <gtest/gtest.h>

#include "frame/line_operation.h"
#include "platform/byte_masks.h"
#include "transform/byte_map.h"
#include "platform/dos_text.h"
#include "filter_run.h"
#include "dos_lines.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::AfterKeys;
using testing::ProgramHarness;
using testing::TempDir;
using testing::WriteFile;

TEST(ConvertChars, ConvertsEachByteOnceByItsFirstPlace) {
  struct Case {
    std::string text, from, to, expected;
  } cases[] = {
      {"abba", "ab", "ba", "baab"},      // no byte is converted twice
      {"abcabc", "abc", "x", "xbcxbc"},  // only the places both strings have
      {"aa", "aa", "xy", "xx"},          // the first place of a repeated byte wins
      {"abc", "", "", "abc"},
  };
  for (Case& c : cases) {
    ConvertChars(c.text, c.from, c.to);
    EXPECT_EQ(c.text, c.expected) << c.from << " -> " << c.to;
  }
}

// Keys: 'C', the answer on the built-in pair, the two typed strings.
std::string Converted(const std::string& content, const std::string& answers) {
  return AfterKeys(content, "C" + answers);
}

// The text through the conversion of one pair, in memory.
std::string ConvertedBy(const std::string& content, std::string from, std::string to) {
  const ConversionSettings pair{std::move(from), std::move(to)};
  return testing::Filtered(content, [&](TextReader& in, TextWriter& out) { ConvertCharacters(in, out, pair); });
}

TEST(ConvertCharacters, RewritesTheFileWithTheChosenPairs) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string answers, before, after;
  } cases[] = {
      {"Windows text", "S\r\r", "citt\xE0 perch\xE9\r\n", "citt\x85 perch\x82\r\n"},
      {"Enter takes the built-in pair", "\r\r\r", "\xC8 \xB0\x92", "\x90 \xA7'\r\n"},
      {"code page 437 text", "S\r\r", "\x85\x91\x92\xC8\xC9\r\n", "\x85\x91'\x90\x90\r\n"},
      {"typed pair alone", "Nab\rba\r", "abba\r\n", "baab\r\n"},
      {"typed strings of different lengths", "Nabc\rx\r", "abcabc\r\n", "xbcxbc\r\n"},
      {"the built-in place comes first", "S\xE0\ra\r", "\xE0\r\n", "\x85\r\n"},
      {"nothing at all", "N\r\r", "abc\r\n", "abc\r\n"},
      // Line ends are never converted; a lone line feed is a byte of its line.
      {"line feeds", "N\n\r_\r", "a\nb\r\nc\r\n\n", "a_b\r\nc\r\n_\r\n"},
      {"lone carriage return", "Na\rb\r", "a\ra", "b\r\nb\r\n"},
      {"text ends at 0x1A", "Na\rb\r", std::string("aa\x1A") + "aa", "bb\r\n"},
      {"empty file", "Na\rb\r", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Converted(c.before, c.answers), c.after) << c.name;
}

TEST(ConvertCharacters, ALineEndCutByTheReadBufferStaysOneLineEnd) {
  TempDir dir;
  // A carriage return ends the first buffer and its line feed starts the second; the second
  // buffer ends with a lone carriage return.
  const size_t buffer = TextReader::kBufferSize;
  const std::string lines = std::string(buffer - 1, 'a') + "\r\n" + std::string(buffer - 2, 'a') + "\ra";
  const std::string expected =
      std::string(buffer - 1, 'b') + "\r\n" + std::string(buffer - 2, 'b') + "\r\nb\r\n";
  EXPECT_EQ(ConvertedBy(lines, "\na", "_b"), expected);  // a line feed of a line end is never converted
}

TEST(ConvertCharacters, ShowsTheBuiltInPairAndAsksAgainOnEachChoice) {
  TempDir dir;
  WriteFile("t.txt", "ab\r\n");
  ProgramHarness program;
  // A first run with a typed pair, then a second choice of 'C' stopped at its question.
  EXPECT_EQ(program.Run({"t.txt"}, "CNa\rb\r C"), 3);
  const std::string screen = program.AllRows();
  EXPECT_NE(screen.find("Vuoi usare le seguenti conversioni? [S\x8D/No; INVIO=S\x8D)"), std::string::npos)
      << screen;
  const std::string pair_row = std::string(" - \"") + std::string(DefaultConversionFrom) + "\" --> \"" +
                               std::string(DefaultConversionTo) + "\" [S/N]?";
  EXPECT_NE(screen.find(pair_row), std::string::npos) << screen;
  EXPECT_EQ(testing::ReadFile("t.txt"), "bb\r\n");
  // The pair of the first run is forgotten: a second run given no pair changes nothing.
  WriteFile("t.txt", "ab\r\n");
  ProgramHarness again;
  EXPECT_EQ(again.Run({"t.txt"}, "CNab\rba\r CN\r\r \x1bS"), 0) << again.AllRows();
  EXPECT_EQ(testing::ReadFile("t.txt"), "ba\r\n");
}

TEST(ConvertCharacters, ConvertsEveryLineOfATextOfSeveralBuffers) {
  const std::string text = testing::MixedDosText(3 * TextReader::kBufferSize);
  struct Case {
    std::string from, to;
  } cases[] = {
      {std::string(DefaultConversionFrom), std::string(DefaultConversionTo)},
      {"\na ", "_b."},  // bytes below 0x80, the line feed among them
  };
  for (const Case& c : cases) {
    std::string expected;
    for (std::string line : testing::DosLines(text)) {
      ConvertChars(line, c.from, c.to);
      expected += line + "\r\n";
    }
    EXPECT_TRUE(ConvertedBy(text, c.from, c.to) == expected) << c.from;
  }
}

// Every byte value at every place of a block, across buffers, through tables that change bytes
// above 0x80 only, bytes below it, and the line feed: the lookup of 64 bytes at once gives what the
// byte-by-byte way gives.
TEST(ConvertCharacters, EveryWayOfLookingUpGivesTheSameText) {
  std::string text;
  for (size_t i = 0; text.size() < 2 * TextReader::kBufferSize + 77; ++i) text.push_back(static_cast<char>(i * 7 % 251));
  ByteTable high = IdentityTable(), reversed = IdentityTable(), feeds = IdentityTable();
  for (unsigned v = 0x80; v < 256; ++v) high[v] = static_cast<char>(0x80 + (v * 13) % 128);
  for (unsigned v = 0; v < 256; ++v) reversed[v] = static_cast<char>(255 - v);
  feeds['\n'] = '#';
  for (const ByteTable& table : {high, reversed, feeds}) {
    const auto by = [&text, &table](MaskVectors vectors) {
      return testing::Filtered(text, [&](TextReader& in, TextWriter& out) { MapBytesByLines(in, out, table, vectors); });
    };
    EXPECT_TRUE(by(MaskVectors::k64) == by(MaskVectors::k16));
  }
}

}  // namespace
}  // namespace zorva
