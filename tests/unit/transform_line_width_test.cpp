/*
 * Checks that WrapLines breaks each line of a text at a width counted in bytes, at the last space
 * if the piece has one and at the full width if not. Short texts with written-out results go
 * through the filter in memory, and a few runs of the whole program on files cover the prompts and
 * the single question for several files. Longer texts put line ends across the read buffer's edge
 * or are compared with a slow byte-by-byte model that treats each line separately.
 */
#include "transform/line_width.h"

#include <gtest/gtest.h>

#include "filter_run.h"
#include "platform/text_reader.h"
#include "dos_lines.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::AfterKeys;
using testing::Filtered;
using testing::ProgramHarness;
using testing::TempDir;
using testing::WriteFile;

// The text cut at the width, with the answer on spaces as typed.
std::string Wrapped(const std::string& content, const std::string& width, char keep_spaces) {
  // The width must be 1 to 255 to survive the cast to one byte, and an answer other than 'S'
  // counts as 'N'.
  const LineWidthSettings settings{static_cast<uint8_t>(std::stoi(width)), keep_spaces == 'S'};
  return Filtered(content, [&](TextReader& in, TextWriter& out) { WrapLines(in, out, settings); });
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
  // 85 bytes split into 80 and 5 at the proposed width, but pass whole at 255.
  const std::string line = std::string(85, 'a') + "\r\n";
  const std::string at80 = std::string(80, 'a') + "\r\n" + std::string(5, 'a') + "\r\n";
  EXPECT_EQ(AfterKeys(line, "Z\rN"), at80);     // the proposed 80
  EXPECT_EQ(AfterKeys(line, "Z0\r\rN"), at80);  // 0 refused, 80 offered again
  EXPECT_EQ(AfterKeys(line, "Z255\rN"), line);
}

TEST(WrapLines, AsksAtTheCursorAndOfferedAgainInPlace) {
  TempDir dir;
  WriteFile("t.txt", "a\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, "Z0\r"), 3);  // stopped at the field offered again
  EXPECT_EQ(program.Row(21), "Dammi il numero massimo di caratteri da mettere in ogni riga:");
  EXPECT_EQ(program.Row(22), "  Max.Num.Car. (tra 1 e 255) = 80");
  // The empty row shows that the refused 0 neither opened a second field nor led on to the
  // question on spaces.
  EXPECT_EQ(program.Row(23), "");
}

TEST(WrapLines, OneQuestionServesEveryFileOfAGlobalRun) {
  TempDir dir;
  WriteFile("a.txt", "uno due tre\r\n");
  WriteFile("b.txt", "quattro cinque\r\n");
  ProgramHarness program;
  // The answers are typed once for two files; a second question would take the closing space, ESC
  // and S as its answers.
  EXPECT_EQ(program.Run({"*.txt", "/G"}, "Z8\rS \x1bS"), 0);
  EXPECT_EQ(testing::ReadFile("a.txt"), "uno due\r\n tre\r\n");
  EXPECT_EQ(testing::ReadFile("b.txt"), "quattro\r\n cinque\r\n");
}

TEST(WrapLines, ALineEndCutByTheReadBufferEndsOneLine) {
  TempDir dir;
  // The carriage return of "xyz" is the last byte of the first read buffer.
  std::string filler, wrapped_filler;
  while (filler.size() + 4 < TextReader::kBufferSize) {
    filler += "abc\r\n";
    wrapped_filler += "ab\r\nc\r\n";
  }
  // Filler grows by 5 bytes a line, so the three letters and the carriage return end the buffer
  // only if its size leaves 4 when divided by 5.
  ASSERT_EQ(filler.size() + 4, TextReader::kBufferSize);
  EXPECT_TRUE(Wrapped(filler + "xyz\r\nq\r\n", "2", 'N') == wrapped_filler + "xy\r\nz\r\nq\r\n");
  // A lone carriage return must give the same lines, though only the next buffer shows that no
  // line feed follows.
  EXPECT_TRUE(Wrapped(filler + "xyz\rq", "2", 'N') == wrapped_filler + "xy\r\nz\r\nq\r\n");
  EXPECT_TRUE(Wrapped(filler + "xyz\r\nq", "3", 'N') == filler + "xyz\r\nq\r\n");
}

// Pending filled byte by byte and broken whenever it reaches the width, each line on its own.
std::string WrappedByBytes(const std::vector<std::string>& lines, size_t width, bool keep_spaces) {
  std::string out;
  for (const std::string& line : lines) {
    std::string pending;
    bool broken_clean = false;
    for (const char c : line) {
      pending += c;
      broken_clean = false;
      if (pending.size() < width) continue;
      const size_t k = pending.rfind(' ');
      if (k == std::string::npos) {
        out += pending + "\r\n";
        pending.clear();
      } else {
        // Spaces before the break are not written: at width 10, "uno due tr" has k = 7 and m = 6,
        // so "uno due" goes out. With only spaces up to k, they are written themselves, so at
        // least one byte always leaves pending.
        const size_t m = pending.find_last_not_of(' ', k);
        const size_t written = m == std::string::npos ? k + 1 : m + 1;
        out += pending.substr(0, written) + "\r\n";
        // In the same example, keeping spaces leaves " tr" and dropping them leaves "tr".
        pending.erase(0, keep_spaces ? written : k + 1);
      }
      broken_clean = pending.empty();
    }
    // An empty line never enters the loop, so it is still written, while a line whose last byte
    // completed a break adds nothing more.
    if (!broken_clean) out += pending + "\r\n";
  }
  return out;
}

TEST(WrapLines, CutsEveryLineOfATextOfSeveralBuffers) {
  TempDir dir;
  const std::string text = testing::MixedDosText(3 * TextReader::kBufferSize);
  const std::vector<std::string> lines = testing::DosLines(text);
  // Widths on both sides of 64, where lines shorter than the width start to pass unlooked-at.
  for (const size_t width : {7, 63, 64, 65, 80, 200}) {
    for (const char keep : {'N', 'S'}) {
      // Compared as a bool, so that a failure prints the width and the answer instead of two long
      // texts.
      EXPECT_TRUE(Wrapped(text, std::to_string(width), keep) == WrappedByBytes(lines, width, keep == 'S'))
          << width << keep;
    }
  }
}

}  // namespace
}  // namespace zorva
