#pragma once
// The GUI thread's event loop as platform::EventLoop: a socket notifier on
// the descriptor watched, one precise single-shot timer, and posts to the
// GUI thread.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/EventLoop.h"

namespace platform::gui {

class QtEventLoop final : public QObject, public EventLoop {
 public:
  QtEventLoop();

  void WatchReadable(int fd, std::function<void()> ready) override;
  void Unwatch() override;
  void SetTimer(TimePoint when, std::function<void()> due) override;
  void CancelTimer() override;
  void Post(std::function<void()> work) override;

 private:
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void()> onReadable;
  QTimer timer;
  std::function<void()> onDue;
};

}  // namespace platform::gui
