/*
 * Forwards each timeout to the callback with the fixed timer id, counting the tick before the
 * callback runs.
 */
#include "monitor/gui/QtPollTimer.h"

#include <algorithm>

QtPollTimer::QtPollTimer(QObject* owner, int timerId, std::function<void(int)> onTick) : QObject(owner) {
  connect(&timer, &QTimer::timeout, this, [this, timerId, onTick = std::move(onTick)] {
    ++ticks;
    onTick(timerId);
  });
}

// A negative period becomes 0, which fires on each pass of the event loop.
void QtPollTimer::Start(int periodMs) { timer.start(std::max(periodMs, 0)); }
