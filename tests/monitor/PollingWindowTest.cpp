// The polling base: how each form stops and re-arms its timer, and that a
// tick is skipped (never queued) while polling is suspended, while another
// thread holds the link, or while a page is not in front; polls whose
// exchange runs away from the window's thread: one out at a time, a tick
// falling due meanwhile taken once, stale values after a failed poll; the
// windows of one link taking it in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "FakePollTimer.h"
#include "HeldPollRunner.h"
#include "LinkFixture.h"
#include "comms/TransferGuard.h"
#include "monitor/PollingWindow.h"

using namespace Korvane32;
using monitortest::FakePollTimer;
using Tick = PollingWindow::TickResult;

namespace {

// A window whose poll is one status request to the simulated RTU.
class StatusProbe : public PollingWindow {
 public:
  StatusProbe(korvaneV2Comms& comms, IPollTimer& timer, Form form)
      : PollingWindow(comms, timer, form == Form::kPage ? kModulePageTimer : kPollTimer, form) {}

  bool Poll() override {
    ++polls;
    timerRunningDuringPoll = timer.IsRunning();
    std::uint8_t reply[256] = {};
    answered = comms.RequestRtuStatus(0, reply);
    return keepPolling;
  }
  bool IsActiveWindow() const override { return active; }
  int Write() {
    return WithTimerStopped([this] {
      timerRunningDuringWrite = timer.IsRunning();
      return 7;
    });
  }

  int polls = 0;
  bool answered = false;
  bool keepPolling = true;
  bool active = true;
  bool timerRunningDuringPoll = false;
  bool timerRunningDuringWrite = true;
};

class PollingBase : public testing::Test {
 protected:
  PollingBase() { link.link->SetRepeatMs(500); }

  std::size_t Frames() const { return link.sim.Received().size(); }

  commstest::LinkToSimulator link;
  FakePollTimer timer;
  std::optional<TransferGuard> transfer;  // a transfer on this thread suspends polling
};

}  // namespace

TEST_F(PollingBase, ReArmedFormStopsTheTimerForThePollAndArmsItWithThePeriodReadAtThatMoment) {
  StatusProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(0);
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_TRUE(window.answered);
  EXPECT_FALSE(window.timerRunningDuringPoll);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);

  link.link->SetRepeatMs(2000);  // a new PC setup takes effect at the next arming
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(timer.starts, (std::vector<int>{0, 500, 2000}));
  EXPECT_EQ(Frames(), 2u);
}

TEST_F(PollingBase, ReArmedFormDoesNotLookAtTheTimerId) {
  StatusProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  EXPECT_EQ(window.EvTimer(12345), Tick::kPolled);
}

TEST_F(PollingBase, APollThatGivesUpLeavesTheTimerStopped) {
  StatusProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(500);
  window.keepPolling = false;
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kStopped);
  EXPECT_FALSE(timer.running);
}

TEST_F(PollingBase, NothingIsSentWhileSuspendedAndTheTimerKeepsItsPeriod) {
  StatusProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(500);
  transfer.emplace(*link.link);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(window.PollOnce(), Tick::kSkipped);
  EXPECT_EQ(window.polls, 0);
  EXPECT_EQ(Frames(), 0u);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.starts, (std::vector<int>{500}));

  transfer.reset();
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(PollingBase, ASkippedTickOfATimerStartedAtPeriodZeroSlowsItToThePollPeriod) {
  StatusProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  transfer.emplace(*link.link);
  window.StartTimer(0);
  window.EvTimer(kPollTimer);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);
}

TEST_F(PollingBase, ATickWhileAnotherThreadHoldsTheLinkIsSkippedNotQueued) {
  StatusProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(500);
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  std::thread transfer([&] {
    auto conversation = link.link->Conversation();
    std::unique_lock lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return held; });
  }
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(window.polls, 0);
  EXPECT_TRUE(timer.running);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  transfer.join();

  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(window.polls, 1);  // the skipped ticks were not made up for
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(PollingBase, PageFormPollsOnItsOwnTimerOnlyInFrontAndLeavesTheTimerRunning) {
  StatusProbe page(*link.link, timer, PollingWindow::Form::kPage);
  page.StartTimer(500);
  EXPECT_EQ(page.EvTimer(kPollTimer), Tick::kSkipped);  // not its timer
  page.active = false;
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kSkipped);
  EXPECT_EQ(Frames(), 0u);

  page.active = true;  // brought to the front: polls at the next tick
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kPolled);
  EXPECT_TRUE(page.timerRunningDuringPoll);
  EXPECT_EQ(timer.kills, 0);
  EXPECT_EQ(timer.starts, (std::vector<int>{500}));

  transfer.emplace(*link.link);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kSkipped);
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(PollingBase, PageWritesRunWithTheTimerStoppedAndArmItAgain) {
  StatusProbe page(*link.link, timer, PollingWindow::Form::kPage);
  page.StartTimer(500);
  link.link->SetRepeatMs(750);
  EXPECT_EQ(page.Write(), 7);
  EXPECT_FALSE(page.timerRunningDuringWrite);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 750);
}

// ---- polls off the window's thread ----

namespace {

// A window whose poll is a status request in two halves: the exchange on
// the poll thread, the drawing on the window's.
class SplitProbe : public PollingWindow {
 public:
  SplitProbe(korvaneV2Comms& comms, IPollTimer& timer, Form form)
      : PollingWindow(comms, timer, form == Form::kPage ? kModulePageTimer : kPollTimer, form) {}

  PollJob StartPoll() override {
    ++started;
    return {[link = &comms] {
              std::uint8_t reply[256] = {};
              return link->RequestRtuStatus(0, reply);
            },
            [this](bool answered) {
              shown.push_back(answered);
              return keepPolling;
            }};
  }
  void Stopped() override { ++stops; }
  bool IsActiveWindow() const override { return active; }
  void Write() {
    WithTimerStopped([] {});
  }

  int started = 0;
  std::vector<bool> shown;
  bool keepPolling = true;
  bool active = true;
  int stops = 0;
};

}  // namespace

TEST_F(PollingBase, AReArmedPollOutKeepsTheTimerStoppedAndATickMeanwhileFollowsAtOnce) {
  monitortest::HeldPollRunner runner;
  SplitProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  std::vector<Tick> heard;
  window.SetPollListener([&](Tick result) { heard.push_back(result); });

  EXPECT_EQ(window.PollOnce(), Tick::kStarted);  // the set-up's poll
  EXPECT_TRUE(window.PollInFlight());
  EXPECT_FALSE(timer.running);
  window.StartTimer(0);  // the opener's first tick comes while that poll is out
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(timer.period, 500) << "a skipped tick slows the period-0 timer";
  EXPECT_EQ(window.started, 1);

  runner.Finish();  // the first reply is drawn, and the waiting tick polls at once
  EXPECT_EQ(window.shown, std::vector<bool>{true});
  EXPECT_EQ(heard, std::vector<Tick>{Tick::kPolled});
  EXPECT_EQ(window.started, 2);
  EXPECT_FALSE(timer.running);
  runner.Finish();
  EXPECT_EQ(window.started, 2) << "one waiting tick, taken once";
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);
  EXPECT_EQ(Frames(), 2u);
}

TEST_F(PollingBase, APageTimerTickingDuringAPollAddsOnePollAfterIt) {
  monitortest::HeldPollRunner runner;
  SplitProbe page(*link.link, timer, PollingWindow::Form::kPage);
  page.StartTimer(500);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kStarted);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kSkipped);
  EXPECT_TRUE(timer.running) << "the page form leaves its timer alone";
  EXPECT_EQ(runner.Held(), 1u);
  runner.Finish();
  EXPECT_EQ(runner.Held(), 1u);
  runner.Finish();
  EXPECT_EQ(runner.Held(), 0u);
  EXPECT_EQ(Frames(), 2u);
  EXPECT_EQ(timer.starts, (std::vector<int>{500}));
}

TEST_F(PollingBase, AFailedPollLeavesTheValuesStaleUntilOneIsAnswered) {
  monitortest::HeldPollRunner runner;
  std::vector<bool> told;
  SetPollAnswerObserver([&](bool answered) { told.push_back(answered); });
  SplitProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  link.sim.QueuePlans({rtusim::kSilence});
  link.link->SetReplyTimeoutMs(50);

  window.EvTimer(kPollTimer);
  runner.Finish();
  EXPECT_TRUE(window.Stale());
  EXPECT_TRUE(timer.running) << "polling goes on";
  // The answered poll ends with its reply: a short time-out would only make
  // a busy machine's late reply count as none.
  link.link->SetReplyTimeoutMs(10000);
  window.EvTimer(kPollTimer);
  runner.Finish();
  EXPECT_FALSE(window.Stale());
  EXPECT_EQ(window.shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
  SetPollAnswerObserver({});
}

TEST_F(PollingBase, APollOfAClosedWindowDrawsNothing) {
  monitortest::HeldPollRunner runner;
  auto window = std::make_unique<SplitProbe>(*link.link, timer, PollingWindow::Form::kReArmed);
  window->EvTimer(kPollTimer);
  runner.Exchange();
  window.reset();
  runner.Deliver();  // finds the window gone
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(PollingBase, AnExchangeThatFindsTheLinkTakenSendsNothingAndTheTimerGoesOn) {
  monitortest::HeldPollRunner runner;
  SplitProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  std::vector<Tick> heard;
  window.SetPollListener([&](Tick result) { heard.push_back(result); });
  window.EvTimer(kPollTimer);
  {
    TransferGuard taken(*link.link);  // a transfer began between the tick and the exchange
    runner.Finish();
  }
  EXPECT_EQ(Frames(), 0u);
  EXPECT_TRUE(window.shown.empty());
  EXPECT_EQ(heard, std::vector<Tick>{Tick::kSkipped});
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);
  EXPECT_FALSE(window.Stale());
}

TEST_F(PollingBase, AReArmedPollThatGivesUpStopsOnceItsDrawingRuns) {
  monitortest::HeldPollRunner runner;
  SplitProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  window.keepPolling = false;
  window.StartTimer(500);
  window.EvTimer(kPollTimer);
  runner.Finish();
  EXPECT_EQ(window.stops, 1);
  EXPECT_FALSE(timer.running);
}

TEST_F(PollingBase, APollOutWhenTheLinkIsCancelledDrawsAndTellsNothingAndNoPollFollows) {
  monitortest::HeldPollRunner runner;
  std::vector<bool> told;
  SetPollAnswerObserver([&](bool answered) { told.push_back(answered); });
  SplitProbe window(*link.link, timer, PollingWindow::Form::kReArmed);
  window.keepPolling = false;  // a window that would give up and say so
  std::vector<Tick> heard;
  window.SetPollListener([&](Tick result) { heard.push_back(result); });
  window.EvTimer(kPollTimer);
  window.StartTimer(0);
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);  // due once the poll is back

  link.link->CancelExchanges();  // the program ends while the poll is out
  runner.Finish();
  EXPECT_TRUE(window.shown.empty());
  EXPECT_EQ(window.stops, 0);
  EXPECT_TRUE(told.empty()) << "no RTU failing to answer is told of";
  EXPECT_FALSE(window.Stale());
  EXPECT_EQ(heard, std::vector<Tick>{Tick::kSkipped});
  EXPECT_EQ(runner.Held(), 0u) << "the tick that fell due starts no poll";
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(runner.Held(), 0u);
  EXPECT_EQ(Frames(), 0u);
  link.link->ResumeExchanges();
  SetPollAnswerObserver({});
}

// A window whose ticks all find the link taken (other windows' polls waiting
// out a silent RTU, or a transfer) gets no failed poll of its own: its
// values go stale once they are older than three poll periods.
TEST_F(PollingBase, ValuesGoStaleWhenEveryTickIsSkippedForThreePeriods) {
  monitortest::HeldPollRunner runner;
  auto now = std::chrono::steady_clock::time_point{};
  struct Case {
    const char* why;
    PollingWindow::Form form;
    bool suspend;  // a transfer suspends polling; otherwise the link is taken when the exchange runs
  };
  for (const Case& c : {Case{"link taken", PollingWindow::Form::kReArmed, false},
                        Case{"link taken", PollingWindow::Form::kPage, false},
                        Case{"suspended", PollingWindow::Form::kReArmed, true}}) {
    SCOPED_TRACE(c.why);
    SplitProbe window(*link.link, timer, c.form);
    window.SetClock([&] { return now; });
    std::vector<Tick> heard;
    window.SetPollListener([&](Tick result) { heard.push_back(result); });
    window.EvTimer(window.TimerId());
    runner.Finish();  // answered
    ASSERT_FALSE(window.Stale());

    const auto skippedTick = [&] {
      if (c.suspend) {
        TransferGuard taken(*link.link);
        window.EvTimer(window.TimerId());
        return;
      }
      window.EvTimer(window.TimerId());
      TransferGuard taken(*link.link);
      runner.Finish();
    };
    now += std::chrono::milliseconds(1500);  // three periods of 500 ms: not yet older
    skippedTick();
    EXPECT_FALSE(window.Stale());
    now += std::chrono::milliseconds(1);
    skippedTick();
    EXPECT_TRUE(window.Stale());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), Tick::kWentStale), 1) << "the window hears it once, to grey its values";
    skippedTick();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), Tick::kWentStale), 1);

    window.EvTimer(window.TimerId());
    runner.Finish();  // answered again
    EXPECT_FALSE(window.Stale());
    EXPECT_EQ(window.shown.back(), true);
    timer = FakePollTimer{};
  }
}

TEST_F(PollingBase, APollOutWhenAPageWritesDrawsNothingOfTheModuleBeforeTheWrite) {
  monitortest::HeldPollRunner runner;
  SplitProbe page(*link.link, timer, PollingWindow::Form::kPage);
  page.StartTimer(500);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kStarted);
  page.Write();
  runner.Finish();
  EXPECT_TRUE(page.shown.empty()) << "the reply tells the state before the write";
  EXPECT_TRUE(timer.running) << "the write armed the timer for the next poll";
  page.EvTimer(kModulePageTimer);
  runner.Finish();
  EXPECT_EQ(page.shown, std::vector<bool>{true});
}

// ---- windows sharing the link ----

namespace {

// Runs each poll's exchange on a thread of its own, as the program's runner
// does, and hands its drawing back to the test's thread, which runs it in
// RunNextDrawing().
class ThreadedRunner : public IPollRunner {
 public:
  ThreadedRunner() : installed(*this) {}
  ~ThreadedRunner() override {
    for (std::thread& thread : threads) thread.join();
  }

  void Run(std::function<void()> exchange, std::function<void()> done) override {
    threads.emplace_back([this, exchange = std::move(exchange), done = std::move(done)]() mutable {
      exchange();
      std::lock_guard lock(mutex);
      drawings.push_back(std::move(done));
      drawingReady.notify_all();
    });
  }
  // False when no exchange ends within the bound (a poll that never went out).
  bool RunNextDrawing() {
    std::unique_lock lock(mutex);
    if (!drawingReady.wait_for(lock, std::chrono::seconds(10), [this] { return !drawings.empty(); })) return false;
    std::function<void()> done = std::move(drawings.front());
    drawings.erase(drawings.begin());
    lock.unlock();
    done();
    return true;
  }

 private:
  std::mutex mutex;
  std::condition_variable drawingReady;
  std::vector<std::function<void()>> drawings;
  std::vector<std::thread> threads;
  ScopedPollRunner installed;
};

// A status poll whose exchange, with the link held, first waits for the
// test to open its gate: another window's poll is out for as long as the
// test wants.
class GatedProbe : public SplitProbe {
 public:
  using SplitProbe::SplitProbe;

  PollJob StartPoll() override {
    PollJob job = SplitProbe::StartPoll();
    return {[this, exchange = std::move(job.exchange)] {
              {
                std::unique_lock lock(mutex);
                inside = true;
                changed.notify_all();
                changed.wait(lock, [this] { return open; });
              }
              return exchange();
            },
            std::move(job.show)};
  }
  void WaitUntilInside() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return inside; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool inside = false;
  bool open = false;
};

}  // namespace

// Equal timers fire together: the windows whose tick finds another's poll
// out wait in line and poll as soon as it ends, in the order they ticked,
// without waiting for a tick of their own.
TEST_F(PollingBase, WindowsWhoseTicksFindAnotherPollOutPollInTurnAsSoonAsItEnds) {
  ThreadedRunner runner;
  FakePollTimer firstTimer, secondTimer, pageTimer;
  GatedProbe first(*link.link, firstTimer, PollingWindow::Form::kReArmed);
  SplitProbe second(*link.link, secondTimer, PollingWindow::Form::kReArmed);
  SplitProbe page(*link.link, pageTimer, PollingWindow::Form::kPage);
  std::vector<const PollingWindow*> order;
  for (SplitProbe* window : {static_cast<SplitProbe*>(&first), &second, &page}) {
    window->SetPollListener([&order, window](Tick) { order.push_back(window); });
    window->SetClock([] { return std::chrono::steady_clock::time_point{}; });  // no time passes
  }
  for (FakePollTimer* timer : {&firstTimer, &secondTimer, &pageTimer}) timer->Start(500);

  EXPECT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  first.WaitUntilInside();  // its exchange holds the link
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kWaiting);
  EXPECT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting) << "in line once";
  EXPECT_TRUE(second.WaitingForTurn());
  EXPECT_TRUE(secondTimer.running) << "a window in line keeps its timer until its poll goes";
  first.Open();

  for (int drawing = 0; drawing < 3; ++drawing) ASSERT_TRUE(runner.RunNextDrawing()) << "drawing " << drawing;
  EXPECT_EQ(order, (std::vector<const PollingWindow*>{&first, &page, &second}));
  for (SplitProbe* window : {static_cast<SplitProbe*>(&first), &second, &page})
    EXPECT_EQ(window->shown, std::vector<bool>{true});
  EXPECT_EQ(Frames(), 3u) << "one request each, the late ticks not made up for";
  EXPECT_EQ(secondTimer.starts, (std::vector<int>{500, 500})) << "armed again after its own poll only";
  EXPECT_FALSE(second.WaitingForTurn());
}

// A window in line that is no longer in front, or that closes, gives its
// turn to the next one.
TEST_F(PollingBase, AWindowThatCannotTakeItsTurnPassesItOn) {
  monitortest::HeldPollRunner runner;
  FakePollTimer otherTimer, pageTimer;
  SplitProbe first(*link.link, timer, PollingWindow::Form::kReArmed);
  SplitProbe page(*link.link, pageTimer, PollingWindow::Form::kPage);
  auto closing = std::make_unique<SplitProbe>(*link.link, otherTimer, PollingWindow::Form::kReArmed);
  SplitProbe last(*link.link, otherTimer, PollingWindow::Form::kReArmed);

  EXPECT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kWaiting);
  EXPECT_EQ(closing->EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_EQ(last.EvTimer(kPollTimer), Tick::kWaiting);
  page.active = false;
  closing.reset();
  runner.Finish();
  EXPECT_EQ(page.started, 0);
  EXPECT_EQ(last.started, 1);
  runner.Finish();
  EXPECT_EQ(runner.Held(), 0u);
  EXPECT_EQ(Frames(), 2u);
}

// A re-armed window's next tick: a period after its poll ended when it went
// at once (a slow RTU stretches the interval), a period after the tick it
// waited in line with when it had to wait for other windows' polls.
TEST_F(PollingBase, AReArmedPollThatWaitedInLineKeepsThePeriodOfTheTickItWaitedWith) {
  struct Case {
    const char* why;
    int inLineMs;    // -1: the window's tick found the link free
    int exchangeMs;  // how long its own exchange took
    int period;
  };
  for (const Case& c : {Case{"alone, a slow exchange", -1, 300, 500}, Case{"waited, then a short exchange", 200, 100, 200},
                        Case{"waited a whole round", 400, 300, 0}}) {
    SCOPED_TRACE(c.why);
    monitortest::HeldPollRunner runner;
    auto now = std::chrono::steady_clock::time_point{};
    FakePollTimer otherTimer, windowTimer;
    SplitProbe other(*link.link, otherTimer, PollingWindow::Form::kReArmed);
    SplitProbe window(*link.link, windowTimer, PollingWindow::Form::kReArmed);
    window.SetClock([&] { return now; });
    if (c.inLineMs >= 0) {
      other.EvTimer(kPollTimer);
      ASSERT_EQ(window.EvTimer(kPollTimer), Tick::kWaiting);
      now += std::chrono::milliseconds(c.inLineMs);
      runner.Finish();  // the other window's poll; this one's goes now
    } else {
      ASSERT_EQ(window.EvTimer(kPollTimer), Tick::kStarted);
    }
    now += std::chrono::milliseconds(c.exchangeMs);
    runner.Finish();
    EXPECT_TRUE(windowTimer.running);
    EXPECT_EQ(windowTimer.period, c.period);
  }
}

namespace {

// A runner that gathers turns as the program's does: a window whose poll
// could go at once waits for the round of events to end (RunSoon()), and
// each turn's exchanges and drawings run when the test says (RunTurn()).
class GatheringRunner : public IPollRunner {
 public:
  GatheringRunner() : installed(*this) {}

  void Run(std::function<void()> exchange, std::function<void()> done) override {
    std::vector<PollHalves> one;
    one.push_back({std::move(exchange), std::move(done)});
    RunInTurn(std::move(one));
  }
  void RunInTurn(std::vector<PollHalves> polls) override { turns.push_back(std::move(polls)); }
  void Soon(std::function<void()> work) override { soon.push_back(std::move(work)); }
  bool GathersTurns() const override { return true; }

  void RunSoon() {
    std::vector<std::function<void()>> now = std::move(soon);
    soon.clear();
    for (auto& work : now) work();
  }
  // The oldest turn: every exchange, then every drawing.
  void RunTurn() {
    std::vector<PollHalves> turn = std::move(turns.front());
    turns.erase(turns.begin());
    for (PollHalves& poll : turn) poll.exchange();
    for (PollHalves& poll : turn) poll.done();
  }

  std::vector<std::vector<PollHalves>> turns;
  std::vector<std::function<void()>> soon;

 private:
  ScopedPollRunner installed;
};

}  // namespace

// Ticks that fall due in one round of events go out as one turn once the
// round is over, in the order they ticked; a tick while that turn is out
// goes with the next turn. A window that found the link free keeps the
// re-armed form's interval (a period after its poll ended); one that waited
// behind others keeps the period of the tick it waited with.
TEST_F(PollingBase, TicksOfOneRoundOfEventsGoOutAsOneTurn) {
  GatheringRunner runner;
  auto now = std::chrono::steady_clock::time_point{};
  FakePollTimer firstTimer, secondTimer, pageTimer, lateTimer;
  SplitProbe first(*link.link, firstTimer, PollingWindow::Form::kReArmed);
  SplitProbe second(*link.link, secondTimer, PollingWindow::Form::kReArmed);
  SplitProbe page(*link.link, pageTimer, PollingWindow::Form::kPage);
  SplitProbe late(*link.link, lateTimer, PollingWindow::Form::kReArmed);
  for (SplitProbe* window : {&first, &second, &page, &late}) window->SetClock([&] { return now; });

  EXPECT_EQ(first.EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kWaiting);
  EXPECT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_EQ(Frames(), 0u) << "nothing goes out before the round of events ends";
  ASSERT_EQ(runner.soon.size(), 1u) << "one serve asked for the round";

  runner.RunSoon();
  ASSERT_EQ(runner.turns.size(), 1u);
  EXPECT_EQ(runner.turns[0].size(), 3u) << "one turn for the three windows";
  EXPECT_EQ(late.EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_TRUE(runner.soon.empty()) << "a turn is out: the line waits for it";

  now += std::chrono::milliseconds(100);
  runner.RunTurn();
  for (SplitProbe* window : {&first, &second, &page}) EXPECT_EQ(window->shown, std::vector<bool>{true});
  EXPECT_EQ(Frames(), 3u);
  EXPECT_EQ(firstTimer.period, 500) << "it found the link free: a period after its poll";
  EXPECT_EQ(secondTimer.period, 400) << "it waited behind the first: a period after its tick";

  ASSERT_EQ(runner.turns.size(), 1u) << "the late tick goes as the next turn, at once";
  EXPECT_EQ(runner.turns[0].size(), 1u);
  runner.RunTurn();
  EXPECT_EQ(late.shown, std::vector<bool>{true});
  EXPECT_EQ(Frames(), 4u);
}

// A window that closes, or a transfer that starts, before the round's turn
// is served sends nothing; the turns themselves may go with the link's last
// window before the serve comes.
TEST_F(PollingBase, WhatChangesBeforeTheRoundIsServedIsHeeded) {
  GatheringRunner runner;
  FakePollTimer closingTimer, keptTimer;
  auto closing = std::make_unique<SplitProbe>(*link.link, closingTimer, PollingWindow::Form::kReArmed);
  auto kept = std::make_unique<SplitProbe>(*link.link, keptTimer, PollingWindow::Form::kReArmed);
  closing->EvTimer(kPollTimer);
  kept->EvTimer(kPollTimer);
  closing.reset();
  runner.RunSoon();
  ASSERT_EQ(runner.turns.size(), 1u);
  EXPECT_EQ(runner.turns[0].size(), 1u) << "only the window still open";
  runner.RunTurn();
  EXPECT_EQ(kept->shown, std::vector<bool>{true});

  kept->EvTimer(kPollTimer);
  transfer.emplace(*link.link);
  runner.RunSoon();
  EXPECT_TRUE(runner.turns.empty()) << "nothing goes out during a transfer";
  transfer.reset();

  kept->EvTimer(kPollTimer);
  kept.reset();  // the link's last window: its turns go
  runner.RunSoon();
  EXPECT_TRUE(runner.turns.empty());
  EXPECT_EQ(Frames(), 1u);
}
