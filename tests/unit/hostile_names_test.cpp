// Names the program writes to, planted beforehand as symbolic links to another file: the program
// replaces the link and never writes through it, so the file it points to keeps its content.
// The same for the reports and printouts the user names, which are also refused when they name a
// pipe (nothing may leave the program waiting for a reader). The text the user named is itself a
// link in the last cases, and is rewritten through it, wherever the link lies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "operation_keys.h"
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

struct PlantedLink {
  const char* name;
  const char* planted;    // the name planted as a link to the victim
  const char* operation;  // in tests/operations.tsv, run to its closing pause
  testing::Answers answers = {};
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
  // The closing pause answered, then the file is left.
  EXPECT_EQ(program.Run({"t.txt"}, testing::OperationKeys(c.operation, c.answers) + " \x1bS"), 0)
      << program.AllRows();
  EXPECT_EQ(ReadFile("altrove/victim"), kVictimContent) << program.AllRows();
  // Whatever stands under the planted name now is the program's own file, or nothing.
  EXPECT_FALSE(std::filesystem::is_symlink(c.planted)) << c.planted;
}

const PlantedLink kPlantedLinks[] = {
    {"work_file_of_a_rewrite", "$ZORVA$1.TMP", "upper_case"},
    // Printed at no point: the formatter's copy of the text is only made and removed.
    {"work_file_of_an_unformatted_print", "$ZORVA$1.TMP", "print_run", {{"print", ""}}},
    {"first_work_file_of_a_print", "$ZORVA$1.TMP", "print_formatter"},
    {"second_work_file_of_a_print", "$ZORVA$2.TMP", "print_formatter"},
    {"third_work_file_of_a_print", "$ZORVA$3.TMP", "print_formatter"},
    {"backup", "t.BAK", "upper_case"},
    {"word_index", "t.IND", "word_index"},
    {"scrambled_copy", "t.CRT", "scrambled_copy"},
    {"unscrambled_copy", "t.DCR", "unscrambled_copy"},
    {"word_search_report", "R.TXT", "word_search", {{"to", "r.txt"}}},
    {"foreign_characters_report", "R.TXT", "foreign_characters", {{"to", "r.txt"}}},
    {"print_destination", "OUT.TXT", "print_run", {{"to", "out.txt"}}},
};

INSTANTIATE_TEST_SUITE_P(EveryWrittenName, HostileName, ::testing::ValuesIn(kPlantedLinks),
                         [](const auto& test) { return std::string(test.param.name); });

struct NamedDestination {
  const char* name;  // in tests/operations.tsv
  testing::Answers answers;  // "r.txt" as its destination, and nothing after it
};

void PrintTo(const NamedDestination& c, std::ostream* os) { *os << c.name; }

class PipeAsDestination : public ::testing::TestWithParam<NamedDestination> {};

TEST_P(PipeAsDestination, IsRefusedWithItsReasonAndNeverWaitedOn) {
  TempDir dir;
  WriteFile("t.txt", kText);
  ASSERT_EQ(::mkfifo("R.TXT", 0644), 0);
  ProgramHarness program;
  const NamedDestination& c = GetParam();
  // The keys end at the destination asked again: the screen shows why.
  EXPECT_EQ(program.Run({"t.txt"}, testing::AnswerKeys(c.name, c.answers)), 3);
  const std::string screen = ScreenFlow();
  EXPECT_NE(screen.find("\"R.TXT\": non \x8A un file ma una pipe"), std::string::npos) << program.AllRows();
  EXPECT_EQ(ReadFile("t.txt"), kText);
}

const NamedDestination kNamedDestinations[] = {
    {"word_search", {{"to", "r.txt"}}},
    {"foreign_characters", {{"to", "r.txt"}}},
    {"print_run", {{"to", "r.txt"}, {"sequences", ""}}},
};

INSTANTIATE_TEST_SUITE_P(EveryNamedDestination, PipeAsDestination, ::testing::ValuesIn(kNamedDestinations),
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

// The link lies in another directory and its target is relative to that directory: the kept old
// content, the new content and the backup all follow the link from where it lies, never from the
// current directory, where the same relative name means another file.
TEST(HostileName, ARelativeLinkInAnotherDirectoryIsFollowedFromWhereItLies) {
  TempDir dir;
  std::filesystem::create_directories("top/sub");
  WriteFile("real.txt", "quello di sopra\r\n");
  WriteFile("top/real.txt", kText);
  std::filesystem::current_path("top");
  ASSERT_EQ(::symlink("../real.txt", "sub/f.txt"), 0);
  ProgramHarness program;
  EXPECT_EQ(program.Run({"sub/f.txt"}, "2 \x1bS"), 0) << program.AllRows();
  EXPECT_EQ(ReadFile("real.txt"), "PRIMA RIGA\r\nSECONDA RIGA\r\n");
  EXPECT_EQ(ReadFile("sub/f.BAK"), kText);
  EXPECT_EQ(ReadFile("../real.txt"), "quello di sopra\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink("sub/f.txt"));
}

// A name longer than 255 characters is used whole: its first 255 characters name another file
// here, which must stay untouched and get no backup.
TEST(HostileName, ALongPathIsNeverCutToAnotherFile) {
  TempDir dir;
  const std::string directory(240, 'd');
  std::filesystem::create_directory(directory);
  const std::string named = directory + "/" + std::string(20, 'X') + ".TXT";
  const std::string prefix = named.substr(0, 255);
  ASSERT_EQ(prefix, directory + "/" + std::string(14, 'X'));
  WriteFile(named, kText);
  WriteFile(prefix, "l'altro\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({named}, "2 \x1bS"), 0) << program.AllRows();
  EXPECT_EQ(ReadFile(named), "PRIMA RIGA\r\nSECONDA RIGA\r\n");
  EXPECT_EQ(ReadFile(directory + "/" + std::string(20, 'X') + ".BAK"), kText);
  EXPECT_EQ(ReadFile(prefix), "l'altro\r\n");
  EXPECT_FALSE(Exists(prefix + ".BAK"));
}

}  // namespace
}  // namespace zorva
