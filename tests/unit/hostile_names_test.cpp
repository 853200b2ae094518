// Names the program writes to, planted beforehand as symbolic links to another file: the program
// replaces the link and never writes through it, so the file it points to keeps its content.
// The text the user named is itself a link in the last case, and is rewritten through it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr char kVictimContent[] = "non toccare\r\n";
constexpr char kText[] = "prima riga\r\nseconda riga\r\n";

// Print answers: 10 rows a page with numbers, 80 columns, 2 lone lines moved (every pass of the
// formatter runs, so all three work files are written), to the null device; then out of the print
// menu and its pause.
const std::string kPrintThroughEveryPass = "S10\r\r\rs\r\r2\rnul\r\r\r\x1b ";
// No pass at all: the text is copied as it is into the first work file.
const std::string kPrintAsItIs = "S0\r0\r\rnul\r\r\r\x1b ";

struct PlantedLink {
  const char* name;
  const char* planted;  // the name planted as a link to the victim
  std::string keys;     // the operation, its answers and the closing pause; the file is then left
};

void PrintTo(const PlantedLink& c, std::ostream* os) { *os << c.planted << " for " << c.name; }

class HostileName : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(HostileName, TheLinkIsReplacedNeverWrittenThrough) {
  const PlantedLink& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory("altrove");
  WriteFile("altrove/victim", kVictimContent);
  WriteFile("t.txt", kText);
  const std::string victim = dir.path() + "/altrove/victim";
  ASSERT_EQ(::symlink(victim.c_str(), c.planted), 0);
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, c.keys + "\x1bS"), 0) << program.AllRows();
  EXPECT_EQ(ReadFile("altrove/victim"), kVictimContent) << program.AllRows();
  // Whatever stands under the planted name now is the program's own file, or nothing.
  EXPECT_FALSE(std::filesystem::is_symlink(c.planted)) << c.planted;
}

const PlantedLink kPlantedLinks[] = {
    {"work_file_of_a_rewrite", "$ZORVA$1.TMP", "2 "},
    {"work_file_of_an_unformatted_print", "$ZORVA$1.TMP", kPrintAsItIs + " "},
    {"first_work_file_of_a_print", "$ZORVA$1.TMP", kPrintThroughEveryPass + " "},
    {"second_work_file_of_a_print", "$ZORVA$2.TMP", kPrintThroughEveryPass + " "},
    {"third_work_file_of_a_print", "$ZORVA$3.TMP", kPrintThroughEveryPass + " "},
    {"backup", "t.BAK", "2 "},
    {"word_index", "t.IND", "I\r\r\r\r\r "},
    {"scrambled_copy", "t.CRT", "R1L "},
    {"unscrambled_copy", "t.DCR", "T1L "},
};

INSTANTIATE_TEST_SUITE_P(EveryWrittenName, HostileName, ::testing::ValuesIn(kPlantedLinks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HostileName, TheBackupReplacesALinkWithTheTextsCopy) {
  TempDir dir;
  WriteFile("victim", kVictimContent);
  WriteFile("t.txt", kText);
  ASSERT_EQ(::symlink("victim", "t.BAK"), 0);
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, "\x1bS"), 0);
  EXPECT_FALSE(std::filesystem::is_symlink("t.BAK"));
  EXPECT_EQ(ReadFile("t.BAK"), kText);
  EXPECT_EQ(ReadFile("victim"), kVictimContent);
}

TEST(HostileName, ATextNamedThroughALinkIsRewrittenWhereItLies) {
  TempDir dir;
  WriteFile("vero.txt", kText);
  ASSERT_EQ(::symlink("vero.txt", "t.txt"), 0);
  ProgramHarness program;
  // Upper case, then out of the menu with the rewritten text looked at from outside.
  EXPECT_EQ(program.Run({"t.txt"}, "2 \x1bS"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("t.txt"));
  EXPECT_EQ(ReadFile("vero.txt"), "PRIMA RIGA\r\nSECONDA RIGA\r\n");
  // The restore, too, puts the backup's content into the file the link names.
  WriteFile("vero.txt", kText);
  ProgramHarness again;
  EXPECT_EQ(again.Run({"t.txt"}, "2 AS \x1bS"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("t.txt"));
  EXPECT_EQ(ReadFile("vero.txt"), kText);
}

}  // namespace
}  // namespace zorva
