#include "print/viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/program_state.h"
#include "control/selection.h"
#include "platform/testing/test_machine.h"
#include "frame/run_state.h"
#include "program_harness.h"
#include "screen_text.h"

namespace zorva {
namespace {

using testing::ProgramHarness;
using testing::TempDir;
using testing::WriteFile;

const std::string kPause = "[PAUSA...UN TASTO per continuare, ESC per interrompere]";
const std::string kEnd = "[FINE DEL FILE...Premere UN TASTO]";
const std::string kStopped = "[SCORRIMENTO INTERROTTO...Premere UN TASTO]";
const std::string kMark = "\xAF";

std::string Numbered(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "riga " + std::to_string(i) + "\r\n";
  return text;
}

// The rows from under the heading's dashes down to the prompt that closed the showing, the
// prompt included; for files short enough that the heading is still on the screen.
std::vector<std::string> RowsUnderHeading(const ProgramHarness& program) {
  int row = 1;
  while (row <= Screen::kRows && program.Row(row) != "-------------------") ++row;
  std::vector<std::string> rows;
  for (++row; row <= Screen::kRows && !program.Row(row).empty(); ++row) rows.push_back(program.Row(row));
  return rows;
}

// What the rows show of a text: each line as its number and ':', its text and the mark, and "\n"
// where a line end follows (a full row has none).
std::string Shown(const std::string& text, bool with_numbers) {
  TextReader in;
  in.OpenBytes(text);
  ShownLines lines(in, with_numbers);
  ShownLine line;
  std::string shown;
  while (lines.Next(line)) {
    if (line.number != 0) shown += std::to_string(line.number) + ":";
    shown += line.text + (line.marked ? kMark : "") + (line.line_end ? "\n" : "");
  }
  return shown;
}

TEST(ShownLines, CutEachLineByItsLengthAndMode) {
  const std::string x72(72, 'x'), x73(73, 'x'), x79(79, 'x'), x80(80, 'x');
  const std::string long_line = std::string(255, 'x') + std::string(45, 'y');
  struct Case {
    const char* name;
    std::string content;
    bool numbers;
    std::string shown;
  } cases[] = {
      {"empty file", "", false, ""},
      {"79 plain", x79 + "\r\nfine\r\n", false, x79 + "\nfine\n"},
      {"80 plain fills its row", x80 + "\r\nfine\r\n", false, x80 + "fine\n"},
      {"81 plain is cut and marked", x80 + "z\r\nfine\r\n", false, x79 + kMark + "fine\n"},
      {"72 numbered", x72 + "\r\nfine\r\n", true, "1:" + x72 + "\n2:fine\n"},
      {"73 numbered fills its row", x73 + "\r\nfine\r\n", true, "1:" + x73 + "2:fine\n"},
      {"74 numbered is cut", x73 + "z\r\nfine\r\n", true, "1:" + x72 + kMark + "2:fine\n"},
      // The bytes past 255 are passed over, not shown as a line of their own.
      {"300 plain", long_line + "\r\nfine\r\n", false, x79 + kMark + "fine\n"},
      {"300 numbered", long_line + "\r\nfine\r\n", true, "1:" + x72 + kMark + "2:fine\n"},
      {"empty line, no last line end", "uno\r\n\r\ndue", true, "1:uno\n2:\n3:due\n"},
      {"Ctrl-Z ends the text", std::string("ab\x1A") + "cd\r\nef\r\n", false, "ab\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.content, c.numbers), c.shown) << c.name;
}

TEST(Viewer, ShowsEachRowOnTheScreen) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string content;
    char key;
    std::vector<std::string> rows;
  } cases[] = {
      {"plain: a full row and the text's own escapes", std::string(80, 'x') + "\r\na^C12b%cd %n^^ 100%\r\n", 'V',
       {std::string(80, 'x'), "a^C12b%cd %n^^ 100%", kEnd}},
      {"numbered: a cut line", std::string(74, 'x') + "\r\nfine\r\n", 'M',
       {"     1 " + std::string(72, 'x') + kMark, "     2 fine", kEnd}},
      {"an empty file", "", 'V', {kEnd}},
  };
  for (const Case& c : cases) {
    WriteFile("t.txt", c.content);
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, std::string(1, c.key)), 3);  // stopped at the closing prompt
    EXPECT_EQ(RowsUnderHeading(program), c.rows) << c.name << "\n" << program.AllRows();
  }
}

TEST(Viewer, NumbersAndMarkHaveTheirColours) {
  TempDir dir;
  WriteFile("t.txt", std::string(74, 'x') + "\r\nfine\r\n");
  ProgramHarness program;
  program.Run({"t.txt"}, "M");
  // The closing prompt is on row 25, the two lines above it.
  ASSERT_EQ(program.Row(24), "     2 fine");
  EXPECT_EQ(CellColour(6, 23), 10);
  EXPECT_EQ(CellColour(8, 23), 15);
  EXPECT_EQ(CellColour(80, 23), 13);
  EXPECT_EQ(CellColour(6, 24), 10);
  EXPECT_EQ(CellColour(8, 24), 15);
  EXPECT_EQ(program.Row(21), "CONTENUTO DEL FILE:");
  EXPECT_EQ(CellColour(1, 21), 10);
  EXPECT_EQ(CellColour(1, 22), 13);
}

TEST(Viewer, PausesAfterTwentyLinesThenEveryTwentyTwo) {
  TempDir dir;
  struct Case {
    const char* name;
    int lines;
    std::string keys;
    std::string row24, row25;
  } cases[] = {
      {"20 lines: a pause after the last", 20, "V", "riga 20", kPause},
      {"20 lines: then the end", 20, "V ", "riga 20", kEnd},
      {"20 lines: ESC at the pause", 20, "V\x1b", "riga 20", kStopped},
      {"43 lines: the second pause", 43, "V ", "riga 42", kPause},
      {"43 lines: the end", 43, "V  ", "riga 43", kEnd},
      {"30 lines: ESC shows no more", 30, "V\x1b", "riga 20", kStopped},
  };
  for (const Case& c : cases) {
    WriteFile("t.txt", Numbered(c.lines));
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, c.keys), 3);
    EXPECT_EQ(program.Row(24), c.row24) << c.name << "\n" << program.AllRows();
    EXPECT_EQ(program.Row(25), c.row25) << c.name;
  }
  // The heading stays on the first screenful, just above the 20 lines.
  WriteFile("t.txt", Numbered(30));
  ProgramHarness program;
  program.Run({"t.txt"}, "V");
  EXPECT_EQ(program.Row(3), "CONTENUTO DEL FILE:");
  EXPECT_EQ(program.Row(5), "riga 1");
  EXPECT_EQ(program.AllRows().find("riga 21"), std::string::npos);
}

TEST(Viewer, LeavesTheKeyOfTheClosingPromptInLastKey) {
  TempDir dir;
  WriteFile("t.txt", Numbered(20));
  struct Case {
    std::string keys;
    char last;
  } cases[] = {{"Vaq", 'Q'}, {"V\x1bz", 'Z'}};
  for (const Case& c : cases) {
    ProgramHarness program;
    program.Run({"t.txt"}, c.keys);  // stops at the menu's own closing pause
    EXPECT_EQ(LastKey, c.last) << c.keys;
    EXPECT_NE(program.AllRows().find("[Fatto, Premi un Tasto]"), std::string::npos) << program.AllRows();
  }
}

// From the millionth line on the number takes 7 columns while the room for the text stays 73, so a
// line of 73 bytes spills one byte into the next row and the next line follows it there.
TEST(Viewer, NumbersFromAMillionOnAreWrittenInFull) {
  TempDir dir;
  std::string content;
  for (int i = 1; i < 1000000; ++i) content += "x\r\n";
  content += std::string(73, 'y') + "\r\nfine\r\n";
  WriteFile("t.txt", content);
  const int pauses = (1000001 - 20) / 22 + 1;
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, "M" + std::string(pauses, ' ')), 3);
  EXPECT_EQ(program.Row(22), "999999 x");
  EXPECT_EQ(program.Row(23), "1000000 " + std::string(72, 'y'));
  EXPECT_EQ(program.Row(24), "y1000001 fine");
  EXPECT_EQ(program.Row(25), kEnd);
}

TEST(Viewer, AFileThatCannotBeReadIsReported) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string file;
    std::string message;
    bool shown;  // the heading and the closing prompt, which waits for a key
  } cases[] = {
      {"missing", "manca.txt", "!!! ERRORE !!! Non posso aprire il file \"manca.txt\": file inesistente.",
       false},
      // Reading this file fails at its first byte, though it opens.
      {"read error", "/proc/self/mem", "!!! ERRORE !!! Errore di lettura nel file \"/proc/self/mem\"", true},
  };
  for (const Case& c : cases) {
    TestMachine machine;  // no keys: a prompt ends the program where it stands
    bool prompted = false;
    try {
      ShowFileContent(c.file, false);
    } catch (const ProgramEnd&) {
      prompted = true;
    }
    std::string screen;
    for (int r = 1; r <= Screen::kRows; ++r) screen += ScreenRow(r) + "\n";
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.name << "\n" << screen;
    EXPECT_EQ(prompted, c.shown) << c.name;
    EXPECT_EQ(screen.find("CONTENUTO DEL FILE:") != std::string::npos, c.shown) << c.name;
    if (c.shown) {
      EXPECT_EQ(ScreenRow(TestScreen().Row()), kStopped) << c.name << "\n" << screen;
    }
  }
  ResetProgramState();
}

}  // namespace
}  // namespace zorva
