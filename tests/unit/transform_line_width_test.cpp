#include "transform/line_width.h"

#include <gtest/gtest.h>

#include "transform_run.h"

namespace zorva {
namespace {

using testing::AfterKeys;
using testing::ProgramHarness;
using testing::TempDir;
using testing::WriteFile;

// Keys: 'Z', the width typed over the proposed 80, the answer on spaces.
std::string Wrapped(const std::string& content, const std::string& width, char keep_spaces) {
  return AfterKeys(content, "Z" + width + "\r" + keep_spaces);
}

TEST(WrapLines, CutsEveryLineToTheWidth) {
  TempDir dir;
  struct Case {
    std::string width;
    char keep;
    std::string before, after;
  } cases[] = {
      {"10", 'N', "uno due tre quattro\r\n", "uno due\r\ntre\r\nquattro\r\n"},
      {"10", 'S', "uno due tre quattro\r\n", "uno due\r\n tre\r\n quattro\r\n"},
      {"10", 'N', "abcdefghijklm\r\n", "abcdefghij\r\nklm\r\n"},
      {"10", 'N', "uno   due tre quattro\r\n", "uno   due\r\ntre\r\nquattro\r\n"},
      {"10", 'N', "   abcdefghijklm\r\n", "   \r\nabcdefghij\r\nklm\r\n"},
      {"10", 'S', "          ab\r\n", "          \r\nab\r\n"},  // a line of nothing but spaces
      {"10", 'N', "corta\r\n\r\nfine", "corta\r\n\r\nfine\r\n"},
      {"10", 'N', "\t\t\t\t\t\t\t\t\t\t\t\t\r\n", "\t\t\t\t\t\t\t\t\t\t\r\n\t\t\r\n"},
      {"1", 'N', "ab\r\n\r\nc d", "a\r\nb\r\n\r\nc\r\n \r\nd\r\n"},
      {"10", 'N', "uno\x1A due tre quattro", "uno\r\n"},
      // A line that fills the width exactly with its last byte ends at the break: no empty line.
      {"10", 'N', "abcdefghij\r\nx\r\n", "abcdefghij\r\nx\r\n"},
      {"10", 'N', "abcdefghi \r\nx\r\n", "abcdefghi\r\nx\r\n"},
      {"10", 'S', "abcdefghi \r\nx\r\n", "abcdefghi\r\n \r\nx\r\n"},
      {"10", 'N', "abcdefgh i\r\n", "abcdefgh\r\ni\r\n"},
      {"5", 'N', "abcdefghij\r\n", "abcde\r\nfghij\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wrapped(c.before, c.width, c.keep), c.after) << c.width << c.keep << ": " << c.before;
  }
}

TEST(WrapLines, TheWidthIsAskedAsOneTo255) {
  TempDir dir;
  const std::string line = std::string(85, 'a') + "\r\n";
  const std::string at80 = std::string(80, 'a') + "\r\n" + std::string(5, 'a') + "\r\n";
  EXPECT_EQ(AfterKeys(line, "Z\rN"), at80);       // the proposed 80
  EXPECT_EQ(AfterKeys(line, "Z0\r\rN"), at80);    // 0 refused, 80 offered again
  EXPECT_EQ(AfterKeys(line, "Z255\rN"), line);
}

TEST(WrapLines, AsksAtTheCursorAndOfferedAgainInPlace) {
  TempDir dir;
  WriteFile("t.txt", "a\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, "Z0\r"), 3);  // stopped at the field offered again
  EXPECT_EQ(program.Row(21), "Dammi il numero massimo di caratteri da mettere in ogni riga:");
  EXPECT_EQ(program.Row(22), "  Max.Num.Car. (tra 1 e 255) = 80");
  EXPECT_EQ(program.Row(23), "");
}

TEST(WrapLines, OneQuestionServesEveryFileOfAGlobalRun) {
  TempDir dir;
  WriteFile("a.txt", "uno due tre\r\n");
  WriteFile("b.txt", "quattro cinque\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"*.txt", "/G"}, "Z8\rS \x1bS"), 0);
  EXPECT_EQ(testing::ReadFile("a.txt"), "uno due\r\n tre\r\n");
  EXPECT_EQ(testing::ReadFile("b.txt"), "quattro\r\n cinque\r\n");
}

}  // namespace
}  // namespace zorva
