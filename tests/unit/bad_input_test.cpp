// Texts and names nobody would choose: binary bytes, nothing but line ends or end marks, an empty
// file, names full of markup characters, spaces, accents or length, a read-only file, a directory,
// a file that vanishes after it was chosen. Every operation runs on each of them to its closing
// pause: nothing crashes or hangs, the backup holds the whole text, no work file is left, a text
// an operation only reads keeps its content and date, and a failing file is told in Italian.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "operation_keys.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::BuildDirectory;
using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Serves the scripted keys; once they run out, answers whatever the program still asks with a
// blank (a viewer's or a printer's pause, a warning) until the menu's closing pause is on the screen,
// where the run ends with kAtPause. `before_key(i)` runs before the i-th scripted key is read.
class KeysToThePause : public KeySource {
 public:
  static constexpr int kAtPause = 100;
  static constexpr int kGaveUp = 101;

  KeysToThePause(std::string keys, std::function<void(size_t)> before_key)
      : keys_(std::move(keys)), before_key_(std::move(before_key)) {}

  KeyCode ReadCode() override {
    if (next_ < keys_.size()) {
      if (before_key_) before_key_(next_);
      return {static_cast<uint8_t>(keys_[next_++])};
    }
    if (ScreenRows().find("[Fatto, Premi un Tasto]") != std::string::npos) throw ProgramEnd{kAtPause};
    if (++extra_keys_ > 5000) throw ProgramEnd{kGaveUp};
    return {' '};
  }
  bool KeyWaiting() override { return false; }

 private:
  std::string keys_;
  std::function<void(size_t)> before_key_;
  size_t next_ = 0;
  int extra_keys_ = 0;
};

// Runs the program on `name` with the operation's keys; the run ends at the closing pause.
int RunToThePause(ProgramHarness& program, const std::string& name, const std::string& keys,
                  std::function<void(size_t)> before_key = {}) {
  KeysToThePause source(keys, std::move(before_key));
  TheMachine().keys = &source;
  const int code = program.Run({name}, "", BuildDirectory());
  TheMachine().keys = &program.keys();
  return code;
}

// An operation of tests/operations.tsv with the answers these texts get.
struct AnsweredOperation {
  const char* name;
  testing::Answers answers = {};
};

void PrintTo(const AnsweredOperation& op, std::ostream* os) { *os << op.name; }

const AnsweredOperation kOperations[] = {
    {"information"},
    {"lower_case"},
    {"upper_case"},
    {"line_starts"},
    {"empty_lines"},
    {"sentences"},
    {"characters"},
    {"line_width"},
    {"html"},
    {"pairs"},
    {"contraction"},
    {"carriage_returns"},
    {"spaces"},
    {"tabs"},
    {"repeated_lines"},
    {"word_index"},
    {"word_search"},
    {"foreign_characters"},
    {"scrambled_copy", {{"mode", "C"}}},
    {"unscrambled_copy"},
    {"viewer"},
    {"viewer_with_numbers"},
    // 20 columns: lines of these texts are cut too.
    {"print_formatter", {{"width", "20"}}},
    {"print_run", {{"width", "20"}}},
    {"restore"},
};

bool NoWorkFileLeft() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    if (name.find("$ZORVA$") != std::string::npos || name.rfind(".zorva-", 0) == 0) return false;
  }
  return true;
}

std::string EveryByte(bool with_end_mark) {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) {
      if (b != 0x1A || with_end_mark) bytes += static_cast<char>(b);
    }
  }
  return bytes;
}

struct OddText {
  const char* name;
  std::string content;
};

void PrintTo(const OddText& text, std::ostream* os) { *os << text.name; }

const OddText kOddTexts[] = {
    {"every_byte", EveryByte(true)},
    {"every_byte_but_the_end_mark", EveryByte(false)},
    {"nul_bytes", std::string("\0\0a\0\r\n\0b\0\0", 10)},
    {"only_carriage_returns", std::string(5000, '\r')},
    {"only_line_feeds", std::string(5000, '\n')},
    {"only_end_marks", std::string(100, '\x1A')},
    {"empty", ""},
};

class OddTextTest : public ::testing::TestWithParam<std::tuple<OddText, AnsweredOperation>> {};

TEST_P(OddTextTest, RunsToThePauseAndLosesNothing) {
  const auto& [text, op] = GetParam();
  TempDir dir;
  WriteFile("t.txt", text.content);
  testing::SetOldStamp("t.txt");
  ProgramHarness program;
  ASSERT_EQ(RunToThePause(program, "t.txt", testing::OperationKeys(op.name, op.answers)), KeysToThePause::kAtPause)
      << program.AllRows();
  EXPECT_EQ(program.AllRows().find("!!! ERRORE !!!"), std::string::npos) << program.AllRows();
  EXPECT_EQ(ReadFile("t.BAK"), text.content);
  EXPECT_TRUE(NoWorkFileLeft());
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
  if (!testing::Operation(op.name).rewrites) {
    EXPECT_EQ(ReadFile("t.txt"), text.content);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OddTextTest,
                         ::testing::Combine(::testing::ValuesIn(kOddTexts), ::testing::ValuesIn(kOperations)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

// What a rewrite keeps of such texts: every byte before the first end mark, line by line.
TEST(OddText, ARewriteKeepsEveryByteBeforeTheEndMark) {
  struct Case {
    std::string content, upper_cased;
  } cases[] = {
      {EveryByte(true), std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0B\x0C", 13) + "\r\n" +
                            "\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\r\n"},
      {std::string("a\0b\nc\r\rd", 8), std::string("A\0B\nC\r\n\r\nD\r\n", 12)},
      {std::string(5000, '\r'), [] {
         std::string rows;
         for (int i = 0; i < 5000; ++i) rows += "\r\n";
         return rows;
       }()},
      // Line feeds in a DOS text are ordinary bytes; a text of line feeds alone is a text of
      // empty lines ended by line feeds, kept as they are.
      {"\r" + std::string(5000, '\n'), "\r\n" + std::string(4999, '\n') + "\r\n"},
      {std::string(5000, '\n'), std::string(5000, '\n')},
      {std::string(100, '\x1A'), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile("t.txt", c.content);
    ProgramHarness program;
    ASSERT_EQ(RunToThePause(program, "t.txt", "2"), KeysToThePause::kAtPause);
    EXPECT_EQ(ReadFile("t.txt"), c.upper_cased);
  }
}

// ---- Companion files with lines of 10,000 bytes ----

// Each long line gives its command or pair cut to size (a pair of 25 'q' and nothing, an entity
// of 23 'q' without its ';', neither meeting the text); the short line after it is read as usual.
TEST(LongCompanionLines, AreCutAndTheNextLineStillCounts) {
  TempDir dir;
  const std::string long_line = std::string(5000, 'q') + " " + std::string(4999, 'w') + "\r\n";
  WriteFile("ZORVA.HTM", long_line + "amp &\r\n" + long_line);
  WriteFile("coppie.sos", long_line + "casa villa\r\n" + long_line);
  WriteFile("t.htm", "<b>casa</b> &amp; &k" + std::string(9000, 'k') + ";\r\n");
  ProgramHarness program;
  const std::string here = dir.path() + "/";
  KeysToThePause html(testing::OperationKeys("html"), {});
  TheMachine().keys = &html;
  ASSERT_EQ(program.Run({"t.htm"}, "", here), KeysToThePause::kAtPause) << program.AllRows();
  EXPECT_EQ(ReadFile("t.htm"), "casa & &k" + std::string(9000, 'k') + ";\r\n");
  ProgramHarness again;
  KeysToThePause pairs(testing::OperationKeys("pairs", {{"pairs", "coppie.sos"}}), {});
  TheMachine().keys = &pairs;
  ASSERT_EQ(again.Run({"t.htm"}, "", here), KeysToThePause::kAtPause) << again.AllRows();
  EXPECT_EQ(ReadFile("t.htm"), "villa & &k" + std::string(9000, 'k') + ";\r\n");
  TheMachine().keys = &again.keys();
}

// ---- Names ----

struct OddName {
  const char* name;
  std::string file;
};

void PrintTo(const OddName& name, std::ostream* os) { *os << name.name; }

const OddName kOddNames[] = {
    {"markup_caret", "a^C04b.txt"},
    {"markup_percent", "100%n%.txt"},
    {"spaces", "due parole .txt"},
    {"accents_utf8", "perch\xC3\xA9 s\xC3\xAC.txt"},
    {"accents_code_page_437", "perch\x82.txt"},
    {"two_hundred_characters", std::string(196, 'n') + ".txt"},
};

class OddNameTest : public ::testing::TestWithParam<OddName> {};

TEST_P(OddNameTest, TheFileAndItsDerivedFilesKeepTheirNames) {
  const OddName& c = GetParam();
  TempDir dir;
  WriteFile(c.file, "ciao\r\n");
  const std::string stem = c.file.substr(0, c.file.size() - 4);
  // Upper case, a scrambled copy and a word index, each closing pause answered; then out.
  const std::string keys = testing::OperationKeys("upper_case") + " " + testing::OperationKeys("scrambled_copy") +
                           " " + testing::OperationKeys("word_index") + " \x1bS";
  ProgramHarness program;
  ASSERT_EQ(program.Run({c.file}, keys, BuildDirectory()), 0) << program.AllRows();
  EXPECT_EQ(ReadFile(c.file), "CIAO\r\n");
  EXPECT_EQ(ReadFile(stem + ".BAK"), "ciao\r\n");
  EXPECT_TRUE(Exists(testing::WrittenFile("scrambled_copy", c.file)));
  EXPECT_TRUE(Exists(testing::WrittenFile("word_index", c.file)));
  EXPECT_TRUE(NoWorkFileLeft());
  ProgramHarness again;
  ASSERT_EQ(again.Run({c.file}, testing::OperationKeys("restore") + " \x1bS", BuildDirectory()), 0)
      << again.AllRows();
  EXPECT_EQ(ReadFile(c.file), "CIAO\r\n") << "the backup of this run holds the upper-cased text";
}

INSTANTIATE_TEST_SUITE_P(Names, OddNameTest, ::testing::ValuesIn(kOddNames),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Files that are no texts to change ----

TEST(NotAText, AReadOnlyFileOrADirectoryIsNotChosen) {
  TempDir dir;
  WriteFile("sola.txt", "ciao\r\n");
  ::chmod("sola.txt", 0444);
  std::filesystem::create_directory("cartella.txt");
  for (const char* name : {"sola.txt", "cartella.txt"}) {
    ProgramHarness program;
    EXPECT_EQ(program.Run({name}, ""), 2);  // the run says why no file was used
    EXPECT_NE(program.AllRows().find("0 file usati."), std::string::npos) << program.AllRows();
  }
  EXPECT_EQ(ReadFile("sola.txt"), "ciao\r\n");
  EXPECT_FALSE(Exists("sola.BAK"));
  EXPECT_FALSE(Exists("cartella.BAK"));
}

// A backup that fails only once its bytes are being copied, here for the file size limit of the
// process, which the text passes and its rewritten form does not: the operation that went on
// meanwhile is told so before it would put its result in place, and leaves the text as it was.
TEST(BackupFailingBehindTheOperation, LeavesTheTextAsItWasAndSaysWhy) {
  TempDir dir;
  std::string empty_lines;
  for (int i = 0; i < (1 << 19); ++i) empty_lines += "\r\n";
  const std::string text = empty_lines + "ciao\r\n";
  WriteFile("t.txt", text);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const rlimit small{256 << 10, old.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ProgramHarness program;
  const int ended = RunToThePause(program, "t.txt", "4");
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(ended, KeysToThePause::kAtPause);
  const std::string rows = program.AllRows();
  const size_t backup = rows.find("Non ho potuto creare la copia di sicurezza \"t.BAK\": file troppo g");
  EXPECT_NE(backup, std::string::npos) << rows;
  EXPECT_NE(rows.find("Il file resta com'era.", backup), std::string::npos) << rows;
  EXPECT_EQ(ReadFile("t.txt"), text);
  EXPECT_FALSE(Exists("t.BAK"));
}

// With /Globale the directory search goes on to the next file right after a backup: each backup
// is whole in place before it does, and so when the menu first reads a key.
TEST(BackupWithGlobale, IsInPlaceBeforeTheSearchGoesOn) {
  TempDir dir;
  std::string text;
  while (text.size() < (48u << 20)) text += "una riga del testo\r\n";
  WriteFile("A.TXT", "breve\r\n");
  WriteFile("B.TXT", text);  // the last one backed up
  ProgramHarness program;
  bool whole_at_the_menu = false;
  KeysToThePause source("4", [&](size_t key) {
    if (key == 0) whole_at_the_menu = Exists("B.BAK") && ReadFile("B.BAK") == text;
  });
  TheMachine().keys = &source;
  EXPECT_EQ(program.Run({"*.TXT", "/G"}, "", BuildDirectory()), KeysToThePause::kAtPause) << program.AllRows();
  TheMachine().keys = &program.keys();
  EXPECT_TRUE(whole_at_the_menu);
}

// Directories standing where the program writes its backup or its work file.
TEST(NotAText, ADirectoryUnderAWrittenNameIsToldOrWorkedAround) {
  TempDir dir;
  WriteFile("t.txt", "ciao\r\n");
  std::filesystem::create_directory("t.BAK");
  std::filesystem::create_directory("$ZORVA$1.TMP");
  // The notice of the missing backup (its row wraps at column 80) waits for a key; then the
  // menu, and '2' still rewrites.
  ProgramHarness notice;
  EXPECT_EQ(notice.Run({"t.txt"}, ""), 3);
  EXPECT_NE(notice.AllRows().find("copia di sicurezza \"t.BAK\": \x8A una directo"), std::string::npos)
      << notice.AllRows();
  ProgramHarness program;
  EXPECT_EQ(RunToThePause(program, "t.txt", " 2"), KeysToThePause::kAtPause) << program.AllRows();
  EXPECT_EQ(ReadFile("t.txt"), "CIAO\r\n");
  EXPECT_TRUE(std::filesystem::is_directory("t.BAK"));
  EXPECT_TRUE(std::filesystem::is_directory("$ZORVA$1.TMP"));
}

// The formatter's second work file cannot be made where a directory stands: the user reads which
// file and why, never a bare error number.
TEST(NotAText, ADirectoryUnderAPrintWorkFileIsToldByName) {
  TempDir dir;
  WriteFile("t.txt", "ciao\r\n");
  std::filesystem::create_directory("$ZORVA$2.TMP");
  ProgramHarness program;
  EXPECT_EQ(RunToThePause(program, "t.txt", testing::AnswerKeys("print_formatter", {{"width", "20"}})),
            KeysToThePause::kAtPause)
      << program.AllRows();
  const std::string screen = ScreenFlow();
  EXPECT_NE(screen.find("\"$ZORVA$2.TMP\": \x8A una directory."), std::string::npos) << program.AllRows();
  EXPECT_EQ(screen.find("errore n."), std::string::npos) << program.AllRows();
  EXPECT_TRUE(std::filesystem::is_directory("$ZORVA$2.TMP"));
}

class VanishedText : public ::testing::TestWithParam<AnsweredOperation> {};

// The text is removed after it was chosen and backed up, just before the operation starts.
TEST_P(VanishedText, IsToldAndNotMadeAnew) {
  const AnsweredOperation& op = GetParam();
  TempDir dir;
  WriteFile("t.txt", "ciao\r\n");
  ProgramHarness program;
  // The text is gone before the operation reads it: none of its keys after that are read.
  const int code = RunToThePause(program, "t.txt", testing::AnswerKeys(op.name, op.answers), [](size_t key) {
    if (key == 0) std::filesystem::remove("t.txt");
  });
  ASSERT_EQ(code, KeysToThePause::kAtPause) << program.AllRows();
  EXPECT_TRUE(NoWorkFileLeft());
  EXPECT_EQ(ReadFile("t.BAK"), "ciao\r\n");
  if (op.name == std::string_view("restore")) {
    EXPECT_EQ(ReadFile("t.txt"), "ciao\r\n") << "the restore puts the text back";
  } else if (op.name != std::string_view("information")) {
    EXPECT_FALSE(Exists("t.txt"));
    EXPECT_NE(program.AllRows().find("!!! ERRORE !!!"), std::string::npos) << program.AllRows();
    EXPECT_NE(program.AllRows().find("file inesistente"), std::string::npos) << program.AllRows();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, VanishedText, ::testing::ValuesIn(kOperations),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zorva
