// A copy that goes on behind the program: a backup of a large text takes as long as reading it,
// and the first operation on the text need not wait for it to begin its own pass.
//
// At most one copy is under way at a time, and nothing sees it half made: the program writes no
// file, puts none in place and reads none that the copy is to replace (OpenToRead) before the copy
// is in place; each of those first waits for it (FinishCopyUnderWay). Reading any other file, the copy's source
// among them, goes on meanwhile. A copy that fails says so (its `on_failure`) at the first of those
// waits, on the program's own thread.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace zorva {

// What a copy running behind the program tells (how far it has got) and is told (to stop: the
// program is being interrupted).
struct CopyProgress {
  std::atomic<uint64_t> done{0};
  std::atomic<bool> stop{false};
};

// Runs `work` on a thread of its own, after any copy already under way has finished. `work` copies
// `total` bytes and puts them in place under `destination` (a path on the host), and returns 0 or
// the errno-style cause of its failure; it must not touch the screen, the keys or any state of the
// program's thread. `on_failure` runs on the program's thread, with the cause, when a wait finds
// that `work` failed.
void StartCopyUnderWay(const std::string& destination, uint64_t total, std::function<int(CopyProgress&)> work,
                       std::function<void(int)> on_failure);

// Waits for the copy under way, if any, keeping the screen and the keys alive meanwhile (an
// interrupt stops the copy and ends the program as it would any work). Returns 0, or the cause of
// the copy's failure, after its `on_failure` has run. Called on the copy's own thread, returns 0.
int FinishCopyUnderWay();

// The program ends: a copy still under way is finished, even when an interrupt ends the program
// (what was begun before the interrupt ends whole; the interrupt stops only a wait for the copy
// itself). Nothing is told.
void EndCopyUnderWay();

// Opens the file at `path` (a path on the host) for reading, as every reader of a whole file does:
// a regular file only, and never what a copy under way is to replace (its destination by name, or
// the file that held that name when the copy began, under whatever name it is read): that copy is
// waited for first. Returns the descriptor (`st` its fstat), or -1 with the cause in `error`
// (errno-style, EISDIR or kNotAFile).
int OpenToRead(const std::string& path, struct stat& st, int& error);

}  // namespace zorva
