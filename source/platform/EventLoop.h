#pragma once
// What code outside gui/ needs of the GUI thread's event loop to wait without
// blocking it: word when a descriptor has something to read, word when a
// time has come, and a way to hand the loop's thread work from another
// thread. The GUI implements it on its own loop (gui/QtEventLoop); tests
// drive one of their own. One watch and one timer at a time.
#include <chrono>
#include <functional>

namespace platform {

class EventLoop {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~EventLoop() = default;
  // `ready` runs on the loop's thread whenever `fd` is readable, until
  // Unwatch or another watch.
  virtual void WatchReadable(int fd, std::function<void()> ready) = 0;
  virtual void Unwatch() = 0;
  // `due` runs once on the loop's thread at `when` (or at once when it has
  // passed); a timer set again replaces it.
  virtual void SetTimer(TimePoint when, std::function<void()> due) = 0;
  virtual void CancelTimer() = 0;
  // Any thread: `work` runs on the loop's thread soon.
  virtual void Post(std::function<void()> work) = 0;
};

}  // namespace platform
