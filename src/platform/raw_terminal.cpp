#include "platform/raw_terminal.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace zorva {
namespace {

// The modes to put back if the program crashes, kept where a signal handler can reach them.
int crash_fd = -1;
termios crash_modes{};

void RestoreAndCrash(int signal_number) {
  if (crash_fd >= 0) tcsetattr(crash_fd, TCSANOW, &crash_modes);
  raise(signal_number);  // SA_RESETHAND made the default action current: the crash goes on
}

void RestoreOnCrash(int fd, const termios& modes) {
  crash_fd = fd;
  crash_modes = modes;
  struct sigaction action {};
  action.sa_handler = RestoreAndCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &action, nullptr);
}

}  // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT |
                                        PARMRK | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Output processing stays on, so that a message on standard error still starts its lines at
  // the left edge; the presenter places every cell itself.
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) return;
  active_ = true;
  RestoreOnCrash(fd_, saved_);
}

void RawTerminal::Restore() {
  if (!active_) return;
  tcsetattr(fd_, TCSADRAIN, &saved_);
  active_ = false;
  crash_fd = -1;
}

}  // namespace zorva
