// The polling base: how each form stops and re-arms its timer, and that a
// tick is skipped (never queued) while polling is suspended, while another
// thread holds the link, or while a page is not in front; polls whose reply
// is read when the event loop runs: one out at a time, a tick falling due
// meanwhile taken once, stale values after a failed poll; the windows of
// one link taking it in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "FakeEventLoop.h"
#include "FakePollTimer.h"
#include "LinkFixture.h"
#include "comms/FunctionCode.h"
#include "comms/PollTurns.h"
#include "comms/RtuStatus.h"
#include "comms/TransferGuard.h"
#include "monitor/PollerTimer.h"
#include "monitor/PollingWindow.h"
#include "monitor/RequestPolls.h"

using namespace Korvane32;
using monitortest::FakePollTimer;
using Tick = PollingWindow::TickResult;

namespace {

// A window whose poll is one status request to the simulated RTU.
class Probe : public PollingWindow {
 public:
  Probe(LinkPoller& poller, IPollTimer& timer, Form form)
      : PollingWindow(poller, timer, form == Form::kPage ? kModulePageTimer : kPollTimer, form) {}

  PollJob StartPoll() override {
    ++started;
    PollJob job = RequestPoll(RtuStatusRequest(0, comms.PcAddress()),
                              [this](bool answered, const std::uint8_t*) { shown.push_back(answered); });
    return {std::move(job.steps), [this, show = std::move(job.show)](bool answered) {
              timerRunningDuringPoll = timer.IsRunning();
              show(answered);
              return keepPolling;
            }};
  }
  void Stopped() override { ++stops; }
  bool IsActiveWindow() const override { return active; }
  int Write() {
    return WithTimerStopped([this] {
      timerRunningDuringWrite = timer.IsRunning();
      return 7;
    });
  }

  template <typename Fn>
  void RunModal(Fn&& modal) {
    WithPollingPaused(std::forward<Fn>(modal));
  }

  int started = 0;
  std::vector<bool> shown;
  bool keepPolling = true;
  bool active = true;
  int stops = 0;
  bool timerRunningDuringPoll = false;
  bool timerRunningDuringWrite = true;
};

// A window polling one Local Registers page: the replies of two pages
// differ only in their words.
class PageProbe : public PollingWindow {
 public:
  PageProbe(LinkPoller& poller, IPollTimer& timer, int page)
      : PollingWindow(poller, timer, kPollTimer, Form::kReArmed), page(page) {}

  PollJob StartPoll() override {
    RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), GetDataBlocks::kCode);
    request.Add8(1);
    request.Add8(0);
    request.Add8(static_cast<std::uint32_t>(63 + page));
    return RequestPoll(request, [this](bool answered, const std::uint8_t*) { shown.push_back(answered); });
  }

  int page;
  std::vector<bool> shown;
};

// Another thread's conversation, holding the link until it goes.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(korvaneV2Comms& link)
      : holder([this, &link] {
          auto conversation = link.Conversation();
          held.set_value();
          release.get_future().wait();
        }) {
    held.get_future().wait();
  }
  ~HeldElsewhere() {
    release.set_value();
    holder.join();
  }

 private:
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder;
};

class PollingBase : public testing::Test {
 protected:
  PollingBase() {
    link.link->SetRepeatMs(500);
    EXPECT_EQ(link.link->Open(), 0);  // a poller with a loop opens a closed link away from it, and polls later
  }

  std::size_t Frames() const { return link.sim.Received().size(); }
  // Frames received, once at least `count` are in (a poll's request goes out
  // before the simulated RTU has read it).
  std::size_t FramesOnceIn(std::size_t count) const {
    link.sim.WaitForFrames(count, 10000);
    return Frames();
  }
  // Runs the loop until `window`'s poll out has ended.
  void Finish(const PollingWindow& window) { ASSERT_TRUE(loop.RunUntil([&] { return !window.PollInFlight(); })); }

  commstest::LinkToSimulator link;
  LinkPoller poller{*link.link};  // each poll waits for its reply at once
  // For polls whose reply is read when the test runs the loop.
  commstest::FakeEventLoop loop{link.time};
  LinkPoller loopPoller{*link.link, &loop};
  FakePollTimer timer;
  std::optional<TransferGuard> transfer;  // a transfer on this thread suspends polling
};

}  // namespace

TEST_F(PollingBase, ReArmedFormStopsTheTimerForThePollAndArmsItWithThePeriodReadAtThatMoment) {
  Probe window(poller, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(0);
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(window.shown, std::vector<bool>{true});
  EXPECT_FALSE(window.timerRunningDuringPoll);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);

  link.link->SetRepeatMs(2000);  // a new PC setup takes effect at the next arming
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(timer.starts, (std::vector<int>{0, 500, 2000}));
  EXPECT_EQ(Frames(), 2u);
}

TEST_F(PollingBase, ReArmedFormDoesNotLookAtTheTimerId) {
  Probe window(poller, timer, PollingWindow::Form::kReArmed);
  EXPECT_EQ(window.EvTimer(12345), Tick::kPolled);
}

TEST_F(PollingBase, APollThatGivesUpLeavesTheTimerStopped) {
  Probe window(poller, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(500);
  window.keepPolling = false;
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kStopped);
  EXPECT_FALSE(timer.running);
  EXPECT_EQ(window.stops, 1);
}

TEST_F(PollingBase, NothingIsSentWhileSuspendedAndTheTimerKeepsItsPeriod) {
  Probe window(poller, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(500);
  transfer.emplace(*link.link);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(window.PollOnce(), Tick::kSkipped);
  EXPECT_EQ(window.started, 0);
  EXPECT_EQ(Frames(), 0u);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.starts, (std::vector<int>{500}));

  transfer.reset();
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(PollingBase, ASkippedTickOfATimerStartedAtPeriodZeroSlowsItToThePollPeriod) {
  Probe window(poller, timer, PollingWindow::Form::kReArmed);
  transfer.emplace(*link.link);
  window.StartTimer(0);
  window.EvTimer(kPollTimer);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);
}

TEST_F(PollingBase, ATickWhileAnotherThreadHoldsTheLinkIsSkippedNotQueued) {
  Probe window(poller, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(500);
  std::vector<Tick> heard;
  window.SetPollListener([&](Tick result) { heard.push_back(result); });
  {
    HeldElsewhere other(*link.link);
    EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
    EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  }
  EXPECT_TRUE(window.shown.empty());
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);
  EXPECT_FALSE(window.Stale());
  EXPECT_EQ(heard, (std::vector<Tick>{Tick::kSkipped, Tick::kSkipped}));

  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kPolled);
  EXPECT_EQ(window.shown.size(), 1u);  // the skipped ticks were not made up for
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(PollingBase, PageFormPollsOnItsOwnTimerOnlyInFrontAndLeavesTheTimerRunning) {
  Probe page(poller, timer, PollingWindow::Form::kPage);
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
  Probe page(poller, timer, PollingWindow::Form::kPage);
  page.StartTimer(500);
  link.link->SetRepeatMs(750);
  EXPECT_EQ(page.Write(), 7);
  EXPECT_FALSE(page.timerRunningDuringWrite);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 750);
}

// ---- polls whose reply comes while the loop runs ----

TEST_F(PollingBase, AReArmedPollOutKeepsTheTimerStoppedAndATickMeanwhileFollowsAtOnce) {
  Probe window(loopPoller, timer, PollingWindow::Form::kReArmed);
  std::vector<Tick> heard;
  window.SetPollListener([&](Tick result) { heard.push_back(result); });

  EXPECT_EQ(window.PollOnce(), Tick::kStarted);  // the set-up's poll
  EXPECT_TRUE(window.PollInFlight());
  EXPECT_FALSE(timer.running);
  EXPECT_EQ(FramesOnceIn(1), 1u) << "the request goes out at once";
  window.StartTimer(0);  // the opener's first tick comes while that poll is out
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(timer.period, 500) << "a skipped tick slows the period-0 timer";
  EXPECT_EQ(window.started, 1);

  ASSERT_TRUE(loop.RunUntil([&] { return !heard.empty(); }));  // the first reply is drawn...
  EXPECT_EQ(window.shown, std::vector<bool>{true});
  EXPECT_EQ(heard, std::vector<Tick>{Tick::kPolled});
  EXPECT_EQ(window.started, 2) << "...and the waiting tick polls at once";
  EXPECT_FALSE(timer.running);
  Finish(window);
  EXPECT_EQ(window.started, 2) << "one waiting tick, taken once";
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);
  EXPECT_EQ(Frames(), 2u);
}

// A poll still out when the window runs a modal one ends inside that
// window's loop: it draws, but the window polls again only once the modal
// one is closed.
TEST_F(PollingBase, APollEndingWhileAModalWindowRunsDrawsWithoutPollingAgain) {
  Probe window(loopPoller, timer, PollingWindow::Form::kReArmed);
  std::vector<Tick> heard;
  window.SetPollListener([&](Tick result) { heard.push_back(result); });
  ASSERT_EQ(window.PollOnce(), Tick::kStarted);
  window.StartTimer(0);
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped) << "a tick falls due while the poll is out";

  window.RunModal([&] {
    EXPECT_FALSE(timer.running);
    ASSERT_TRUE(loop.RunUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(window.shown, std::vector<bool>{true});
    EXPECT_FALSE(window.PollInFlight()) << "the tick that fell due waits for the modal window";
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  });
  EXPECT_EQ(window.started, 1);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);

  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kStarted);
  Finish(window);
  EXPECT_EQ(window.shown, (std::vector<bool>{true, true}));
  EXPECT_TRUE(timer.running);
}

TEST_F(PollingBase, APageTimerTickingDuringAPollAddsOnePollAfterIt) {
  Probe page(loopPoller, timer, PollingWindow::Form::kPage);
  page.StartTimer(500);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kStarted);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kSkipped);
  EXPECT_TRUE(timer.running) << "the page form leaves its timer alone";
  ASSERT_TRUE(loop.RunUntil([&] { return page.shown.size() == 1; }));
  EXPECT_TRUE(page.PollInFlight());
  Finish(page);
  EXPECT_EQ(page.started, 2);
  EXPECT_EQ(Frames(), 2u);
  EXPECT_EQ(timer.starts, (std::vector<int>{500}));
}

TEST_F(PollingBase, AFailedPollLeavesTheValuesStaleUntilOneIsAnswered) {
  std::vector<bool> told;
  loopPoller.SetAnswerObserver([&](bool answered) { told.push_back(answered); });
  Probe window(loopPoller, timer, PollingWindow::Form::kReArmed);
  link.link->SetRetries(1);
  link.sim.QueuePlans({rtusim::kSilence, rtusim::kSilence});

  window.EvTimer(kPollTimer);
  Finish(window);
  EXPECT_TRUE(window.Stale());
  EXPECT_EQ(Frames(), 2u) << "the retry went on the loop's timer";
  EXPECT_TRUE(timer.running) << "polling goes on";
  window.EvTimer(kPollTimer);
  Finish(window);
  EXPECT_FALSE(window.Stale());
  EXPECT_EQ(window.shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST_F(PollingBase, APollOfAClosedWindowDrawsNothing) {
  std::vector<bool> told;
  loopPoller.SetAnswerObserver([&](bool answered) { told.push_back(answered); });
  auto window = std::make_unique<Probe>(loopPoller, timer, PollingWindow::Form::kReArmed);
  window->EvTimer(kPollTimer);
  window.reset();
  ASSERT_TRUE(loop.RunUntil([&] { return !loopPoller.PollOut(); }));  // the reply finds the window gone
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(Frames(), 1u);
}

// A conversation that wants the link while a window's poll waits for its
// reply (a transfer's worker, a window's write) ends that poll first: the
// window gets the poll's own answer, told on its thread.
TEST_F(PollingBase, AConversationWhileAPollIsOutTakesTheLinkOnlyOnceThePollsReplyIsIn) {
  Probe window(loopPoller, timer, PollingWindow::Form::kReArmed);
  window.StartTimer(500);
  window.EvTimer(kPollTimer);
  std::thread([&] { TransferGuard taken(*link.link); }).join();
  EXPECT_TRUE(window.shown.empty());
  ASSERT_TRUE(loop.RunPosted());
  EXPECT_EQ(window.shown, std::vector<bool>{true});
  EXPECT_FALSE(window.PollInFlight());
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(PollingBase, AReArmedPollThatGivesUpStopsOnceItsDrawingRuns) {
  Probe window(loopPoller, timer, PollingWindow::Form::kReArmed);
  window.keepPolling = false;
  window.StartTimer(500);
  window.EvTimer(kPollTimer);
  EXPECT_EQ(window.stops, 0);
  Finish(window);
  EXPECT_EQ(window.stops, 1);
  EXPECT_FALSE(timer.running);
}

TEST_F(PollingBase, APollOutWhenTheLinkIsCancelledDrawsAndTellsNothingAndNoPollFollows) {
  std::vector<bool> told;
  loopPoller.SetAnswerObserver([&](bool answered) { told.push_back(answered); });
  Probe window(loopPoller, timer, PollingWindow::Form::kReArmed);
  window.keepPolling = false;  // a window that would give up and say so
  std::vector<Tick> heard;
  window.SetPollListener([&](Tick result) { heard.push_back(result); });
  link.sim.QueuePlans({rtusim::kSilence});
  window.EvTimer(kPollTimer);
  window.StartTimer(0);
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);  // due once the poll is back

  link.link->CancelExchanges();  // the program ends while the poll is out
  Finish(window);
  EXPECT_TRUE(window.shown.empty());
  EXPECT_EQ(window.stops, 0);
  EXPECT_TRUE(told.empty()) << "no RTU failing to answer is told of";
  EXPECT_FALSE(window.Stale());
  EXPECT_EQ(heard, std::vector<Tick>{Tick::kSkipped});
  EXPECT_FALSE(window.PollInFlight()) << "the tick that fell due starts no poll";
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_EQ(Frames(), 1u);
  link.link->ResumeExchanges();
}

// A window whose ticks all find the link taken (a transfer, or another
// thread's conversation) gets no failed poll of its own: its values go
// stale once they are older than three poll periods.
TEST_F(PollingBase, ValuesGoStaleWhenEveryTickIsSkippedForThreePeriods) {
  auto now = std::chrono::steady_clock::time_point{};
  struct Case {
    const char* why;
    PollingWindow::Form form;
    bool suspend;  // a transfer suspends polling; otherwise another thread holds the link
  };
  for (const Case& c : {Case{"link taken", PollingWindow::Form::kReArmed, false},
                        Case{"link taken", PollingWindow::Form::kPage, false},
                        Case{"suspended", PollingWindow::Form::kReArmed, true}}) {
    SCOPED_TRACE(c.why);
    Probe window(poller, timer, c.form);
    window.SetClock([&] { return now; });
    std::vector<Tick> heard;
    window.SetPollListener([&](Tick result) { heard.push_back(result); });
    window.EvTimer(window.TimerId());  // answered
    ASSERT_FALSE(window.Stale());

    const auto skippedTick = [&] {
      if (c.suspend) {
        TransferGuard taken(*link.link);
        window.EvTimer(window.TimerId());
        return;
      }
      HeldElsewhere other(*link.link);
      window.EvTimer(window.TimerId());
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

    window.EvTimer(window.TimerId());  // answered again
    EXPECT_FALSE(window.Stale());
    EXPECT_EQ(window.shown.back(), true);
    timer = FakePollTimer{};
  }
}

TEST_F(PollingBase, APollOutWhenAPageWritesDrawsNothingOfTheModuleBeforeTheWrite) {
  Probe page(loopPoller, timer, PollingWindow::Form::kPage);
  page.StartTimer(500);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kStarted);
  page.Write();
  Finish(page);
  EXPECT_TRUE(page.shown.empty()) << "the reply tells the state before the write";
  EXPECT_TRUE(timer.running) << "the write armed the timer for the next poll";
  page.EvTimer(kModulePageTimer);
  Finish(page);
  EXPECT_EQ(page.shown, std::vector<bool>{true});
}

// ---- windows sharing the link ----

// Equal timers fire together: the windows whose tick finds another's poll
// out wait in line and poll as soon as it ends, in the order they ticked,
// without waiting for a tick of their own.
TEST_F(PollingBase, WindowsWhoseTicksFindAnotherPollOutPollInTurnAsSoonAsItEnds) {
  FakePollTimer firstTimer, secondTimer, pageTimer;
  Probe first(loopPoller, firstTimer, PollingWindow::Form::kReArmed);
  Probe second(loopPoller, secondTimer, PollingWindow::Form::kReArmed);
  Probe page(loopPoller, pageTimer, PollingWindow::Form::kPage);
  std::vector<const PollingWindow*> order;
  for (Probe* window : {&first, &second, &page}) {
    window->SetPollListener([&order, window](Tick) { order.push_back(window); });
    window->SetClock([] { return std::chrono::steady_clock::time_point{}; });  // no time passes
  }
  for (FakePollTimer* t : {&firstTimer, &secondTimer, &pageTimer}) t->Start(500);

  EXPECT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kWaiting);
  EXPECT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting) << "in line once";
  EXPECT_TRUE(second.WaitingForTurn());
  EXPECT_TRUE(secondTimer.running) << "a window in line keeps its timer until its poll goes";
  EXPECT_EQ(FramesOnceIn(1), 1u) << "one poll out at a time";

  ASSERT_TRUE(loop.RunUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<const PollingWindow*>{&first, &page, &second}));
  for (Probe* window : {&first, &second, &page}) EXPECT_EQ(window->shown, std::vector<bool>{true});
  EXPECT_EQ(Frames(), 3u) << "one request each, the late ticks not made up for";
  EXPECT_EQ(secondTimer.starts, (std::vector<int>{500, 500})) << "armed again after its own poll only";
  EXPECT_FALSE(second.WaitingForTurn());
}

// A window waiting in line behind other windows' answered polls does not
// grey, however long the line takes; its own unanswered poll greys it, and
// another window's does not.
TEST_F(PollingBase, AWindowsValuesGoStaleForItsOwnLossesNotForTheLinesPace) {
  auto now = std::chrono::steady_clock::time_point{};
  FakePollTimer firstTimer, secondTimer;
  Probe first(loopPoller, firstTimer, PollingWindow::Form::kReArmed);
  Probe second(loopPoller, secondTimer, PollingWindow::Form::kReArmed);
  std::vector<Tick> heard;
  second.SetPollListener([&](Tick result) { heard.push_back(result); });
  for (Probe* window : {&first, &second}) window->SetClock([&] { return now; });
  const auto wentStale = [&] { return std::count(heard.begin(), heard.end(), Tick::kWentStale); };

  // In line behind the first window's poll for over three periods of 500 ms.
  ASSERT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  ASSERT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting);
  now += std::chrono::milliseconds(1600);
  EXPECT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_FALSE(second.Stale()) << "a slow line is no fault of its own";
  EXPECT_EQ(wentStale(), 0);
  ASSERT_TRUE(loop.RunUntil([&] { return second.shown.size() == 1; }));
  EXPECT_FALSE(second.Stale()) << "its own poll answered";

  // The RTU stops: the first window's poll goes unanswered, then the
  // second's, and the one its tick meanwhile adds.
  link.link->SetRetries(0);
  link.sim.QueuePlans({rtusim::kSilence, rtusim::kSilence, rtusim::kSilence});
  ASSERT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  ASSERT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting);
  now += std::chrono::milliseconds(1000);
  ASSERT_TRUE(loop.RunUntil([&] { return !first.PollInFlight() && second.PollInFlight(); }));
  EXPECT_TRUE(first.Stale());
  second.EvTimer(kPollTimer);
  EXPECT_FALSE(second.Stale()) << "another window's poll unanswered, its own last one answered";
  now += std::chrono::milliseconds(600);
  second.EvTimer(kPollTimer);
  EXPECT_FALSE(second.Stale()) << "its own poll still out";
  ASSERT_TRUE(loop.RunUntil([&] { return second.shown.size() == 3; }));
  EXPECT_TRUE(second.Stale()) << "its own polls unanswered";
  EXPECT_EQ(wentStale(), 0) << "grey from its own poll's end, not from its age";
}

// A window in line behind polls the RTU leaves unanswered greys once its
// values are three periods old: a silent RTU greys every window, not one
// per time-out.
TEST_F(PollingBase, AWindowInLineBehindUnansweredPollsGoesStaleWithTheirAge) {
  auto now = std::chrono::steady_clock::time_point{};
  FakePollTimer firstTimer, secondTimer;
  Probe first(loopPoller, firstTimer, PollingWindow::Form::kReArmed);
  Probe second(loopPoller, secondTimer, PollingWindow::Form::kReArmed);
  for (Probe* window : {&first, &second}) window->SetClock([&] { return now; });
  ASSERT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  ASSERT_TRUE(loop.RunUntil([&] { return first.shown.size() == 1; }));

  link.link->SetRetries(0);
  link.sim.QueuePlans({rtusim::kSilence, rtusim::kSilence});
  ASSERT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  ASSERT_TRUE(loop.RunUntil([&] { return !first.PollInFlight(); }));
  EXPECT_TRUE(first.Stale());
  ASSERT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);  // the RTU is silent still
  now += std::chrono::milliseconds(1600);
  EXPECT_EQ(second.EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_TRUE(second.Stale()) << "three periods without a value, the line held by unanswered polls";
  ASSERT_TRUE(loop.RunUntil([&] { return !first.PollInFlight() && !second.PollInFlight(); }));
}

// The link taken away by a transfer for over three periods greys a window
// whose last value is that old.
TEST_F(PollingBase, AWindowsValuesGoStaleWhenATransferKeepsTheLinkForThreePeriods) {
  auto now = std::chrono::steady_clock::time_point{};
  Probe window(loopPoller, timer, PollingWindow::Form::kReArmed);
  window.SetClock([&] { return now; });
  ASSERT_EQ(window.EvTimer(kPollTimer), Tick::kStarted);
  ASSERT_TRUE(loop.RunUntil([&] { return window.shown.size() == 1; }));
  transfer.emplace(*link.link);
  now += std::chrono::milliseconds(1400);
  EXPECT_EQ(window.EvTimer(kPollTimer), Tick::kSkipped);
  EXPECT_FALSE(window.Stale());
  now += std::chrono::milliseconds(200);
  window.EvTimer(kPollTimer);
  EXPECT_TRUE(window.Stale()) << "no value for three periods, the link taken away";
  transfer.reset();
}

// A window in line that is no longer in front, or that closes, gives its
// turn to the next one; so does one whose turn comes during a transfer.
TEST_F(PollingBase, AWindowThatCannotTakeItsTurnPassesItOn) {
  FakePollTimer otherTimer, pageTimer;
  Probe first(loopPoller, timer, PollingWindow::Form::kReArmed);
  Probe page(loopPoller, pageTimer, PollingWindow::Form::kPage);
  auto closing = std::make_unique<Probe>(loopPoller, otherTimer, PollingWindow::Form::kReArmed);
  Probe last(loopPoller, otherTimer, PollingWindow::Form::kReArmed);

  EXPECT_EQ(first.EvTimer(kPollTimer), Tick::kStarted);
  EXPECT_EQ(page.EvTimer(kModulePageTimer), Tick::kWaiting);
  EXPECT_EQ(closing->EvTimer(kPollTimer), Tick::kWaiting);
  EXPECT_EQ(last.EvTimer(kPollTimer), Tick::kWaiting);
  page.active = false;
  closing.reset();
  Finish(first);
  EXPECT_EQ(page.started, 0);
  EXPECT_EQ(last.started, 1);
  Finish(last);
  EXPECT_FALSE(loopPoller.PollOut());
  EXPECT_EQ(Frames(), 2u);

  // A turn that comes while a transfer has polling suspended sends nothing.
  first.EvTimer(kPollTimer);
  EXPECT_EQ(last.EvTimer(kPollTimer), Tick::kWaiting);
  ASSERT_TRUE(loop.RunUntil([&] { return first.shown.size() == 2; }));
  EXPECT_EQ(last.started, 2);
  transfer.emplace(*link.link);  // ends the poll out first, then holds the link
  ASSERT_TRUE(loop.RunPosted());  // the poller hears of it on its loop
  EXPECT_FALSE(loopPoller.PollOut());
  EXPECT_EQ(last.shown.size(), 2u);
  first.EvTimer(kPollTimer);
  EXPECT_EQ(Frames(), 4u) << "nothing goes out during the transfer";
  transfer.reset();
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
    auto now = std::chrono::steady_clock::time_point{};
    FakePollTimer otherTimer, windowTimer;
    Probe other(loopPoller, otherTimer, PollingWindow::Form::kReArmed);
    Probe window(loopPoller, windowTimer, PollingWindow::Form::kReArmed);
    window.SetClock([&] { return now; });
    if (c.inLineMs >= 0) {
      other.EvTimer(kPollTimer);
      ASSERT_EQ(window.EvTimer(kPollTimer), Tick::kWaiting);
      now += std::chrono::milliseconds(c.inLineMs);
      Finish(other);  // the other window's poll; this one's goes now
    } else {
      ASSERT_EQ(window.EvTimer(kPollTimer), Tick::kStarted);
    }
    ASSERT_TRUE(window.PollInFlight());
    now += std::chrono::milliseconds(c.exchangeMs);
    Finish(window);
    EXPECT_TRUE(windowTimer.running);
    EXPECT_EQ(windowTimer.period, c.period);
  }
}

// Twenty Local Registers windows, more than the message numbers: a poll
// whose turn for a number has not come sends nothing and leaves the window
// as it was, armed for its next tick; every poll that goes is answered, and
// every window shows values; one that polled last is live, one waiting for
// its turn greys once it has waited three periods. Once the RTU stops,
// every window greys: those polling at once, those waiting their turn once
// they have waited three periods.
TEST_F(PollingBase, WindowsBeyondTheMessageNumbersTakeTurnsAndStayLive) {
  constexpr int kWindows = 20;
  auto now = std::chrono::steady_clock::time_point{};
  std::vector<FakePollTimer> timers(kWindows);
  std::vector<std::unique_ptr<PageProbe>> windows;
  poller.SetClock([&] { return now; });
  for (int page = 1; page <= kWindows; ++page) {
    windows.push_back(std::make_unique<PageProbe>(poller, timers[static_cast<std::size_t>(page) - 1], page));
    windows.back()->SetClock([&] { return now; });
  }
  const auto round = [&](std::vector<Tick>& results) {
    for (auto& window : windows) results.push_back(window->EvTimer(kPollTimer));
    now += std::chrono::milliseconds(500);
  };
  std::vector<Tick> results;
  for (int i = 0; i < 100; ++i) round(results);
  EXPECT_GT(std::count(results.begin(), results.end(), Tick::kWaiting), 0);
  EXPECT_EQ(std::count(results.begin(), results.end(), Tick::kWaiting) +
                std::count(results.begin(), results.end(), Tick::kPolled),
            static_cast<long>(results.size()));
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (results[results.size() - windows.size() + i] == Tick::kPolled) {
      EXPECT_FALSE(windows[i]->Stale()) << "page " << windows[i]->page;
    }
    EXPECT_FALSE(windows[i]->shown.empty()) << "page " << windows[i]->page;
    EXPECT_EQ(std::count(windows[i]->shown.begin(), windows[i]->shown.end(), false), 0) << "page " << windows[i]->page;
    EXPECT_TRUE(timers[i].running) << "page " << windows[i]->page;
  }

  link.link->SetRetries(0);
  link.link->SetReplyTimeoutMs(5);
  link.sim.QueuePlans(std::vector<rtusim::Plan>(4000, rtusim::kSilence));
  const auto allStale = [&] {
    return std::all_of(windows.begin(), windows.end(), [](const auto& window) { return window->Stale(); });
  };
  std::vector<Tick> silent;
  round(silent);
  const auto polling = std::count_if(windows.begin(), windows.end(), [](const auto& w) { return w->Stale(); });
  EXPECT_GE(polling, UnansweredRequests::kMostHeldByKind - PollTurns::MostResting(static_cast<int>(windows.size())))
      << "those polling at once";
  // Those waiting, once they have waited longer than their turn takes.
  const auto waits = windows.front()->StaleAge() / std::chrono::milliseconds(500) + 1;
  for (long i = 0; i < waits && !allStale(); ++i) round(silent);
  for (const auto& window : windows) EXPECT_TRUE(window->Stale()) << "page " << window->page;
}

// Sixteen Local Registers windows on a line too slow for their periods:
// each poll takes 700 ms, so a round of the line is many periods long. A
// window sitting out a turn never shows values live that are older than
// three periods or a round of the line, whichever is longer: it greys when
// it finds its turn has not come. Every window waits out a turn and greys.
TEST_F(PollingBase, OnASlowLineAWindowSittingOutATurnGreysBeforeItsValuesOutliveARound) {
  constexpr int kWindows = 16;
  constexpr auto kExchange = std::chrono::milliseconds(700);
  const auto period = std::chrono::milliseconds(500);
  auto now = std::chrono::steady_clock::time_point{};
  std::vector<FakePollTimer> timers(kWindows);
  std::vector<std::unique_ptr<PageProbe>> windows;
  poller.SetClock([&] { return now; });
  for (int page = 1; page <= kWindows; ++page) {
    windows.push_back(std::make_unique<PageProbe>(poller, timers[static_cast<std::size_t>(page) - 1], page));
    windows.back()->SetClock([&] { return now; });
  }
  std::vector<std::optional<std::chrono::steady_clock::time_point>> lastValue(kWindows);
  std::vector<bool> greyedWaiting(kWindows, false);
  std::chrono::milliseconds lastRound{0};
  std::chrono::milliseconds oldestLiveOver{-1000000};
  for (int round = 0; round < 60; ++round) {
    const auto roundStart = now;
    std::chrono::milliseconds oldestLive{0};
    for (std::size_t i = 0; i < windows.size(); ++i) {
      PageProbe& window = *windows[i];
      const std::size_t before = window.shown.size();
      const Tick result = window.EvTimer(kPollTimer);
      if (window.shown.size() > before && window.shown.back()) lastValue[i] = now;
      if (result == Tick::kWaiting && window.Stale()) greyedWaiting[i] = true;
      now += result == Tick::kPolled ? kExchange : std::chrono::milliseconds(5);
      // Every window's values as shown now.
      for (std::size_t j = 0; j < windows.size(); ++j)
        if (lastValue[j] && !windows[j]->Stale())
          oldestLive = std::max(oldestLive, std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastValue[j]));
    }
    // A round of the line: this one, or the one before where that was longer.
    const auto thisRound = std::chrono::duration_cast<std::chrono::milliseconds>(now - roundStart);
    if (round > 2) oldestLiveOver = std::max(oldestLiveOver, oldestLive - std::max({3 * period, lastRound, thisRound}));
    lastRound = thisRound;
  }
  EXPECT_GT(lastRound, 6 * period) << "a line too slow for the windows' periods";
  EXPECT_LE(oldestLiveOver, std::chrono::milliseconds(0)) << "a value shown live past its bound";
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_TRUE(greyedWaiting[i]) << "page " << windows[i]->page << " never shown grey sitting out a turn";
    EXPECT_TRUE(lastValue[i].has_value()) << "page " << windows[i]->page;
  }
}

// ---- windows on the poller's schedule ----

namespace {

// A window with its timer in the poller's schedule, as the program makes it.
struct ScheduledProbe {
  ScheduledProbe(LinkPoller& poller, PollingWindow::Form form)
      : timer(poller, form == PollingWindow::Form::kPage ? kModulePageTimer : kPollTimer,
              [this](int id) { window.EvTimer(id); }),
        window(poller, timer, form) {}

  PollerTimer timer;
  Probe window;
};

// Windows whose timers the loop's poller keeps, on the link's simulated time.
class ScheduledWindows : public PollingBase {
 protected:
  ScheduledWindows() { loopPoller.SetClock([this] { return link.time.Now(); }); }

  std::unique_ptr<ScheduledProbe> Open(PollingWindow::Form form) {
    auto probe = std::make_unique<ScheduledProbe>(loopPoller, form);
    probe->window.SetClock([this] { return link.time.Now(); });
    return probe;
  }
  // Runs the loop through everything due within `elapsed`, then lets the
  // rest of it pass.
  bool RunFor(std::chrono::milliseconds elapsed) {
    const auto until = link.time.Now() + elapsed;
    if (!loop.RunUntil([&] { return !loopPoller.PollOut() && (!loop.TimerSet() || loop.TimerAt() > until); }))
      return false;
    link.time.Pass(std::chrono::duration_cast<std::chrono::milliseconds>(until - link.time.Now()));
    return true;
  }
};

}  // namespace

// Windows due while another's poll is out poll in the order they fell due:
// one that waited is not overtaken by one that fell due after it, however
// often that one ticks meanwhile.
TEST_F(ScheduledWindows, AWindowThatFellDueEarlierPollsFirst) {
  auto slow = Open(PollingWindow::Form::kReArmed);
  auto page = Open(PollingWindow::Form::kPage);
  auto first = Open(PollingWindow::Form::kReArmed);
  std::vector<const PollingWindow*> order;
  for (ScheduledProbe* probe : {slow.get(), page.get(), first.get()})
    probe->window.SetPollListener([&order, probe](Tick) { order.push_back(&probe->window); });
  link.link->SetRetries(0);
  link.sim.QueuePlans({rtusim::kSilence});
  ASSERT_EQ(slow->window.EvTimer(kPollTimer), Tick::kStarted);  // the RTU keeps it for its whole time-out
  page->window.StartTimer(50);  // in the schedule first; due after the other, and again twice meanwhile
  first->window.StartTimer(40);
  ASSERT_TRUE(loop.RunUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<const PollingWindow*>{&slow->window, &first->window, &page->window}));
  EXPECT_GE(page->timer.Ticks(), 2);
  EXPECT_EQ(page->window.started, 1) << "its ticks while it waited count once";
  EXPECT_EQ(Frames(), 3u);
}

// Windows of different periods poll at their own due times from the one
// timer; a window closed is polled no more.
TEST_F(ScheduledWindows, WindowsPollAtTheirPeriodsAndAClosedOneNoMore) {
  auto fast = Open(PollingWindow::Form::kPage);
  auto slow = Open(PollingWindow::Form::kPage);
  fast->window.StartTimer(200);
  slow->window.StartTimer(500);
  ASSERT_TRUE(RunFor(std::chrono::milliseconds(1050)));
  EXPECT_EQ(fast->window.started, 5);
  EXPECT_EQ(slow->window.started, 2);
  slow.reset();
  ASSERT_TRUE(RunFor(std::chrono::milliseconds(1000)));
  EXPECT_EQ(fast->window.started, 10);
  EXPECT_EQ(Frames(), 12u);
  fast.reset();
  EXPECT_FALSE(loop.TimerSet()) << "no window, nothing waited for";
}

// While a transfer suspends polling the windows' ticks send nothing and
// their values go stale after three periods; once it ends they poll again
// at their next tick. A page not in front does not poll until it is.
TEST_F(ScheduledWindows, ASuspendedLinkSkipsAndGreysAndAPageNotInFrontDoesNotPoll) {
  auto window = Open(PollingWindow::Form::kReArmed);
  auto page = Open(PollingWindow::Form::kPage);
  page->window.active = false;
  window->window.StartTimer(0);
  page->window.StartTimer(500);
  ASSERT_TRUE(loop.RunUntil([&] { return window->window.shown.size() == 1; }));
  transfer.emplace(*link.link);
  const std::size_t before = Frames();
  ASSERT_TRUE(RunFor(std::chrono::milliseconds(1400)));
  EXPECT_FALSE(window->window.Stale());
  ASSERT_TRUE(RunFor(std::chrono::milliseconds(700)));  // its tick at 2000 ms finds it
  EXPECT_TRUE(window->window.Stale()) << "three periods without a value, polling suspended";
  EXPECT_EQ(Frames(), before);
  transfer.reset();
  ASSERT_TRUE(loop.RunUntil([&] { return window->window.shown.size() == 2; }));
  EXPECT_FALSE(window->window.Stale());
  EXPECT_EQ(page->window.started, 0) << "not in front";
  EXPECT_TRUE(page->timer.IsRunning());
  page->window.active = true;
  ASSERT_TRUE(loop.RunUntil([&] { return page->window.shown.size() == 1; }));
}
