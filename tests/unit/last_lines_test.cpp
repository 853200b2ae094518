// The lines a full-screen session leaves on the terminal when it ends: what the program marks as
// its last lines, as text, and nothing of the screens before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen_text.h"
#include "platform/terminal_device.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::ProgramHarness;
using testing::TempDir;
using testing::WriteFile;

TEST(LastLines, TheMarkedRowsDownToTheLastTextScrollWithItUntilACleanScreen) {
  Screen screen;
  EXPECT_EQ(LastLinesAsText(screen, "\n"), "");
  screen.Write("menu");
  screen.MoveTo(1, 23);
  screen.MarkLastLines();
  screen.Write("prima");
  screen.NewLine();
  screen.NewLine();
  screen.NewLine();  // scrolls the screen up one row
  screen.Write("dopo \x8A");
  screen.NewLine();
  EXPECT_EQ(LastLinesAsText(screen, "\n"), "prima\n\n\ndopo \u00e8\n");
  screen.Clear();
  screen.Write("altro");
  EXPECT_EQ(LastLinesAsText(screen, "\n"), "");
}

TEST(LastLines, ARunLeavesItsCountAndTheErrorThatEndedIt) {
  TempDir dir;
  WriteFile("t.txt", "ciao\r\n");
  struct Case {
    std::vector<std::string> words;
    std::string keys, last_lines;
  };
  const Case cases[] = {
      {{"t.txt"}, "\x1bS", "1 file usato.\n"},
      {{"nonesiste.txt"}, "",
       "!!! ERRORE !!! Non posso usare il file \"NONESISTE.TXT\": file inesistente.\n0 file usati.\n"},
      {{"*.xyz", "/G"}, "", "0 File Usati.\n"},
      {{"t.txt", "/G"}, "\x1bS", ""},  // the menu's screen is cleared, and nothing is counted
  };
  for (const Case& c : cases) {
    ProgramHarness program;
    program.Run(c.words, c.keys);
    EXPECT_EQ(LastLinesAsText(program.screen(), "\n"), c.last_lines) << program.AllRows();
  }
  ProgramHarness usage;  // an empty answer at the prompt: the usage, without the prompt above it
  usage.Run({}, "\r");
  const std::string left = LastLinesAsText(usage.screen(), "\n");
  EXPECT_EQ(left.rfind("ZORVA serve per eseguire trasformazioni su file di testo.\nSintassi di Lancio:\n", 0), 0u)
      << left;
}

TEST(NoScreen, ATerminalThatCannotShowTheScreenIsNamed) {
  struct Case {
    bool output_is_terminal;
    const char* term;
    const char* named;  // a word of the message; "" when the screen can be shown
  };
  const Case cases[] = {
      {true, "xterm-256color", ""}, {true, "linux", ""},           {true, "screen", ""},
      {false, "xterm-256color", "uscita standard"}, {true, nullptr, "TERM"}, {true, "", "TERM"},
      {true, "dumb", "dumb"},
  };
  for (const Case& c : cases) {
    const std::string message = WhyNoScreen(c.output_is_terminal, c.term);
    const std::string shown =
        std::string(c.output_is_terminal ? "terminal " : "no terminal ") + (c.term ? c.term : "null");
    if (*c.named == '\0') {
      EXPECT_EQ(message, "") << shown;
    } else {
      EXPECT_EQ(message.rfind("zorva: ", 0), 0u) << shown;
      EXPECT_NE(message.find(c.named), std::string::npos) << shown << ": " << message;
      EXPECT_EQ(message.find('\n'), message.size() - 1) << shown;
    }
  }
}

}  // namespace
}  // namespace zorva
