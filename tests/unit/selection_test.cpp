#include "control/selection.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"

#include <gtest/gtest.h>

#include "control/start.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

bool ScreenHas(const ProgramHarness& program, const std::string& text) {
  return program.AllRows().find(text) != std::string::npos;
}

TEST(Selection, TheFirstWordThatIsNoOptionIsThePatternInUpperCase) {
  TempDir dir;
  WriteFile("a.txt", "a\r\n");
  WriteFile("b.txt", "b\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"/g", "a.txt", "b.txt"}, "\x1bS"), 0);
  EXPECT_EQ(FilePattern, "A.TXT");
  EXPECT_TRUE(GlobalMode);
  EXPECT_TRUE(Exists("a.BAK"));
  EXPECT_FALSE(Exists("b.BAK"));
}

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
  EXPECT_EQ(program.Run({"gone.txt"}, ""), 0);  // a dangling link is not listed at all
  EXPECT_TRUE(ScreenHas(program, "0 file usati."));
  CurrentFile = "NOT-HERE.TXT";  // a file that vanished between selection and use
  EXPECT_THROW(RequireCurrentFile(), ProgramEnd);
  EXPECT_TRUE(ScreenHas(program, "!!! ERRORE !!! Non Esiste il File \"NOT-HERE.TXT\""));
}

TEST(Selection, TheBackupKeepsContentAndDateAndAnswerTEndsTheRun) {
  TempDir dir;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    WriteFile(name, std::string(name) + "\r\n");
    testing::SetOldStamp(name);
  }
  ProgramHarness program;
  EXPECT_EQ(program.Run({"*.TXT"}, "\x1bT"), 0);
  EXPECT_TRUE(ScreenHas(program, "1 file usato.")) << program.AllRows();
  EXPECT_EQ(ReadFile("a.BAK"), "a.txt\r\n");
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
  EXPECT_EQ(BackupNameOf("A.TXT"), "A.TXT.BAK");
  EXPECT_EQ(BackupNameOf("A.DOC"), "A.BAK");
}

TEST(Selection, PromptAcceptsALowerCasePatternAndAnEmptyOneShowsTheUsage) {
  TempDir dir;
  WriteFile("lettera", "x\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({}, "lettera\r\x1bS"), 0);
  EXPECT_EQ(FilePattern, "LETTERA");
  EXPECT_TRUE(Exists("lettera.BAK"));
  ProgramHarness empty;
  EXPECT_EQ(empty.Run({}, "\r"), 0);
  EXPECT_TRUE(ScreenHas(empty, "Sintassi di Lancio:")) << empty.AllRows();
}

}  // namespace
}  // namespace zorva
