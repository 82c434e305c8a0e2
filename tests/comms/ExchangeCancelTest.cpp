// The end of the program cancels the link's exchanges: the one waiting on a
// silent RTU ends at once as a cancellation (no retry sent, no time-out run
// out), those queued behind it or started later send nothing, and what the
// link would otherwise ask the user after a failure is not asked.
#include <gtest/gtest.h>

#include <future>

#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::Road;
using rtusim::Step;

namespace {

const rtusim::Plan kHeldAnswer{{Step::kHold}};

class CancelledLink : public ::testing::TestWithParam<Road>, public LinkToSimulator {
 protected:
  CancelledLink() : LinkToSimulator(GetParam()) {
    link->SetRetries(2);
    link->ResetStatistics();
  }
  ~CancelledLink() override { sim.Release(); }

  // A status exchange with buffers of its own, so that several threads may ask at once.
  bool OwnStatus() {
    std::uint8_t request[8] = {0, 8, 254, 0, 0, 34};
    std::uint8_t reply[kMaxFrameSize] = {};
    return link->ConverseWait(request, 6, reply, 0);
  }
  std::future<bool> StatusAway() {
    return std::async(std::launch::async, [this] { return OwnStatus(); });
  }
  bool ShownAfterwards(int picture) {
    for (int state : pictures.States())
      if (state == picture) return true;
    return false;
  }

  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
};

INSTANTIATE_TEST_SUITE_P(Roads, CancelledLink, ::testing::Values(Road::kTcp, Road::kSerial), commstest::RoadName);

}  // namespace

TEST_P(CancelledLink, TheExchangeWaitingOnASilentRtuEndsAsCancelledBeforeItsTimeOut) {
  sim.QueuePlans({kHeldAnswer});  // the RTU keeps its answer until the test is over
  const Deadline start = time.Now();
  auto exchange = StatusAway();
  ASSERT_TRUE(sim.WaitForFrames(1, 10000));  // sent: the exchange now waits for the answer

  link->CancelExchanges();
  EXPECT_FALSE(exchange.get());
  EXPECT_EQ(link->LastResult(), kResultCancelled);
  // Ended by the cancel, not by a deadline: the link's time never reached
  // the first attempt's, and the two retries never went out.
  EXPECT_LT(time.Now(), start + std::chrono::milliseconds(kReplyTimeoutMs));
  EXPECT_EQ(FramesReceived().size(), 1u);
  EXPECT_EQ(link->Statistics().failedAttempts, 0);
  EXPECT_FALSE(ShownAfterwards(kGadgetNoReply));
  EXPECT_FALSE(ShownAfterwards(kGadgetRetrying));
}

TEST_P(CancelledLink, ExchangesQueuedBehindItOrStartedLaterSendNothingUntilResumed) {
  sim.QueuePlans({kHeldAnswer});
  auto first = StatusAway();
  ASSERT_TRUE(sim.WaitForFrames(1, 10000));
  auto queued = StatusAway();  // waits for the link the first one holds

  link->CancelExchanges();
  EXPECT_FALSE(first.get());
  EXPECT_FALSE(queued.get());
  EXPECT_FALSE(OwnStatus());
  EXPECT_EQ(link->LastResult(), kResultCancelled);
  EXPECT_EQ(FramesReceived().size(), 1u);

  link->ResumeExchanges();
  sim.Release();  // the late answer is dropped before the next request goes out
  EXPECT_TRUE(OwnStatus());
  EXPECT_EQ(link->LastResult(), kResultGood);
}

TEST_P(CancelledLink, NothingIsAskedAfterACancelledExchange) {
  // Detecting the RTU again, and a memory block that would offer Retry.
  link->CancelExchanges();
  link->SetSystemId(0x55);
  link->ReDetectPort(true);
  EXPECT_EQ(link->SystemId(), 0x55) << "a cancelled detection learnt nothing";

  testsupport::TempFolder folder;
  const auto path = folder / "logic.LLO";
  testsupport::WriteFileBytes(path, std::string(200, '\x5A'));
  EXPECT_FALSE(link->SendFile(path.string(), 0x2000, 0));

  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_TRUE(FramesReceived().empty());
}
