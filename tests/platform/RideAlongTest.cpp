// Work a worker hands to the GUI thread that can wait a frame: it comes with
// the post the GUI thread expects, or a frame later when none comes, and
// never runs for an object that is gone.
#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <thread>

#include "GuiTestApp.h"
#include "platform/gui/RideAlong.h"

using platform::gui::RideAlong;

namespace {

struct Ran {
  int count = 0;
  bool onGuiThread = true;
};

// From a worker thread, as the link's observers are called.
void RideFromAWorker(QObject* context, Ran& ran) {
  const std::thread::id gui = std::this_thread::get_id();
  std::thread([&, context, gui] {
    RideAlong::Ride(context, [&ran, gui] {
      ++ran.count;
      ran.onGuiThread = ran.onGuiThread && std::this_thread::get_id() == gui;
    });
  }).join();
}

}  // namespace

TEST(RideAlong, WithNoPostExpectedTheWorkRunsOnTheGuiThreadOnItsOwn) {
  guitest::App();
  QObject context;
  Ran ran;
  RideFromAWorker(&context, ran);
  ASSERT_TRUE(guitest::WaitFor([&] { return ran.count == 1; }));
  EXPECT_TRUE(ran.onGuiThread);
}

TEST(RideAlong, TheExpectedPostBringsTheWorkWithIt) {
  guitest::App();
  QObject context;
  Ran ran;
  RideAlong::Expect();
  RideFromAWorker(&context, ran);
  EXPECT_EQ(ran.count, 0);
  RideAlong::Arrived(true);
  EXPECT_EQ(ran.count, 1);
}

TEST(RideAlong, AnExpectedPostLaterThanAFrameKeepsNothingWaiting) {
  guitest::App();
  QObject context;
  Ran first, second;
  RideAlong::Expect();
  RideFromAWorker(&context, first);
  ASSERT_TRUE(guitest::WaitFor([&] { return first.count == 1; }));
  // Still late: what rides meanwhile goes on its own.
  RideFromAWorker(&context, second);
  ASSERT_TRUE(guitest::WaitFor([&] { return second.count == 1; }));
  RideAlong::Arrived(true);
  EXPECT_EQ(first.count + second.count, 2);
}

TEST(RideAlong, WorkForAnObjectGoneMeanwhileIsDropped) {
  guitest::App();
  auto context = std::make_unique<QObject>();
  Ran ran;
  RideAlong::Expect();
  RideFromAWorker(context.get(), ran);
  context.reset();
  RideAlong::Arrived(true);
  EXPECT_EQ(ran.count, 0);
}
