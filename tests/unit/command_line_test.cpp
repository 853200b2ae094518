// The words of the command line that a Linux shell user types (--help, --version, a mistaken
// option), answered before any screen; and the end of options, which lets a name start with '-'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/start.h"
#include "platform/program_end.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::TempDir;
using testing::WriteFile;

constexpr char kVersion[] = "ZORVA 8.1\n";
constexpr char kHelp[] = "help";

struct CommandLineCase {
  std::vector<std::string> words;
  // "" for a run of the program; "help", or the line on standard output, or the unknown word.
  std::string answer;
  int exit_code;
};

const CommandLineCase kCases[] = {
    {{}, "", 0},
    {{"lettera.txt", "/G"}, "", 0},
    {{"-"}, "", 0},                       // a lone dash is a name
    {{"--", "-nota.txt", "--foo"}, "", 0},
    {{"--help"}, kHelp, 0},
    {{"--he"}, kHelp, 0},
    {{"a.txt", "--help", "--foo"}, kHelp, 0},  // the first such word decides
    {{"--version"}, kVersion, 0},
    {{"--v"}, kVersion, 0},
    {{"--foo"}, "--foo", 2},
    {{"-x", "--help"}, "-x", 2},
    {{"--helpme"}, "--helpme", 2},
    {{"--versione"}, "--versione", 2},
    {{"-h"}, "-h", 2},
};

TEST(CommandLine, DashWordsAreAnsweredWithoutAScreen) {
  for (const CommandLineCase& c : kCases) {
    const Opening opening = ReadCommandLine(c.words);
    const std::string shown = ::testing::PrintToString(c.words);
    EXPECT_EQ(opening.exit_code, c.exit_code) << shown;
    if (c.answer.empty()) {
      EXPECT_EQ(opening.kind, Opening::Kind::kFullScreen) << shown;
      continue;
    }
    ASSERT_EQ(opening.kind, Opening::Kind::kAnswer) << shown;
    if (c.answer == kHelp) {
      EXPECT_EQ(opening.out, HelpText()) << shown;
      EXPECT_EQ(opening.err, "") << shown;
    } else if (c.exit_code == kExitNormal) {
      EXPECT_EQ(opening.out, c.answer) << shown;
      EXPECT_EQ(opening.err, "") << shown;
    } else {
      EXPECT_EQ(opening.out, "") << shown;
      EXPECT_EQ(opening.err, "zorva: opzione sconosciuta '" + c.answer + "' (zorva --help per l'uso)\n") << shown;
    }
  }
}

// The usage screen is left on the terminal when the program has ended.
TEST(CommandLine, TheUsageScreenRunsInPlace) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"?"}, {"lettera.txt", "/?", "/G"}, {"--", "?"}}) {
    EXPECT_EQ(ReadCommandLine(words).kind, Opening::Kind::kInPlace) << ::testing::PrintToString(words);
  }
  EXPECT_EQ(ReadCommandLine({"?", "--version"}).kind, Opening::Kind::kAnswer);
}

// The usage screen's words as UTF-8 lines a terminal shows as they are: no markup, no control
// code, no blank line before or after.
TEST(CommandLine, HelpIsTheUsageAsPlainText) {
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("*** ZORVA - Trasforma i Testi DOS v8.1 ***\n", 0), 0u) << help;
  EXPECT_NE(help.find("\n    ZORVA  [NomeFile] [/Globale]  [/Stampa] [/Beep] [/?]\n"), std::string::npos) << help;
  EXPECT_NE(help.find("(che può contenere\n"), std::string::npos) << help;
  EXPECT_NE(help.find("zorva --version"), std::string::npos) << help;
  EXPECT_EQ(help.find('^'), std::string::npos) << help;
  EXPECT_EQ(help.find('%'), std::string::npos) << help;
  for (const char c : help) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << help;
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = help.substr(start, end - start);
    size_t characters = 0;  // UTF-8 lead bytes
    for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(characters, 79u) << line;  // no line wraps on an 80-column terminal
  }
  EXPECT_EQ(help.back(), '\n');
  EXPECT_NE(help[help.size() - 2], '\n');
}

TEST(CommandLine, AfterTheEndOfOptionsANameMayStartWithADash) {
  TempDir dir;
  WriteFile("-nota.txt", "x\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"--", "-nota.txt"}, "\x1bS"), 0) << program.AllRows();
  EXPECT_NE(program.AllRows().find("1 file usato."), std::string::npos) << program.AllRows();
  EXPECT_TRUE(Exists("-nota.BAK"));
}

}  // namespace
}  // namespace zorva
