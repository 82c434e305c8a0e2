// The polling base: how each form stops and re-arms its timer, and that a
// tick is skipped (never queued) while polling is suspended, while another
// thread holds the link, or while a page is not in front.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "FakePollTimer.h"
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
  PollingBase() { link.link->repeatMs = 500; }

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

  link.link->repeatMs = 2000;  // a new PC setup takes effect at the next arming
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
  link.link->repeatMs = 750;
  EXPECT_EQ(page.Write(), 7);
  EXPECT_FALSE(page.timerRunningDuringWrite);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 750);
}
