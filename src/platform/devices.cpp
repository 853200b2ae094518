#include "platform/devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/copy_under_way.h"
#include "platform/cp437.h"
#include "platform/testing/device_stall_limit.h"

extern char** environ;

namespace zorva {
namespace {

using SteadyClock = std::chrono::steady_clock;

int stall_limit_ms = 60'000;

SteadyClock::time_point StallDeadline() {
  return SteadyClock::now() + std::chrono::milliseconds(stall_limit_ms);
}

int MillisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// ---- Names ----

enum class DeviceKind { kPrinter, kSerial, kNull };

struct Device {
  DeviceKind kind;
  int number;         // the port's digit, 1 for PRN and NUL
  std::string label;  // upper case: "PRN", "LPT2", "COM1", "NUL"
};

std::optional<Device> ParseDeviceName(std::string_view name) {
  std::string label(name);
  for (char& c : label) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (label == "PRN") return Device{DeviceKind::kPrinter, 1, label};
  if (label == "NUL") return Device{DeviceKind::kNull, 1, label};
  if (label.size() != 4 || label[3] < '1' || label[3] > '9') return std::nullopt;
  const int number = label[3] - '0';
  if (label.starts_with("LPT")) return Device{DeviceKind::kPrinter, number, label};
  if (label.starts_with("COM")) return Device{DeviceKind::kSerial, number, label};
  return std::nullopt;
}

const char* NonEmptyVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value && *value ? value : nullptr;
}

// The variable that sends the device elsewhere, or nullptr. PRN is LPT1 under another name.
const char* OverrideFor(const Device& device) {
  if (const char* own = NonEmptyVariable("ZORVA_" + device.label)) return own;
  if (device.label == "PRN") return NonEmptyVariable("ZORVA_LPT1");
  if (device.label == "LPT1") return NonEmptyVariable("ZORVA_PRN");
  return nullptr;
}

// ---- Writing without ever waiting for ever ----

// Descriptors are non-blocking: a device that takes nothing is waited for until the stall limit
// passes without progress, then the write fails with ETIMEDOUT.
bool WriteAllBounded(int fd, const char* data, size_t size, int& error) {
  auto deadline = StallDeadline();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      deadline = StallDeadline();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      error = errno;
      return false;
    }
    pollfd waiting{fd, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, MillisecondsUntil(deadline));
    if (ready == 0) {
      error = ETIMEDOUT;
      return false;
    }
    if (ready < 0 && errno != EINTR) {
      error = errno;
      return false;
    }
  }
  return true;
}

// A terminal keeps unsent output in its queue and closing it would wait for that queue; the
// queue is given the stall limit to drain and is then dropped.
bool DrainTerminal(int fd, int& error) {
  int pending = 0;
  int last_pending = -1;
  auto deadline = StallDeadline();
  while (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0) {
    if (pending != last_pending) {
      last_pending = pending;
      deadline = StallDeadline();
    } else if (SteadyClock::now() >= deadline) {
      ::tcflush(fd, TCOFLUSH);
      error = ETIMEDOUT;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// ---- Sinks ----

class NullSink : public ByteSink {
 public:
  bool Write(const char*, size_t) override { return true; }
  bool Close() override { return true; }
  bool Unbuffered() const override { return true; }
};

// A serial port, a device path or a file, on a descriptor of its own.
class DeviceFileSink : public ByteSink {
 public:
  explicit DeviceFileSink(int fd) : fd_(fd) {}
  DeviceFileSink(const DeviceFileSink&) = delete;
  DeviceFileSink& operator=(const DeviceFileSink&) = delete;
  ~DeviceFileSink() override { Close(); }

  bool Write(const char* data, size_t size) override {
    if (fd_ < 0) {
      error_ = EBADF;
      return false;
    }
    return WriteAllBounded(fd_, data, size, error_);
  }

  bool Close() override {
    if (fd_ < 0) return error_ == 0;
    if (::isatty(fd_)) DrainTerminal(fd_, error_);
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    fd_ = -1;
    return error_ == 0;
  }

  bool Unbuffered() const override { return true; }

 private:
  int fd_;
};

// Feeds a program's standard input. The program starts at the first byte, so that a print run
// that sends nothing submits no job; Close() ends its input and waits for its exit status.
class ProcessSink : public ByteSink {
 public:
  ProcessSink(std::vector<std::string> arguments, bool to_utf8)
      : arguments_(std::move(arguments)), to_utf8_(to_utf8) {}
  // A UTF-8 text reaches the spooler as it is.
  void SetEncoding(Encoding encoding) override { text_is_utf8_ = encoding == Encoding::kUtf8; }
  ProcessSink(const ProcessSink&) = delete;
  ProcessSink& operator=(const ProcessSink&) = delete;
  ~ProcessSink() override { Close(); }

  bool Write(const char* data, size_t size) override {
    if (closed_) {
      error_ = EBADF;
      return false;
    }
    if (error_ != 0 || (pid_ < 0 && !Start())) return false;
    if (!to_utf8_ || text_is_utf8_) return WriteAllBounded(input_, data, size, error_);
    const std::string text = Cp437TextToUtf8(std::string_view(data, size));
    return WriteAllBounded(input_, text.data(), text.size(), error_);
  }

  bool Close() override {
    if (closed_) return error_ == 0;
    closed_ = true;
    if (pid_ < 0) return error_ == 0;
    ::close(input_);
    input_ = -1;
    const int status = AwaitExit();
    if (error_ == 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) error_ = EIO;
    return error_ == 0;
  }

  bool Unbuffered() const override { return true; }

 private:
  bool Start();
  int AwaitExit();

  std::vector<std::string> arguments_;
  bool to_utf8_;
  bool text_is_utf8_ = false;
  bool closed_ = false;
  pid_t pid_ = -1;
  int input_ = -1;
};

// The child reads the pipe and writes nowhere: its messages would spoil the full-screen display,
// and its exit status says all the program needs. It gets the signal dispositions and mask of a
// fresh program, not the ones this program chose for itself (SIGPIPE ignored, among others), and
// a process group of its own, so that a stuck command is stopped together with its children and
// never reads the keys meant for this program.
bool ProcessSink::Start() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    error_ = errno;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  for (std::string& argument : arguments_) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int failed = ::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (failed != 0) {
    ::close(ends[1]);
    pid_ = -1;
    error_ = failed;
    return false;
  }
  input_ = ends[1];
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  return true;
}

// The wait status; a program still running when the stall limit has passed is killed with its
// process group.
int ProcessSink::AwaitExit() {
  const auto deadline = StallDeadline();
  auto pause = std::chrono::milliseconds(1);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) return status;
    if (done < 0 && errno != EINTR) {
      error_ = errno;
      return 0;
    }
    if (SteadyClock::now() >= deadline) {
      ::kill(-pid_, SIGKILL);
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      error_ = ETIMEDOUT;
      return status;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

// ---- Opening ----

// The spooler's default queue, or the named one.
std::unique_ptr<ByteSink> OpenSpooler(std::string_view queue) {
  std::vector<std::string> arguments{"lp", "-s", "-t", "ZORVA"};
  if (!queue.empty()) {
    arguments.emplace_back("-d");
    arguments.emplace_back(queue);
  }
  return std::make_unique<ProcessSink>(std::move(arguments), true);
}

// O_NONBLOCK keeps the open itself from waiting (a serial line without carrier, a FIFO without
// a reader) and lets every write be bounded; O_NOCTTY keeps a terminal from becoming ours.
std::unique_ptr<ByteSink> OpenPath(const std::string& path, bool create, int& error) {
  FinishCopyUnderWay();  // a named file written may be what a copy under way reads or replaces
  int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  if (create) flags |= O_CREAT | O_APPEND;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return std::make_unique<DeviceFileSink>(fd);
}

std::unique_ptr<ByteSink> OpenOverride(std::string_view target, int& error) {
  if (target.starts_with('|')) {
    return std::make_unique<ProcessSink>(
        std::vector<std::string>{"/bin/sh", "-c", std::string(target.substr(1))}, false);
  }
  if (target.find('/') != std::string_view::npos) return OpenPath(std::string(target), true, error);
  return OpenSpooler(target);
}

}  // namespace

bool IsDeviceName(std::string_view name) { return ParseDeviceName(name).has_value(); }

std::unique_ptr<ByteSink> OpenDevice(std::string_view name, int& error) {
  const std::optional<Device> device = ParseDeviceName(name);
  if (!device) {
    error = ENODEV;
    return nullptr;
  }
  error = 0;
  if (const char* target = OverrideFor(*device)) return OpenOverride(target, error);
  switch (device->kind) {
    case DeviceKind::kPrinter:
      return OpenSpooler("");
    case DeviceKind::kSerial:
      return OpenPath("/dev/ttyS" + std::to_string(device->number - 1), false, error);
    case DeviceKind::kNull:
      break;
  }
  return std::make_unique<NullSink>();
}

int SetDeviceStallLimit(int milliseconds) {
  const int previous = stall_limit_ms;
  stall_limit_ms = milliseconds;
  return previous;
}

}  // namespace zorva
