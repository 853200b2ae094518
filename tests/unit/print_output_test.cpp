/*
 * Runs PrintText on short texts in memory and compares the exact bytes it sends, and the order of
 * pages and pauses, with what each case expects. The text enters through a TextReader and leaves
 * through a TextWriter into a string. The scripted pacing watches that same string, so its log
 * ties each pause to the output already delivered.
 */
#include "print/print_output.h"

#include <gtest/gtest.h>

#include "print_texts.h"

#include <memory>
#include <string>

#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "print/print_settings.h"

namespace zorva {
namespace {

using testing::EmptyRows;
using testing::Lines;

// Counts line ends, so a last row without its CR LF is not counted.
int RowsIn(const std::string& bytes) {
  int rows = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++rows;
  return rows;
}

// The person at the printer, scripted: answers the pauses in turn and notes what the run told and
// asked: "v1" a page printed, "x2" a page skipped, "|10" a pause after 10 rows had reached the
// destination.
class ScriptedPacing : public PrintPacing {
 public:
  ScriptedPacing(std::string answers, const std::string& sent) : answers_(std::move(answers)), sent_(sent) {}
  void PageBegins(uint64_t page, bool skipped) override {
    log += (skipped ? "x" : "v") + std::to_string(page) + " ";
  }
  char PauseBeforePage() override {
    log += "|" + std::to_string(RowsIn(sent_)) + " ";
    // One pause too many fails the test and answers ESC, which stops the run. AllAnswered catches
    // the opposite, a pause that never came.
    if (next_ == answers_.size()) {
      ADD_FAILURE() << "a pause more than the script answers";
      return 27;
    }
    return answers_[next_++];
  }
  bool AllAnswered() const { return next_ == answers_.size(); }

  std::string log;

 private:
  std::string answers_;
  size_t next_ = 0;
  // A reference, so that each pause counts the rows sent by then; the string must outlive this
  // object.
  const std::string& sent_;
};

// Ten rows a page without numbers, the last sheet ejected.
PrintSettingsRecord TenRowPages() {
  PrintSettingsRecord settings;
  settings.RowsPerPage = 10;
  // With numbering off, the expected bytes are just the text's own rows plus the empty ones that
  // fill the last sheet.
  settings.NumberPages = false;
  return settings;
}

TEST(PrintText, SendsThePagesChosenAndPausesBeforeEachPrintedOne) {
  PrintSettingsRecord continuous = TenRowPages();
  continuous.RowsPerPage = 0;
  // Keeps the default page length, which the case below expects to be 64 rows: 74 rows fill one
  // page and 10 of the next, leaving 128 - 74 = 54 to eject.
  PrintSettingsRecord a4;
  a4.NumberPages = false;
  struct Case {
    const char* name;
    PrintSettingsRecord settings;
    std::string text;
    PageChoice pages;
    std::string answers;  // of the pauses, in turn
    // Page 1 is printed without a pause; a later page pauses even when nothing was sent before it,
    // hence "|0" when page 1 is skipped.
    std::string sent, log;
  } cases[] = {
      {"every page", TenRowPages(), Lines(1, 25), {'S'}, "  ", Lines(1, 25) + EmptyRows(5),
       "v1 |10 v2 |20 v3 "},
      {"odd pages: page 2 skipped without a pause", TenRowPages(), Lines(1, 25), {'D'}, " ",
       Lines(1, 10) + Lines(21, 25) + EmptyRows(5), "v1 x2 |10 v3 "},
      {"even pages: page 3 skipped and not ejected", TenRowPages(), Lines(1, 25), {'P'}, " ", Lines(11, 20),
       "x1 |0 v2 x3 "},
      {"the first page skipped at the start", TenRowPages(), Lines(1, 22), {'S', true}, "  ",
       Lines(11, 22) + EmptyRows(8), "x1 |0 v2 |10 v3 "},
      {"S at a pause skips the next page", TenRowPages(), Lines(1, 22), {'S'}, "S ",
       Lines(1, 10) + Lines(21, 22) + EmptyRows(8), "v1 |10 x2 |10 v3 "},
      {"ESC at a pause stops, with no eject", TenRowPages(), Lines(1, 22), {'S'}, "\x1b", Lines(1, 10),
       "v1 |10 "},
      {"a full last page ends the run: no pause, no empty sheet", TenRowPages(), Lines(1, 20), {'S'}, " ",
       Lines(1, 20), "v1 |10 v2 "},
      {"64 rows a page: a last page of 10 rows takes 54 empty rows", a4, Lines(1, 74), {'S'}, " ",
       Lines(1, 74) + EmptyRows(54), "v1 |64 v2 "},
      {"continuous form: one page, no pause, no eject", continuous, Lines(1, 25), {'S'}, "", Lines(1, 25), "v1 "},
      {"an empty text", TenRowPages(), "", {'S'}, "", "", ""},
  };
  for (const Case& c : cases) {
    TextReader formatted;
    formatted.OpenBytes(c.text);
    std::string sent;
    TextWriter destination;
    destination.Attach(std::make_unique<StringSink>(sent));
    ScriptedPacing pacing(c.answers, sent);
    // The result is true even for the run stopped by ESC.
    EXPECT_TRUE(PrintText(formatted, destination, c.settings, c.pages, pacing)) << c.name;
    // Closed before the comparison, so that `sent` is complete whatever the writer still held.
    EXPECT_TRUE(destination.Close());
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(pacing.log, c.log) << c.name;
    EXPECT_TRUE(pacing.AllAnswered()) << c.name;
  }
}

TEST(PrintText, PutsPrefixAndSuffixAroundEveryRowButTheEjectRows) {
  PrintSettingsRecord settings = TenRowPages();
  settings.LinePrefix = "<<";
  settings.LineSuffix = "\x1b>";
  // A row of 300 characters reaches the run in two pieces and is still one row.
  const std::string long_row(300, 'x');
  TextReader formatted;
  formatted.OpenBytes("uno\r\n\r\n" + long_row + "\r\n");
  std::string sent;
  TextWriter destination;
  destination.Attach(std::make_unique<StringSink>(sent));
  // No answers: the three rows fit on page 1, so any pause is a failure.
  ScriptedPacing pacing("", sent);
  EXPECT_TRUE(PrintText(formatted, destination, settings, {'S'}, pacing));
  EXPECT_TRUE(destination.Close());
  // The text's own empty row gets prefix and suffix; the 10 - 3 = 7 eject rows stay bare.
  EXPECT_EQ(sent, "<<uno\x1b>\r\n<<\x1b>\r\n<<" + long_row + "\x1b>\r\n" + EmptyRows(7));
}

}  // namespace
}  // namespace zorva
