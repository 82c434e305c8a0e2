#pragma once
// A live window's timer: a QTimer of the window that hands each tick, with
// the timer's id, to the window's polling logic.
#include <QObject>
#include <QTimer>
#include <functional>

#include "monitor/PollTimer.h"

class QtPollTimer final : public QObject, public Korvane32::IPollTimer {
  Q_OBJECT
 public:
  // `onTick` receives the timer id on each tick.
  QtPollTimer(QObject* owner, int timerId, std::function<void(int)> onTick);

  void Start(int periodMs) override;
  void Kill() override { timer.stop(); }
  bool IsRunning() const override { return timer.isActive(); }
  int PeriodMs() const override { return timer.interval(); }
  // Ticks so far, for a caller that waits for ticks rather than for a time.
  int Ticks() const { return ticks; }

 private:
  QTimer timer;
  int ticks = 0;
};
