/*
 * Runs the whole program on small temporary directories to pin down which files a command line
 * selects, which it refuses, and how the run then ends. Each test writes its files, passes words
 * and keys to a harness, and looks at the exit code, the count on the screen and the .BAK files,
 * since a backup shows that a file was really taken up. Some tests also read or set program-wide
 * variables such as FilePattern and CurrentFile directly. Code 0 covers normal ends and empty
 * selections, 2 a named file that cannot be used.
 */
#include "control/selection.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/start.h"
#include "platform/text.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Finds text within one row only: a message that wraps at column 80 is broken up in AllRows and
// needs the whole rows joined instead.
bool ScreenHas(const ProgramHarness& program, const std::string& text) {
  return program.AllRows().find(text) != std::string::npos;
}

TEST(Selection, TheFirstWordThatIsNoOptionIsThePatternInUpperCase) {
  TempDir dir;
  WriteFile("a.txt", "a\r\n");
  WriteFile("b.txt", "b\r\n");
  ProgramHarness program;
  // The option may come before the pattern, and b.txt, the second plain word, is ignored, so it
  // gets no backup. The keys are Escape to leave the menu and S to confirm.
  EXPECT_EQ(program.Run({"/g", "a.txt", "b.txt"}, "\x1bS"), 0);
  EXPECT_EQ(FilePattern, "A.TXT");
  EXPECT_TRUE(GlobalMode);
  EXPECT_TRUE(Exists("a.BAK"));
  EXPECT_FALSE(Exists("b.BAK"));
}

// The path starts with a slash just as "/g" does, so the slash alone must not make a word an
// option.
TEST(Selection, AnAbsolutePathIsAPatternNotAnOption) {
  TempDir dir;
  WriteFile("lettera.txt", "x\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({dir.path() + "/lettera.txt"}, "\x1bS"), 0);
  EXPECT_TRUE(ScreenHas(program, "1 file usato.")) << program.AllRows();
  EXPECT_TRUE(Exists("lettera.BAK"));
}

TEST(Selection, OnlyWritableFilesAreTakenAndBackupsAreRefused) {
  TempDir dir;
  WriteFile("a.txt", "a\r\n");
  WriteFile("ro.txt", "r\r\n");
  ::chmod("ro.txt", 0444);
  // A directory whose name fits "*.txt": together with the read-only file it must be left out, so
  // that one of three matches is used.
  std::filesystem::create_directory("d.txt");
  WriteFile("x.bak", "old\r\n");
  ProgramHarness program;
  // a.txt: ESC S; x.bak only matches "*.*" so use it in a second run below.
  EXPECT_EQ(program.Run({"*.txt"}, "\x1bS"), 0);
  EXPECT_TRUE(ScreenHas(program, "1 file usato.")) << program.AllRows();
  EXPECT_FALSE(Exists("ro.BAK"));

  ProgramHarness backups;
  EXPECT_EQ(backups.Run({"*.bak"}, "  "), 0);  // a warning for each backup, its pause answered
  EXPECT_TRUE(ScreenHas(backups, "0 file usati.")) << backups.AllRows();
  EXPECT_EQ(ReadFile("x.bak"), "old\r\n");
}

TEST(Selection, APatternMatchingNothing) {
  TempDir dir;
  ProgramHarness plain;
  // With no keys at all the run must still end with 0, so an empty selection may not stop at a
  // menu or a pause. The global run words its count with capitals.
  EXPECT_EQ(plain.Run({"*.xyz"}, ""), 0);
  EXPECT_TRUE(ScreenHas(plain, "0 file usati."));
  ProgramHarness global;
  EXPECT_EQ(global.Run({"*.xyz", "/G"}, ""), 0);
  EXPECT_TRUE(ScreenHas(global, "0 File Usati."));
}

TEST(Selection, AMissingFileEndsTheProgramWithCodeTwo) {
  TempDir dir;
  ProgramHarness program;
  ASSERT_EQ(::symlink("nowhere", "gone.txt"), 0);
  EXPECT_EQ(program.Run({"gone.txt"}, ""), 2);  // a dangling link is not listed: no such file
  EXPECT_TRUE(ScreenHas(program, "0 file usati."));
  // Set by hand, as no run can reliably lose a file at this moment. RequireCurrentFile reports on
  // the screen before it throws, so the message can still be read afterwards.
  CurrentFile = "NOT-HERE.TXT";  // a file that vanished between selection and use
  EXPECT_THROW(RequireCurrentFile(), ProgramEnd);
  EXPECT_TRUE(ScreenHas(program, "!!! ERRORE !!! Non Esiste il File \"NOT-HERE.TXT\""));
}

// A name without wildcards is the one file the user wants: when the run cannot use it, the user
// reads why, and a script sees exit code 2. A pattern that selects nothing is no error.
TEST(Selection, ANamedFileThatCannotBeUsedIsToldAndEndsWithCodeTwo) {
  TempDir dir;
  WriteFile("sola.txt", "r\r\n");
  ::chmod("sola.txt", 0444);
  std::filesystem::create_directory("cartella");
  WriteFile(".nascosto.txt", "h\r\n");
  ASSERT_EQ(::mkfifo("tubo", 0644), 0);
  // 300 letters exceed the 255 bytes that common file systems allow for a name.
  const std::string too_long(300, 'x');
  struct Case {
    std::vector<std::string> words;
    std::string shown_name, cause;
  };
  const Case cases[] = {
      {{"nonesiste.txt"}, "NONESISTE.TXT", "file inesistente"},
      {{"manca/lettera.txt"}, "MANCA/LETTERA.TXT", "file inesistente"},
      {{"sola.txt"}, "SOLA.TXT", "accesso negato"},
      {{"cartella"}, "CARTELLA", "\x8A una directory"},
      {{".nascosto.txt"}, ".NASCOSTO.TXT", "\x8A un file nascosto (il nome comincia con un punto)"},
      {{"tubo"}, "TUBO", "non \x8A un file ma una pipe, un socket o simili"},
      {{too_long + ".txt"}, UpperAsciiCopy(too_long) + ".TXT", "nome troppo lungo"},
      {{"nonesiste.txt", "/G"}, "NONESISTE.TXT", "file inesistente"},
  };
  for (const Case& c : cases) {
    ProgramHarness program;
    EXPECT_EQ(program.Run(c.words, ""), 2) << c.shown_name;
    const std::string error = "!!! ERRORE !!! Non posso usare il file \"" + c.shown_name + "\": " + c.cause + ".";
    ASSERT_EQ(program.errors(), std::vector<std::string>{error});
    std::string cells;  // the rows whole, as a long name wraps at column 80
    for (int row = 1; row <= Screen::kRows; ++row) cells += program.screen().RowBytes(row);
    const size_t shown = cells.find(error);
    // Must stop here on failure, as the row below is computed from `shown`.
    ASSERT_NE(shown, std::string::npos) << program.AllRows();
    // Rounds the end of the message up to whole rows and takes the next one, counting rows from 1.
    // The message for the long name has 365 bytes; if it started at offset 80 it would end at 445,
    // fill rows 2 to 6, and the count would stand on row 7.
    const size_t count_row = (shown + error.size() + Screen::kColumns - 1) / Screen::kColumns + 1;
    EXPECT_EQ(program.Row(static_cast<int>(count_row)), c.words.size() == 1 ? "0 file usati." : "0 File Usati.")
        << program.AllRows();
  }
  WriteFile("x.bak", "b\r\n");
  WriteFile("$ZORVA$1-1.TMP", "");  // a work file of a live run (process 1)
  // Backups and work files are passed over with code 0 even when named in full, unlike the names
  // above. "sola.*" matches just the read-only file, but as a pattern it is no error either. The
  // space answers the pause after a backup's warning.
  for (const char* pattern : {"*.xyz", "sola.*", "x.bak", "$ZORVA$1-1.TMP"}) {
    ProgramHarness program;
    EXPECT_EQ(program.Run({pattern}, " "), 0) << pattern;
    EXPECT_TRUE(ScreenHas(program, "0 file usati.")) << program.AllRows();
    EXPECT_EQ(program.AllRows().find("Non posso usare"), std::string::npos) << pattern;
  }
}

TEST(Selection, TheBackupKeepsContentAndDateAndAnswerTEndsTheRun) {
  TempDir dir;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    WriteFile(name, std::string(name) + "\r\n");
    testing::SetOldStamp(name);
  }
  ProgramHarness program;
  // T confirms leaving for all remaining files, so b.txt is never opened and gets no backup:
  // backups are made as each file's turn comes, not at selection.
  EXPECT_EQ(program.Run({"*.TXT"}, "\x1bT"), 0);
  EXPECT_TRUE(ScreenHas(program, "1 file usato.")) << program.AllRows();
  EXPECT_EQ(ReadFile("a.BAK"), "a.txt\r\n");
  // Compared down to the nanoseconds, so a date copied in whole seconds would fail.
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("a.BAK"), {1234567890, 123456789}));
  EXPECT_FALSE(Exists("b.BAK"));
}

TEST(Selection, TwoFilesSharingABackupNameKeepTheirOwnBackups) {
  TempDir dir;
  WriteFile("a.doc", "doc\r\n");
  WriteFile("a.txt", "txt\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"a.*", "/G"}, "\x1bS"), 0);
  EXPECT_EQ(ReadFile("a.BAK"), "doc\r\n");
  EXPECT_EQ(ReadFile("a.txt.BAK"), "txt\r\n");
  // The name depends on more than its argument: a .txt file normally gives up its extension, as
  // a.txt does in the test above, but here a.doc already holds A.BAK, so the whole name is kept
  // and .BAK added.
  EXPECT_EQ(BackupNameOf("A.TXT"), "A.TXT.BAK");
  EXPECT_EQ(BackupNameOf("A.DOC"), "A.BAK");
}

TEST(Selection, PromptAcceptsALowerCasePatternAndAnEmptyOneShowsTheUsage) {
  TempDir dir;
  WriteFile("lettera", "x\r\n");
  ProgramHarness program;
  // Without any words the program asks for the pattern; the carriage return ends the typed name,
  // and the remaining keys leave the menu.
  EXPECT_EQ(program.Run({}, "lettera\r\x1bS"), 0);
  EXPECT_EQ(FilePattern, "LETTERA");
  EXPECT_TRUE(Exists("lettera.BAK"));
  ProgramHarness empty;
  EXPECT_EQ(empty.Run({}, "\r"), 0);
  EXPECT_TRUE(ScreenHas(empty, "Sintassi di Lancio:")) << empty.AllRows();
}

}  // namespace
}  // namespace zorva
