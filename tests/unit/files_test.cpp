#include "platform/dir_search.h"
#include "platform/file_copies.h"
#include "platform/file_removal.h"
#include "platform/file_replacement.h"
#include "platform/file_stamps.h"
#include "platform/host_paths.h"
#include "platform/testing/write_faults.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "temp_dir.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(HostPath, FindsExistingNamesWhateverTheCaseAndEitherSeparator) {
  TempDir dir;
  std::filesystem::create_directory("Lettere");
  WriteFile("Lettere/anna.txt", "x");
  EXPECT_EQ(HostPath("LETTERE\\ANNA.TXT"), "Lettere/anna.txt");
  EXPECT_EQ(HostPath("lettere/Anna.Txt"), "Lettere/anna.txt");
  EXPECT_EQ(HostPath(dir.path() + "/LETTERE/ANNA.TXT"), dir.path() + "/Lettere/anna.txt");
  // A missing name keeps the case it was given.
  EXPECT_EQ(HostPath("LETTERE\\ANNA.BAK"), "Lettere/ANNA.BAK");
}

TEST(TextReader, FollowsTheDosLineRules) {
  TempDir dir;
  WriteFile("t", std::string("ab\r\ncd\re\nf\r\n\x1Azz", 16));
  TextReader in;
  ASSERT_TRUE(in.Open("T"));
  std::string line;
  in.TakeLineBytes(line, 220);
  EXPECT_EQ(line, "ab");
  EXPECT_TRUE(in.AtEol());
  in.SkipLineEnd();
  line.clear();
  in.TakeLineBytes(line, 220);
  EXPECT_EQ(line, "cd");
  in.SkipLineEnd();  // a lone carriage return ends a line too
  line.clear();
  in.TakeLineBytes(line, 220);
  EXPECT_EQ(line, "e\nf");  // a lone line feed is an ordinary byte
  in.SkipLineEnd();
  EXPECT_TRUE(in.AtEnd());  // 0x1A ends the text
}

TEST(TextReader, TakesAtMostTheAskedBytesAcrossBufferRefills) {
  TempDir dir;
  const std::string big(TextReader::kBufferSize + 100, 'x');
  WriteFile("big", big + "\r\n");
  TextReader in;
  ASSERT_TRUE(in.Open("big"));
  std::string all;
  while (!in.AtEol()) {
    std::string piece;
    EXPECT_LE(in.TakeLineBytes(piece, 220), 220u);
    all += piece;
  }
  EXPECT_EQ(all, big);
}

TEST(FileReplacement, AFailedWriteKeepsTheOldContent) {
  TempDir dir;
  WriteFile("f.txt", "old content");
  FileReplacement r;
  ASSERT_TRUE(r.Begin("F.TXT"));
  SetWriteFault(3, ENOSPC);
  r.Out().Write(std::string(1000000, 'n'));
  EXPECT_FALSE(r.Commit(FileStamp{}));
  ClearWriteFault();
  EXPECT_EQ(ReadFile("f.txt"), "old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(CopyFileKeepTime, CopiesBytesAndStampAndLeavesDestinationAloneWhenSourceIsMissing) {
  TempDir dir;
  WriteFile("a.txt", std::string("\0\x1A\r\n", 4) + "abc");
  testing::SetOldStamp("a.txt");
  ASSERT_EQ(CopyFileKeepTime("A.TXT", "A.BAK"), 0);
  EXPECT_EQ(ReadFile("A.BAK"), ReadFile("a.txt"));
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("A.BAK"), testing::ModifiedTime("a.txt")));
  EXPECT_EQ(CopyFileKeepTime("MISSING", "A.BAK"), ENOENT);
  EXPECT_EQ(ReadFile("A.BAK"), ReadFile("a.txt"));
}

TEST(CreateWorkFile, NeverWritesThroughAPlantedSymbolicLink) {
  TempDir dir;
  WriteFile("victim", "precious");
  ASSERT_EQ(::symlink("victim", "$ZORVA$1.TMP"), 0);
  TextWriter w;
  ASSERT_EQ(CreateWorkFile(w, "$ZORVA$1.TMP"), 0);
  w.Write("work");
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(ReadFile("victim"), "precious");
  EXPECT_EQ(ReadFile("$ZORVA$1.TMP"), "work");
}

TEST(DirSearch, MatchesCaseInsensitivelyInNameOrderWithAttributes) {
  TempDir dir;
  WriteFile("b.txt", "");
  WriteFile("A.TXT", "");
  WriteFile("c.doc", "");
  WriteFile(".h.txt", "");
  WriteFile("ro.txt", "");
  ::chmod("ro.txt", 0444);
  std::filesystem::create_directory("d.txt");
  DirSearch search("*.TXT");
  std::vector<std::pair<std::string, int>> seen;
  DirEntry e;
  while (search.Next(e)) {
    seen.emplace_back(e.name, e.attribute);
    // An entry created during the search that sorts later is still visited.
    if (e.name == "b.txt") WriteFile("ZZ.TXT", "");
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {".h.txt", 0x22}, {"A.TXT", 0x20}, {"b.txt", 0x20}, {"d.txt", 0x10}, {"ro.txt", 0x21}, {"ZZ.TXT", 0x20}};
  EXPECT_EQ(seen, expected);
}

TEST(MatchesMask, Wildcards) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {{"LETTERA", "*.*", true},   {"a.txt", "?.TXT", true}, {"ab.txt", "?.TXT", false},
               {"ab.txt", "A*T", true},    {"x.bak", "*.TXT", false}, {"lettera.txt", "LETTERA.TXT", true}};
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace
}  // namespace zorva

namespace zorva {
namespace {

TEST(RemoveFileUnwaited, TheNameIsGoneAtOnceAndTheDataSoonAfter) {
  testing::TempDir dir;
  for (const size_t size : {size_t{10}, size_t{17} << 20}) {
    testing::WriteFile("old.tmp", std::string(size, 'x'));
    RemoveFileUnwaited("OLD.TMP");
    EXPECT_FALSE(testing::Exists("old.tmp")) << size;
    // The large one is freed by a process of its own: the directory empties within moments.
    for (int i = 0; i < 500 && std::filesystem::directory_iterator(".") != std::filesystem::directory_iterator(); ++i) {
      ::usleep(10000);
    }
    EXPECT_TRUE(std::filesystem::is_empty(".")) << size;
  }
}

}  // namespace
}  // namespace zorva
