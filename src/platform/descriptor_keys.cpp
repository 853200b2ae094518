#include "platform/descriptor_keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/program_end.h"
#include "platform/signals.h"
#include "platform/work_progress.h"

namespace zorva {

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void DescriptorKeys::ThrowIfTerminationRequested() const {
  if (TerminationRequested()) throw ProgramEnd{ExitCodeForSignal(TerminationSignal())};
}

KeyCode DescriptorKeys::ReadCode() {
  for (;;) {
    ThrowIfTerminationRequested();
    if (decoder_.HasCode()) {
      NoteUserAnswered();
      return decoder_.PopCode();
    }
    if (ended_) {
      throw ProgramEnd{kind_ == Kind::kScript ? kExitKeysRanOut : ExitCodeForSignal(SIGHUP)};
    }
    PresentScreen();
    int timeout_ms = -1;
    if (const auto deadline = decoder_.Deadline()) {
      timeout_ms = static_cast<int>(std::max<int64_t>(0, *deadline - MonotonicMs()));
    }
    Wait(timeout_ms);
  }
}

bool DescriptorKeys::KeyWaiting() {
  ThrowIfTerminationRequested();
  if (kind_ == Kind::kScript) return false;
  if (!decoder_.HasCode() && !ended_) Wait(0);
  return decoder_.HasCode();
}

void DescriptorKeys::ReadTypedAhead() {
  if (kind_ == Kind::kTerminal && !ended_) Wait(0);
}

void DescriptorKeys::Wait(int timeout_ms) {
  NoteWhatTheUserTypesAt();
  pollfd fds[2] = {{fd_, POLLIN, 0}, {SignalWakeupFd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeout_ms);
  if (ready < 0) {
    if (errno != EINTR) EndInput();  // the descriptor cannot be waited on: no key will come
    return;
  }
  if (count == 2 && fds[1].revents) DrainSignalWakeup();
  if (fds[0].revents) ReadAvailable();
  decoder_.Expire(MonotonicMs());
  // A wait starts with no code decoded, so these are whole keys, never half an extended pair.
  if (typing_at_notice_) {
    while (decoder_.HasCode()) decoder_.PopCode();
  }
}

bool DescriptorKeys::InputWaiting() const {
  pollfd input{fd_, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

// The user types at what the terminal shows, and the program may read a key only well after it
// was typed (the notice can go up while the program is busy): keys that were waiting when the
// notice went up were typed at the screen and count. Once the input is seen empty under the
// notice, what comes after was typed at it.
void DescriptorKeys::NoteWhatTheUserTypesAt() {
  if (kind_ != Kind::kTerminal) return;
  if (!ScreenHidden()) {
    typing_at_notice_ = false;
  } else if (!typing_at_notice_ && !InputWaiting()) {
    typing_at_notice_ = true;
  }
}

void DescriptorKeys::ReadAvailable() {
  uint8_t bytes[256];
  const size_t wanted = kind_ == Kind::kScript ? 1 : sizeof bytes;
  const ssize_t n = read(fd_, bytes, wanted);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) EndInput();
    return;
  }
  if (n == 0) {
    EndInput();
    return;
  }
  const int64_t now = MonotonicMs();
  for (ssize_t i = 0; i < n; ++i) decoder_.Feed(bytes[i], now);
  CarryOutCommands();
}

void DescriptorKeys::CarryOutCommands() {
  while (decoder_.HasCommand()) {
    switch (decoder_.PopCommand()) {
      case TerminalCommand::kInterrupt:
        RequestTermination(SIGINT);
        break;
      case TerminalCommand::kQuit:
        RequestTermination(SIGQUIT);
        break;
      case TerminalCommand::kSuspend:
        RequestSuspend();
        break;
    }
  }
}

void DescriptorKeys::EndInput() {
  ended_ = true;
  decoder_.EndOfInput();  // an Escape as the very last byte is the Escape key
}

}  // namespace zorva
