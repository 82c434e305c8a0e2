// The program's poll runner: a turn's exchanges run one after another on a
// poll thread, and their drawings come back to the GUI thread in order,
// together unless the turn has run for a while; a drawing that waits (a
// message box) keeps none of the others waiting; what an exchange hands the
// GUI thread that can wait a frame comes with the drawings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestApp.h"
#include "monitor/gui/ThreadPollRunner.h"
#include "platform/gui/RideAlong.h"

using namespace Korvane32;
using namespace std::chrono_literals;

namespace {

struct Record {
  std::vector<int> drawn;  // GUI thread only
  std::atomic<int> drawnCount{0};
  std::vector<std::thread::id> exchangeThreads;  // written by the turn's one thread
};

// A turn of `count` polls whose exchanges note, each, how many drawings the
// GUI thread had run when the exchange started.
std::vector<PollHalves> Turn(Record& record, int count, std::vector<int>& drawnBeforeExchange) {
  drawnBeforeExchange.assign(static_cast<std::size_t>(count), -1);
  std::vector<PollHalves> polls;
  for (int i = 0; i < count; ++i)
    polls.push_back({[&record, &drawnBeforeExchange, i] {
                       drawnBeforeExchange[static_cast<std::size_t>(i)] = record.drawnCount.load();
                       record.exchangeThreads.push_back(std::this_thread::get_id());
                     },
                     [&record, i] {
                       record.drawn.push_back(i);
                       ++record.drawnCount;
                     }});
  return polls;
}

// Counts the calls posted to the application object (besides the runner's own).
struct PostsToTheApplication : QObject {
  PostsToTheApplication() { qApp->installEventFilter(this); }
  ~PostsToTheApplication() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::MetaCall) ++count;
    return false;
  }
  int count = 0;
};

}  // namespace

TEST(ThreadPollRunner, ATurnsExchangesRunInOrderOnOneThreadAndItsDrawingsComeBackTogetherInOrder) {
  guitest::App();
  ThreadPollRunner runner(std::chrono::hours(1));
  Record record;
  std::vector<int> drawnBefore;
  runner.RunInTurn(Turn(record, 3, drawnBefore));
  ASSERT_TRUE(guitest::WaitFor([&] { return record.drawn.size() == 3; }));
  EXPECT_EQ(record.drawn, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(drawnBefore, (std::vector<int>{0, 0, 0})) << "no drawing before the turn is back";
  ASSERT_EQ(record.exchangeThreads.size(), 3u);
  EXPECT_NE(record.exchangeThreads[0], std::this_thread::get_id());
  EXPECT_EQ(record.exchangeThreads[0], record.exchangeThreads[2]);
}

TEST(ThreadPollRunner, ATurnThatHasRunAWhileHandsBackTheDrawingsThatAreReady) {
  guitest::App();
  ThreadPollRunner runner(0ms);  // every exchange counts as slow
  Record record;
  std::vector<int> drawnBefore;
  std::vector<PollHalves> turn = Turn(record, 2, drawnBefore);
  // The second exchange waits until the first poll is drawn (it would wait
  // for ever if the drawings came back only with the whole turn).
  turn[1].exchange = [&, exchange = std::move(turn[1].exchange)] {
    const auto bound = std::chrono::steady_clock::now() + 10s;
    while (record.drawnCount.load() == 0 && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    exchange();
  };
  runner.RunInTurn(std::move(turn));
  ASSERT_TRUE(guitest::WaitFor([&] { return record.drawn.size() == 2; }, 15000));
  EXPECT_EQ(drawnBefore, (std::vector<int>{0, 1}));
}

TEST(ThreadPollRunner, ADrawingThatWaitsKeepsNoneOfTheOthersWaiting) {
  guitest::App();
  ThreadPollRunner runner(std::chrono::hours(1));
  Record record;
  std::vector<int> drawnBefore;
  std::vector<PollHalves> turn = Turn(record, 2, drawnBefore);
  bool secondDrawnWhileFirstWaited = false;
  // The first drawing waits in an event loop of its own, as a message box
  // does, until the second poll is drawn.
  turn[0].done = [&, done = std::move(turn[0].done)] {
    done();
    QEventLoop box;
    QTimer bound;
    QObject::connect(&bound, &QTimer::timeout, &box, &QEventLoop::quit);
    bound.start(10000);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &box, [&] {
      if (record.drawn.size() == 2) {
        secondDrawnWhileFirstWaited = true;
        box.quit();
      }
    });
    check.start(1);
    box.exec();
  };
  runner.RunInTurn(std::move(turn));
  ASSERT_TRUE(guitest::WaitFor([&] { return record.drawn.size() == 2; }, 15000));
  EXPECT_TRUE(secondDrawnWhileFirstWaited);
  EXPECT_EQ(record.drawn, (std::vector<int>{0, 1}));
}

TEST(ThreadPollRunner, WhatAnExchangeHandsTheGuiThreadComesWithTheDrawings) {
  guitest::App();
  ThreadPollRunner runner(std::chrono::hours(1));
  QObject context;
  std::vector<std::string> order;  // GUI thread only
  std::vector<PollHalves> turn;
  turn.push_back({[&] { platform::gui::RideAlong::Ride(&context, [&] { order.push_back("picture"); }); },
                  [&] { order.push_back("drawing"); }});
  PostsToTheApplication posts;
  runner.RunInTurn(std::move(turn));
  ASSERT_TRUE(guitest::WaitFor([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"picture", "drawing"}));
  EXPECT_EQ(posts.count, 0) << "the picture woke the GUI thread on its own";
}

// A runner that goes before its last turn is drawn (the turn's hand-back
// goes with it) leaves the GUI thread expecting nothing: what rides later
// comes with the next hand-back, not with a wake of its own.
TEST(ThreadPollRunner, ARunnerGoneBeforeItsTurnIsDrawnLeavesNothingExpected) {
  guitest::App();
  {
    ThreadPollRunner gone(std::chrono::hours(1));
    std::atomic<bool> exchanged{false};
    std::vector<PollHalves> turn;
    turn.push_back({[&] { exchanged = true; }, [] {}});
    gone.RunInTurn(std::move(turn));
    const auto bound = std::chrono::steady_clock::now() + 10s;
    while (!exchanged && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  }
  QObject context;
  bool first = false, second = false;
  std::thread([&] { platform::gui::RideAlong::Ride(&context, [&] { first = true; }); }).join();
  ASSERT_TRUE(guitest::WaitFor([&] { return first; }));  // a frame has passed
  PostsToTheApplication posts;
  platform::gui::RideAlong::Expect();
  std::thread([&] { platform::gui::RideAlong::Ride(&context, [&] { second = true; }); }).join();
  platform::gui::RideAlong::Arrived(true);
  EXPECT_TRUE(second);
  QCoreApplication::processEvents();
  EXPECT_EQ(posts.count, 0) << "it woke the GUI thread on its own";
}
