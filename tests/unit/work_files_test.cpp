// The work files of a run: a second run in the same directory keeps to names of its own and never
// touches the first run's, and a run that starts removes what dead runs left (in the current
// directory and beside the texts it chooses), but nothing of a run that is still alive.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "frame/work_files.h"
#include "platform/directory_lock.h"
#include "program_harness.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr char kText[] = "prima riga\r\n";

// The number of a process that has ended.
long GonePid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

bool NoOwnWorkFileLeft() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().find("-" + std::to_string(::getpid())) != std::string::npos) return false;
  }
  return true;
}

TEST(WorkFiles, ASecondRunInTheDirectoryUsesNamesOfItsOwn) {
  TempDir dir;
  WriteFile("t.txt", kText);
  WriteFile("$ZORVA$1.TMP", "il testo dell'altra\r\n");  // the first run's, in its print menu
  DirectoryLock first_run;
  ASSERT_TRUE(first_run.TryLock(""));
  ProgramHarness program;
  // The key for the notice; upper case, then a print of the text as it is to a file.
  EXPECT_EQ(program.Run({"t.txt"}, " 2 S0\r0\r\rout.txt\r\r\rS \x1b \x1bS"), 0) << program.AllRows();
  EXPECT_EQ(ReadFile("t.txt"), "PRIMA RIGA\r\n");
  EXPECT_EQ(ReadFile("OUT.TXT"), "PRIMA RIGA\r\n");
  EXPECT_EQ(ReadFile("$ZORVA$1.TMP"), "il testo dell'altra\r\n");
  EXPECT_TRUE(NoOwnWorkFileLeft());
  // Once the first run has ended, the plain names are the next run's again.
  first_run.Release();
  ProgramHarness next;
  EXPECT_EQ(next.Run({"t.txt"}, "\x1bS"), 0);
  EXPECT_FALSE(Exists("$ZORVA$1.TMP"));
}

TEST(WorkFiles, TheSecondRunSaysWhichNamesItUses) {
  TempDir dir;
  WriteFile("t.txt", kText);
  DirectoryLock first_run;
  ASSERT_TRUE(first_run.TryLock(""));
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, ""), 3);  // the notice waits for a key
  const std::string own = "$ZORVA$1-" + std::to_string(::getpid()) + ".TMP";
  EXPECT_NE(ScreenFlow().find("Un'altra ZORVA lavora in questa cartella: i miei file di lavoro sono " + own),
            std::string::npos)
      << program.AllRows();
}

TEST(WorkFiles, WhatDeadRunsLeftIsRemovedAtTheStart) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  WriteFile("sub/t.txt", kText);
  const std::string dead = std::to_string(GonePid());
  const std::string alive = std::to_string(::getppid());
  const std::string left[] = {"$ZORVA$1.TMP", "$ZORVA$3.TMP", "$ZORVA$2-" + dead + ".TMP",
                              ".zorva-" + dead + "-0000abcd.new", ".zorva-" + dead + "-0000abce.old",
                              "sub/.zorva-" + dead + "-0000abcd.new"};
  const std::string kept[] = {"$ZORVA$2-" + alive + ".TMP", ".zorva-" + alive + "-0000abcd.new",
                              "sub/.zorva-" + alive + "-0000abcd.new", ".zorva-nonmio.new", "sub/.zorva-" + dead + "-x"};
  for (const std::string& name : left) WriteFile(name, "resto\r\n");
  for (const std::string& name : kept) WriteFile(name, "vivo\r\n");
  // A run whose number looks gone from here but that still holds its new content's lock (a run
  // seen from another process namespace) is alive.
  const std::string locked = "sub/.zorva-" + dead + "-0000abcf.new";
  WriteFile(locked, "vivo\r\n");
  const int lock_fd = ::open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
  ProgramHarness program;
  EXPECT_EQ(program.Run({"sub/t.txt"}, "\x1bS"), 0) << program.AllRows();
  ::close(lock_fd);
  for (const std::string& name : left) EXPECT_FALSE(Exists(name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadFile(name), "vivo\r\n") << name;
  EXPECT_EQ(ReadFile(locked), "vivo\r\n");
}

TEST(WorkFiles, AnyRunsWorkFileIsKnownAsOne) {
  for (const char* name : {"$ZORVA$1.TMP", "$zorva$3.tmp", "$ZORVA$2-4711.TMP"}) {
    EXPECT_TRUE(IsWorkFileName(name)) << name;
  }
  for (const char* name : {"$ZORVA$4.TMP", "$ZORVA$1-.TMP", "$ZORVA$1-x.TMP", "$ZORVA$.TMP", "ZORVA$1.TMP"}) {
    EXPECT_FALSE(IsWorkFileName(name)) << name;
  }
}

}  // namespace
}  // namespace zorva
