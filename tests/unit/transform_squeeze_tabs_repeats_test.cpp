#include "transform/squeeze_tabs_repeats.h"

#include <gtest/gtest.h>

#include "frame/line_operation.h"
#include "filter_run.h"
#include "dos_lines.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::AfterKeys;
using testing::Filtered;
using testing::TempDir;

struct Case {
  const char* name;
  TextFilter filter;
  std::string before, after;
};

void ExpectRewrites(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Filtered(c.before, c.filter), c.after) << c.name << ": " << c.before.substr(0, 60);
  }
}

TextFilter TabsOf(uint8_t spaces) {
  return [spaces](TextReader& in, TextWriter& out) { ExpandTabs(in, out, {spaces}); };
}
const TextFilter kSpaces = SqueezeSpaces;
const TextFilter kReturns = SqueezeCarriageReturns;
const TextFilter kRepeats = RemoveRepeatedLines;

// Each operation from its menu key, with its question answered, on the file.
TEST(SqueezeTabsRepeats, RunFromTheMenuOnTheFile) {
  TempDir dir;
  EXPECT_EQ(AfterKeys("a  b\r\r\nc\r\n", "Y"), "a b\r\r\nc\r\n");
  EXPECT_EQ(AfterKeys("a  b\r\r\nc\r\n", "U"), "a  b\r\nc\r\n");
  EXPECT_EQ(AfterKeys("\ta\r\n", "9\r"), "        a\r\n");  // the proposed 8
  EXPECT_EQ(AfterKeys("\ta\r\n", "93\r"), "   a\r\n");
  EXPECT_EQ(AfterKeys("x\r\nx\r\ny\r\n", "D"), "x\r\ny\r\n");
}

TEST(SqueezeRuns, EveryRunOfTheByteBecomesOne) {
  TempDir dir;
  const std::string many = std::string(300, ' ');
  ExpectRewrites({
      {"Y", kSpaces, "a  b   c\r\n", "a b c\r\n"},
      {"Y", kSpaces, "  rientro", " rientro"},  // bytes are copied as they are: no line end is added
      {"Y", kSpaces, "x" + many + "y" + many, "x y "},
      {"Y", kSpaces, std::string(63, 'a') + "  b", std::string(63, 'a') + " b"},  // a run of two across 64 bytes
      {"Y", kSpaces, "a\t\tb  \r\n  \r\n", "a\t\tb \r\n \r\n"},  // tabs are no spaces
      {"Y", kSpaces, "a  b\x1A  c", "a b"},
      {"U", kReturns, "a\r\r\nb\r\r\r", "a\r\nb\r"},
      {"U", kReturns, "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},  // a line feed stands between the two
      {"U", kReturns, "\r\r\x1A\r\r", "\r"},
  });
}

TEST(SqueezeRuns, ARunAcrossTheReadBufferStaysOneRun) {
  TempDir dir;
  const size_t buffer = TextReader::kBufferSize;
  ExpectRewrites({{"Y", kSpaces, std::string(buffer - 1, 'a') + "  b", std::string(buffer - 1, 'a') + " b"}});
}

TEST(ExpandTabs, EachTabBecomesTheAskedNumberOfSpaces) {
  TempDir dir;
  const std::string eight(8, ' ');
  ExpectRewrites({
      {"9 8", TabsOf(8), "\ta\t", eight + "a" + eight},  // whatever the column
      {"9 0", TabsOf(0), "a\tb\r\n", "ab\r\n"},
      {"9 3", TabsOf(3), "\t\t\x1A\t", "      "},
  });
}

// Tabs at every place of a block, in a text of several read buffers.
TEST(ExpandTabs, EveryTabOfATextOfSeveralBuffersBecomesSpaces) {
  std::string text, expected;
  for (size_t i = 0; text.size() < 3 * TextReader::kBufferSize; ++i) {
    const bool tab = i % 37 == 0 || i % 64 == 63 || i % 64 == 0;
    text += tab ? '\t' : 'a';
    expected += tab ? std::string("   ") : std::string("a");
  }
  EXPECT_TRUE(Filtered(text, TabsOf(3)) == expected);
}

TEST(RemoveRepeatedLines, KeepsTheFirstOfEachRunOfEqualLines) {
  TempDir dir;
  ExpectRewrites({
      {"D", kRepeats, "x\r\nx\r\ny\r\nx\r\n", "x\r\ny\r\nx\r\n"},
      {"D", kRepeats, "A\r\na\r\n", "A\r\na\r\n"},
      {"D", kRepeats, "x\r\nx \r\n", "x\r\nx \r\n"},
      {"D", kRepeats, "a\r\n\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
      {"D", kRepeats, "\r\n\r\nb\r\n", "\r\nb\r\n"},  // the first line is always kept, empty or not
      {"D", kRepeats, "x\r\nx", "x\r\n"},             // a last line without its line end is the same line
      {"D", kRepeats, "x\r\ny\x1A\r\ny\r\n", "x\r\ny\r\n"},
  });
}

TEST(RemoveRepeatedLines, ComparesLongLinesWhole) {
  TempDir dir;
  const std::string a220(220, 'a'), a500(500, 'a');
  const std::string late = std::string(499, 'a') + "b";   // differs in its last chunk
  const std::string early = "b" + std::string(499, 'a');  // differs in its first chunk
  const std::string huge(300000, 'h');                    // longer than the read buffer
  const std::string huge_late = std::string(299999, 'h') + "i";
  ExpectRewrites({
      {"D", kRepeats, a500 + "\r\n" + a500 + "\r\n" + a500 + "\r\n", a500 + "\r\n"},
      {"D", kRepeats, a500 + "\r\n" + late + "\r\n" + early + "\r\n", a500 + "\r\n" + late + "\r\n" + early + "\r\n"},
      {"D", kRepeats, a220 + "\r\n" + a220 + "a\r\n" + a220 + "\r\n", a220 + "\r\n" + a220 + "a\r\n" + a220 + "\r\n"},
      {"D", kRepeats, a220 + "\r\n" + a220 + "\r\n", a220 + "\r\n"},
      {"D", kRepeats, a500 + "\r\nx\r\n" + a500 + "\r\n", a500 + "\r\nx\r\n" + a500 + "\r\n"},
      {"D", kRepeats, huge + "\r\n" + huge + "\r\n" + huge_late + "\r\nz\r\n", huge + "\r\n" + huge_late + "\r\nz\r\n"},
      {"D", kRepeats, a500 + "\r\n" + a500, a500 + "\r\n"},
  });
}

TEST(RemoveRepeatedLines, ALineEndCutByTheReadBufferEndsOneLine) {
  TempDir dir;
  // The carriage return of "xyz" is the last byte of the first read buffer.
  std::string filler;
  while (filler.size() + 4 < TextReader::kBufferSize) filler += "abc\r\n";
  ASSERT_EQ(filler.size() + 4, TextReader::kBufferSize);
  ExpectRewrites({
      {"D", kRepeats, filler + "xyz\r\nxyz\r\nq\r\n", "abc\r\nxyz\r\nq\r\n"},
      {"D", kRepeats, filler + "xyz\rxyz\r\nq\r\n", "abc\r\nxyz\r\nq\r\n"},
  });
}

TEST(RemoveRepeatedLines, DropsEveryRepeatOfATextOfSeveralBuffers) {
  TempDir dir;
  const std::string text = testing::MixedDosText(3 * TextReader::kBufferSize);
  const std::vector<std::string> lines = testing::DosLines(text);
  std::string expected;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 || lines[i] != lines[i - 1]) expected += lines[i] + "\r\n";
  }
  EXPECT_TRUE(Filtered(text, RemoveRepeatedLines) == expected);
}

}  // namespace
}  // namespace zorva
