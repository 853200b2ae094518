// Work done on a thread of its own beside the program's: a backup being copied, the second half of
// a rewrite, the parts of a long text read to learn its form.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zorva {

class SideWork {
 public:
  // Starts `work` with every signal blocked: each signal reaches the program's thread, whose waits
  // it interrupts and whose flags it sets.
  explicit SideWork(std::function<void()> work);
  // Joins the work when it goes, however the program's thread leaves it.
  ~SideWork() = default;
  SideWork(const SideWork&) = delete;
  SideWork& operator=(const SideWork&) = delete;

  // Waits for the work to end, calling `while_waiting` about every twentieth of a second meanwhile
  // (NoteWork, so that the screen and the keys stay alive while the program waits; an interrupt
  // then ends the wait by its exception).
  void Wait(const std::function<void()>& while_waiting);

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool finished_ = false;  // under `mutex_`
  std::jthread thread_;    // last, so that it is joined before the rest goes
};

}  // namespace zorva
