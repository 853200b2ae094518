/*
 * Checks how plain text becomes printed pages: long lines cut to a width, opening lines of a
 * paragraph moved off the foot of a page, pages numbered, then pages and rows counted. The first
 * group works in memory: Format chains the passes a layout calls for, and Count measures the
 * result under the same layout. The second group sends a file on disk through FormatForPrint and
 * holds the outcome against those in-memory helpers, so both routes must agree. It depends on
 * program-wide state such as CurrentFile, which its fixture resets before and after a test.
 */
#include "print/page_formatter.h"

#include <gtest/gtest.h>

#include <string>

#include "control/program_state.h"
#include "filter_run.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/write_faults.h"
#include "platform/text_reader.h"
#include "platform/machine.h"
#include "print/held_rows.h"
#include "print/print_settings.h"
#include "print_layout.h"
#include "screen_text.h"
#include "temp_dir.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::Filtered;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::Layout;
using testing::SettingsOf;

// The formatted text of `text` with the given layout: the passes it calls for, one over the
// result of the other, in memory.
std::string Format(const std::string& text, const Layout& layout) {
  // One HeldRows serves the whole chain, so it is declared outside the loop and outlives the
  // passes; whether it failed is asked after the last of them has run.
  HeldRows held;
  std::string formatted = text;
  for (const FormatPass& pass : FormatPasses(SettingsOf(layout), held)) formatted = Filtered(formatted, pass.run);
  EXPECT_FALSE(held.Failed());
  return formatted;
}

// Expects text that is already formatted, with the layout that shaped it, because the page size
// decides how the rows divide into pages.
FormatResultRecord Count(const std::string& formatted, const Layout& layout) {
  TextReader text;
  text.OpenBytes(formatted);
  return CountFormattedText(text, SettingsOf(layout));
}

// Rows joined with CR LF, as the formatted text holds them.
std::string Rows(std::initializer_list<std::string> rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

// Both ends are included, and a range whose start lies above its end gives an empty string. The
// word carries its own blank: the default gives "riga 1", while "A" gives "A1".
std::string Numbered(int from, int to, const std::string& word = "riga ") {
  std::string text;
  for (int i = from; i <= to; ++i) text += word + std::to_string(i) + "\r\n";
  return text;
}

// With W 10 the blank in position 10 of "aaaa bbbb cccc" is the cut: it is dropped, or opens the
// next row when spaces are kept. Keeping spaces at W 5, "aaaaa" has no blank to cut at and fills
// its row; of the five blanks left, the fifth is the cut, so a row of four blanks comes before "
// bbb".
TEST(Formatter, CutsLongLinesAfterTheLastSpaceThatFits) {
  const std::string x700(700, 'x');
  struct Case {
    const char* name;
    std::string line;
    Layout layout;
    std::string rows;
  } cases[] = {
      {"W 10", "aaaa bbbb cccc\r\n", {0, 10}, Rows({"aaaa bbbb", "cccc"})},
      {"W 10 keeping spaces", "aaaa bbbb cccc\r\n", {0, 10, 0, false, true}, Rows({"aaaa bbbb", " cccc"})},
      {"W 5, a word too long", "abcdefghij\r\n", {0, 5}, Rows({"abcde", "fghij"})},
      {"exactly W", "abcdefghij", {0, 10}, Rows({"abcdefghij"})},
      {"a space in position 1 is no cut", " abcdefgh\r\n", {0, 5}, Rows({" abcd", "efgh"})},
      {"spaces after a cut are dropped", "aaaaa     bbb\r\n\r\n", {0, 5}, Rows({"aaaaa", "bbb", ""})},
      {"spaces after a cut are kept", "aaaaa     bbb\r\n", {0, 5, 0, false, true},
       Rows({"aaaaa", "    ", " bbb"})},
      {"a line of several pieces, wider than 255", x700 + "\r\n", {0, 300},
       Rows({x700.substr(0, 300), x700.substr(300, 300), x700.substr(600)})},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.line, c.layout), c.rows) << c.name;
}

// Ten rows of text a page, two lone lines.
TEST(Formatter, MovesTheOpeningLinesOfAParagraphToTheNextPage) {
  // Width 0 leaves the lines uncut. In the first case row 9 is empty and row 10 opens a paragraph,
  // so an empty row takes place 10 and the line starts page 2. Later pages are judged by the rows
  // as already shifted: in the last case B1 moves, which puts the empty row after B9 at the foot
  // of page 2, where nothing has to move.
  const Layout layout{10, 0, 2};
  struct Case {
    const char* name;
    std::string text, formatted;
  } cases[] = {
      {"an opening line at the foot moves", Numbered(1, 8) + "\r\nriga 10\r\n" + Numbered(11, 12),
       Numbered(1, 8) + "\r\n\r\nriga 10\r\n" + Numbered(11, 12)},
      {"the last rows all text: nothing moves", Numbered(1, 12), Numbered(1, 12)},
      {"an empty row just above the last two: both move", Numbered(1, 7) + "\r\n" + Numbered(9, 11),
       Numbered(1, 7) + "\r\n\r\n\r\n" + Numbered(9, 11)},
      {"an empty last row: nothing moves", Numbered(1, 9) + "\r\n" + Numbered(11, 12),
       Numbered(1, 9) + "\r\n" + Numbered(11, 12)},
      {"a text ending among the held rows keeps them", Numbered(1, 8) + "\r\nriga 10",
       Numbered(1, 8) + "\r\nriga 10\r\n"},
      {"page after page",
       Numbered(1, 8, "A") + "\r\n" + Numbered(1, 9, "B") + "\r\n" + Numbered(1, 8, "C") + "\r\n" +
           Numbered(1, 2, "D"),
       Numbered(1, 8, "A") + "\r\n\r\n" + Numbered(1, 9, "B") + "\r\n" + Numbered(1, 8, "C") +
           "\r\n\r\n" + Numbered(1, 2, "D")},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.text, layout), c.formatted) << c.name;
}

// Here c stands alone on row 4 below an empty row; an empty row takes its place and c opens the
// second page.
TEST(Formatter, AShortPageMovesNoMoreLinesThanItCanHold) {
  // Four rows a page move at most one line, whatever was asked.
  EXPECT_EQ(Format("a\r\nb\r\n\r\nc\r\nd\r\n", {4, 0, 20}), "a\r\nb\r\n\r\n\r\nc\r\nd\r\n");
}

TEST(Formatter, NumbersEveryPageTheLastOneIncluded) {
  // 61 rows on pages of 9 rows of text: page 7 holds 7 rows, two empty rows and its number.
  const std::string formatted = Format(Numbered(1, 61), {10, 80, 0, true});
  std::string expected;
  for (int page = 1; page <= 7; ++page) {
    // The number takes the tenth row, leaving nine for text: page 7 runs from 7 * 9 - 8 = 55 to
    // row 61, where the minimum stops it.
    expected += Numbered(page * 9 - 8, std::min(page * 9, 61));
    if (page == 7) expected += "\r\n\r\n";
    expected += std::string(38, ' ') + "  " + std::to_string(page) + "\r\n";
  }
  EXPECT_EQ(formatted, expected);
  const FormatResultRecord counted = Count(formatted, {10, 80, 0, true});
  EXPECT_EQ(counted.PageCount, 7u);
  // The filling rows and number rows count too: 7 pages of 10 rows make 70, not the 61 rows of the
  // source.
  EXPECT_EQ(counted.RowCount, 70u);
}

// The number is set right in a field of three, with half of the remaining width before it, rounded
// down: width 10 gives (10 - 3) / 2 = 3 blanks, then "  1". Widths 1 and 2 shorten the field
// itself, and width 0 has a fixed indent of 12.
TEST(Formatter, PlacesTheNumberByThePageWidth) {
  struct Case {
    uint16_t width;
    std::string number_row;
  } cases[] = {{0, std::string(12, ' ') + "  1"}, {1, "1"}, {2, " 1"}, {3, "  1"}, {10, "     1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Format("x\r\n", {2, c.width, 0, true}), "x\r\n" + c.number_row + "\r\n") << c.width;
  }
}

TEST(Formatter, ANumberOfFourOrMoreDigitsRunsOnRightOfItsField) {
  // One row of text a page; the last page's number row. The field of three keeps its place, so
  // the further digits run on to its right.
  struct Case {
    uint16_t width;
    int page;
    std::string number_row;
  } cases[] = {{11, 1000, "    1000"}, {80, 10000, std::string(38, ' ') + "10000"}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.page; ++i) text += "x\r\n";
    const std::string formatted = Format(text, {2, c.width, 0, true});
    const std::string last_row = "x\r\n" + c.number_row + "\r\n";
    // Stops the test if the text is too short; the unsigned subtraction below would otherwise wrap
    // and substr would throw.
    ASSERT_GE(formatted.size(), last_row.size());
    EXPECT_EQ(formatted.substr(formatted.size() - last_row.size()), last_row) << c.width;
  }
}

// An empty text still makes one page when pages have a size, but none in continuous form, where
// the page count stays 0 however many rows there are. Without numbering the last page is not
// filled up, so 65 rows count as 65.
TEST(Formatter, CountsPagesAndRows) {
  struct Case {
    const char* name;
    std::string text;
    Layout layout;
    uint64_t pages, rows;
  } cases[] = {
      {"empty", "", {64}, 1, 0},
      {"empty, continuous", "", {0}, 0, 0},
      {"one full page", Numbered(1, 64), {64}, 1, 64},
      {"one row more", Numbered(1, 65), {64}, 2, 65},
      {"continuous", Numbered(1, 65), {0}, 0, 65},
  };
  for (const Case& c : cases) {
    const FormatResultRecord counted = Count(Format(c.text, c.layout), c.layout);
    EXPECT_EQ(counted.PageCount, c.pages) << c.name;
    EXPECT_EQ(counted.RowCount, c.rows) << c.name;
  }
}

TEST(Formatter, FindsAnyRowThroughTheRowMarks) {
  const std::string formatted = Numbered(1, 300);
  const FormatResultRecord format = Count(formatted, {0});
  TextReader text;
  text.OpenBytes(formatted);
  // Rows are numbered from 1 and asked for out of order; 129 after 200 needs a move backwards,
  // from a reader left inside a row by the previous read.
  for (uint64_t row : {1u, 64u, 65u, 200u, 129u, 300u}) {
    EXPECT_EQ(SeekFormattedRow(text, format, row), row);
    std::string line;
    text.TakeLineChars(line, 100);
    EXPECT_EQ(line, "riga " + std::to_string(row));
  }
  // A row beyond the end stops one past the last, 301 for 300 rows, with the reader at the end of
  // the text.
  EXPECT_EQ(SeekFormattedRow(text, format, 400), 301u);
  EXPECT_TRUE(text.AtEnd());
}

// ---- The formatting of the current file through the work files ----

class FormatForPrintTest : public ::testing::Test {
 protected:
  // The body runs after dir and machine are built, and the destructor's body before they are
  // destroyed, so both resets happen while the two exist.
  FormatForPrintTest() { ResetProgramState(); }
  ~FormatForPrintTest() override { ResetProgramState(); }

  // Joins the rows with line ends, so one search can match a message spread over consecutive rows.
  std::string AllRows() const {
    std::string screen;
    for (int row = 1; row <= Screen::kRows; ++row) screen += ScreenRow(row) + "\n";
    return screen;
  }

  TempDir dir;
  TestMachine machine;
};

// Paragraphs of short and long lines over many pages: every pass runs, the lone-line pass holding
// the foot of each page in the third work file.
TEST_F(FormatForPrintTest, RunsEveryPassOverTheWorkFiles) {
  std::string content;
  for (int i = 1; i <= 400; ++i) {
    // Each seventh line is empty, which makes paragraphs of up to six lines; the longer fifth ones
    // exceed the width of 10 and have to be cut.
    if (i % 7 != 0) content += "riga " + std::to_string(i) + (i % 5 == 0 ? " con altre parole ancora" : "");
    content += "\r\n";
  }
  WriteFile("t.txt", content);
  CurrentFile = "t.txt";
  const Layout layout{12, 10, 3, true};
  const std::optional<FormatResultRecord> format = FormatForPrint(SettingsOf(layout));
  ASSERT_TRUE(format);
  const std::string formatted = ReadFile("$ZORVA$1.TMP");
  EXPECT_EQ(formatted, Format(content, layout));
  EXPECT_EQ(format->RowCount, Count(formatted, layout).RowCount);
  EXPECT_EQ(format->PageCount, Count(formatted, layout).PageCount);
  // The result stays in the first work file for the caller, while the other two must be gone on
  // return.
  EXPECT_FALSE(Exists("$ZORVA$2.TMP"));
  EXPECT_FALSE(Exists("$ZORVA$3.TMP"));
  EXPECT_EQ(ReadFile("t.txt"), content) << "the current file is never changed";
  const std::string screen = AllRows();
  EXPECT_NE(screen.find("Formattando il testo...\n"
                        "  - Ridefinizione dei caratteri per riga\n"
                        "  - Spostamento delle linee da sole\n"
                        "  - Numerazione delle pagine\n"
                        "  - Verifica della formattazione\n"
                        "  Fatto!"),
            std::string::npos)
      << screen;
}

TEST_F(FormatForPrintTest, WithoutPassesTheFormattedTextIsAByteCopy) {
  // The literal is split after \x1A because the d that follows is a hexadecimal digit and would be
  // read as part of the escape.
  const std::string content = "uno\r\ndue\x1A" "dopo la fine\r\n";
  WriteFile("t.txt", content);
  CurrentFile = "t.txt";
  const std::optional<FormatResultRecord> format = FormatForPrint(SettingsOf({0}));
  ASSERT_TRUE(format);
  EXPECT_EQ(ReadFile("$ZORVA$1.TMP"), content);
  EXPECT_EQ(format->RowCount, 2u);
}

TEST_F(FormatForPrintTest, AFullDiskLeavesNoWorkFile) {
  WriteFile("t.txt", Numbered(1, 5000));
  CurrentFile = "t.txt";
  SetWriteFault(10000, ENOSPC);
  EXPECT_FALSE(FormatForPrint(PrintSettingsRecord{}));
  ClearWriteFault();
  // After a failure the first work file must go as well, although a successful run leaves it in
  // place.
  for (const char* work : {"$ZORVA$1.TMP", "$ZORVA$2.TMP", "$ZORVA$3.TMP"}) EXPECT_FALSE(Exists(work)) << work;
  EXPECT_NE(AllRows().find("!!! ERRORE !!! Non posso scrivere il file di lavoro"), std::string::npos) << AllRows();
}

}  // namespace
}  // namespace zorva
