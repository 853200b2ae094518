/*
 * Checks what OpenDevice gives for the DOS device names and where the bytes written to a sink end
 * up. With no variable set, printers go to the `lp` command as UTF-8, while serial ports are
 * opened as system devices. A ZORVA_ variable redirects a device: a value starting with a bar runs
 * a command, a bare name picks a print queue, and a path is a file to extend. Failures can surface
 * at open, write or close, so the tests check each stage. The environment is shared by the whole
 * process, so the fixture clears these variables around each test.
 */
#include "platform/devices.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/testing/device_stall_limit.h"
#include "temp_dir.h"

namespace zorva {
namespace {

namespace fs = std::filesystem;

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  // Keeps the pointer, not a copy of the name, so the name must outlive the object; the tests pass
  // literals.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    // An empty optional means the variable was not set before, which differs from set to an empty
    // text, so it is removed rather than blanked.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void ClearDeviceVariables() {
  unsetenv("ZORVA_PRN");
  unsetenv("ZORVA_NUL");
  for (int n = 1; n <= 9; ++n) {
    unsetenv(("ZORVA_LPT" + std::to_string(n)).c_str());
    unsetenv(("ZORVA_COM" + std::to_string(n)).c_str());
  }
}

// Every code page 437 byte once, in two pieces.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Opens, writes the pieces one by one and closes; true when all of it succeeded.
bool SendTo(const std::string& name, std::initializer_list<std::string> pieces) {
  // A failure at any stage gives false, so tests that need to know which stage failed use the sink
  // directly.
  int error = 0;
  std::unique_ptr<ByteSink> sink = OpenDevice(name, error);
  if (!sink) return false;
  for (const std::string& piece : pieces) {
    if (!sink->Write(piece.data(), piece.size())) return false;
  }
  return sink->Close();
}

class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // as the program does: a dead reader gives EPIPE
    ClearDeviceVariables();
  }
  void TearDown() override { ClearDeviceVariables(); }

  // A stand-in for the spooler, first on PATH: each job appends its input to "printed" and its
  // arguments, one a line, to "jobs".
  ScopedVariable FakeSpooler(const std::string& body = "") {
    // "$*" joins the arguments with spaces, so each job adds exactly one line to "jobs". `cat`
    // reads to the end of the input before `body` runs, so a body such as "exit 1" fails only
    // after the text was taken.
    WriteScript(dir_ / "lp",
                "printf '%s\\n' \"$*\" >> '" + (dir_ / "jobs").string() + "'\n" +
                    "cat >> '" + (dir_ / "printed").string() + "'\n" + body);
    return ScopedVariable("PATH", dir_.string() + ":" + std::getenv("PATH"));
  }

  // Must stay declared before `dir_`, which is initialized from it.
  testing::TempDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(DevicesTest, NamesInAnyCaseOpenUnbufferedSinks) {
  ScopedVariable spooler = FakeSpooler();
  for (const char* name : {"PRN", "prn", "Lpt1", "lpt9", "NUL", "nul"}) {
    SCOPED_TRACE(name);
    // Starts at a value other than 0, so the check below proves that a successful open sets it.
    int error = -1;
    std::unique_ptr<ByteSink> sink = OpenDevice(name, error);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(sink->Unbuffered());
    EXPECT_TRUE(sink->Close());
  }
  EXPECT_FALSE(fs::exists(dir_ / "jobs")) << "a printer that received nothing submitted a job";
}

TEST_F(DevicesTest, OtherNamesAreNoDevice) {
  // Only the digits 1 to 9 number a port, and the whole name must match. ENODEV tells these names
  // apart from a device that exists by name but fails to open.
  for (const char* name : {"", "LPT0", "LPT10", "COM0", "LPT", "PRN1", "NULL", "LPTA", "CON",
                           "LPT1:"}) {
    SCOPED_TRACE(name);
    int error = 0;
    EXPECT_EQ(OpenDevice(name, error), nullptr);
    EXPECT_EQ(error, ENODEV);
  }
}

TEST_F(DevicesTest, NulAcceptsEverything) {
  const std::string big(1 << 20, 'x');
  EXPECT_TRUE(SendTo("NUL", {AllBytes(), big}));
}

TEST_F(DevicesTest, SpoolerGetsOneJobOfUtf8ForEachRun) {
  ScopedVariable spooler = FakeSpooler();
  // "Caffè ░▒█", a line end and a form feed, split inside the text.
  ASSERT_TRUE(SendTo("PRN", {"Caff\x8a \xb0", "\xb1\xdb\r\n\f"}));
  // One byte can become several: 0x8A gives C3 A8 and 0xB0 gives E2 96 91, while the line end and
  // form feed pass unchanged. Both writes belong to one job, as the single line in "jobs" shows.
  EXPECT_EQ(testing::ReadFile(dir_ / "printed"), "Caff\xc3\xa8 \xe2\x96\x91\xe2\x96\x92\xe2\x96\x88\r\n\f");
  EXPECT_EQ(testing::ReadFile(dir_ / "jobs"), "-s -t ZORVA\n");

  ASSERT_TRUE(SendTo("LPT3", {"2\r\n"}));
  EXPECT_EQ(testing::ReadFile(dir_ / "jobs"), "-s -t ZORVA\n-s -t ZORVA\n");
}

TEST_F(DevicesTest, BareNameInVariableChoosesTheQueue) {
  ScopedVariable spooler = FakeSpooler();
  ScopedVariable queue("ZORVA_LPT2", "ufficio");
  ASSERT_TRUE(SendTo("lpt2", {"x"}));
  EXPECT_EQ(testing::ReadFile(dir_ / "jobs"), "-s -t ZORVA -d ufficio\n");
}

TEST_F(DevicesTest, SpoolerFailuresMakeTheRunFail) {
  {
    ScopedVariable spooler = FakeSpooler("exit 1");
    EXPECT_FALSE(SendTo("PRN", {"x"}));
  }
  // The directory does not exist, so no `lp` can be found. The open still succeeds, because the
  // spooler is started by the first write, which then reports ENOENT.
  ScopedVariable no_spooler("PATH", dir_.string() + "/empty");
  int error = 0;
  std::unique_ptr<ByteSink> sink = OpenDevice("PRN", error);
  ASSERT_NE(sink, nullptr);
  EXPECT_FALSE(sink->Write("x", 1));
  EXPECT_EQ(sink->Error(), ENOENT);
  EXPECT_FALSE(sink->Close());
}

TEST_F(DevicesTest, CommandGetsTheRawBytes) {
  const fs::path out = dir_ / "out";
  ScopedVariable command("ZORVA_COM1", "|cat > '" + out.string() + "'");
  ASSERT_TRUE(SendTo("COM1", {AllBytes(), "\r\n"}));
  // Unlike the spooler, a command gets no conversion: all 256 values arrive as they were, followed
  // by the two bytes of the line end.
  EXPECT_EQ(testing::ReadFile(out), AllBytes() + "\r\n");
}

TEST_F(DevicesTest, PrnAndLpt1ShareTheirVariables) {
  const fs::path out = dir_ / "out";
  {
    // Each name is tried with the other's variable. The block ends before ZORVA_PRN is set, so the
    // two are never set together and no precedence is implied.
    ScopedVariable command("ZORVA_LPT1", "|cat >> '" + out.string() + "'");
    ASSERT_TRUE(SendTo("PRN", {"a"}));
  }
  ScopedVariable command("ZORVA_PRN", "|cat >> '" + out.string() + "'");
  ASSERT_TRUE(SendTo("LPT1", {"b"}));
  EXPECT_EQ(testing::ReadFile(out), "ab");
}

TEST_F(DevicesTest, CommandThatFailsMakesCloseFail) {
  ScopedVariable command("ZORVA_LPT4", "|cat > /dev/null; exit 3");
  int error = 0;
  std::unique_ptr<ByteSink> sink = OpenDevice("LPT4", error);
  ASSERT_NE(sink, nullptr);
  // The command reads all its input, so the write succeeds; its exit status of 3 is known only
  // once Close has waited for it, and is reported as EIO.
  EXPECT_TRUE(sink->Write("x", 1));
  EXPECT_FALSE(sink->Close());
  EXPECT_EQ(sink->Error(), EIO);
}

TEST_F(DevicesTest, CommandThatStopsReadingGivesEpipe) {
  ScopedVariable command("ZORVA_NUL", "|exit 0");
  int error = 0;
  std::unique_ptr<ByteSink> sink = OpenDevice("NUL", error);
  ASSERT_NE(sink, nullptr);
  // One MiB is more than a pipe holds by default, so the write cannot finish by filling the buffer
  // before the command has gone.
  const std::string big(1 << 20, 'x');
  EXPECT_FALSE(sink->Write(big.data(), big.size()));
  EXPECT_EQ(sink->Error(), EPIPE);
  EXPECT_FALSE(sink->Close());
}

TEST_F(DevicesTest, CommandNeverStartsWhenNothingIsWritten) {
  const fs::path marker = dir_ / "started";
  ScopedVariable command("ZORVA_PRN", "|touch '" + marker.string() + "'");
  // With no pieces the sink is opened and closed without a write, and that must count as success.
  ASSERT_TRUE(SendTo("PRN", {}));
  EXPECT_FALSE(fs::exists(marker));
}

// A reader that takes nothing, and a program that does not end after its input ended, both
// fail once the stall limit has passed.
TEST_F(DevicesTest, StalledDeviceFailsInsteadOfHanging) {
  // The setter returns the limit it replaces, which is put back at the end for the tests that
  // follow.
  const int old_limit = SetDeviceStallLimit(200);
  ScopedVariable command("ZORVA_COM2", "|sleep 30");
  int error = 0;
  std::unique_ptr<ByteSink> sink = OpenDevice("COM2", error);
  ASSERT_NE(sink, nullptr);
  const auto start = std::chrono::steady_clock::now();
  const std::string big(1 << 20, 'x');
  EXPECT_FALSE(sink->Write(big.data(), big.size()));
  EXPECT_EQ(sink->Error(), ETIMEDOUT);
  EXPECT_FALSE(sink->Close());
  // Well below the command's 30 seconds, so passing shows that neither the write nor the close
  // waited for it to end by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  SetDeviceStallLimit(old_limit);
}

TEST_F(DevicesTest, PathInVariableIsExtendedAndCreated) {
  const fs::path out = dir_ / "printer.txt";
  ScopedVariable path("ZORVA_PRN", out.string());
  ASSERT_TRUE(SendTo("PRN", {"first run\r\n"}));
  // A second open must add to the file that the first one created, not empty it.
  ASSERT_TRUE(SendTo("PRN", {"second run\r\n"}));
  EXPECT_EQ(testing::ReadFile(out), "first run\r\nsecond run\r\n");
}

TEST_F(DevicesTest, PathThatCannotBeOpenedGivesItsError) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
  };
  // The last two cases show that a missing directory is not created for the file, and that a
  // directory is refused as a destination.
  for (const Case& c : {Case{fifo.string(), ENXIO},  // no reader: the open does not wait for one
                        Case{(dir_ / "missing" / "file").string(), ENOENT},
                        Case{dir_.string(), EISDIR}}) {
    SCOPED_TRACE(c.path);
    ScopedVariable path("ZORVA_COM3", c.path);
    int error = 0;
    EXPECT_EQ(OpenDevice("COM3", error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(DevicesTest, MissingSerialPortIsNotOpened) {
  // COM9 stands for ttyS8, as the system counts its ports from 0. Where that port exists the open
  // might succeed, so the test is skipped.
  if (fs::exists("/dev/ttyS8")) GTEST_SKIP() << "/dev/ttyS8 exists here";
  int error = 0;
  EXPECT_EQ(OpenDevice("com9", error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace zorva
