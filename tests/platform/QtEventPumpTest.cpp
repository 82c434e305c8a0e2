// The Qt event pump of transfers: the GUI thread's timers and repaints run
// between blocks, and the wait cursor goes however the transfer ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <stdexcept>
#include <thread>

#include "platform/EventPump.h"
#include "platform/gui/QtEventPump.h"
#include "GuiTestApp.h"

namespace {

using guitest::App;

TEST(QtEventPump, GuiThreadsTimersRunBetweenBlocksAWorkersCallLeavesThem) {
  App();
  platform::gui::ScopedQtEventPump pump;
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  std::thread worker([] { platform::DispatchPendingMessages(); });
  worker.join();
  EXPECT_FALSE(timerRan);
  platform::DispatchPendingMessages();
  EXPECT_TRUE(timerRan);
}

TEST(QtEventPump, WaitCursorGoesOnEveryWayOut) {
  App();
  platform::gui::ScopedQtEventPump pump;
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    const platform::WaitCursor wait;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  try {
    const platform::WaitCursor wait;
    throw std::runtime_error("transfer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
