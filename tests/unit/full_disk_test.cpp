// Every operation that writes, run into a disk that fills up part-way: the file keeps its whole
// old content and date, no work file is left, the user reads why, and the menu comes back.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct WritingOperation {
  const char* name;
  std::string keys;           // the menu key and the answers to its questions
  long long bytes_allowed;    // how far past the backup the disk fills
  const char* extra_file;     // a file the operation writes beside the text ("" for none)
};

std::string Text() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "riga di prova numero " + std::to_string(i) + ", perch\x82 no.\r\n";
  return text;
}

class FullDisk : public ::testing::TestWithParam<WritingOperation> {};

TEST_P(FullDisk, KeepsTheTextAndSaysWhy) {
  const WritingOperation& op = GetParam();
  TempDir dir;
  const std::string text = Text();
  WriteFile("t.txt", text);
  WriteFile("t.BAK", "an older backup\r\n");
  testing::SetOldStamp("t.txt");
  ProgramHarness program;
  // The backup written at selection gets through; the operation meets the full disk.
  SetWriteFault(static_cast<long long>(text.size()) + op.bytes_allowed, ENOSPC);
  const int code = program.Run({"t.txt"}, op.keys);  // the keys end at the closing pause
  ClearWriteFault();
  EXPECT_EQ(code, 3);
  const std::string screen = program.AllRows();
  EXPECT_NE(screen.find("!!! ERRORE !!!"), std::string::npos) << screen;
  EXPECT_NE(screen.find("disco pieno"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[Fatto, Premi un Tasto]"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("t.txt"), text);
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "t.txt" || name == "t.BAK" || name == op.extra_file) << "left behind: " << name;
  }
}

const WritingOperation kWritingOperations[] = {
    {"lower_case", "1", 5000, ""},
    {"upper_case", "2", 5000, ""},
    {"line_starts", "3", 5000, ""},
    {"empty_lines", "4", 5000, ""},
    {"sentences", "5", 5000, ""},
    {"restore", "AS", 5000, ""},
};

INSTANTIATE_TEST_SUITE_P(EveryWritingOperation, FullDisk, ::testing::ValuesIn(kWritingOperations),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FullDiskBackup, AFailedBackupIsReportedAndTheMenuStillComes) {
  TempDir dir;
  WriteFile("t.txt", Text());
  ProgramHarness program;
  SetWriteFault(1000, ENOSPC);
  const int code = program.Run({"t.txt"}, " ");  // the key answers the notice; then the menu
  ClearWriteFault();
  EXPECT_EQ(code, 3);
  EXPECT_NE(program.AllRows().find("OPERAZIONI POSSIBILI:"), std::string::npos) << program.AllRows();
  EXPECT_FALSE(testing::Exists("t.BAK"));
  EXPECT_EQ(ReadFile("t.txt"), Text());
}

}  // namespace
}  // namespace zorva
