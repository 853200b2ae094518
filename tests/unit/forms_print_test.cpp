// Viewing and printing a text of another form (lines of line feeds, characters in UTF-8): the
// viewer's screens, the formatted text, the printed file, what reaches the spooler and the preview
// are those of the same DOS text, changed into the form; characters code page 437 lacks pass
// through whole and show as one cell each.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/program_state.h"
#include "frame/current_form.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/key_names.h"
#include "platform/testing/test_machine.h"
#include "print/page_formatter.h"
#include "print/print_menu.h"
#include "print/print_preview.h"
#include "print/print_settings.h"
#include "print/restore.h"
#include "print/viewer.h"
#include "program_harness.h"
#include "print_layout.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "text_forms.h"

namespace zorva {
namespace {

using testing::ForeignChars;
using testing::FormName;
using testing::GeneratedDosText;
using testing::GeneratedUtf8TextWithForeignChars;
using testing::InForm;
using testing::IsValidUtf8ByIconv;
using testing::kOtherForms;
using testing::kUtf8LfForm;
using testing::Occurrences;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr uint32_t kSeeds[] = {11, 12, 13};

// Lines of every length: a fifth of them longer than the viewer's 255 characters or a page width.
std::string SampleText(uint32_t seed) {
  return GeneratedDosText(seed, {.lines = 70, .long_line_percent = 20});
}

// Every cell of the screen, its character and its colours.
std::string ScreenCells() {
  std::string cells;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = TestScreen().At(column, row);
      cells += static_cast<char>(cell.ch);
      cells += static_cast<char>(cell.attr);
    }
  }
  return cells;
}

// Scripted keys that keep the screen as it stands whenever the program waits for a key: what it
// showed, screenful by screenful.
class ScreensAtEveryKey : public KeySource {
 public:
  explicit ScreensAtEveryKey(std::string_view codes) { keys_.Push(codes); }
  KeyCode ReadCode() override {
    screens.push_back(ScreenCells());
    return keys_.ReadCode();
  }
  bool KeyWaiting() override { return false; }

  std::vector<std::string> screens;

 private:
  ScriptedKeys keys_;
};

// The screenfuls that an operation shows answering `keys`; it runs until it returns or the keys
// run out.
template <typename Operation>
std::vector<std::string> ScreensOf(std::string_view keys, Operation operation) {
  TestMachine machine;
  ResetProgramState();
  ScreensAtEveryKey recorder(keys);
  TheMachine().keys = &recorder;
  try {
    operation();
  } catch (const ProgramEnd&) {
  }
  ResetProgramState();
  return recorder.screens;
}

// ---- The viewer ----

std::vector<std::string> ViewerScreens(const std::string& content, bool with_numbers) {
  WriteFile("t.txt", content);
  return ScreensOf(std::string(100, ' '), [&] { ShowFileContent("t.txt", with_numbers); });
}

TEST(FormsViewer, ShowsEveryFormScreenfulByScreenfulAsItsDosText) {
  TempDir dir;
  for (const uint32_t seed : kSeeds) {
    const std::string text = SampleText(seed);
    for (const bool with_numbers : {false, true}) {
      const std::vector<std::string> dos_screens = ViewerScreens(text, with_numbers);
      ASSERT_GT(dos_screens.size(), 3u) << "several screenfuls";
      for (const TextForm& form : kOtherForms) {
        SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed) + (with_numbers ? " numbered" : ""));
        EXPECT_TRUE(ViewerScreens(InForm(text, form), with_numbers) == dos_screens);
      }
    }
  }
}

// What the rows show of a UTF-8 text: each line's cells, the mark, and "\n" where a line end
// follows.
std::string ShownUtf8(const std::string& text) {
  TextReader in;
  in.OpenBytes(text);
  in.SetForm(kUtf8LfForm);
  ShownLines lines(in, false);
  ShownLine line;
  std::string shown;
  while (lines.Next(line)) shown += line.text + (line.marked ? "\xAF" : "") + (line.line_end ? "\n" : "");
  return shown;
}

TEST(FormsViewer, CutsRowsByCharactersAndShowsEachAsOneCell) {
  const std::string e_acute = "\xC3\xA9";  // é, 0x82 in code page 437
  const std::string euro = "\xE2\x82\xAC";
  auto times = [](const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* name;
    std::string text, shown;
  } cases[] = {
      {"own glyphs", "perch" + e_acute + " citt\xC3\xA0 " + euro + "\n", "perch\x82 citt\x85 \xFE\n"},
      {"80 characters fill the row", times(e_acute, 80) + "\nfine\n", std::string(80, '\x82') + "fine\n"},
      {"81 are cut and marked", times(euro, 81) + "\nfine\n", std::string(79, '\xFE') + "\xAF" "fine\n"},
      {"past 255 characters the rest is passed over", times(e_acute, 255) + times(euro, 300) + "\nfine\n",
       std::string(79, '\x82') + "\xAF" "fine\n"},
      {"a byte no character starts with is one cell", "a\xFF" "b\n", "a\xFE" "b\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownUtf8(c.text), c.shown) << c.name;
}

// ---- The formatter ----

using testing::Layout;
using testing::SettingsOf;

constexpr Layout kLayouts[] = {
    {64, 80, 1, true, false},   // the defaults
    {12, 10, 3, true, true},    // narrow, many cuts, spaces kept
    {20, 37, 2, false, false},
    {10, 1, 0, true, false},    // one character a row
    {30, 254, 5, true, false},  // wider than the chunks of 220 characters
    {0, 0, 0, false, false},    // no pass: a copy
};

struct Formatted {
  std::string text;
  uint64_t pages = 0;
  uint64_t rows = 0;
};

// The current file formatted into the work files, as the print operation does it.
Formatted FormatFile(const std::string& content, const Layout& layout) {
  TestMachine machine;
  ResetProgramState();
  WriteFile("t.txt", content);
  CurrentFile = "t.txt";
  const std::optional<FormatResultRecord> format = FormatForPrint(SettingsOf(layout));
  EXPECT_TRUE(format);
  Formatted formatted{ReadFile("$ZORVA$1.TMP"), format ? format->PageCount : 0, format ? format->RowCount : 0};
  RemovePrintWorkFiles();
  ResetProgramState();
  return formatted;
}

TEST(FormsFormatter, FormatsEveryFormAsItsDosText) {
  TempDir dir;
  for (const uint32_t seed : kSeeds) {
    const std::string text = SampleText(seed);
    for (const Layout& layout : kLayouts) {
      const Formatted dos = FormatFile(text, layout);
      for (const TextForm& form : kOtherForms) {
        SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed) + " width " + std::to_string(layout.width));
        const Formatted other = FormatFile(InForm(text, form), layout);
        EXPECT_TRUE(other.text == InForm(dos.text, form));
        EXPECT_EQ(other.pages, dos.pages);
        EXPECT_EQ(other.rows, dos.rows);
      }
    }
  }
}

// The rows of a text of line feeds.
std::vector<std::string> RowsOf(const std::string& text) {
  std::vector<std::string> rows;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    rows.push_back(text.substr(at, end - at));
  }
  return rows;
}

TEST(FormsFormatter, CutsForeignCharactersWholeAndKeepsEveryOne) {
  TempDir dir;
  for (const uint32_t seed : kSeeds) {
    const std::string text = GeneratedUtf8TextWithForeignChars(seed, kUtf8LfForm, {.long_line_percent = 30});
    const Formatted formatted = FormatFile(text, {20, 7, 2, true, false});
    EXPECT_TRUE(IsValidUtf8ByIconv(formatted.text)) << seed;
    for (const std::string& row : RowsOf(formatted.text)) {
      EXPECT_LE(CharCount(row, Encoding::kUtf8), 7u) << row;
    }
    for (const std::string& foreign : ForeignChars()) {
      EXPECT_EQ(Occurrences(formatted.text, foreign), Occurrences(text, foreign)) << foreign;
    }
  }
}

// ---- The print run ----

// The answers to the print questions (the destination typed in place of "PRN" when given), a
// print run of every page, and the way out of the print menu and of the program.
std::string PrintSession(const std::string& answers) {
  return "S" + answers + "S" + std::string(60, ' ') + "\x1b \x1bS";
}

// Rows, width, spaces, numbers, eject, lone lines, destination, prefix and suffix; continuous
// form asks no numbers, eject or lone lines.
const std::string kPrintAnswers[] = {
    "10\r\r\rn\r\r0\rout.txt\r\r\r",
    "64\r30\rs\r\r\r2\rout.txt\r\x82>\r<\x85\r",
    "40\r9\r\rs\rn\r1\rout.txt\r[\r\r",
    "0\r0\r\rout.txt\r\r\r",
};

std::string PrintedInto(const std::string& destination, const std::string& content, const std::string& answers) {
  WriteFile("t.txt", content);
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, PrintSession(answers)), 0) << program.AllRows();
  return ReadFile(destination);
}

TEST(FormsPrint, PrintsIntoAFileInTheTextsForm) {
  TempDir dir;
  for (const uint32_t seed : kSeeds) {
    const std::string text = SampleText(seed);
    for (const std::string& answers : kPrintAnswers) {
      const std::string dos = PrintedInto("OUT.TXT", text, answers);
      ASSERT_FALSE(dos.empty());
      for (const TextForm& form : kOtherForms) {
        SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed) + " answers " + answers);
        EXPECT_TRUE(PrintedInto("OUT.TXT", InForm(text, form), answers) == InForm(dos, form));
      }
    }
  }
}

// The spooler of the printer port: a stand-in first on PATH that keeps what every job sent.
class FakeSpooler {
 public:
  FakeSpooler() : old_path_(getenv("PATH")) {
    WriteFile("lp", "#!/bin/sh\ncat >> '" + dir_.path() + "/spooled'\n");
    chmod("lp", 0755);
    unsetenv("ZORVA_PRN");
    unsetenv("ZORVA_LPT1");
    setenv("PATH", (dir_.path() + ":" + old_path_).c_str(), 1);
  }
  ~FakeSpooler() { setenv("PATH", old_path_.c_str(), 1); }
  // What reached the spooler since the last call.
  std::string Spooled() {
    const std::string spooled = ReadFile(dir_.path() + "/spooled");
    WriteFile(dir_.path() + "/spooled", "");
    return spooled;
  }

 private:
  TempDir dir_;  // the current directory while the spooler lives
  std::string old_path_;
};

// To the printer: the rows end with carriage return and line feed and reach the spooler as UTF-8,
// the same bytes whatever the form of the text.
TEST(FormsPrint, TheSpoolerGetsTheSameCharactersInEveryForm) {
  FakeSpooler spooler;
  const std::string answers = "20\r40\r\r\r\r1\r\r\x82\r\r";  // to PRN, a prefix of é
  for (const uint32_t seed : kSeeds) {
    const std::string text = SampleText(seed);
    PrintedInto("OUT.TXT", text, answers);
    const std::string dos = spooler.Spooled();
    ASSERT_FALSE(dos.empty());
    EXPECT_TRUE(IsValidUtf8ByIconv(dos));
    for (const TextForm& form : kOtherForms) {
      SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed));
      PrintedInto("OUT.TXT", InForm(text, form), answers);
      EXPECT_TRUE(spooler.Spooled() == dos);
    }
    const std::string foreign = GeneratedUtf8TextWithForeignChars(seed, kUtf8LfForm);
    PrintedInto("OUT.TXT", foreign, answers);
    const std::string spooled = spooler.Spooled();
    EXPECT_TRUE(IsValidUtf8ByIconv(spooled));
    for (const std::string& c : ForeignChars()) EXPECT_EQ(Occurrences(spooled, c), Occurrences(foreign, c)) << c;
  }
}

// Onto the screen, each page between its progress line and its pause: the rows show the cells of
// the DOS text, a character cut by the end of a piece read included.
std::vector<std::string> PrintScreens(const std::string& content) {
  WriteFile("t.txt", content);
  // 20 rows a page, lines not cut, no lone lines, to the screen (the proposed PRN erased).
  const std::string keys = "20\r0\r\r\r\r0\r\b\b\b\r\r\rS" + std::string(40, ' ') + "\x1b";
  return ScreensOf(keys, [] {
    CurrentFile = "t.txt";
    AskSettings = true;
    PrintOperation();
  });
}

TEST(FormsPrint, OnTheScreenEveryFormShowsAsItsDosText) {
  TempDir dir;
  for (const uint32_t seed : kSeeds) {
    const std::string text = SampleText(seed);
    const std::vector<std::string> dos_screens = PrintScreens(text);
    ASSERT_GT(dos_screens.size(), 20u);
    for (const TextForm& form : kOtherForms) {
      SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed));
      EXPECT_TRUE(PrintScreens(InForm(text, form)) == dos_screens);
    }
  }
}

// ---- The preview ----

std::string Key(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

std::vector<std::string> PreviewScreens(const std::string& content) {
  const Layout layout{30, 120, 1, true, false};
  WriteFile("t.txt", content);
  const std::string keys = Key(scan::kPgDn) + Key(scan::kCtrlRight) + Key(scan::kRight) + Key(scan::kRight) +
                           Key(scan::kCtrlRight) + Key(scan::kCtrlRight) + Key(scan::kCtrlPgDn) +
                           Key(scan::kDown) + Key(scan::kEnd) + "\x1b";
  return ScreensOf(keys, [&] {
    CurrentFile = "t.txt";
    const std::optional<FormatResultRecord> format = FormatForPrint(SettingsOf(layout));
    ASSERT_TRUE(format);
    PreviewPages(SettingsOf(layout), *format);
    RemovePrintWorkFiles();
  });
}

TEST(FormsPreview, ShowsEveryFormAsItsDosText) {
  TempDir dir;
  for (const uint32_t seed : kSeeds) {
    const std::string text = SampleText(seed);
    const std::vector<std::string> dos_screens = PreviewScreens(text);
    ASSERT_EQ(dos_screens.size(), 19u);  // two codes for each of the nine moves, and ESC
    for (const TextForm& form : kOtherForms) {
      SCOPED_TRACE(FormName(form) + " seed " + std::to_string(seed));
      EXPECT_TRUE(PreviewScreens(InForm(text, form)) == dos_screens);
    }
  }
}

// ---- Restoring ----

// The file's form is learnt again once the backup's content is in it, even with the size and the
// date of the content it replaced.
TEST(FormsRestore, TheRestoredTextIsReadInItsOwnForm) {
  TempDir dir;
  TestMachine machine;
  ResetProgramState();
  const std::string utf8_lf = "perch\xC3\xA9\n";
  const std::string dos = "perch\x82\r\n";
  ASSERT_EQ(utf8_lf.size(), dos.size());
  struct Case {
    std::string file, backup;
    TextForm before, after;
  } cases[] = {{utf8_lf, dos, kUtf8LfForm, kDosForm}, {dos, utf8_lf, kDosForm, kUtf8LfForm}};
  for (const Case& c : cases) {
    CurrentFile = "t.txt";
    WriteFile("t.txt", c.file);
    WriteFile(BackupNameOf(CurrentFile), c.backup);
    testing::SetOldStamp("t.txt", 1234567890, 0);
    testing::SetOldStamp(BackupNameOf(CurrentFile), 1234567890, 0);
    EXPECT_EQ(CurrentForm(), c.before);
    AskSettings = false;
    RestoreFromBackup();
    ASSERT_EQ(ReadFile("t.txt"), c.backup);
    EXPECT_EQ(CurrentForm(), c.after);
  }
  ResetProgramState();
}

}  // namespace
}  // namespace zorva
