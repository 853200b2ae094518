/*
 * Tests byte scrambling at three levels: single bytes, whole texts passed through a reader and a
 * writer, and the complete program driven by keys. The text tests name method and mode in two
 * characters such as "1L" and feed the scrambled bytes straight back in to undo them. ScrambleRun
 * types the same two characters after R or T in a temporary directory, then judges the run by the
 * files it leaves and the sums on the screen. Those runs end with code 3 because their keys give
 * out before the program is finished.
 */
#include "analysis/scramble.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "filter_run.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/write_faults.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::Filtered;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The expected bytes give each method away: '1' swaps the two hex digits, so 0x11 stays; '2'
// rotates right by two bits, so 0x55 stays; '3' inverts every bit, so nothing stays; '4' negates
// modulo 256, so 0x00 and 0x80 stay.
TEST(ScrambleByte, EveryMethodIsUndoneAndLeavesItsOwnFixedBytes) {
  struct Case {
    uint8_t method;
    std::vector<int> unchanged;
  } cases[] = {
      {'1', {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      {'2', {0x00, 0x55, 0xAA, 0xFF}},
      {'3', {}},
      {'4', {0x00, 0x80}},
  };
  for (const Case& c : cases) {
    std::vector<int> unchanged;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
      const uint8_t scrambled = ScrambleByte(static_cast<uint8_t>(b), c.method);
      EXPECT_EQ(UnscrambleByte(scrambled, c.method), b) << c.method << " " << b;
      // Bytes are collected in ascending order, so the lists in the cases must be ascending too.
      if (scrambled == b) unchanged.push_back(b);
    }
    EXPECT_EQ(unchanged, c.unchanged) << c.method;
  }
}

// What 'R' (or 'T') writes for a text by the method and the mode of `keys` ("1L"), with its sums.
struct Copy {
  std::string bytes;
  ByteSums sums;
};
Copy Transformed(const std::string& text, const std::string& keys, bool scramble) {
  // `keys` must hold at least two characters: the method digit, then 'L' for lines or 'C' for
  // every byte.
  const ScrambleSettings settings{static_cast<uint8_t>(keys[0]), static_cast<uint8_t>(keys[1])};
  Copy copy;
  copy.bytes = Filtered(text, [&](TextReader& in, TextWriter& out) {
    copy.sums = scramble ? Scramble(in, out, settings) : Unscramble(in, out, settings);
  });
  return copy;
}
Copy Scrambled(const std::string& text, const std::string& keys) { return Transformed(text, keys, true); }
Copy Unscrambled(const std::string& text, const std::string& keys) { return Transformed(text, keys, false); }

TEST(Scramble, CasaUnderTheFourMethodsWithItsSums) {
  struct Case {
    char method;
    std::string scrambled;
    uint32_t sum;
  } cases[] = {
      {'1', "\x34\x16\x37\x16", 151},
      {'2', "\xD0\x58\xDC\x58", 604},
      {'3', "\xBC\x9E\x8C\x9E", 644},
      {'4', "\xBD\x9F\x8D\x9F", 648},
  };
  // The sums add up the text bytes alone. "Casa" is 67+97+115+97 = 376, and under '1' it becomes
  // 52+22+55+22 = 151; the line end that line mode adds to the output counts in neither sum.
  for (const Case& c : cases) {
    const std::string keys = std::string(1, c.method) + "L";
    const Copy scrambled = Scrambled("Casa", keys);
    EXPECT_EQ(scrambled.bytes, c.scrambled + "\r\n") << c.method;
    EXPECT_EQ(scrambled.sums.read, 376u) << c.method;
    EXPECT_EQ(scrambled.sums.written, c.sum) << c.method;

    // Undoing swaps the two sums: what was written is now read, and 376 comes out again.
    const Copy back = Unscrambled(scrambled.bytes, keys);
    EXPECT_EQ(back.bytes, "Casa\r\n") << c.method;
    EXPECT_EQ(back.sums.read, c.sum) << c.method;
    EXPECT_EQ(back.sums.written, 376u) << c.method;
  }
}

TEST(Scramble, LineModeKeepsLineEndsAndCharacterModeKeepsEveryByte) {
  struct Case {
    // `back` is what undoing really yields, which in line mode can differ from `content`: a
    // scrambled byte may turn into a line end or an end of text, and a missing last line end is
    // added.
    std::string name, content, keys, scrambled, back;
  } cases[] = {
      // 0xD0 becomes a carriage return inside the line; read back by lines it splits the line.
      {"CR made by '1'", "a\xD0" "b\r\n", "1L", "\x16\x0D\x26\r\n", "a\r\nb\r\n"},
      {"CR made by '1', every byte", "a\xD0" "b\r\n", "1C", "\x16\x0D\x26\xD0\xA0", "a\xD0" "b\r\n"},
      // 0xA1 becomes 0x1A, which ends the text when it is read back by lines.
      {"0x1A made by '1'", "x\xA1y\r\n", "1L", "\x87\x1A\x97\r\n", "x\r\n"},
      {"a line feed made by '2'", "(\r\n", "2L", "\x0A\r\n", "(\r\n"},
      {"0x1A in the file, lines", "ab\x1A" "cd", "3L", "\x9E\x9D\r\n", "ab\r\n"},
      {"0x1A in the file, every byte", "ab\x1A" "cd", "3C", "\x9E\x9D\xE5\x9C\x9B", "ab\x1A" "cd"},
      {"lone LF, no last line end", "a\nb", "4L", "\x9F\xF6\x9E\r\n", "a\nb\r\n"},
      {"empty file, lines", "", "2L", "", ""},
      {"empty file, every byte", "", "2C", "", ""},
  };
  for (const Case& c : cases) {
    const std::string scrambled = Scrambled(c.content, c.keys).bytes;
    EXPECT_EQ(scrambled, c.scrambled) << c.name;
    EXPECT_EQ(Unscrambled(scrambled, c.keys).bytes, c.back) << c.name;
  }
  const Copy empty = Unscrambled("", "2C");
  EXPECT_EQ(empty.sums.read, 0u);
  EXPECT_EQ(empty.sums.written, 0u);
}

// Character mode gives back every text byte for byte, whatever its bytes.
TEST(Scramble, CharacterModeRestoresEveryText) {
  // The fixed seed makes every run use the same texts, so a failing round can be repeated.
  std::mt19937 random(1998);
  for (int round = 0; round < 40; ++round) {
    std::string content(random() % 5000, '\0');
    for (char& c : content) {
      // Half the bytes come from a set that matters to line reading; 0xD0 is in it because method
      // '1' turns it into a carriage return. The literal is split so that "ab" is not read as part
      // of the hex escape, and % 6 leaves out its closing zero.
      c = random() % 2 ? "\r\n\x1A\xD0" "ab"[random() % 6] : static_cast<char>(random() % 256);
    }
    // Rounds take the methods in turn, so each of the four gets ten texts.
    const std::string keys = std::string(1, static_cast<char>('1' + round % 4)) + "C";
    const std::string scrambled = Scrambled(content, keys).bytes;
    ASSERT_EQ(scrambled.size(), content.size());
    ASSERT_EQ(Unscrambled(scrambled, keys).bytes, content) << round;
  }
}

class ScrambleRun : public ::testing::Test {
 protected:
  // The whole program on `file` with the menu key and the dialog's answers; the keys end at the
  // closing pause, so the screen shows the sums.
  void Run(const std::string& file, const std::string& keys) {
    // The old harness must be gone before the next one is built; assignment alone would construct
    // the new one while the old was still alive.
    program.reset();
    program = std::make_unique<ProgramHarness>();
    EXPECT_EQ(program->Run({file}, keys), 3);
  }
  bool ScreenHas(const std::string& text) const { return program->AllRows().find(text) != std::string::npos; }
  std::string Screen() const { return program->AllRows(); }

  // Declared before `program`, so it is set up first and outlives the harness when the fixture is
  // destroyed.
  TempDir dir;
  std::unique_ptr<ProgramHarness> program;
};

TEST_F(ScrambleRun, ScramblesACopyAndUndoesItWithTheSumsOnTheScreen) {
  struct Case {
    std::string content, scrambled, sums, sums_back;
  } cases[] = {
      {"Casa", "\x34\x16\x37\x16\r\n", "CRC file ORIGINALE.......376\nCRC file CRITTOGRAFATO...151\n",
       "CRC file CRITTOGRAFATO.....151\nCRC file DECRITTOGRAFATO...376\n"},
      {"", "", "CRC file ORIGINALE.......0\nCRC file CRITTOGRAFATO...0\n",
       "CRC file CRITTOGRAFATO.....0\nCRC file DECRITTOGRAFATO...0\n"},
  };
  // Both cases share the directory, so the empty text must also replace the longer casa.CRT and
  // casa.DCR left by "Casa".
  for (const Case& c : cases) {
    WriteFile("casa.txt", c.content);
    Run("casa.txt", "R1L");
    EXPECT_TRUE(Exists("casa.CRT"));
    EXPECT_EQ(ReadFile("casa.CRT"), c.scrambled);
    EXPECT_EQ(ReadFile("casa.txt"), c.content);
    EXPECT_TRUE(ScreenHas(c.sums)) << Screen();

    Run("casa.CRT", "T1L");
    // The original has no line end, but line mode gives one to each line it writes; an empty file
    // has no line and stays empty.
    EXPECT_EQ(ReadFile("casa.DCR"), c.content.empty() ? "" : c.content + "\r\n");
    EXPECT_TRUE(ScreenHas(c.sums_back)) << Screen();
  }
}

TEST_F(ScrambleRun, CancellingTheDialogWritesNothing) {
  WriteFile("f.txt", "abc\r\n");
  // Other keys, an extended one included, are passed over.
  for (const std::string& keys : {std::string("R0"), std::string("R\x1b"), std::string("R1\x1b"),
                                  std::string("Rx9\0K1\x1b", 7)}) {
    // The keys with a zero byte are built with an explicit length of 7, as a plain literal would
    // stop after "Rx9".
    Run("f.txt", keys + " ");
    EXPECT_FALSE(Exists("f.CRT")) << keys;
    EXPECT_FALSE(ScreenHas("CRC")) << Screen();
  }
  // The next choice of 'R' asks again: method '1' on every byte, the line end included.
  Run("f.txt", "R1\x1b \x1b" "NR1C");
  EXPECT_TRUE(Exists("f.CRT"));
  // In character mode the line end is scrambled like the rest, 0x0D 0x0A to 0xD0 0xA0, and none is
  // added after it.
  EXPECT_EQ(ReadFile("f.CRT"), "\x16\x26\x36\xD0\xA0");
}

TEST_F(ScrambleRun, AScrambledFileScrambledAgainTakesItsOwnNameSafely) {
  WriteFile("x.CRT", "ab\r\n");
  Run("x.CRT", "R3C");
  EXPECT_EQ(ReadFile("x.CRT"), "\x9E\x9D\xF2\xF5");
  EXPECT_EQ(ReadFile("x.BAK"), "ab\r\n");
  EXPECT_TRUE(ScreenHas("il risultato ne prende il posto")) << Screen();
  // Character mode counts the line end as well: 97+98+13+10 = 218.
  EXPECT_TRUE(ScreenHas("CRC file ORIGINALE.......218\n")) << Screen();
}

TEST_F(ScrambleRun, AFullDiskKeepsTheOldCopyAndSaysSo) {
  const std::string content(1 << 20, 'a');
  WriteFile("f.txt", content);
  WriteFile("f.CRT", "vecchio");
  // The limit lies 1000 bytes past the size of the backup, so the fault strikes while the 1 MiB
  // scrambled copy is being written. It is set after the fixtures, whose own writes would
  // otherwise use it up.
  SetWriteFault(static_cast<long long>(content.size()) + 1000, ENOSPC);  // the backup gets through
  Run("f.txt", "R1C");
  ClearWriteFault();
  EXPECT_TRUE(ScreenHas("disco pieno")) << Screen();
  EXPECT_FALSE(ScreenHas("CRC")) << Screen();
  EXPECT_EQ(ReadFile("f.CRT"), "vecchio");
  EXPECT_EQ(ReadFile("f.txt"), content);
  // The three entries are f.txt, f.CRT and the backup; a leftover work file would make four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 3);  // no partial file left
}

TEST_F(ScrambleRun, AGlobalRunUsesTheFirstAnswersForEveryFile) {
  WriteFile("a.txt", "a");
  WriteFile("b.txt", "b");
  program = std::make_unique<ProgramHarness>();
  // The answers are typed once for two files. If the dialog asked again for b.txt, the keys would
  // run out and b.CRT would not be written.
  EXPECT_EQ(program->Run({"*.txt", "/G"}, "R2L"), 3);
  EXPECT_EQ(ReadFile("a.CRT"), "\x58\r\n");
  EXPECT_EQ(ReadFile("b.CRT"), "\x98\r\n");
}

}  // namespace
}  // namespace zorva
