#include "analysis/scramble.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "control/menu.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "control/program_state.h"
#include "control/selection.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/write_faults.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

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
    for (int b = 0; b < 256; ++b) {
      const uint8_t scrambled = ScrambleByte(static_cast<uint8_t>(b), c.method);
      EXPECT_EQ(UnscrambleByte(scrambled, c.method), b) << c.method << " " << b;
      if (scrambled == b) unchanged.push_back(b);
    }
    EXPECT_EQ(unchanged, c.unchanged) << c.method;
  }
}

class ScrambleRun : public ::testing::Test {
 protected:
  // The whole program on `file` with the menu key and the dialog's answers; the keys end at the
  // closing pause, so the screen shows the sums.
  void Run(const std::string& file, const std::string& keys) {
    program.reset();
    program = std::make_unique<ProgramHarness>();
    EXPECT_EQ(program->Run({file}, keys), 3);
  }
  bool ScreenHas(const std::string& text) const { return program->AllRows().find(text) != std::string::npos; }
  std::string Screen() const { return program->AllRows(); }

  TempDir dir;
  std::unique_ptr<ProgramHarness> program;
};

TEST_F(ScrambleRun, CasaUnderTheFourMethodsWithItsSums) {
  struct Case {
    char method;
    std::string scrambled;
    int sum;
  } cases[] = {
      {'1', "\x34\x16\x37\x16", 151},
      {'2', "\xD0\x58\xDC\x58", 604},
      {'3', "\xBC\x9E\x8C\x9E", 644},
      {'4', "\xBD\x9F\x8D\x9F", 648},
  };
  for (const Case& c : cases) {
    WriteFile("casa.txt", "Casa");
    Run("casa.txt", std::string("R") + c.method + "L");
    EXPECT_EQ(ReadFile("casa.CRT"), c.scrambled + "\r\n") << c.method;
    EXPECT_TRUE(ScreenHas("CRC file ORIGINALE.......376\n")) << Screen();
    EXPECT_TRUE(ScreenHas("CRC file CRITTOGRAFATO..." + std::to_string(c.sum) + "\n")) << Screen();

    Run("casa.CRT", std::string("T") + c.method + "L");
    EXPECT_EQ(ReadFile("casa.DCR"), "Casa\r\n") << c.method;
    EXPECT_TRUE(ScreenHas("CRC file CRITTOGRAFATO....." + std::to_string(c.sum) + "\n")) << Screen();
    EXPECT_TRUE(ScreenHas("CRC file DECRITTOGRAFATO...376\n")) << Screen();
  }
}

TEST_F(ScrambleRun, LineModeKeepsLineEndsAndCharacterModeKeepsEveryByte) {
  struct Case {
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
    WriteFile("f.txt", c.content);
    std::remove("f.CRT");
    std::remove("f.DCR");
    Run("f.txt", "R" + c.keys);
    EXPECT_TRUE(Exists("f.CRT")) << c.name;
    EXPECT_EQ(ReadFile("f.CRT"), c.scrambled) << c.name;
    EXPECT_EQ(ReadFile("f.txt"), c.content) << c.name;
    Run("f.CRT", "T" + c.keys);
    EXPECT_EQ(ReadFile("f.DCR"), c.back) << c.name;
  }
  EXPECT_TRUE(ScreenHas("CRC file CRITTOGRAFATO.....0\nCRC file DECRITTOGRAFATO...0\n")) << Screen();
}

TEST_F(ScrambleRun, CancellingTheDialogWritesNothing) {
  WriteFile("f.txt", "abc\r\n");
  // Other keys, an extended one included, are passed over.
  for (const std::string& keys : {std::string("R0"), std::string("R\x1b"), std::string("R1\x1b"),
                                  std::string("Rx9\0K1\x1b", 7)}) {
    Run("f.txt", keys + " ");
    EXPECT_FALSE(Exists("f.CRT")) << keys;
    EXPECT_FALSE(ScreenHas("CRC")) << Screen();
  }
  // The next choice of 'R' asks again.
  Run("f.txt", "R1\x1b \x1b" "NR1C");
  EXPECT_TRUE(Exists("f.CRT"));
  EXPECT_EQ(ScrambleMethod, '1');
  EXPECT_EQ(ScrambleMode, 'C');
}

TEST_F(ScrambleRun, AScrambledFileScrambledAgainTakesItsOwnNameSafely) {
  WriteFile("x.CRT", "ab\r\n");
  Run("x.CRT", "R3C");
  EXPECT_EQ(ReadFile("x.CRT"), "\x9E\x9D\xF2\xF5");
  EXPECT_EQ(ReadFile("x.BAK"), "ab\r\n");
  EXPECT_TRUE(ScreenHas("il risultato ne prende il posto")) << Screen();
  EXPECT_TRUE(ScreenHas("CRC file ORIGINALE.......218\n")) << Screen();
}

TEST_F(ScrambleRun, AFullDiskKeepsTheOldCopyAndSaysSo) {
  const std::string content(1 << 20, 'a');
  WriteFile("f.txt", content);
  WriteFile("f.CRT", "vecchio");
  SetWriteFault(static_cast<long long>(content.size()) + 1000, ENOSPC);  // the backup gets through
  Run("f.txt", "R1C");
  ClearWriteFault();
  EXPECT_TRUE(ScreenHas("disco pieno")) << Screen();
  EXPECT_FALSE(ScreenHas("CRC")) << Screen();
  EXPECT_EQ(ReadFile("f.CRT"), "vecchio");
  EXPECT_EQ(ReadFile("f.txt"), content);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 3);  // no partial file left
}

TEST_F(ScrambleRun, AGlobalRunUsesTheFirstAnswersForEveryFile) {
  WriteFile("a.txt", "a");
  WriteFile("b.txt", "b");
  program = std::make_unique<ProgramHarness>();
  EXPECT_EQ(program->Run({"*.txt", "/G"}, "R2L"), 3);
  EXPECT_EQ(ReadFile("a.CRT"), "\x58\r\n");
  EXPECT_EQ(ReadFile("b.CRT"), "\x98\r\n");
}

// Character mode gives back every file byte for byte, whatever its bytes.
TEST(ScrambleRoundTrip, CharacterModeRestoresEveryFile) {
  TempDir dir;
  TestMachine machine;
  ResetProgramState();
  std::mt19937 random(1998);
  for (int round = 0; round < 40; ++round) {
    std::string content(random() % 5000, '\0');
    for (char& c : content) {
      c = random() % 2 ? "\r\n\x1A\xD0" "ab"[random() % 6] : static_cast<char>(random() % 256);
    }
    WriteFile("f.bin", content);
    ScrambleMethod = static_cast<uint8_t>('1' + round % 4);
    ScrambleMode = 'C';
    AskSettings = false;
    CurrentFile = "f.bin";
    ScrambleFile();
    ASSERT_EQ(ReadFile("f.CRT").size(), content.size());
    CurrentFile = "f.CRT";
    UnscrambleFile();
    ASSERT_EQ(ReadFile("f.DCR"), content) << round;
  }
  ResetProgramState();
}

}  // namespace
}  // namespace zorva
