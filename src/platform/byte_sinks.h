// Byte sinks: where written bytes go (a file, a device, the screen, memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/text_form.h"

namespace zorva {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all the bytes or returns false; errno-style code in Error().
  virtual bool Write(const char* data, size_t size) = 0;
  // Completes the output (for a spooler: submits the job). Returns false on failure.
  virtual bool Close() = 0;
  // True when every piece must reach the destination at once (devices, the screen).
  virtual bool Unbuffered() const { return false; }
  // The characters of the text written from now on; a sink that shows or converts them (the
  // screen, the print spooler) follows it, the others pass bytes as they come.
  virtual void SetEncoding(Encoding) {}
  int Error() const { return error_; }

 protected:
  int error_ = 0;
};

// A sink on a file descriptor that it owns.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd, bool unbuffered = false) : fd_(fd), unbuffered_(unbuffered) {}
  ~FdSink() override;
  bool Write(const char* data, size_t size) override;
  bool Close() override;
  bool Unbuffered() const override { return unbuffered_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool unbuffered_;
};

// Told how far a copy has got (bytes done); false stops it.
using CopyProgressNote = std::function<bool(uint64_t done)>;

// Copies the rest of `in` to the file descriptor `out` inside the kernel,
// the bytes never passing through the program (a file system that can shares the blocks instead),
// in pieces after each of which `progress` is told. The result is 0 or the cause of a failure
// (ECANCELED when `progress` stopped it); nothing when the kernel cannot copy between the two, or
// when a planned write fault must meet every byte as an FdSink would write it: the caller then
// copies through a buffer.
std::optional<int> CopyInKernel(int in, int out, const CopyProgressNote& progress);

// Whether a test has planned a write fault, which counts the bytes the program's thread writes.
bool WriteFaultPlanned();

// Bytes kept in memory: what an operation writes, for a test or a screen that shows it later.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string& bytes) : bytes_(bytes) {}
  bool Write(const char* data, size_t size) override {
    bytes_.append(data, size);
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string& bytes_;
};

// A destination that takes UTF-8 whatever text arrives: code page 437 text is converted on its way
// in, UTF-8 passes as it is. One report that gathers texts of both encodings stays one encoding.
class Utf8DestinationSink : public ByteSink {
 public:
  explicit Utf8DestinationSink(std::unique_ptr<ByteSink> inner);
  bool Write(const char* data, size_t size) override;
  bool Close() override;
  bool Unbuffered() const override { return inner_->Unbuffered(); }
  void SetEncoding(Encoding arriving) override { arriving_ = arriving; }

 private:
  std::unique_ptr<ByteSink> inner_;
  Encoding arriving_ = Encoding::kUtf8;
};

// The screen as a sink: bytes go through the console (7, 8, 10 and 13 act as the console says).
// A UTF-8 text shows each character as its code page 437 cell.
class ScreenSink : public ByteSink {
 public:
  bool Write(const char* data, size_t size) override;
  bool Close() override { return true; }
  bool Unbuffered() const override { return true; }
  void SetEncoding(Encoding encoding) override { encoding_ = encoding; }

 private:
  Encoding encoding_ = Encoding::kCp437;
  std::string cut_;  // the first bytes of a character whose rest comes with the next write
};

}  // namespace zorva
