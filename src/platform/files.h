// Files and text streams over POSIX descriptors with large buffers.
//
// Names are given the DOS way: '\\' and '/' both separate directories, and an existing file is
// found whatever the case of its name. Text streams follow the DOS rules: a carriage return ends
// a line and a line feed right after it belongs to the line end; a lone line feed is an ordinary
// byte; 0x1A, like the physical end of the file, ends the text.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// ---- Names ----

// The path on disk for a DOS-style name: each existing component is matched case-insensitively;
// a missing last component keeps the case given, so a new file never sits beside another that
// differs from it only in case.
std::string HostPath(std::string_view name);

// Two names that lead to the same file on disk (after HostPath; false when either is missing).
bool SameFile(std::string_view a, std::string_view b);

// The absolute path of the file a name leads to, through every symbolic link; the name as
// HostPath gives it when it cannot be resolved (a missing file).
std::string RealPath(std::string_view name);

// The names in a directory ("" for the current one), "." and ".." left out.
std::vector<std::string> ListDirectory(std::string_view directory);

// ---- Whole files ----

struct FileStamp {
  timespec modified{};
  timespec accessed{};
};
bool ReadStamp(std::string_view name, FileStamp& stamp);
// The stamp of a file written now (for a new derived file).
FileStamp StampNow();
bool WriteStamp(std::string_view name, const FileStamp& stamp);

// An errno-style cause of the program's own: the name stands for neither a regular file nor a
// device (a pipe, a socket), which the program neither reads nor writes, so that it never waits
// for a reader or a writer that may not come.
inline constexpr int kNotAFile = -1;

bool CanOpenReadWrite(std::string_view name);
bool IsRegularFile(std::string_view name);
// A directory stands under the name itself (not through a link).
bool IsDirectory(std::string_view name);
// 0 for a regular file; otherwise the cause (ENOENT, EISDIR, kNotAFile ...).
int RegularFileError(std::string_view name);
bool RemoveFile(std::string_view name);
// Removes a file whose data the program no longer needs without waiting for the space to be
// freed: the name is gone when it returns.
void RemoveFileUnwaited(std::string_view name);

// ---- Byte sinks: where written bytes go (a file, a device, the screen) ----

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all the bytes or returns false; errno-style code in Error().
  virtual bool Write(const char* data, size_t size) = 0;
  // Completes the output (for a spooler: submits the job). Returns false on failure.
  virtual bool Close() = 0;
  // True when every piece must reach the destination at once (devices, the screen).
  virtual bool Unbuffered() const { return false; }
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

// The screen as a sink: bytes go through the console (7, 8, 10 and 13 act as the console says).
class ScreenSink : public ByteSink {
 public:
  bool Write(const char* data, size_t size) override;
  bool Close() override { return true; }
  bool Unbuffered() const override { return true; }
};

// ---- Text streams ----

class TextReader {
 public:
  static constexpr size_t kBufferSize = 256 * 1024;

  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens a regular file; anything else is refused with its cause in Error().
  bool Open(std::string_view name);
  // Reads a text held in memory, through the same buffer as a file.
  void OpenBytes(std::string bytes);
  void Close();
  bool IsOpen() const { return fd_ >= 0 || in_memory_; }
  // Why the last Open failed (errno-style, or kNotAFile).
  int Error() const { return error_; }

  // No byte left, or the next byte is 0x1A.
  bool AtEnd() {
    if (pos_ == len_ && !Fill()) return true;
    return buf_[pos_] == 0x1A;
  }
  // The next byte is a carriage return, or the text has ended.
  bool AtEol() { return AtEnd() || buf_[pos_] == '\r'; }
  // Only when !AtEnd().
  uint8_t ReadByte() { return static_cast<uint8_t>(buf_[pos_++]); }
  // Skips a carriage return and a line feed right after it; nothing at the end of the text.
  void SkipLineEnd();
  // Appends up to `max` bytes of the current line to `out`, stopping before a carriage return or
  // the end of the text. Returns the number of bytes taken.
  size_t TakeLineBytes(std::string& out, size_t max);
  // The bytes of the text buffered after the read position, read in when none are: empty only at
  // the end of the text, and never past a 0x1A. Skip(n) moves past n of them. Filters work over
  // these spans in tight loops instead of a call per byte.
  std::string_view Ahead();
  void Skip(size_t n) { pos_ += n; }
  // Up to `max` of the next bytes as they are on disk (line ends and 0x1A included), without
  // copying; empty only at the physical end. The view lasts until the next call on the reader.
  std::string_view TakeRawBytes(size_t max);
  // Offset of the next byte in the file, and a jump back to a remembered one.
  uint64_t Offset() const { return file_offset_ - (len_ - pos_); }
  bool Seek(uint64_t offset);
  // True when a read failed; the stream then counts as ended.
  bool Failed() const { return failed_; }
  int fd() const { return fd_; }

 private:
  bool Fill();

  // Reads into the buffer from the file or from the bytes in memory.
  ssize_t ReadSource(char* into, size_t size);

  int fd_ = -1;
  bool in_memory_ = false;
  std::string memory_;
  uint64_t memory_pos_ = 0;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
  size_t first_end_mark_ = 0;  // the first 0x1A in the buffer, or len_
  uint64_t file_offset_ = 0;  // offset just after the buffered bytes
  bool failed_ = false;
  int error_ = 0;
};

class TextWriter {
 public:
  static constexpr size_t kBufferSize = 256 * 1024;

  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or truncates) a file, or extends it, never through a symbolic link: a link under
  // the name is replaced by a new file. A character device (a terminal, /dev/null) is written as
  // it is; a pipe or a socket is refused (kNotAFile), never waited on. False, with the cause in
  // Error(), when it cannot.
  bool Create(std::string_view name);
  bool Append(std::string_view name);
  // Writes into a sink of the caller's choice (a device, the screen, a pipe).
  void Attach(std::unique_ptr<ByteSink> sink);

  void Write(std::string_view bytes) {
    if (buffered_ && len_ + bytes.size() <= kBufferSize) {
      bytes.copy(buf_.get() + len_, bytes.size());
      len_ += bytes.size();
      return;
    }
    WriteSlow(bytes);
  }
  void Put(char c) {
    if (buffered_ && len_ < kBufferSize) {
      buf_[len_++] = c;
      return;
    }
    WriteSlow(std::string_view(&c, 1));
  }
  void WriteLineEnd() { Write("\r\n"); }

  // Sends buffered bytes on; returns Ok().
  bool Flush();
  // Flushes and closes; returns true only when every byte ever written arrived.
  bool Close();
  bool IsOpen() const { return sink_ != nullptr; }
  bool Ok() const { return error_ == 0; }
  int Error() const { return error_; }
  uint64_t BytesWritten() const { return written_ + len_; }
  // The file descriptor written to, or -1 when the sink is not a plain file descriptor.
  int Descriptor() const;

 private:
  void WriteSlow(std::string_view bytes);

  std::unique_ptr<ByteSink> sink_;
  std::unique_ptr<char[]> buf_;
  size_t len_ = 0;
  uint64_t written_ = 0;
  bool buffered_ = true;
  int error_ = 0;
};

// Opens where a report or printed text goes: "" is the screen, a device name its device (see
// devices.h), anything else a file, created or (with append) extended. Returns 0, or the
// errno-style cause of the failure.
int OpenOutput(TextWriter& writer, std::string_view name, bool append);

// ---- Safe replacement of a file's content ----

// What a target that is a symbolic link gets. The text the user named is rewritten through its
// link, as an editor would; every file the program derives from it or works with replaces a link
// planted under its name, so that the file the link points to is never written.
enum class AtLink { kReplaceLink, kFollowLink };

// Writes a new content beside the target and puts it in place with one rename, so that the
// target is at every instant either wholly old or wholly new. Mode and stamp are carried over.
// The new content is a hidden sibling named after the run (".zorva-PID-XXXXXXXX.new") and locked
// while it is written, so that a later run can tell what a dead run left (see
// RemoveDeadRunLeftovers).
class FileReplacement {
 public:
  ~FileReplacement();
  bool Begin(std::string_view target, AtLink at_link = AtLink::kReplaceLink);
  // The file that Commit replaces: with kFollowLink, the one the link leads to.
  const std::string& Target() const { return target_; }
  TextWriter& Out() { return out_; }
  // Puts the new content in place with the given stamp; false (old content kept) on any failure.
  bool Commit(const FileStamp& stamp);
  // Drops the new content; the target stays as it was.
  void Abandon();
  int Error() const { return error_; }

 private:
  std::string target_;
  std::string temp_;
  TextWriter out_;
  int error_ = 0;
};

// Copies source to destination byte for byte through a new file put in place by rename, with the
// source's stamp. Opens the source first: a source that cannot be read leaves the destination
// untouched. Returns 0, or the errno-style cause of a failure (the destination then stays as it
// was).
int CopyFileKeepTime(std::string_view source, std::string_view destination,
                     AtLink at_link = AtLink::kReplaceLink);

// Creates a work file exclusively (never through a symbolic link), replacing a stale one of the
// same name left by an interrupted run. Returns 0, or the cause (EISDIR when a directory stands
// under the name).
int CreateWorkFile(TextWriter& writer, std::string_view name);

// Gives the file `name` leads to (through symbolic links, relative ones resolved from where each
// link lies) a second name `link_name`. Returns 0 or the cause.
int LinkResolved(std::string_view name, std::string_view link_name);

// Removes, in a directory ("" for the current one), the hidden partial contents and parked old
// contents that runs of the program which are no longer alive left behind; the files of a run
// that is still alive are never touched.
void RemoveDeadRunLeftovers(std::string_view directory);

// True when no process of this number is alive (a run that left its number in a name).
bool ProcessIsGone(long pid);

// Holds an exclusive lock on a directory for as long as it lives, so that one run at a time
// owns what the program keeps there under fixed names.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock() { Release(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  // False when another process holds the lock. A directory that cannot be locked at all (a file
  // system without locks) counts as held by no one.
  bool TryLock(std::string_view directory);
  void Release();

 private:
  int fd_ = -1;
};

// ---- Faults, for tests: make writes fail after a number of bytes, as a full disk does ----

void SetWriteFault(long long fail_after_bytes, int error_code);
void ClearWriteFault();

// ---- Directory search ----

struct DirEntry {
  std::string name;   // as it is on disk
  uint8_t attribute;  // 0x20 writable file, 0x21 not writable, +0x02 hidden (dot), 0x10 directory
};

// Entries matching a pattern with '*' and '?' (case-insensitive; "*.*" matches every name), in
// name order. Each Next() looks at the directory afresh, so an entry created during the run that
// sorts after the last one returned is still visited.
class DirSearch {
 public:
  explicit DirSearch(std::string_view pattern);
  bool Next(DirEntry& entry);

 private:
  std::string directory_;  // on disk, "" for the current directory
  std::string mask_;
  std::string last_;
  bool started_ = false;
};

bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace zorva
