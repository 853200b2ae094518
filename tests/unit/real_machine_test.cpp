// The real machine in a child process: keys from a pipe (a script) or from a pseudo-terminal,
// as the program meets them when started from a shell.
#include "platform/real_machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/signals.h"

namespace zorva {
namespace {

// ---- Programs run on the machine ----

// Where a program tells the test that it has reached a point; -1 when it need not.
int report_fd = -1;

void Report() {
  if (report_fd >= 0) [[maybe_unused]] auto n = write(report_fd, "!", 1);
}

void WriteCode(uint8_t code) {
  char hex[4];
  snprintf(hex, sizeof hex, "%02X ", code);
  TheMachine().screen.Write(hex);
}

// Shows each key code in hexadecimal; ends with exit code 0 at 'q'.
int ShowKeys() {
  Report();
  for (;;) {
    const uint8_t code = TheMachine().keys->ReadCode().code;
    if (code == 'q') return 0;
    WriteCode(code);
  }
}

int ShowParameters() {
  for (const std::string& p : TheMachine().parameters) {
    TheMachine().screen.Write(p);
    TheMachine().screen.NewLine();
  }
  return 0;
}

// Takes one key, then works on without reading keys, as a rewrite does, and only then waits.
int WorkAfterFirstKey() {
  Machine& m = TheMachine();
  m.keys->ReadCode();
  Report();
  while (!TerminationRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  m.screen.Write("lavoro finito");
  m.keys->ReadCode();
  m.screen.Write(" mai qui");
  return 0;
}

// Sleeps for an hour, as the pacing of a long session adds up to, and shows how many seconds the
// clock's time of day moved on meanwhile.
int SleepAnHour() {
  Clock& clock = *TheMachine().clock;
  const auto seconds_of = [](const TimeOfDay& t) { return (t.hours * 60 + t.minutes) * 60 + t.seconds; };
  const int before = seconds_of(clock.Now());
  clock.SleepMs(3600 * 1000);
  constexpr int kDay = 24 * 3600;
  TheMachine().screen.Write(std::to_string((seconds_of(clock.Now()) - before + kDay) % kDay));
  return 0;
}

// Crashes at the first key, as a fault in the program would (and leaves no core file behind).
int CrashAtFirstKey() {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  Report();
  TheMachine().keys->ReadCode();
  abort();
}

// ---- Running a child ----

Opening RunsTheProgram(const std::vector<std::string>&) { return {}; }

struct Child {
  pid_t pid = -1;
  int exit_code = -1;  // the status as a shell shows it: 128 + the signal when killed by one

  void Wait() {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

// Starts `program` on the real machine in a child whose standard descriptors are `in`, `out`,
// `err`, with the given extra command-line words.
Child Start(int (*program)(), int in, int out, int err, std::vector<std::string> words = {},
            bool own_terminal = false, Opening (*open)(const std::vector<std::string>&) = RunsTheProgram) {
  fflush(nullptr);
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    if (own_terminal) {
      setsid();
      ioctl(in, TIOCSCTTY, 0);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Only the standard descriptors and the report stay open: an inherited write end of the
    // input would keep the input from ever ending.
    int first_closed = 3;
    if (report_fd >= 0) {
      dup2(report_fd, 3);
      report_fd = 3;
      first_closed = 4;
    }
    close_range(first_closed, ~0U, 0);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    std::vector<char*> argv = {const_cast<char*>("zorva")};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    _exit(RunOnRealMachine(static_cast<int>(argv.size() - 1), argv.data(), {open, program}));
  }
  return child;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A child run with a script of keys on a pipe, its output and messages captured.
struct ScriptRun {
  Child child;
  std::string out, err;
};

ScriptRun RunScript(int (*program)(), std::string_view keys, std::vector<std::string> words = {}) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  ScriptRun run;
  run.child = Start(program, in[0], out[1], err[1], std::move(words));
  close(in[0]);
  close(out[1]);
  close(err[1]);
  EXPECT_EQ(write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(in[1]);
  run.out = ReadAll(out[0]);
  run.err = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  run.child.Wait();
  return run;
}

TEST(ScriptMode, EndOfInputEndsTheProgramAndPrintsTheScreen) {
  const ScriptRun run = RunScript(ShowKeys, "ab\xc3\xa8\033[D\033");
  EXPECT_EQ(run.child.exit_code, 3);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "61 62 8A 00 4B 1B");  // trailing blank trimmed
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << "row " << i + 1;
  EXPECT_EQ(run.err, "zorva: fine dell'input, programma terminato\n");
}

TEST(ScriptMode, ProgramThatEndsByItselfPrintsItsScreenQuietly) {
  const ScriptRun run = RunScript(ShowKeys, "xq");
  EXPECT_EQ(run.child.exit_code, 0);
  EXPECT_EQ(Lines(run.out).at(0), "78");
  EXPECT_EQ(run.err, "");
}

TEST(ScriptMode, GlyphsArePrintedAsUtf8) {
  struct Glyphs {
    static int Program() {
      TheMachine().screen.Write("\x01\xb0\xc9\xcd\xbb \x8a");
      return 0;
    }
  };
  const ScriptRun run = RunScript(Glyphs::Program, "");
  EXPECT_EQ(Lines(run.out).at(0), "\u263a\u2591\u2554\u2550\u2557 \u00e8");
}

TEST(ScriptMode, ParameterZeroIsTheRealExecutable) {
  const ScriptRun run = RunScript(ShowParameters, "", {"lettera.txt", "/G"});
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
  ASSERT_GT(n, 0);
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_EQ(lines.at(0), std::string(self, n));
  EXPECT_EQ(lines.at(1), "lettera.txt");
  EXPECT_EQ(lines.at(2), "/G");
}

// Nobody reads the screen while a script waits: a sleep returns at once (an hour's sleep would
// outlast the test) and the clock's time moves on by its span, so every wait ends as it would.
TEST(ScriptMode, SleepsMoveTheClockOnWithoutWaiting) {
  const ScriptRun run = RunScript(SleepAnHour, "");
  EXPECT_EQ(run.child.exit_code, 0);
  const int moved = std::stoi(Lines(run.out).at(0));
  EXPECT_GE(moved, 3600);
  EXPECT_LE(moved, 3601);
}

// The signal lets the work in hand finish; the program ends at its next wait for a key.
TEST(ScriptMode, TerminationSignalEndsTheProgramAtItsNextKeyWait) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    int in[2], out[2], ready[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(ready), 0);
    report_fd = ready[1];
    const int null_fd = open("/dev/null", O_WRONLY);
    Child child = Start(WorkAfterFirstKey, in[0], out[1], null_fd);
    report_fd = -1;
    close(in[0]);
    close(out[1]);
    close(ready[1]);
    close(null_fd);
    ASSERT_EQ(write(in[1], "k", 1), 1);  // the input stays open: only the signal ends the run
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child.pid, signal_number);
    const std::string screen = ReadAll(out[0]);
    child.Wait();
    close(in[1]);
    close(out[0]);
    close(ready[0]);
    EXPECT_EQ(child.exit_code, 128 + signal_number) << "signal " << signal_number;
    EXPECT_EQ(Lines(screen).at(0), "lavoro finito") << "signal " << signal_number;
  }
}

// ---- In a pseudo-terminal ----

class TerminalMode : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  void StartProgram(int (*program)(), Opening (*open)(const std::vector<std::string>&) = RunsTheProgram) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    report_fd = ready[1];
    child_ = Start(program, slave_, slave_, slave_, {}, true, open);
    report_fd = -1;
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the program draws until `text` has appeared after everything seen before.
  bool AwaitOutput(std::string_view text) {
    const size_t from = seen_;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, n);
    }
    seen_ = output_.find(text, from) + text.size();
    return true;
  }

  // The terminal as the program found it: its input modes, pastes no longer bracketed, the default
  // attributes, and (after a full-screen session) the normal screen again.
  void ExpectModesRestored(std::string_view given_back = kFullScreenLeft) {
    termios now{};
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag, original_.c_lflag);
    EXPECT_EQ(now.c_iflag, original_.c_iflag);
    EXPECT_TRUE(AwaitOutput(given_back)) << output_;
  }

  static constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
  static constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";
  static constexpr std::string_view kFullScreenLeft = "\x1b[?2004l\x1b[0m\x1b[?1049l";

  int master_ = -1, slave_ = -1;
  termios original_{};
  Child child_;
  std::string output_;
  size_t seen_ = 0;
};

TEST_F(TerminalMode, KeysAreReadRawAndTheTerminalIsRestored) {
  StartProgram(ShowKeys);
  ASSERT_TRUE(AwaitOutput(kAlternateScreenOn)) << output_;  // before the first frame
  ASSERT_TRUE(AwaitOutput(kBracketedPasteOn)) << output_;
  Type("\x02");
  ASSERT_TRUE(AwaitOutput("02")) << output_;
  Type("\033");
  ASSERT_TRUE(AwaitOutput("1B")) << output_;
  Type("\033[1;5D\x7f");
  // Only changed cells are drawn: the blanks between the codes are not sent again.
  for (const char* code : {"00", "73", "08"}) ASSERT_TRUE(AwaitOutput(code)) << output_;
  Type("q");
  child_.Wait();
  EXPECT_EQ(child_.exit_code, 0);
  ExpectModesRestored();
}

// What the shell showed comes back, and below it the lines the program leaves: the marked ones,
// as text, never the screen they stood on.
TEST_F(TerminalMode, TheLastLinesAreLeftOnTheNormalScreen) {
  struct LastLines {
    static int Program() {
      Screen& screen = TheMachine().screen;
      screen.Write("MENU");
      screen.NewLine();
      Report();
      TheMachine().keys->ReadCode();
      screen.MarkLastLines();
      screen.Write("1 file usato.");
      screen.NewLine();
      return 0;
    }
  };
  StartProgram(LastLines::Program);
  ASSERT_TRUE(AwaitOutput("MENU")) << output_;
  Type("k");
  child_.Wait();
  ExpectModesRestored();
  ASSERT_TRUE(AwaitOutput("1 file usato.\r\r\n")) << output_;  // the terminal adds a CR to a line feed
  EXPECT_EQ(output_.find("MENU", output_.find(kFullScreenLeft)), std::string::npos);
}

// The usage screen is drawn where the shell's lines are, and stays.
TEST_F(TerminalMode, ARunInPlaceKeepsTheNormalScreen) {
  struct InPlace {
    static Opening Open(const std::vector<std::string>&) { return Opening{Opening::Kind::kInPlace}; }
  };
  StartProgram(ShowKeys, InPlace::Open);
  Type("x");
  ASSERT_TRUE(AwaitOutput("78")) << output_;
  Type("q");
  child_.Wait();
  ExpectModesRestored("\x1b[?2004l");
  EXPECT_EQ(output_.find("\x1b[?1049"), std::string::npos) << output_;
}

// In raw mode the terminal sends Ctrl+C and Ctrl+\ as bytes: they end the program as SIGINT
// and SIGQUIT would, the terminal given back.
TEST_F(TerminalMode, CtrlCAndCtrlBackslashEndTheProgram) {
  const struct {
    const char* byte;
    int signal_number;
  } cases[] = {{"\x03", SIGINT}, {"\x1c", SIGQUIT}};
  for (const auto& c : cases) {
    StartProgram(ShowKeys);
    Type("z");
    ASSERT_TRUE(AwaitOutput("7A")) << output_;
    Type(c.byte);
    child_.Wait();
    EXPECT_EQ(child_.exit_code, 128 + c.signal_number);
    ExpectModesRestored();
  }
}

// Ctrl+Z gives the terminal back while the program is stopped and redraws the whole screen when
// it goes on. (The child leads a session of its own, which no shell can continue, so the stop
// returns at once.)
TEST_F(TerminalMode, CtrlZGivesTheTerminalBackAndRedrawsOnReturn) {
  StartProgram(ShowKeys);
  Type("z");
  ASSERT_TRUE(AwaitOutput("7A")) << output_;
  Type("\x1a");
  ASSERT_TRUE(AwaitOutput(kFullScreenLeft)) << output_;
  ASSERT_TRUE(AwaitOutput(kAlternateScreenOn)) << output_;
  ASSERT_TRUE(AwaitOutput("\x1b[2J")) << output_;
  ASSERT_TRUE(AwaitOutput("7A")) << output_;  // the screen as it was
  Type("q");
  child_.Wait();
  EXPECT_EQ(child_.exit_code, 0);
  ExpectModesRestored();
}

TEST_F(TerminalMode, TerminationSignalRestoresTheTerminal) {
  StartProgram(ShowKeys);
  Type("z");
  ASSERT_TRUE(AwaitOutput("7A")) << output_;
  kill(child_.pid, SIGTERM);
  child_.Wait();
  EXPECT_EQ(child_.exit_code, 128 + SIGTERM);
  ExpectModesRestored();
}

TEST_F(TerminalMode, CrashRestoresTheTerminal) {
  StartProgram(CrashAtFirstKey);
  ASSERT_TRUE(AwaitOutput(kBracketedPasteOn)) << output_;
  Type("k");
  child_.Wait();
  EXPECT_EQ(child_.exit_code, 128 + SIGABRT);
  ExpectModesRestored();
}

TEST_F(TerminalMode, ResizeShowsTheNoticeAndRedrawsWhenLargeEnough) {
  StartProgram(ShowKeys);
  Type("r");
  ASSERT_TRUE(AwaitOutput("72")) << output_;
  winsize small{20, 60, 0, 0};
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &small), 0);
  ASSERT_TRUE(AwaitOutput("Ingrandire il terminale ad almeno 80x25")) << output_;
  winsize enough{30, 100, 0, 0};
  ASSERT_TRUE(ioctl(master_, TIOCSWINSZ, &enough) == 0);
  ASSERT_TRUE(AwaitOutput("\x1b[2J")) << output_;
  ASSERT_TRUE(AwaitOutput("72")) << output_;  // the whole screen again
  Type("q");
  child_.Wait();
  EXPECT_EQ(child_.exit_code, 0);
}

}  // namespace
}  // namespace zorva
