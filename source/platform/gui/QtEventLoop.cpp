#include "platform/gui/QtEventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <utility>

namespace platform::gui {

QtEventLoop::QtEventLoop() {
  timer.setSingleShot(true);
  // A deadline is kept to the millisecond, never brought forward to share a wake.
  timer.setTimerType(Qt::PreciseTimer);
  connect(&timer, &QTimer::timeout, this, [this] {
    if (onDue) onDue();
  });
}

void QtEventLoop::WatchReadable(int fd, std::function<void()> ready) {
  onReadable = std::move(ready);
  if (!notifier || notifier->socket() != fd) {
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
      if (onReadable) onReadable();
    });
  }
  notifier->setEnabled(true);
}

void QtEventLoop::Unwatch() {
  if (notifier) notifier->setEnabled(false);
}

void QtEventLoop::SetTimer(TimePoint when, std::function<void()> due) {
  onDue = std::move(due);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  timer.start(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 24 * 3600 * 1000)));
}

void QtEventLoop::CancelTimer() { timer.stop(); }

void QtEventLoop::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

}  // namespace platform::gui
