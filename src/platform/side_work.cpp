/*
 * Runs a function on its own thread and lets the program's thread wait for it while still doing
 * periodic work.
 */
#include "platform/side_work.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <utility>

namespace zorva {

SideWork::SideWork(std::function<void()> work) {
  sigset_t all, kept;
  sigfillset(&all);
  // A new thread inherits its creator's signal mask, so signals are blocked before it starts and
  // the old mask is restored after.
  pthread_sigmask(SIG_SETMASK, &all, &kept);
  thread_ = std::jthread([this, work = std::move(work)] {
    work();
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    ended_.notify_all();
  });
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
}

void SideWork::Wait(const std::function<void()>& while_waiting) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (ended_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; })) break;
    }
    while_waiting();
  }
  thread_.join();
}

}  // namespace zorva
