#pragma once
// Holds a transfer's worker at each of its points (a wait, a progress
// report, a block taken in) until the windows' thread has ticked once, so
// that the ticks certainly fall inside the transfer.
#include <condition_variable>
#include <functional>
#include <mutex>

namespace monitortest {

class TickPoints {
 public:
  // The worker.
  void Reached() {
    std::unique_lock lock(mutex);
    atPoint = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !atPoint; });
  }
  void Done() {
    std::lock_guard lock(mutex);
    done = true;
    changed.notify_all();
  }
  // The windows' thread: runs `tick` at each point until the worker is done.
  void TickDuringEach(const std::function<void()>& tick) {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return atPoint || done; });
      if (!atPoint) return;
      lock.unlock();
      tick();
      lock.lock();
      atPoint = false;
      changed.notify_all();
    }
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool atPoint = false;
  bool done = false;
};

}  // namespace monitortest
