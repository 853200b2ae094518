#include "platform/byte_sinks.h"
#include "platform/dir_search.h"
#include "platform/file_copies.h"
#include "platform/file_removal.h"
#include "platform/file_replacement.h"
#include "platform/file_stamps.h"
#include "platform/byte_sinks.h"
#include "platform/host_paths.h"
#include "platform/testing/directory_notices_off.h"
#include "platform/testing/write_faults.h"
#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// What a directory holds is read once and then followed: a name made, renamed or removed since the
// last look-up is found, or no longer found, whatever its case; also where the system gives no
// notice of the changes.
TEST(HostPath, FollowsTheDirectoryAsItChanges) {
  for (const bool notices_off : {false, true}) {
    SetDirectoryNoticesOff(notices_off);
    TempDir dir;
    WriteFile("anna.txt", "");
    testing::SetOldStamp(".");
    EXPECT_EQ(HostPath("ANNA.BAK"), "ANNA.BAK");
    WriteFile("anna.bak", "");
    EXPECT_EQ(HostPath("ANNA.BAK"), "anna.bak");
    std::filesystem::rename("anna.bak", "Anna.Old");
    EXPECT_EQ(HostPath("ANNA.BAK"), "ANNA.BAK");
    EXPECT_EQ(HostPath("ANNA.OLD"), "Anna.Old");
    std::filesystem::remove("Anna.Old");
    EXPECT_EQ(HostPath("anna.old"), "anna.old") << (notices_off ? "without notices" : "with notices");
  }
  SetDirectoryNoticesOff(false);
}

TEST(TextReader, FollowsTheDosLineRules) {
  TempDir dir;
  WriteFile("t", std::string("ab\r\ncd\re\nf\r\n\x1Azz", 16));
  TextReader in;
  ASSERT_TRUE(in.Open("T"));
  std::string line;
  in.TakeLineChars(line, 220);
  EXPECT_EQ(line, "ab");
  EXPECT_TRUE(in.AtEol());
  in.SkipLineEnd();
  line.clear();
  in.TakeLineChars(line, 220);
  EXPECT_EQ(line, "cd");
  in.SkipLineEnd();  // a lone carriage return ends a line too
  line.clear();
  in.TakeLineChars(line, 220);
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
    EXPECT_LE(in.TakeLineChars(piece, 220), 220u);
    all += piece;
  }
  EXPECT_EQ(all, big);
}

// A sink that keeps the size of each write it is given.
class WriteSizes : public ByteSink {
 public:
  explicit WriteSizes(std::vector<size_t>& sizes, std::string& bytes) : sizes_(sizes), bytes_(bytes) {}
  bool Write(const char* data, size_t size) override {
    sizes_.push_back(size);
    bytes_.append(data, size);
    return true;
  }
  bool Close() override { return true; }

 private:
  std::vector<size_t>& sizes_;
  std::string& bytes_;
};

// Pieces of every size, from a byte to several buffers, reach the destination in whole buffers
// (the last write excepted), in order.
TEST(TextWriter, SendsWholeBuffersWhateverThePiecesWritten) {
  std::vector<size_t> sizes;
  std::string received, sent;
  TextWriter out;
  out.Attach(std::make_unique<WriteSizes>(sizes, received));
  const size_t buffer = TextWriter::kBufferSize;
  for (const size_t piece : {size_t{1}, size_t{1000}, buffer - 7, size_t{3}, buffer, 2 * buffer + 5, size_t{1}, buffer + 1}) {
    const std::string bytes(piece, static_cast<char>('a' + sent.size() % 26));
    out.Write(bytes);
    sent += bytes;
  }
  out.Put('z');
  sent += 'z';
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(received, sent);
  ASSERT_FALSE(sizes.empty());
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i] % buffer, 0u) << "write " << i << ": " << sizes[i];
}

// A piece of whole buffers written when nothing is held goes on as it is, not through the buffer.
TEST(TextWriter, SendsWholeBuffersOfAPieceStraightFromIt) {
  // Where each write comes from, kept by the test: the writer ends its sink when closed.
  struct Pieces : ByteSink {
    explicit Pieces(std::vector<const char*>& sent) : sent_(sent) {}
    bool Write(const char* data, size_t) override {
      sent_.push_back(data);
      return true;
    }
    bool Close() override { return true; }
    std::vector<const char*>& sent_;
  };
  std::vector<const char*> sent;
  TextWriter out;
  out.Attach(std::make_unique<Pieces>(sent));
  const std::string span(2 * TextWriter::kBufferSize, 'a');
  out.Write(span);
  out.Write(std::string_view(span).substr(0, TextWriter::kBufferSize));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(sent, (std::vector<const char*>{span.data(), span.data()}));
}

// Bytes built in the writer's own buffer arrive in their place among those written, and the
// buffer still goes in whole: room is lent only from what is left of it (a full buffer is sent
// first), never for more than that, nor for a sink that takes every piece at once or a writer with
// nothing to write to.
TEST(TextWriter, BytesBuiltInPlaceArriveInOrderInWholeBuffers) {
  std::vector<size_t> sizes;
  std::string received;
  TextWriter out;
  out.Attach(std::make_unique<WriteSizes>(sizes, received));
  const size_t buffer = TextWriter::kBufferSize;
  out.Write("ab");
  char* room = out.Room(100);
  ASSERT_NE(room, nullptr);
  std::memset(room, 'x', 100);
  out.Wrote(90);
  EXPECT_EQ(out.Room(buffer - 91), nullptr);
  const std::string fill(buffer - 92, 'c');
  out.Write(fill);
  room = out.Room(10);
  ASSERT_NE(room, nullptr);
  std::memset(room, 'y', 10);
  out.Wrote(5);
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(received, "ab" + std::string(90, 'x') + fill + "yyyyy");
  EXPECT_EQ(sizes, (std::vector<size_t>{buffer, 5}));
  EXPECT_EQ(out.Room(1), nullptr);

  std::string shown;
  struct EveryPieceAtOnce : StringSink {
    using StringSink::StringSink;
    bool Unbuffered() const override { return true; }
  };
  TextWriter device;
  device.Attach(std::make_unique<EveryPieceAtOnce>(shown));
  EXPECT_EQ(device.Room(1), nullptr);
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

// The copy reads the text in pieces of a megabyte until its form is known: what decides the form
// may lie in any of them, or after the 0x1A that ends the text.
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

void CreateInAnotherProcess(const std::string& name) {
  const pid_t child = ::fork();
  if (child == 0) {
    WriteFile(name, "");
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
}

// The directory is read once. Entries made during the search, here or by another process, made
// anew or renamed into the directory, are visited in their place when they sort after the current
// one; an entry removed before its turn is not. The same where the system gives no notice of new
// entries and the directory's time has to tell.
TEST(DirSearch, MatchesCaseInsensitivelyInNameOrderWithAttributes) {
  for (const bool notices_off : {false, true}) {
    SetDirectoryNoticesOff(notices_off);
    TempDir dir;
    WriteFile("b.txt", "");
    WriteFile("A.TXT", "");
    WriteFile("c.doc", "");
    WriteFile(".h.txt", "");
    WriteFile("gone.txt", "");
    WriteFile("ro.txt", "");
    ::chmod("ro.txt", 0444);
    std::filesystem::create_directory("d.txt");
    testing::SetOldStamp(".");  // long settled: only a change moves the directory's time
    DirSearch search("*.TXT");
    std::vector<std::pair<std::string, int>> seen;
    DirEntry e;
    while (search.Next(e)) {
      seen.emplace_back(e.name, e.attribute);
      if (e.name == "b.txt") {
        WriteFile("ZZ.TXT", "");
        WriteFile("AA.TXT", "");  // its place is passed
        std::filesystem::rename("c.doc", "x.txt");
        std::filesystem::remove("gone.txt");
      }
      if (e.name == "ro.txt") CreateInAnotherProcess("zzz.txt");
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {".h.txt", 0x22}, {"A.TXT", 0x20}, {"b.txt", 0x20},  {"d.txt", 0x10},
        {"ro.txt", 0x21}, {"x.txt", 0x20}, {"ZZ.TXT", 0x20}, {"zzz.txt", 0x20}};
    EXPECT_EQ(seen, expected) << (notices_off ? "without notices" : "with notices");
  }
  SetDirectoryNoticesOff(false);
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
