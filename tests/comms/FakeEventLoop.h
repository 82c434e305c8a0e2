#pragma once
// An event loop that a test runs by hand, one event at a time, waiting on
// the link's time: with the simulated link time a reply deadline passes
// when the simulated RTU has done with a request, never because the machine
// was slow.
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "comms/LinkTime.h"
#include "platform/EventLoop.h"

namespace commstest {

class FakeEventLoop : public platform::EventLoop {
 public:
  explicit FakeEventLoop(Korvane32::LinkTime& time) : time(time) {}

  void WatchReadable(int fd, std::function<void()> ready) override {
    watched = fd;
    onReadable = std::move(ready);
  }
  void Unwatch() override { watched = -1; }
  void SetTimer(TimePoint when, std::function<void()> due) override {
    timerAt = when;
    onDue = std::move(due);
  }
  void CancelTimer() override { onDue = nullptr; }
  void Post(std::function<void()> work) override {
    std::lock_guard lock(mutex);
    posted.push_back(std::move(work));
    postedChanged.notify_all();
  }

  bool Watching() const { return watched >= 0; }
  bool TimerSet() const { return static_cast<bool>(onDue); }
  TimePoint TimerAt() const { return timerAt; }

  // Runs the next event: posted work first, then a timer already due (as a
  // real loop does, so that a line that is always readable does not starve
  // it), then the watched descriptor once readable, else the timer once
  // due. False when nothing is waited for.
  bool RunOne() {
    if (std::function<void()> work = TakePosted()) {
      work();
      return true;
    }
    if (onDue && time.Now() >= timerAt) {
      std::exchange(onDue, nullptr)();
      return true;
    }
    if (watched < 0 && !onDue) return false;
    const auto until = onDue ? timerAt : time.Now() + std::chrono::seconds(30);
    if (watched >= 0) {
      if (time.WaitForFd(watched, POLLIN, until, -1) > 0) {
        const auto ready = onReadable;
        ready();
        return true;
      }
    } else {
      time.SleepUntil(until, -1);
    }
    if (onDue && time.Now() >= timerAt) std::exchange(onDue, nullptr)();
    return true;
  }
  // Runs events until `done` holds; false when the loop ran out of events
  // (or out of a generous bound) first.
  bool RunUntil(const std::function<bool()>& done, int most = 1000) {
    for (int i = 0; i < most && !done(); ++i)
      if (!RunOne()) return done();
    return done();
  }
  // Waits up to `limit` for work posted from another thread, and runs it.
  bool RunPosted(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex);
      if (!postedChanged.wait_for(lock, limit, [this] { return !posted.empty(); })) return false;
      work = std::move(posted.front());
      posted.pop_front();
    }
    work();
    return true;
  }

 private:
  std::function<void()> TakePosted() {
    std::lock_guard lock(mutex);
    if (posted.empty()) return {};
    std::function<void()> work = std::move(posted.front());
    posted.pop_front();
    return work;
  }

  Korvane32::LinkTime& time;
  int watched = -1;
  std::function<void()> onReadable;
  TimePoint timerAt{};
  std::function<void()> onDue;
  std::mutex mutex;
  std::condition_variable postedChanged;
  std::deque<std::function<void()>> posted;
};

}  // namespace commstest
