#include "frame/line_operation.h"

#include <gtest/gtest.h>

#include "control/selection.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/testing/write_faults.h"
#include "program_harness.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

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
  ForEachChunk(in, [&pieces](std::string_view piece, bool ended) { pieces.push_back({std::string(piece), ended}); });
  return pieces;
}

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
  const std::string content = std::string(1 << 20, 'a') + "\r\n";
  WriteFile("t.txt", content);
  testing::SetOldStamp("t.txt");
  testing::ProgramHarness program;
  // The backup gets through whole; the rewrite meets a full disk part-way.
  SetWriteFault(static_cast<long long>(content.size()) + 1000, ENOSPC);
  const int code = program.Run({"t.txt"}, "2");  // the keys end at the closing pause
  ClearWriteFault();
  EXPECT_EQ(code, 3);
  EXPECT_NE(program.AllRows().find("disco pieno"), std::string::npos) << program.AllRows();
  EXPECT_EQ(ReadFile("t.txt"), content);
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("t.txt"), {1234567890, 123456789}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // the file and its backup
}

}  // namespace
}  // namespace zorva
