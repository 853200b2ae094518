#include "platform/raw_terminal.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <string_view>

namespace zorva {
namespace {

// What the terminal is sent on taking it and on giving it back, for each screen buffer.
struct ModeSequences {
  std::string_view enter, leave;
};
constexpr ModeSequences kAlternateSequences{"\x1b[?1049h\x1b[?2004h", "\x1b[?2004l\x1b[0m\x1b[?1049l"};
constexpr ModeSequences kNormalSequences{"\x1b[?2004h", "\x1b[?2004l"};

const ModeSequences& SequencesFor(ScreenBuffer buffer) {
  return buffer == ScreenBuffer::kAlternate ? kAlternateSequences : kNormalSequences;
}

// Only write(), which a signal handler may call; a terminal that is gone simply misses it.
void WriteMode(int fd, std::string_view mode) {
  [[maybe_unused]] const ssize_t n = write(fd, mode.data(), mode.size());
}

// The modes to put back if the program crashes, kept where a signal handler can reach them.
int crash_in = -1;
int crash_out = -1;
termios crash_modes{};
std::string_view crash_leave;

void RestoreAndCrash(int signal_number) {
  if (crash_in >= 0) {
    tcsetattr(crash_in, TCSANOW, &crash_modes);
    WriteMode(crash_out, crash_leave);
  }
  raise(signal_number);  // SA_RESETHAND made the default action current: the crash goes on
}

void RestoreOnCrash(int in, int out, const termios& modes, std::string_view leave) {
  crash_in = in;
  crash_out = out;
  crash_modes = modes;
  crash_leave = leave;
  struct sigaction action {};
  action.sa_handler = RestoreAndCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &action, nullptr);
}

}  // namespace

RawTerminal::RawTerminal(int in, int out, ScreenBuffer buffer) : in_(in), out_(out), buffer_(buffer) {
  usable_ = isatty(in_) && tcgetattr(in_, &saved_) == 0;
  Enter();
}

void RawTerminal::Enter() {
  if (!usable_ || active_) return;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT |
                                        PARMRK | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Output processing stays on, so that a message on standard error still starts its lines at
  // the left edge; the presenter places every cell itself.
  if (tcsetattr(in_, TCSANOW, &raw) != 0) return;
  active_ = true;
  RestoreOnCrash(in_, out_, saved_, SequencesFor(buffer_).leave);
  WriteMode(out_, SequencesFor(buffer_).enter);
}

void RawTerminal::Restore() {
  if (!active_) return;
  crash_in = -1;
  WriteMode(out_, SequencesFor(buffer_).leave);
  tcsetattr(in_, TCSADRAIN, &saved_);
  active_ = false;
}

}  // namespace zorva
