#include "platform/gui/ThreadExchangeRunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/gui/GuiThread.h"

namespace platform::gui {

void HideAllWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
}

namespace {

struct Wait {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

}  // namespace

void ThreadExchangeRunner::RunAway(const std::function<void()>& exchange) {
  auto* app = QCoreApplication::instance();
  if (!app || !OnGuiThread()) {
    exchange();
    return;
  }
  if (depth++ == 0) app->installEventFilter(this);

  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  auto wait = std::make_shared<Wait>();
  std::thread worker([this, &exchange, wait, waiting] {
    exchange();
    {
      std::lock_guard lock(wait->mutex);
      wait->done = true;
    }
    wait->ended.notify_all();
    // The loop may have ended already (the application quits): the pointer
    // is looked at on the GUI thread.
    QMetaObject::invokeMethod(
        this,
        [waiting] {
          if (waiting) waiting->quit();
        },
        Qt::QueuedConnection);
  });
  loop.exec();
  {
    // Only when the application quits does the loop end first: its windows
    // leave the screen while the exchange gives up.
    std::unique_lock lock(wait->mutex);
    if (!wait->done) HideAllWindows();
    wait->ended.wait(lock, [&] { return wait->done; });
  }
  worker.join();

  if (--depth > 0) return;
  app->removeEventFilter(this);
  // The windows closed meanwhile go now that no code of theirs waits; the
  // deletion is handled by the loop the outermost wait was started from.
  for (const QPointer<QObject>& held : std::exchange(heldDeletes, {}))
    if (held) QCoreApplication::postEvent(held.data(), new QDeferredDeleteEvent);
}

bool ThreadExchangeRunner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::DeferredDelete || depth == 0) return false;
  heldDeletes.emplace_back(watched);
  return true;
}

}  // namespace platform::gui
