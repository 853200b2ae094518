#include "transform/squeeze_tabs_repeats.h"

#include <gtest/gtest.h>

#include "frame/line_operation.h"
#include "dos_lines.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::AfterKeys;
using testing::TempDir;

struct Case {
  const char* keys;
  std::string before, after;
};

void ExpectRewrites(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(AfterKeys(c.before, c.keys), c.after) << c.keys << ": " << c.before.substr(0, 60);
  }
}

TEST(SqueezeRuns, EveryRunOfTheByteBecomesOne) {
  TempDir dir;
  const std::string many = std::string(300, ' ');
  ExpectRewrites({
      {"Y", "a  b   c\r\n", "a b c\r\n"},
      {"Y", "  rientro", " rientro"},  // bytes are copied as they are: no line end is added
      {"Y", "x" + many + "y" + many, "x y "},
      {"Y", "a\t\tb  \r\n  \r\n", "a\t\tb \r\n \r\n"},  // tabs are no spaces
      {"Y", "a  b\x1A  c", "a b"},
      {"U", "a\r\r\nb\r\r\r", "a\r\nb\r"},
      {"U", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},  // a line feed stands between the two
      {"U", "\r\r\x1A\r\r", "\r"},
  });
}

TEST(SqueezeRuns, ARunAcrossTheReadBufferStaysOneRun) {
  TempDir dir;
  const size_t buffer = TextReader::kBufferSize;
  ExpectRewrites({{"Y", std::string(buffer - 1, 'a') + "  b", std::string(buffer - 1, 'a') + " b"}});
}

TEST(ExpandTabs, EachTabBecomesTheAskedNumberOfSpaces) {
  TempDir dir;
  const std::string eight(8, ' ');
  ExpectRewrites({
      {"9\r", "\ta\t", eight + "a" + eight},  // the proposed 8, whatever the column
      {"90\r", "a\tb\r\n", "ab\r\n"},
      {"93\r", "\t\t\x1A\t", "      "},
  });
}

TEST(RemoveRepeatedLines, KeepsTheFirstOfEachRunOfEqualLines) {
  TempDir dir;
  ExpectRewrites({
      {"D", "x\r\nx\r\ny\r\nx\r\n", "x\r\ny\r\nx\r\n"},
      {"D", "A\r\na\r\n", "A\r\na\r\n"},
      {"D", "x\r\nx \r\n", "x\r\nx \r\n"},
      {"D", "a\r\n\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
      {"D", "\r\n\r\nb\r\n", "\r\nb\r\n"},  // the first line is always kept, empty or not
      {"D", "x\r\nx", "x\r\n"},             // a last line without its line end is the same line
      {"D", "x\r\ny\x1A\r\ny\r\n", "x\r\ny\r\n"},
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
      {"D", a500 + "\r\n" + a500 + "\r\n" + a500 + "\r\n", a500 + "\r\n"},
      {"D", a500 + "\r\n" + late + "\r\n" + early + "\r\n", a500 + "\r\n" + late + "\r\n" + early + "\r\n"},
      {"D", a220 + "\r\n" + a220 + "a\r\n" + a220 + "\r\n", a220 + "\r\n" + a220 + "a\r\n" + a220 + "\r\n"},
      {"D", a220 + "\r\n" + a220 + "\r\n", a220 + "\r\n"},
      {"D", a500 + "\r\nx\r\n" + a500 + "\r\n", a500 + "\r\nx\r\n" + a500 + "\r\n"},
      {"D", huge + "\r\n" + huge + "\r\n" + huge_late + "\r\nz\r\n", huge + "\r\n" + huge_late + "\r\nz\r\n"},
      {"D", a500 + "\r\n" + a500, a500 + "\r\n"},
  });
}

TEST(RemoveRepeatedLines, ALineEndCutByTheReadBufferEndsOneLine) {
  TempDir dir;
  // The carriage return of "xyz" is the last byte of the first read buffer.
  std::string filler;
  while (filler.size() + 4 < TextReader::kBufferSize) filler += "abc\r\n";
  ASSERT_EQ(filler.size() + 4, TextReader::kBufferSize);
  ExpectRewrites({
      {"D", filler + "xyz\r\nxyz\r\nq\r\n", "abc\r\nxyz\r\nq\r\n"},
      {"D", filler + "xyz\rxyz\r\nq\r\n", "abc\r\nxyz\r\nq\r\n"},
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
  EXPECT_TRUE(AfterKeys(text, "D") == expected);
}

}  // namespace
}  // namespace zorva
