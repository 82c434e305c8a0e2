// A window's exchange away from the GUI thread: the GUI thread goes on with
// its events while the exchange waits, the exchange runs on another thread,
// and a window closed meanwhile is hidden at once but deleted only once the
// code that waited can no longer touch it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <future>
#include <thread>

#include "platform/ExchangeAway.h"
#include "platform/gui/ThreadExchangeRunner.h"
#include "GuiTestApp.h"

namespace {

class ExchangeAway : public testing::Test {
 protected:
  ExchangeAway() { guitest::App(); }
  platform::gui::ThreadExchangeRunner runner;
  platform::ScopedExchangeRunner installed{runner};
};

TEST_F(ExchangeAway, TheGuiThreadServesItsEventsUntilTheExchangeEnds) {
  // The "reply" comes only when an event has been served on the GUI
  // thread: an exchange that blocked the GUI thread would never end.
  std::promise<void> reply;
  std::thread::id exchangeThread;
  bool awayDuringEvent = false;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        awayDuringEvent = platform::Away();
        reply.set_value();
      },
      Qt::QueuedConnection);
  const int answer = platform::RunAwayFor([&] {
    exchangeThread = std::this_thread::get_id();
    reply.get_future().wait();
    return 42;
  });
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(awayDuringEvent);
  EXPECT_FALSE(platform::Away());
  EXPECT_NE(exchangeThread, std::this_thread::get_id());
}

TEST_F(ExchangeAway, AWindowClosedDuringTheWaitIsHiddenAndDeletedAfterIt) {
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  QPointer<QWidget> watched(window);
  std::promise<void> closed;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        window->close();
        closed.set_value();
      },
      Qt::QueuedConnection);
  bool aliveAfterWait = false;
  bool hiddenAfterWait = false;
  platform::RunAway([&] { closed.get_future().wait(); });
  // Still in the code that waited (a page's command): the window is there.
  aliveAfterWait = !watched.isNull();
  hiddenAfterWait = aliveAfterWait && !watched->isVisible();
  EXPECT_TRUE(aliveAfterWait);
  EXPECT_TRUE(hiddenAfterWait);
  // Back in the loop the command came from, it goes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(ExchangeAway, AnExchangeStartedOffTheGuiThreadRunsThere) {
  std::thread::id ran;
  std::thread worker([&] { platform::RunAway([&] { ran = std::this_thread::get_id(); }); });
  const auto workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(ran, workerId);
}

}  // namespace
