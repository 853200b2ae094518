// Every operation that writes, run into a disk that fills up part-way: the file keeps its whole
// old content and date, no work file is left, the user reads why, and the menu comes back.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::BuildDirectory;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct WritingOperation {
  const char* name;
  std::string keys;         // the menu key and the answers to its questions
  long long bytes_allowed;  // how far past the backup the disk fills
  const char* message;      // the start of the error line: which write failed
  // A file the operation writes beside the text ("" for none); an older one of that name is
  // kept whole when `older_kept` is set, else it may be left as far as the disk took it.
  const char* derived = "";
  bool older_kept = true;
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
  const std::string derived = op.derived;
  if (!derived.empty() && op.older_kept) WriteFile(derived, kOlderCopy);
  testing::SetOldStamp("t.txt");
  ProgramHarness program;
  // The backup written at selection gets through; the operation meets the full disk.
  SetWriteFault(static_cast<long long>(text.size()) + op.bytes_allowed, ENOSPC);
  const int code = program.Run({"t.txt"}, op.keys, BuildDirectory());  // the keys end at the closing pause
  ClearWriteFault();
  EXPECT_EQ(code, 3);
  const std::string screen = program.AllRows();
  EXPECT_NE(screen.find(std::string("!!! ERRORE !!! ") + op.message), std::string::npos) << screen;
  EXPECT_NE(screen.find("disco pieno"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[Fatto, Premi un Tasto]"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("t.txt"), text);
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
  if (!derived.empty() && op.older_kept) {
    EXPECT_EQ(ReadFile(derived), kOlderCopy);
  }
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "t.txt" || name == "t.BAK" || name == derived) << "left behind: " << name;
  }
}

// Print answers: continuous paper and no width, so the formatter only copies the text into its
// work file; the destination, and no sequences.
std::string PrintAsItIsTo(const std::string& destination) { return "S0\r0\r\r" + destination + "\r\r\r"; }

const long long kPastTheFormattedText = 3000 * 40;  // the formatted text is a copy of the text

constexpr char kRewrite[] = "Non ho potuto riscrivere il file \"t.txt\"";

const WritingOperation kWritingOperations[] = {
    {"lower_case", "1", 5000, kRewrite},
    {"upper_case", "2", 5000, kRewrite},
    {"line_starts", "3", 5000, kRewrite},
    {"empty_lines", "4", 5000, kRewrite},
    {"sentences", "5", 5000, kRewrite},
    {"characters", "CS\r\r", 5000, kRewrite},
    {"line_width", "Z20\rN", 5000, kRewrite},
    {"html", "H", 5000, kRewrite},
    {"pairs", "F\r", 5000, kRewrite},
    {"contraction", "O1N", 5000, kRewrite},
    {"carriage_returns", "U", 5000, kRewrite},
    {"spaces", "Y", 5000, kRewrite},
    {"tabs", "9\r", 5000, kRewrite},
    {"repeated_lines", "D", 5000, kRewrite},
    {"word_index", "I\r\r\r\r\r", 5000, "Non ho potuto scrivere il file \"t.IND\"", "t.IND"},
    // Reports are emptied when they are named, then each file's record is added.
    {"word_search_report", "P\r\r\r\r\rriga\rR.TXT\r", 5000, "Non ho potuto scrivere il rapporto su \"R.TXT\"",
     "R.TXT", false},
    // Letters not valid, so that the report grows with every line.
    {"foreign_characters_report", "EN\r\r\r\r\r\r\r\rR.TXT\r", 5000,
     "Non ho potuto scrivere il rapporto su \"R.TXT\"", "R.TXT", false},
    {"scrambled_copy", "R1L", 5000, "Non ho potuto scrivere il file \"t.CRT\"", "t.CRT"},
    {"unscrambled_copy", "T1L", 5000, "Non ho potuto scrivere il file \"t.DCR\"", "t.DCR"},
    {"print_formatter", "S10\r\r\rs\r\r2\rnul\r\r\r", 5000, "Non posso scrivere il file di lavoro"},
    // The destination is emptied when it is named, before anything is printed.
    {"print_run_to_a_file", PrintAsItIsTo("out.txt") + "S \x1b", kPastTheFormattedText,
     "Non posso stampare su \"OUT.TXT\"", "OUT.TXT", false},
    {"restore", "AS", 5000, "Ripristino non riuscito"},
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
