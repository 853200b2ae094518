#include "print/restore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/machine.h"
#include "platform/testing/test_machine.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::ModifiedTime;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::SameTime;
using testing::SetOldStamp;
using testing::TempDir;
using testing::WriteFile;

constexpr timespec kSelectedStamp = {1234567890, 123456789};  // t.txt when it was selected
constexpr timespec kOtherStamp = {1000000000, 5};             // altro.txt

// t.txt as it is selected, and another file to restore from.
void WriteFixtures() {
  WriteFile("t.txt", "vecchio\r\n");
  SetOldStamp("t.txt", kSelectedStamp.tv_sec, kSelectedStamp.tv_nsec);
  WriteFile("altro.txt", "altro\r\n");
  SetOldStamp("altro.txt", kOtherStamp.tv_sec, kOtherStamp.tv_nsec);
}

bool ScreenHas(const ProgramHarness& program, const std::string& text) {
  return program.AllRows().find(text) != std::string::npos;
}

// The rows one after another, so that a message wrapped onto the next row reads as one.
bool ScreenFlowHas(const std::string& text) {
  return ScreenFlow().find(text) != std::string::npos;
}

// Keys that let a test change the files just before the program reads key number `at` (from 0).
class KeysWithAction : public KeySource {
 public:
  KeysWithAction(std::string_view codes, size_t at, std::function<void()> action)
      : at_(at), action_(std::move(action)) {
    keys_.Push(codes);
  }
  KeyCode ReadCode() override {
    if (read_++ == at_) action_();
    return keys_.ReadCode();
  }
  bool KeyWaiting() override { return false; }

 private:
  ScriptedKeys keys_;
  size_t at_;
  size_t read_ = 0;
  std::function<void()> action_;
};

TEST(Restore, EveryAnswerOfTheQuestion) {
  TempDir dir;
  struct Case {
    const char* answer;  // keys after 'A', up to the menu's closing pause
    std::string content;
    timespec stamp;
  } cases[] = {
      {"S", "vecchio\r\n", kSelectedStamp},
      {"s", "vecchio\r\n", kSelectedStamp},
      {"T", "vecchio\r\n", kSelectedStamp},  // alone, "T" is a yes
      {"N", "VECCHIO\r\n", kSelectedStamp},
      {"\x1b", "VECCHIO\r\n", kSelectedStamp},
      {"x5\rS", "vecchio\r\n", kSelectedStamp},  // other keys are ignored
      {"V S", "vecchio\r\n", kSelectedStamp},
      {"V V V N", "VECCHIO\r\n", kSelectedStamp},
      {"D\rS", "vecchio\r\n", kSelectedStamp},  // Enter takes the proposed backup
      {"Daltro.txt\rS", "altro\r\n", kOtherStamp},
      {"DALTRO.TXT\rT", "altro\r\n", kOtherStamp},
      {"Daltro.txt\rN", "VECCHIO\r\n", kSelectedStamp},
      {"Daltro.txt\rD\rS", "altro\r\n", kOtherStamp},  // the second "D" proposes altro.txt
      {"Dmanca.txt\raltro.txt\rS", "altro\r\n", kOtherStamp},
      {"Dmanca.txt\r\b\rS", "VECCHIO\r\n", kSelectedStamp},  // empty: nothing to restore from
      {"D\b\rS", "VECCHIO\r\n", kSelectedStamp},
      {"D\b\rD\rS", "VECCHIO\r\n", kSelectedStamp},  // the source stays empty
      {"D\b\rDt.bak\rS", "vecchio\r\n", kSelectedStamp},
  };
  for (const Case& c : cases) {
    WriteFixtures();
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, std::string("2 A") + c.answer + " \x1bS"), 0) << c.answer;
    EXPECT_EQ(ReadFile("t.txt"), c.content) << c.answer;
    EXPECT_TRUE(SameTime(ModifiedTime("t.txt"), c.stamp)) << c.answer;
    EXPECT_EQ(ReadFile("altro.txt"), "altro\r\n") << c.answer;
  }
}

TEST(Restore, TheQuestionAndItsPrompts) {
  TempDir dir;
  struct Case {
    const char* keys;  // stopping at a prompt
    std::vector<std::string> shown;
  } cases[] = {
      {"2 A",
       {"    \"t.txt\" <== \"t.BAK\"", "Sostituisco \"t.txt\" con \"t.BAK\" ?",
        "  Premi: [S]\x8D, [N]o, [T]utti, [V]edi bak, [D]a altro file ->"}},
      {"2 AD", {"Da altro file", "  Dammi il nuovo nome di file (nulla per uscire):", "  > t.BAK"}},
      {"2 ADmanca.txt\r",
       {"Il file \"manca.txt\" non esiste!",
        "  Dammi il un altro nome di file (nulla per uscire):", "  > manca.txt"}},
      {"2 ADaltro.txt\r", {"Sostituisco \"t.txt\" con \"altro.txt\" ?"}},
      {"2 AV", {"Vedi Bak", "CONTENUTO DEL FILE:", "vecchio", "[FINE DEL FILE...Premere UN TASTO]"}},
      {"2 AV ", {"vecchio", "Sostituisco \"t.txt\" con \"t.BAK\" ?"}},
      {"2 AN", {"No", "[Fatto, Premi un Tasto]"}},
      {"2 AS", {"S\x8D", "[Fatto, Premi un Tasto]"}},
      {"2 AD\b\rS",
       {"Sostituisco \"t.txt\" con \"\" ?", "S\x8D",
        "Nulla \x8A stato ripristinato: non c'\x8A un file da cui copiare."}},
  };
  for (const Case& c : cases) {
    WriteFixtures();
    ProgramHarness program;
    EXPECT_EQ(program.Run({"t.txt"}, c.keys), 3);
    for (const std::string& text : c.shown)
      EXPECT_TRUE(ScreenHas(program, text)) << c.keys << ": " << text << "\n" << program.AllRows();
  }
}

// Whatever happens to the files while the question waits: the file always gets its backup's
// date, and a backup that can no longer be read leaves the file exactly as it was, with a message.
TEST(Restore, ChangesWhileTheQuestionWaits) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string content;
    const char* message;
  } cases[] = {
      {"file touched", [] { SetOldStamp("t.txt", 1500000000, 0); }, "vecchio\r\n", ""},
      {"backup removed", [] { std::remove("t.BAK"); }, "VECCHIO\r\n",
       "!!! ERRORE !!! Ripristino non riuscito dal file \"t.BAK\": file inesistente. Il file resta com'era."},
  };
  for (const Case& c : cases) {
    WriteFixtures();
    ProgramHarness program;
    // The fourth key read is the answer "S"; the run stops at the closing pause.
    KeysWithAction keys("2 AS", 3, c.action);
    TheMachine().keys = &keys;
    EXPECT_EQ(program.Run({"t.txt"}, ""), 3);
    EXPECT_EQ(ReadFile("t.txt"), c.content) << c.name;
    EXPECT_TRUE(SameTime(ModifiedTime("t.txt"), kSelectedStamp)) << c.name;
    EXPECT_TRUE(ScreenFlowHas(c.message)) << c.name << "\n" << program.AllRows();
  }
}

TEST(Restore, ASourceThatFailsWhileReadLeavesTheFileAsItWas) {
  TempDir dir;
  WriteFixtures();
  ProgramHarness program;
  // It opens for reading and writing, but its first byte cannot be read.
  EXPECT_EQ(program.Run({"t.txt"}, "2 AD/proc/self/mem\rS"), 3);
  EXPECT_EQ(ReadFile("t.txt"), "VECCHIO\r\n");
  EXPECT_TRUE(SameTime(ModifiedTime("t.txt"), kSelectedStamp));
  EXPECT_TRUE(ScreenHas(program, "!!! ERRORE !!! Ripristino non riuscito dal file \"/proc/self/mem\""))
      << program.AllRows();
}

// Three files: "S" for the first, "T" for the second restores the third without a question; the
// next pass asks again for each file.
TEST(Restore, AllAnswerServesTheRestOfAGlobalPass) {
  TempDir dir;
  const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
  for (const std::string& name : names) {
    WriteFile(name, name + "\r\n");
    SetOldStamp(name);
  }
  auto contents = [&names] {
    std::string all;
    for (const std::string& name : names) all += ReadFile(name);
    return all;
  };
  const std::string first_pass = "2 AST ";
  const std::string second_pass = "2 ANSN ";
  std::string after_first_pass;
  ProgramHarness program;
  KeysWithAction keys(first_pass + second_pass + "\x1bS", first_pass.size(),
                      [&] { after_first_pass = contents(); });
  TheMachine().keys = &keys;
  EXPECT_EQ(program.Run({"*.txt", "/G"}, ""), 0);
  EXPECT_EQ(after_first_pass, "a.txt\r\nb.txt\r\nc.txt\r\n");
  EXPECT_EQ(contents(), "A.TXT\r\nb.txt\r\nC.TXT\r\n");
  for (const std::string& name : names) EXPECT_TRUE(SameTime(ModifiedTime(name), kSelectedStamp)) << name;
}

TEST(Restore, FilesSharingABackupNameGetTheirOwnContentBack) {
  TempDir dir;
  WriteFile("a.doc", "doc\r\n");
  WriteFile("a.txt", "txt\r\n");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"a.*", "/G"}, "2 ASS \x1bS"), 0);
  EXPECT_EQ(ReadFile("a.doc"), "doc\r\n");
  EXPECT_EQ(ReadFile("a.txt"), "txt\r\n");
}

}  // namespace
}  // namespace zorva
