// A copy finished behind the program: whatever reads what it replaces, or writes anything, finds
// it whole and in place; the rest of the program goes on meanwhile.
#include "platform/copy_under_way.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/file_copies.h"
#include "platform/file_replacement.h"
#include "platform/host_paths.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "temp_dir.h"

namespace zorva {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Long enough for a read or write started right after the copy to run before the file is in place,
// unless it waits.
constexpr auto kSlow = std::chrono::milliseconds(150);

// A copy that puts `content` in place under `destination` once `slow` has passed (when it is not
// stopped first), and then says it has.
void StartSlowCopy(const std::string& destination, const std::string& content, std::atomic<bool>& in_place,
                   int result = 0, std::function<void(int)> on_failure = nullptr) {
  // The job holds its own copies of the strings but only a reference to `in_place`, so the flag
  // must outlive the copy. Each caller therefore ends or finishes the copy before its flag goes
  // out of scope.
  StartCopyUnderWay(HostPath(destination), content.size(),
                    [destination, content, result, &in_place](CopyProgress&) {
                      std::this_thread::sleep_for(kSlow);
                      // Written under a second name and then renamed, so the destination changes
                      // from the old file to the whole new one in a single step.
                      WriteFile(destination + ".new", content);
                      std::rename((destination + ".new").c_str(), destination.c_str());
                      // Set only after the rename, so a true flag means that the rename has
                      // already been tried.
                      in_place = true;
                      return result;
                    },
                    std::move(on_failure));
}

std::string ReadThrough(const std::string& name) {
  TextReader reader;
  // A text of its own keeps a file that did not open apart from an empty one.
  if (!reader.Open(name)) return "(non aperto)";
  std::string bytes;
  for (std::string_view span; !(span = reader.Ahead()).empty(); reader.Skip(span.size())) bytes += span;
  return bytes;
}

TEST(CopyUnderWay, WhatReadsTheFileItReplacesFindsTheNewCopy) {
  struct Case {
    const char* what;
    bool old_copy;  // a copy of an earlier run under the name
    const char* read_as;
  };
  const Case cases[] = {
      {"by its name, where there was none", false, "t.BAK"},
      {"by its name, over an older one", true, "t.BAK"},
      {"by another spelling of its path", false, "./t.BAK"},
      {"through a symbolic link to the older one", true, "link"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.old_copy) WriteFile("t.BAK", "vecchia");
    // A symbolic link needs no target, so this also works in the cases without an older copy.
    ASSERT_EQ(::symlink("t.BAK", "link"), 0);
    std::atomic<bool> in_place{false};
    StartSlowCopy("t.BAK", "nuova", in_place);
    // The copy is still in its initial sleep here. A read that did not wait would give "vecchia",
    // or "(non aperto)" where there was no older file.
    EXPECT_EQ(ReadThrough(c.read_as), "nuova") << c.what;
    EndCopyUnderWay();
    StartSlowCopy("t.BAK", "ancora", in_place);
    // By now "nuova" stands under the name in every case, so a copy that did not wait would carry
    // that instead of "ancora".
    ASSERT_EQ(CopyFileKeepTime(c.read_as, "copia"), 0) << c.what;  // as the restore reads it
    EXPECT_EQ(ReadFile("copia"), "ancora") << c.what;
    EndCopyUnderWay();
  }
}

TEST(CopyUnderWay, OtherFilesAreReadWhileItGoesOn) {
  TempDir dir;
  WriteFile("t.txt", "testo");
  WriteFile("P.SOS", "la LA\r\n");
  std::atomic<bool> released{false};
  std::atomic<bool> ended_unreleased{false};
  StartCopyUnderWay(HostPath("t.BAK"), 5, [&](CopyProgress&) {
    // The job ends only when released or after five seconds. If a read waited for it, the release
    // below could not come in time, and the limit turns that deadlock into a failed check.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!released && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    ended_unreleased = !released;
    return 0;
  }, nullptr);
  EXPECT_EQ(ReadThrough("t.txt"), "testo");  // the copy's own source
  EXPECT_EQ(ReadThrough("P.SOS"), "la LA\r\n");
  released = true;
  EXPECT_EQ(FinishCopyUnderWay(), 0);
  EXPECT_FALSE(ended_unreleased) << "a read waited for the copy";
}

TEST(CopyUnderWay, NothingIsWrittenOrPutInPlaceBeforeItIs) {
  // None of these writes touches t.BAK, yet each has to wait for it. An ASSERT inside a lambda
  // leaves only that lambda, so the checks after the write still run.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"a report created", [] { TextWriter w; ASSERT_TRUE(w.Create("R.TXT")); }},
      {"a report added to", [] { TextWriter w; ASSERT_TRUE(w.Append("R.TXT")); }},
      {"a file replaced", [] {
         FileReplacement r;
         ASSERT_TRUE(r.Begin("t.txt"));
         r.Out().Write("nuovo");
         ASSERT_TRUE(r.Commit(FileStamp{}));
       }},
      {"a file copied", [] { ASSERT_EQ(CopyFileKeepTime("t.txt", "t.IND"), 0); }},
  };
  for (const auto& [what, write] : writes) {
    TempDir dir;
    WriteFile("t.txt", "testo");
    std::atomic<bool> in_place{false};
    StartSlowCopy("t.BAK", "testo", in_place);
    write();
    // Checked before EndCopyUnderWay, so that only the write itself can have done the waiting.
    EXPECT_TRUE(in_place) << what;
    EndCopyUnderWay();
  }
}

TEST(CopyUnderWay, AFailureIsToldOnceOnTheProgramsOwnThread) {
  TempDir dir;
  std::atomic<bool> in_place{false};
  int told = 0;
  int cause = 0;
  bool on_this_thread = false;
  const pthread_t program = pthread_self();
  // The job puts its file in place and still returns ENOSPC: its result, not the state of the
  // disk, is what counts as failure. The handler's plain variables need no lock as long as it runs
  // on this thread, which is itself checked.
  StartSlowCopy("t.BAK", "testo", in_place, ENOSPC, [&](int error) {
    ++told;
    cause = error;
    on_this_thread = pthread_equal(pthread_self(), program) != 0;
  });
  EXPECT_EQ(FinishCopyUnderWay(), ENOSPC);
  // The first call has already handed over the failure, so the second finds nothing to report and
  // must not call the handler again.
  EXPECT_EQ(FinishCopyUnderWay(), 0);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(cause, ENOSPC);
  EXPECT_TRUE(on_this_thread);
}

TEST(StartCopyKeepTime, CopiesBytesAndStampBehindTheProgram) {
  TempDir dir;
  std::string text;
  // Adds lines until the text reaches 20 MiB (20971520 bytes). The numbered lines make a lost,
  // repeated or misplaced block show up in the comparison.
  for (int i = 0; text.size() < (20u << 20); ++i) text += "riga " + std::to_string(i) + "\r\n";
  WriteFile("a.txt", text);
  // An old time cannot be matched by chance by a copy that merely keeps the moment of its writing.
  testing::SetOldStamp("a.txt");
  WriteFile("a.BAK", "vecchia");
  int told = 0;
  ASSERT_EQ(StartCopyKeepTime("a.txt", "a.BAK", [&told](int) { ++told; }), 0);
  EXPECT_EQ(FinishCopyUnderWay(), 0);
  EXPECT_EQ(ReadFile("a.BAK"), text);
  EXPECT_TRUE(testing::SameTime(testing::ModifiedTime("a.BAK"), testing::ModifiedTime("a.txt")));
  EXPECT_EQ(told, 0);
}

TEST(StartCopyKeepTime, WhatFailsAtOnceIsToldAtOnce) {
  TempDir dir;
  WriteFile("a.txt", "testo");
  std::filesystem::create_directory("d.BAK");
  int told = 0;
  const auto tell = [&told](int) { ++told; };
  // An error found before the copy starts comes back as the return value alone: the handler stays
  // silent and FinishCopyUnderWay has nothing to report.
  EXPECT_EQ(StartCopyKeepTime("manca.txt", "m.BAK", tell), ENOENT);
  EXPECT_EQ(StartCopyKeepTime("a.txt", "d.BAK", tell), EISDIR);
  EXPECT_EQ(FinishCopyUnderWay(), 0);
  EXPECT_EQ(told, 0);
  EXPECT_FALSE(testing::Exists("m.BAK"));
  // The two entries are a.txt and d.BAK; a leftover working file would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // nothing left beside
}

}  // namespace
}  // namespace zorva
