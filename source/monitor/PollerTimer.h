#pragma once
// A live window's timer kept by the link's poller: the poller holds every
// live window's due time and ticks them from one timer of its event loop
// (LinkPoller::Timer), handing each tick, with the timer's id, to the
// window's polling logic.
#include <chrono>
#include <functional>
#include <utility>

#include "comms/LinkPoller.h"
#include "monitor/PollTimer.h"

namespace Korvane32 {

class PollerTimer final : public IPollTimer {
 public:
  // `onTick` receives the timer id on each tick.
  PollerTimer(LinkPoller& poller, int timerId, std::function<void(int)> onTick)
      : timer(poller, [this, timerId, onTick = std::move(onTick)] {
          ++ticks;
          onTick(timerId);
        }) {}

  void Start(int periodMs) override { timer.Start(std::chrono::milliseconds(periodMs)); }
  void Kill() override { timer.Kill(); }
  bool IsRunning() const override { return timer.Running(); }
  int PeriodMs() const override { return static_cast<int>(timer.Period().count()); }
  // When it next ticks (while running).
  LinkPoller::Time Due() const { return timer.Due(); }
  // Ticks so far, for a caller that waits for ticks rather than for a time.
  int Ticks() const { return ticks; }

 private:
  int ticks = 0;
  LinkPoller::Timer timer;
};

}  // namespace Korvane32
