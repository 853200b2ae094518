/*
 * Carries bytes to a descriptor, to another sink as UTF-8, or to the screen, and copies between
 * descriptors inside the kernel. A planned write fault is one budget shared by all FdSinks: the
 * write loop spends it, and while it stands the kernel copy steps aside so that the bytes are
 * counted.
 */
#include "platform/byte_sinks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <string_view>

#include "platform/machine.h"
#include "platform/testing/write_faults.h"

namespace zorva {
namespace {

// A write fault that a test planned: the bytes that may still be written, -1 when none is.
long long g_fault_budget = -1;
int g_fault_error = ENOSPC;

// write() of everything, looping over short writes and EINTR; honours a planned fault.
bool WriteAll(int fd, const char* data, size_t size, int& error) {
  while (size > 0) {
    size_t chunk = size;
    if (g_fault_budget >= 0) {
      if (g_fault_budget == 0) {
        error = g_fault_error;
        return false;
      }
      // With a budget of 10 and 16 bytes to write, 10 go out, the budget falls to 0, and the next
      // pass fails with 6 unwritten. A write that just uses up the budget still succeeds.
      chunk = std::min<size_t>(chunk, static_cast<size_t>(g_fault_budget));
    }
    const ssize_t n = ::write(fd, data, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (g_fault_budget >= 0) g_fault_budget -= n;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FdSink::~FdSink() {
  if (fd_ >= 0) ::close(fd_);
}

bool FdSink::Write(const char* data, size_t size) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  return WriteAll(fd_, data, size, error_);
}

bool FdSink::Close() {
  if (fd_ < 0) return error_ == 0;
  const int fd = fd_;
  // Cleared before closing, so that neither a second Close() nor the destructor closes a
  // descriptor number that may since belong to another file.
  fd_ = -1;
  // An earlier write error is kept, being the first cause.
  if (::close(fd) != 0 && error_ == 0) error_ = errno;
  return error_ == 0;
}

std::optional<int> CopyInKernel(int in, int out, const CopyProgressNote& progress) {
  if (g_fault_budget >= 0) return std::nullopt;
  // Small enough to take a few hundredths of a second on a slow disk, so that the screen and the
  // keys are seen to during a long copy.
  constexpr size_t kPiece = 8 << 20;
  for (uint64_t copied = 0;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kPiece, 0);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Falling back to a buffer is offered only while nothing has been copied; after that, both
      // file offsets have moved and the same errors count as failures.
      if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        return std::nullopt;
      }
      return errno;
    }
    copied += static_cast<uint64_t>(n);
    if (!progress(copied)) return ECANCELED;
  }
}

bool WriteFaultPlanned() { return g_fault_budget >= 0; }

Utf8DestinationSink::Utf8DestinationSink(std::unique_ptr<ByteSink> inner) : inner_(std::move(inner)) {
  // Set once: later SetEncoding calls change only what arrives, never what the inner sink is told.
  inner_->SetEncoding(Encoding::kUtf8);
}

bool Utf8DestinationSink::Write(const char* data, size_t size) {
  bool ok;
  if (arriving_ == Encoding::kUtf8) {
    ok = inner_->Write(data, size);
  } else {
    const std::string utf8 = InEncoding(std::string_view(data, size), Encoding::kUtf8);
    ok = inner_->Write(utf8.data(), utf8.size());
  }
  if (!ok) error_ = inner_->Error();
  return ok;
}

bool Utf8DestinationSink::Close() {
  const bool ok = inner_->Close();
  if (!ok) error_ = inner_->Error();
  return ok;
}

bool ScreenSink::Write(const char* data, size_t size) {
  if (encoding_ == Encoding::kCp437) {
    TheMachine().screen.Write(std::string_view(data, size));
    return true;
  }
  cut_.append(data, size);
  // A character split between two writes waits in cut_: of a two-byte character, the first byte is
  // held until the second arrives.
  const size_t whole = WholeCharsEnd(cut_, encoding_);
  TheMachine().screen.Write(TextForScreen(std::string_view(cut_).substr(0, whole), encoding_));
  cut_.erase(0, whole);
  return true;
}

// A budget of 0 fails the next non-empty write at once; a negative one plans no fault.
void SetWriteFault(long long fail_after_bytes, int error_code) {
  g_fault_budget = fail_after_bytes;
  g_fault_error = error_code;
}

void ClearWriteFault() { g_fault_budget = -1; }

}  // namespace zorva
