/*
 * Handlers record each signal in a flag and write a byte to a pipe, and the program picks both up
 * later in its normal flow. The resize, suspend and continue flags are cleared when taken, so
 * several signals before one take count once. The termination signal stays set, and the first one
 * wins. InstallSignalHandlers creates the pipe, which the job control handlers also write to.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace zorva {
namespace {

volatile sig_atomic_t termination_signal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t suspend_requested = 0;
volatile sig_atomic_t continued = 0;
int wakeup_pipe[2] = {-1, -1};

void OnSignal(int signal_number) {
  // The handler may run between a failed call and the check of its errno, which write() could
  // change.
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    resized = 1;
  } else if (signal_number == SIGTSTP) {
    suspend_requested = 1;
  } else if (signal_number == SIGCONT) {
    continued = 1;
  } else if (termination_signal == 0) {
    termination_signal = signal_number;
  }
  if (wakeup_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wakeup_pipe[1], &byte, 1);  // full pipe: already awake
  }
  errno = saved_errno;
}

void Handle(std::initializer_list<int> signals) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or poll returns with EINTR
  for (int s : signals) sigaction(s, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  // A second call keeps the pipe that already exists. Both ends are non-blocking, so a full pipe
  // cannot hold up the handler.
  if (wakeup_pipe[0] < 0 && pipe2(wakeup_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakeup_pipe[0] = wakeup_pipe[1] = -1;  // waits then only wake up through EINTR
  }
  Handle({SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH});
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool TerminationRequested() { return termination_signal != 0; }

int TerminationSignal() { return termination_signal; }

void RequestTermination(int signal_number) {
  if (termination_signal == 0) termination_signal = signal_number;
}

bool InterruptRequested() { return termination_signal == SIGINT || termination_signal == SIGQUIT; }

bool TakeResize() {
  if (!resized) return false;
  // Cleared before the caller acts, so a resize that arrives during its work is reported next
  // time.
  resized = 0;
  return true;
}

void InstallJobControlHandlers() { Handle({SIGTSTP, SIGCONT}); }

void RequestSuspend() { suspend_requested = 1; }

bool TakeSuspendRequest() {
  if (!suspend_requested) return false;
  suspend_requested = 0;
  return true;
}

bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

void StopUntilContinued() {
  struct sigaction stop {}, handler {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  // With OnSignal in place SIGTSTP would only set a flag; the default action is what stops the
  // process.
  sigaction(SIGTSTP, &stop, &handler);
  kill(0, SIGTSTP);  // delivered before kill() returns: the process stops here
  sigaction(SIGTSTP, &handler, nullptr);
}

int SignalWakeupFd() { return wakeup_pipe[0]; }

void DrainSignalWakeup() {
  char bytes[64];
  // Reads until the pipe is empty, where the non-blocking read fails; a byte left behind would
  // keep poll() returning at once.
  while (wakeup_pipe[0] >= 0 && read(wakeup_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace zorva
