// Every operation that writes, run into a disk that fills up part-way: the file keeps its whole
// old content and date, no work file is left, the user reads why, and the menu comes back.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/testing/write_faults.h"
#include "operation_keys.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::BuildDirectory;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct WritingOperation {
  const char* name;  // in tests/operations.tsv
  testing::Answers answers;
  long long bytes_allowed;  // how far past the backup the disk fills
  const char* message;      // the start of the error line: which write failed
  // The operation ends at the failed write, before its own menu reads the keys that finish it.
  bool ends_at_the_fault = false;
};

void PrintTo(const WritingOperation& op, std::ostream* os) { *os << op.name; }

std::string Text() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "riga di prova numero " + std::to_string(i) + ", perch\x82 no.\r\n";
  return text;
}

constexpr char kOlderCopy[] = "an older copy\r\n";

class FullDisk : public ::testing::TestWithParam<WritingOperation> {};

TEST_P(FullDisk, KeepsTheTextAndSaysWhy) {
  const WritingOperation& op = GetParam();
  TempDir dir;
  const std::string text = Text();
  WriteFile("t.txt", text);
  WriteFile("t.BAK", "an older backup\r\n");
  // A file the operation writes besides the text: an older one beside it is kept whole; a
  // destination named in the answers may be left as far as the disk took it.
  const std::string derived = testing::WrittenFile(op.name, "t.txt", op.answers);
  const bool older_kept = testing::Operation(op.name).WritesBesideTheText();
  if (older_kept) WriteFile(derived, kOlderCopy);
  const std::string keys = op.ends_at_the_fault ? testing::AnswerKeys(op.name, op.answers)
                                                : testing::OperationKeys(op.name, op.answers);
  testing::SetOldStamp("t.txt");
  ProgramHarness program;
  // The backup written at selection gets through; the operation meets the full disk.
  SetWriteFault(static_cast<long long>(text.size()) + op.bytes_allowed, ENOSPC);
  const int code = program.Run({"t.txt"}, keys, BuildDirectory());  // the keys end at the closing pause
  ClearWriteFault();
  EXPECT_EQ(code, 3);
  const std::string screen = program.AllRows();
  EXPECT_NE(screen.find(std::string("!!! ERRORE !!! ") + op.message), std::string::npos) << screen;
  EXPECT_NE(screen.find("disco pieno"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[Fatto, Premi un Tasto]"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("t.txt"), text);
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
  if (older_kept) {
    EXPECT_EQ(ReadFile(derived), kOlderCopy);
  }
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "t.txt" || name == "t.BAK" || name == derived) << "left behind: " << name;
  }
}

const long long kPastTheFormattedText = 3000 * 40;  // the formatted text is a copy of the text

constexpr char kRewrite[] = "Non ho potuto riscrivere il file \"t.txt\"";

const WritingOperation kWritingOperations[] = {
    {"lower_case", {}, 5000, kRewrite},
    {"upper_case", {}, 5000, kRewrite},
    {"line_starts", {}, 5000, kRewrite},
    {"empty_lines", {}, 5000, kRewrite},
    {"sentences", {}, 5000, kRewrite},
    {"characters", {}, 5000, kRewrite},
    {"line_width", {}, 5000, kRewrite},
    {"html", {}, 5000, kRewrite},
    {"pairs", {}, 5000, kRewrite},
    {"contraction", {}, 5000, kRewrite},
    {"carriage_returns", {}, 5000, kRewrite},
    {"spaces", {}, 5000, kRewrite},
    {"tabs", {}, 5000, kRewrite},
    {"repeated_lines", {}, 5000, kRewrite},
    {"word_index", {}, 5000, "Non ho potuto scrivere il file \"t.IND\""},
    // Reports are emptied when they are named, then each file's record is added.
    {"word_search", {}, 5000, "Non ho potuto scrivere il rapporto su \"R.TXT\""},
    // Letters not valid, so that the report grows with every line.
    {"foreign_characters", {{"letters", "N"}}, 5000,
     "Non ho potuto scrivere il rapporto su \"R.TXT\""},
    {"scrambled_copy", {}, 5000, "Non ho potuto scrivere il file \"t.CRT\""},
    {"unscrambled_copy", {}, 5000, "Non ho potuto scrivere il file \"t.DCR\""},
    {"print_formatter", {}, 5000, "Non posso scrivere il file di lavoro", true},
    // The destination is emptied when it is named, before anything is printed.
    {"print_run", {{"to", "out.txt"}}, kPastTheFormattedText,
     "Non posso stampare su \"OUT.TXT\""},
    {"restore", {}, 5000, "Ripristino non riuscito"},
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
