// File names are UTF-8 on disk: the screen shows them by their characters (code page 437 cells),
// names typed in code page 437 reach the disk as UTF-8, and the wildcards stand for characters.
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "operation_keys.h"
#include "platform/dir_search.h"
#include "platform/key_names.h"
#include "platform/standard_error_log.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// "perché.txt" as the disk holds it, as code page 437 cells, and the same bytes read as code
// page 437 (a name written by a DOS program).
constexpr char kAccentedName[] = "perch\xC3\xA9.txt";
constexpr char kAccentedShown[] = "perch\x82.txt";
// "日本.txt": characters code page 437 lacks.
constexpr char kForeignName[] = "\xE6\x97\xA5\xE6\x9C\xAC.txt";

TEST(FileNames, AreShownByTheirCharacters) {
  const struct {
    const char* disk;
    const char* shown;
  } cases[] = {
      {"lettera.TXT", "lettera.TXT"},
      {kAccentedName, kAccentedShown},
      {kForeignName, "\xFE\xFE.txt"},
      {"\xF0\x9F\x98\x80!", "\xFE!"},                    // a character of four bytes is one cell
      {"\xE2\x98\xBA.txt", "\xFE.txt"},                  // U+263A: the glyph of 0x01, not a control
      {"perch\x82.txt", "perch\x82.txt"},                // not UTF-8: its bytes, as always
      {"ok\xC3\xA9\xC3", "ok\xC3\xA9\xC3"},              // cut short at the end: not UTF-8 either
      {"dir/perch\xC3\xA9/x.txt", "dir/perch\x82/x.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameForScreen(c.disk), c.shown) << c.disk;
}

TEST(FileNames, AreWrittenIntoATextInItsEncoding) {
  const struct {
    const char* disk;
    const char* cp437;
    const char* utf8;
  } cases[] = {
      {"lettera.TXT", "lettera.TXT", "lettera.TXT"},
      {kAccentedName, kAccentedShown, kAccentedName},
      {kForeignName, "\xFE\xFE.txt", kForeignName},
      {"perch\x82.txt", "perch\x82.txt", kAccentedName},  // not UTF-8: its bytes' glyphs
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameInText(c.disk, Encoding::kCp437), c.cp437) << c.disk;
    EXPECT_EQ(NameInText(c.disk, Encoding::kUtf8), c.utf8) << c.disk;
  }
}

TEST(FileNames, TypedNamesReachTheDiskAsUtf8AndKeptCharactersKeepTheirBytes) {
  const struct {
    const char* typed;     // the field's code page 437 text
    const char* proposed;  // the name the field proposed, as on disk
    const char* disk;
  } cases[] = {
      {"rapporto.txt", "", "rapporto.txt"},
      {"per\x95.txt", "", "per\xC3\xB2.txt"},                       // ò
      {"\xFE.txt", "", "\xE2\x96\xA0.txt"},                         // a typed small square is one
      {kAccentedShown, kAccentedName, kAccentedName},               // accepted
      {"\xFE\xFE.txt", kForeignName, kForeignName},                 // accepted, unshowable
      {"\xFE\xFE.BAK", kForeignName, "\xE6\x97\xA5\xE6\x9C\xAC.BAK"},  // edited at its end
      {"x\xFE.txt", kForeignName, "x\xE6\x9C\xAC.txt"},             // edited at its start
      {"\xFE\x82\xFE.txt", kForeignName, "\xE6\x97\xA5\xC3\xA9\xE6\x9C\xAC.txt"},  // inside
      {"altro.txt", kForeignName, "altro.txt"},
      {"", kForeignName, ""},
      {"perch\x82.txt", "perch\x82.txt", "perch\x82.txt"},         // not UTF-8, accepted
      {"perch\x82.prn", "perch\x82.txt", "perch\x82.prn"},         // not UTF-8, its kept bytes
      {"aa", "aXa", "aa"},                                          // start and end kept overlap
      {"aaa", "aa", "aaa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameFromTyped(c.typed, c.proposed), c.disk) << c.typed << " for " << c.proposed;
  }
}

TEST(MatchesMask, WildcardsStandForCharacters) {
  const struct {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {kAccentedName, "perch?.txt", true},
      {kAccentedName, "PERCH?.TXT", true},
      {kAccentedName, "perch??.txt", false},
      {kAccentedName, "perch?txt", false},
      {kAccentedName, "*\xC3\xA9*", true},
      {kAccentedName, "*?.txt", true},
      {kAccentedName, "PERCH\xC3\x89.TXT", false},  // É: case is ASCII's alone
      {kForeignName, "??.txt", true},
      {kForeignName, "?.txt", false},
      {kForeignName, "???.txt", false},
      {"\xF0\x9F\x98\x80", "?", true},
      {"\xF0\x9F\x98\x80", "*??", false},  // '*' gives back whole characters too
      {"a\xC3\xA9", "*??", true},
      {"perch\x82.txt", "perch?.txt", true},        // not UTF-8: a byte a character
      {"perch\x82\x82.txt", "perch??.txt", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

bool ScreenHas(const ProgramHarness& program, const std::string& text) {
  return program.AllRows().find(text) != std::string::npos;
}

TEST(FileNamesInTheProgram, APatternSelectsAUtf8NameShownByItsCharacters) {
  TempDir dir;
  WriteFile(kAccentedName, "testo\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"perch?.txt"}, "I\r\r\r\r\r"), 3);
  EXPECT_EQ(CurrentFile, kAccentedName);
  EXPECT_EQ(ReadFile("perch\xC3\xA9.BAK"), "testo\r\n");
  EXPECT_TRUE(ScreenHas(program, "Creando il file perch\x82.IND")) << program.AllRows();
  EXPECT_TRUE(Exists("perch\xC3\xA9.IND"));
  ProgramHarness at_the_menu;
  EXPECT_EQ(at_the_menu.Run({"perch?.txt"}, ""), 3);
  EXPECT_NE(at_the_menu.Row(2).find("File di Testo: perch\x82.txt"), std::string::npos) << at_the_menu.AllRows();
}

// The backup cannot be made: its notice and the error stay on the screen while the pause waits.
TEST(FileNamesInTheProgram, TheBackupNoticeAndItsErrorShowTheNameByItsCharacters) {
  TempDir dir;
  WriteFile(kAccentedName, "testo\r\n");
  std::filesystem::create_directory("perch\xC3\xA9.BAK");
  ProgramHarness program;
  EXPECT_EQ(program.Run({kAccentedName}, ""), 3);
  EXPECT_TRUE(ScreenHas(program, "Nomi dei file di testo: PERCH\x82.TXT")) << program.AllRows();
  EXPECT_TRUE(ScreenHas(program, "Creando il file perch\x82.BAK")) << program.AllRows();
  EXPECT_TRUE(ScreenFlow().find("la copia di sicurezza \"perch\x82.BAK\"") != std::string::npos) << program.AllRows();
}

TEST(FileNamesInTheProgram, ATypedPatternReachesTheDiskAsUtf8) {
  TempDir dir;
  WriteFile(kAccentedName, "testo\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({}, std::string(kAccentedShown) + "\r\x1bS"), 0) << program.AllRows();
  EXPECT_EQ(FilePattern, "PERCH\xC3\xA9.TXT");
  EXPECT_EQ(ReadFile("perch\xC3\xA9.BAK"), "testo\r\n");
}

TEST(FileNamesInTheProgram, AnErrorShowsTheNameByItsCharactersOnScreenAndInTheLog) {
  TempDir dir;
  ProgramHarness program;
  EXPECT_EQ(program.Run({kAccentedName}, ""), 2);
  const std::string problem = "!!! ERRORE !!! Non posso usare il file \"PERCH\x82.TXT\": file inesistente.";
  EXPECT_TRUE(ScreenHas(program, problem)) << program.AllRows();
  ASSERT_EQ(program.errors(), std::vector<std::string>{problem});
  EXPECT_NE(ErrorLogLine(problem).find("\"PERCH\xC3\xA9.TXT\""), std::string::npos);
}

// Every destination a user names: reports and the print.
TEST(FileNamesInTheProgram, ADestinationTypedWithAnAccentIsUtf8OnDisk) {
  for (const char* operation : {"word_search", "foreign_characters", "print_run"}) {
    TempDir dir;
    WriteFile("t.txt", "una riga\r\n");
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, testing::OperationKeys(operation, {{"to", "per\x95.txt"}}) + " \x1bS"), 0)
        << operation << "\n" << program.AllRows();
    EXPECT_TRUE(Exists("PER\xC3\xB2.TXT")) << operation;
    EXPECT_FALSE(Exists("PER\x95.TXT")) << operation;
  }
}

TEST(FileNamesInTheProgram, AReportOfADosTextNamesItInCodePage437) {
  TempDir dir;
  WriteFile(kAccentedName, "una riga\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({kAccentedName}, testing::OperationKeys("word_search") + " \x1bS"), 0) << program.AllRows();
  EXPECT_NE(ReadFile("R.TXT").find(" in \"perch\x82.txt\" "), std::string::npos) << ReadFile("R.TXT");
}

TEST(FileNamesInTheProgram, TheInUseWarningShowsTheNameByItsCharacters) {
  TempDir dir;
  WriteFile(kAccentedName, "una riga\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({kAccentedName}, testing::AnswerKeys("word_search", {{"to", kAccentedShown}})), 3);
  EXPECT_TRUE(ScreenFlow().find("Il file \"PERCH\x82.TXT\" \x8A in uso") != std::string::npos) << program.AllRows();
  EXPECT_EQ(ReadFile(kAccentedName), "una riga\r\n");
}

// A backup whose name the screen cannot show is proposed by its glyphs and still found.
TEST(FileNamesInTheProgram, TheRestoreKeepsANameTheScreenCannotShow) {
  const std::string end_key = {'\0', static_cast<char>(scan::kEnd)};
  const struct {
    std::string answer;  // keys after 'A', up to the menu's closing pause
    const char* content;
  } cases[] = {
      {"D\rS", "vecchio\r\n"},
      {"D" + end_key + "\b\b\bOLD\rS", "il più vecchio\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(kForeignName, "vecchio\r\n");
    WriteFile("\xE6\x97\xA5\xE6\x9C\xAC.OLD", "il più vecchio\r\n");
    ProgramHarness program;
    EXPECT_EQ(program.Run({kForeignName}, "2 A" + c.answer + " \x1bS"), 0) << program.AllRows();
    EXPECT_EQ(ReadFile(kForeignName), c.content) << c.answer;
  }
  TempDir dir;
  WriteFile(kForeignName, "vecchio\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({kForeignName}, "2 AD"), 3);
  EXPECT_TRUE(ScreenHas(program, "Sostituisco \"\xFE\xFE.txt\" con \"\xFE\xFE.BAK\" ?")) << program.AllRows();
  EXPECT_TRUE(ScreenHas(program, "  > \xFE\xFE.BAK")) << program.AllRows();
}

}  // namespace
}  // namespace zorva
