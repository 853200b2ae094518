/*
 * Checks how text is cut into pieces of at most 220 bytes, and how a file is rewritten through a
 * filter. The chunk tests write a text to disk, read it back through two readers and compare the
 * piece lists. The rewrite tests go through the current file: one makes the disk fill up part-way,
 * the other runs the same filter with both reaches and compares bytes, warnings and number of
 * runs. Files are written under bare names, so each test or case needs a TempDir of its own first.
 */
#include "frame/line_operation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "control/program_state.h"
#include "control/selection.h"
#include "frame/current_form.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/testing/write_faults.h"
#include "program_harness.h"
#include "transform/html_to_text.h"
#include "transform/replace_pairs.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// One chunk as read: `ended` is true when it closes its line, by a line end or by the end of the
// text, and false when the line goes on in the next piece.
struct Piece {
  std::string bytes;
  bool ended;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> Chunks(const std::string& content) {
  WriteFile("in.txt", content);
  TextReader in;
  EXPECT_TRUE(in.Open("in.txt"));
  std::vector<Piece> pieces;
  std::string piece;
  bool ended = false;
  // The end is asked for before each read, so an empty file gives no piece at all, while an empty
  // line gives one empty, ended piece.
  while (!in.AtEnd()) {
    ReadChunk(in, piece, ended);
    pieces.push_back({piece, ended});
  }
  return pieces;
}

std::vector<Piece> ChunksOfSpans(const std::string& content) {
  WriteFile("in.txt", content);
  TextReader in;
  EXPECT_TRUE(in.Open("in.txt"));
  std::vector<Piece> pieces;
  // The bytes are copied, since a view is good only as long as the memory it points into.
  ForEachChunk(in, [&pieces](std::string_view piece, bool ended) { pieces.push_back({std::string(piece), ended}); });
  return pieces;
}

// A line of 500 bytes comes out as 220 + 220 + 60, and only the last piece is ended.
TEST(ReadChunk, CutsLinesByTheTextRules) {
  TempDir dir;
  const std::string a220(220, 'a'), b220(220, 'b'), c60(60, 'c');
  struct Case {
    std::string name, content;
    std::vector<Piece> expected;
  } cases[] = {
      {"500-byte line", a220 + b220 + c60 + "\r\n", {{a220, false}, {b220, false}, {c60, true}}},
      {"empty line", "\r\nx\r\n", {{"", true}, {"x", true}}},
      {"no last line end", "x\r\ny", {{"x", true}, {"y", true}}},
      {"0x1A in the middle", "ab\x1A" "cd\r\n", {{"ab", true}}},
      {"0x1A at the end", "ab\r\n\x1A", {{"ab", true}}},
      {"lone LF", "a\nb\r\n", {{"a\nb", true}}},
      {"lone CR", "a\rb", {{"a", true}, {"b", true}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Chunks(c.content), c.expected) << c.name;
}

// The chunks cut from the reader's buffered spans are those ReadChunk reads one by one, also where
// a line, a chunk or a line end meets the end of a buffer.
TEST(ForEachChunk, CutsAsReadChunkDoes) {
  TempDir dir;
  const size_t buffer = TextReader::kBufferSize;
  std::vector<std::string> texts = {testing::MixedDosText(3 * buffer), std::string(2 * buffer + 5, 'x') + "\r\n",
                                    std::string(220, 'x') + "\r\n" + std::string(440, 'y') + "\r\n" + std::string(221, 'z')};
  // Around the buffer's end, 220 and 440 bytes before it are one and two whole chunks, 221 and 441
  // one byte more. With `buffer - 1` and "\r\n", the return is the last byte of one buffer and the
  // line feed the first of the next.
  for (const size_t end : {buffer - 441, buffer - 440, buffer - 221, buffer - 220, buffer - 1, buffer, buffer + 1}) {
    for (const char* line_end : {"\r\n", "\r"}) texts.push_back(std::string(end, 'a') + line_end + "b\r\n\r\nc");
  }
  for (const std::string& text : texts) {
    const std::vector<Piece> expected = Chunks(text);
    EXPECT_EQ(ChunksOfSpans(text), expected) << text.size();
  }
}

TEST(LineOperation, AFullDiskKeepsTheOldContentAndSaysSo) {
  TempDir dir;
  // 1,048,578 bytes: after a whole backup, the fault's count leaves 1,000 bytes for the rewrite.
  const std::string content = std::string(1 << 20, 'a') + "\r\n";
  WriteFile("t.txt", content);
  testing::SetOldStamp("t.txt");
  testing::ProgramHarness program;
  // The backup gets through whole; the rewrite meets a full disk part-way.
  SetWriteFault(static_cast<long long>(content.size()) + 1000, ENOSPC);
  const int code = program.Run({"t.txt"}, "2");  // the keys end at the closing pause
  // Cleared before the checks, so that the fault does not reach later writes.
  ClearWriteFault();
  EXPECT_EQ(code, 3);
  EXPECT_NE(program.AllRows().find("disco pieno"), std::string::npos) << program.AllRows();
  EXPECT_EQ(ReadFile("t.txt"), content);
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // the file and its backup
}

// A filter that works within lines rewrites a long text's halves at once, the second on a thread
// of its own: the text comes out as the filter run over it whole would write it, whatever lies at
// the middle or beyond it, and the warnings it gives come in the same order.
TEST(LineOperation, AFilterWithinLinesRewritesALongTextInHalvesAsItWouldWhole) {
  const std::vector<ReplacementPair> pairs = {{"casa", "dimora"}, {"che ", ""}, {"la", "LA"}, {"sta\n", "x"}};
  std::string lines;
  for (int i = 0; lines.size() < (9u << 20); ++i) lines += "la casa che " + std::to_string(i) + " sta\r\n";
  const size_t middle = lines.size() / 2;
  std::string page;
  // Unknown names come at 7, 40007, 80007 and so on, three in each half; their numbers make the
  // order of the warnings visible.
  for (int i = 0; page.size() < (9u << 20); ++i) {
    page += "<p class=\"x\">caff&egrave; " + std::to_string(i) + (i % 40000 == 7 ? " &ignoto" + std::to_string(i) + ";" : "") +
            "</p> <b\r\n";
  }
  std::string lf_lines = lines;
  std::erase(lf_lines, '\r');
  const TextFilter replace = [&pairs](TextReader& in, TextWriter& out) { ReplacePairs(in, out, pairs, Encoding::kCp437); };
  struct Case {
    const char* what;
    std::string text;
    TextFilter filter;
    TextForm form = kDosForm;
    int halves = 2;  // the filter's runs
  };
  // In the long-line case the middle falls about 250,000 bytes into the run of 'a', with some
  // 150,000 still to come before a line end, and the filter runs once.
  const Case cases[] = {
      {"lines of a DOS text", lines, replace},
      {"a 0x1A in the first half", lines.substr(0, middle / 2) + "\x1A" + lines.substr(middle / 2), replace},
      {"a 0x1A in the second half", lines.substr(0, middle * 3 / 2) + "\x1A" + lines.substr(middle * 3 / 2), replace},
      {"lone returns and line feeds about the middle",
       lines.substr(0, middle) + "casa\rla\n\r\rche \n\r\n" + lines.substr(middle), replace},
      {"lines ended by line feeds", lf_lines, replace, TextForm{LineEnds::kLineFeed, Encoding::kUtf8}},
      {"one long line across the middle",
       lines.substr(0, middle - 100000) + std::string(400000, 'a') + "casa\r\n" + lines.substr(middle), replace,
       kDosForm, 1},
      {"a text too short to be cut", lines.substr(0, 1 << 20), replace, kDosForm, 1},
      {"tags, entities and unknown ones in both halves", page, RemoveTagsAndReplaceEntities},
      {"tags alone", page, RemoveTags},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::string> warnings[2];
    std::string written[2];
    int runs[2];
    // The run across lines goes first, at index 0, and is the reference for the run within lines
    // at index 1.
    for (const FilterReach reach : {FilterReach::kAcrossLines, FilterReach::kWithinLines}) {
      const int k = reach == FilterReach::kWithinLines;
      testing::ProgramHarness program;
      program.keys().Push(std::string(100, ' '));  // for the warnings' pauses
      HtmlCommands[0] = {"&egrave;", "\x8A"};
      HtmlCommandCount = 1;
      // Atomic, because the two halves count their runs from different threads.
      std::atomic<int> filter_runs{0};
      WriteFile("t.txt", c.text);
      NoteFormWritten("t.txt", c.form);
      CurrentFile = "t.txt";
      ASSERT_TRUE(RewriteCurrentFile(
          [&](TextReader& in, TextWriter& out) {
            ++filter_runs;
            c.filter(in, out);
          },
          reach))
          << c.what;
      written[k] = ReadFile("t.txt");
      warnings[k] = program.errors();
      runs[k] = filter_runs;
    }
    EXPECT_EQ(runs[1], c.halves) << c.what;
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of text.
    EXPECT_TRUE(written[1] == written[0]) << c.what;
    EXPECT_EQ(warnings[1], warnings[0]) << c.what;
  }
  // The command table and the current file are globals that outlive the test.
  ResetProgramState();
}

}  // namespace
}  // namespace zorva
