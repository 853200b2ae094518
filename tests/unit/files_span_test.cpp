#include <gtest/gtest.h>

#include "platform/text_reader.h"
#include "temp_dir.h"

namespace zorva {
namespace {

using testing::TempDir;
using testing::WriteFile;

std::string AllSpans(TextReader& in) {
  std::string all;
  for (std::string_view span; !(span = in.Ahead()).empty(); in.Skip(span.size())) all += span;
  return all;
}

TEST(TextReader, HandsOutItsBufferedSpansUpToTheEndOfTheText) {
  TempDir dir;
  const std::string text = std::string(2 * TextReader::kBufferSize + 7, 'x') + "\r\n";
  WriteFile("t", text + "\x1A" + "after");
  TextReader in;
  ASSERT_TRUE(in.Open("t"));
  EXPECT_EQ(in.Ahead().size(), TextReader::kBufferSize);
  EXPECT_EQ(AllSpans(in), text);
  EXPECT_TRUE(in.AtEnd());
  // Past the 0x1A, as after a jump to a remembered place, the text goes on to the next one.
  WriteFile("u", std::string("ab\x1A" "cd\x1A" "ef"));
  ASSERT_TRUE(in.Open("u"));
  EXPECT_EQ(in.Ahead(), "ab");
  ASSERT_TRUE(in.Seek(3));
  EXPECT_EQ(in.Ahead(), "cd");
}

}  // namespace
}  // namespace zorva
