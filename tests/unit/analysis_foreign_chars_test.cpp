/*
 * Checks the report of the bytes in a text that lie outside a set of valid characters. The first
 * tests call the report writer directly on a string and compare the whole record, header included.
 * The last two drive the complete program with queued keys, to check the counters on the screen
 * and the report file, for one file and for several. The same string of valid characters serves
 * both to build the set and as the expected header, so it has to stay in ascending byte order.
 */
#include "analysis/foreign_chars.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/char_sets.h"
#include "filter_run.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Filtered;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// 'E' with all eight groups accepted and nothing typed, report to R.TXT.
constexpr std::string_view kExamineKeys = "E\r\r\r\r\r\r\r\r\rR.TXT\r";

// Every printable ASCII byte but '|', the eight accented letters and the pound sign.
const std::string kAllGroups =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{}~"
    "\x82\x85\x8A\x8D\x90\x95\x97\x9C\xA2";

// The record of t.txt with the eight groups and `more` valid characters.
std::string RecordOf(const std::string& content, const std::string& more = "") {
  const ForeignSettings settings{StringToSet(kAllGroups + more)};
  // The file name is only text for the header: the content comes from the string, and no t.txt is
  // needed.
  return Filtered(content,
                  [&settings](TextReader& in, TextWriter& out) { WriteForeignChars(in, out, settings, "t.txt"); });
}

TEST(ForeignChars, ListsEveryByteOutsideTheSetWithItsLine) {
  // The head ends with one space, and the sentence for an empty result begins with another, so two
  // stand before NON ESISTONO but one before SONO.
  const std::string head = "I caratteri ESTRANEI all'insieme \"" + kAllGroups + "\"\r\nin \"t.txt\" ";
  // Byte 0xFF is the 220th of the line and '|' the 321st, so the two lie on either side of the
  // 220-byte mark and must still report the same line.
  const std::string long_line = std::string(219, 'a') + "\xFF" + std::string(100, 'b') + "|";
  struct Case {
    std::string name, content, report;
  } cases[] = {
      {"valid lines, whatever their ends", "Perch\x82 no?\r\nS\x8D.\rfine", head + " NON ESISTONO !\r\n"},
      {"an empty file", "", head + " NON ESISTONO !\r\n"},
      {"a tab, a lone LF and a bar; an empty line counts",
       "a\tb\r\n\r\nc\nd|\r\n",
       head + "SONO:\r\n"
              "Codice ASCII=  9  Carattere=\t  alla Riga     1\r\n"
              "Codice ASCII= 10  Carattere=   alla Riga     3\r\n"
              "Codice ASCII=124  Carattere=|  alla Riga     3\r\n"},
      {"a line over 220 bytes keeps one number", "\r\n" + long_line + "\r\n",
       head + "SONO:\r\n"
              "Codice ASCII=255  Carattere=   alla Riga     2\r\n"
              "Codice ASCII=124  Carattere=|  alla Riga     2\r\n"},
      {"0x1A ends the text", "ok\x1A\x01\x02", head + " NON ESISTONO !\r\n"},
      {"bytes shown as a space", std::string("\x00\x07\x08\x7F\x01", 5),
       head + "SONO:\r\n"
              "Codice ASCII=  0  Carattere=   alla Riga     1\r\n"
              "Codice ASCII=  7  Carattere=   alla Riga     1\r\n"
              "Codice ASCII=  8  Carattere=   alla Riga     1\r\n"
              "Codice ASCII=127  Carattere=   alla Riga     1\r\n"
              "Codice ASCII=  1  Carattere=\x01  alla Riga     1\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordOf(c.content), c.report) << c.name;
}

TEST(ForeignChars, TheHeaderListsTheWholeSetInByteOrder) {
  struct Case {
    std::string name, content, more, set;
  } cases[] = {
      {"a tab and a bar", "a|b\tc\r\n", "|\t", "\t" + kAllGroups.substr(0, 92) + "|" + kAllGroups.substr(92)},
      {"byte 255, the highest", "a\xFF\r\n", "\xFF", kAllGroups + "\xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordOf(c.content, c.more),
              "I caratteri ESTRANEI all'insieme \"" + c.set + "\"\r\nin \"t.txt\"  NON ESISTONO !\r\n")
        << c.name;
  }
}

TEST(ForeignChars, ShowsItsCountersWhenTheReportIsAFile) {
  TempDir dir;
  WriteFile("t.txt", "ab|\r\nc\r\n");
  ProgramHarness program;
  program.Run({"t.txt"}, kExamineKeys);  // stops at the closing pause
  // Four characters are examined, a, b, the bar and c: line ends are left out of the count.
  EXPECT_NE(program.AllRows().find("   /-CARATTERI-\\\nESAMINATI  INVALIDI\n      4         1\n"), std::string::npos)
      << program.AllRows();
  EXPECT_EQ(ReadFile("R.TXT"), "I caratteri ESTRANEI all'insieme \"" + kAllGroups +
                                   "\"\r\nin \"t.txt\" SONO:\r\nCodice ASCII=124  Carattere=|  alla Riga     1\r\n");
}

TEST(ForeignChars, WithGlobaleEachFileAddsItsRecord) {
  TempDir dir;
  WriteFile("a.doc", "ok\r\n");
  WriteFile("b.doc", "k|\r\n");
  ProgramHarness program;
  // The questions are answered once and hold for both files. The keys after the report name pass
  // the closing pause and leave the program, so here Run gives an exit status to check.
  EXPECT_EQ(program.Run({"*.doc", "/G"}, std::string(kExamineKeys) + " \x1bS"), 0);
  const std::string head = "I caratteri ESTRANEI all'insieme \"" + kAllGroups + "\"\r\nin \"";
  // The second record follows the first in the same report, each with its full header and with
  // line numbers that start again from 1.
  EXPECT_EQ(ReadFile("R.TXT"), head + "a.doc\"  NON ESISTONO !\r\n" + head +
                                   "b.doc\" SONO:\r\nCodice ASCII=124  Carattere=|  alla Riga     1\r\n");
}

}  // namespace
}  // namespace zorva
