// The GUI thread's event loop as the poller waits on it: word when a
// descriptor is readable (and none once it is unwatched or read empty), a
// timer that keeps its time and can be replaced or cancelled, and work
// posted from another thread run on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "GuiTestApp.h"
#include "platform/gui/QtEventLoop.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Serves the GUI thread's events until `condition` holds (false after a generous bound).
template <typename Condition>
bool WaitFor(Condition condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Serves the GUI thread's events for `ms` (to show that nothing comes).
void Serve(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class QtEventLoopTest : public testing::Test {
 protected:
  QtEventLoopTest() {
    guitest::App();
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  }
  ~QtEventLoopTest() override {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  void Write() { ASSERT_EQ(::write(ends[1], "x", 1), 1); }
  void Drain() {
    char byte;
    while (::recv(ends[0], &byte, 1, MSG_DONTWAIT) == 1) {
    }
  }

  int ends[2] = {-1, -1};
  platform::gui::QtEventLoop loop;
};

TEST_F(QtEventLoopTest, AWatchedDescriptorIsHeardWhenReadableAndNotOnceUnwatched) {
  int heard = 0;
  loop.WatchReadable(ends[0], [&] {
    ++heard;
    Drain();
  });
  Serve(20);
  EXPECT_EQ(heard, 0) << "nothing to read yet";
  Write();
  ASSERT_TRUE(WaitFor([&] { return heard == 1; }));

  loop.Unwatch();
  Write();
  Serve(50);
  EXPECT_EQ(heard, 1);
  loop.WatchReadable(ends[0], [&] {
    ++heard;
    Drain();
  });
  EXPECT_TRUE(WaitFor([&] { return heard == 2; })) << "watched again, the byte waiting is heard";
}

TEST_F(QtEventLoopTest, TheTimerComesAtItsTimeAndASecondOneReplacesIt) {
  int first = 0;
  Clock::time_point second{};
  loop.SetTimer(Clock::now() + 20ms, [&] { ++first; });
  const Clock::time_point due = Clock::now() + 60ms;
  loop.SetTimer(due, [&] { second = Clock::now(); });
  ASSERT_TRUE(WaitFor([&] { return second != Clock::time_point{}; }));
  EXPECT_EQ(first, 0);
  EXPECT_GE(second, due) << "never before its time";

  int cancelled = 0;
  loop.SetTimer(Clock::now() + 10ms, [&] { ++cancelled; });
  loop.CancelTimer();
  Serve(40);
  EXPECT_EQ(cancelled, 0);
}

TEST_F(QtEventLoopTest, WorkPostedFromAnotherThreadRunsOnTheGuiThread) {
  QThread* ranOn = nullptr;
  std::thread([&] { loop.Post([&] { ranOn = QThread::currentThread(); }); }).join();
  ASSERT_TRUE(WaitFor([&] { return ranOn != nullptr; }));
  EXPECT_EQ(ranOn, qApp->thread());
}

}  // namespace
