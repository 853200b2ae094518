// The error messages the screen shows also go to the error log, one line each, as the screen
// shows them; nothing else does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/standard_error_log.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::ProgramHarness;
using testing::TempDir;
using testing::WriteFile;

// Every row's 80 cells in one text, so that a message wrapped at column 80 reads whole.
std::string ScreenCells() {
  std::string cells;
  for (int row = 1; row <= Screen::kRows; ++row) cells += TheMachine().screen.RowBytes(row);
  return cells;
}

TEST(ErrorLog, EachErrorShownIsOneLineOfTheLog) {
  TempDir dir;
  WriteFile("t.txt", "ciao\r\n");
  WriteFile("x.bak", "copia\r\n");
  std::filesystem::create_directory("t.BAK");
  struct Case {
    std::vector<std::string> words;
    std::string keys, line;
  };
  const Case cases[] = {
      {{"t.txt"}, "",
       "!!! ERRORE !!! Non ho potuto creare la copia di sicurezza \"t.BAK\": \x8A una directory. Il file non ha "
       "copia di sicurezza!"},
      {{"*.bak"}, " ", "ATTENZIONE: NON POSSO MODIFICARE IL FILE DI BACK-UP \"x.bak\" !"},
      {{"*.bak", "/G"}, "", "Non posso creare il file .BAK di \"x.bak\" !"},  // written in markup
  };
  for (const Case& c : cases) {
    ProgramHarness program;
    program.Run(c.words, c.keys);
    ASSERT_EQ(program.errors().size(), 1u) << c.words[0];
    EXPECT_EQ(program.errors()[0], c.line);
    EXPECT_NE(ScreenCells().find(c.line), std::string::npos) << program.AllRows();
  }
}

TEST(ErrorLog, AWorkThatGoesWellLogsNothing) {
  TempDir dir;
  WriteFile("t.txt", "ciao\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, "2 \x1bS"), 0);
  EXPECT_TRUE(program.errors().empty());
}

TEST(ErrorLog, StandardErrorGetsTheGlyphsTheScreenShows) {
  EXPECT_EQ(ErrorLogLine("citt\x85 \"a\nb\""), "zorva: citt\u00e0 \"a\u25d9b\"\n");
}

}  // namespace
}  // namespace zorva
