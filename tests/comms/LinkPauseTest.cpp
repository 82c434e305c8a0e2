// The fixed waits an RTU needs between requests pass on the link's clock, so
// that a test's simulated time lets them by without waiting them out, and the
// end of the program does not wait on them either.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "LinkFixture.h"
#include "comms/KorvaneV2Comms.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::Road;

namespace {

class LinkPause : public ::testing::Test, public LinkToSimulator {
 protected:
  LinkPause() : LinkToSimulator(Road::kSerial) {}
};

}  // namespace

TEST_F(LinkPause, PassesTheWholeDelayOnTheLinksClock) {
  for (const std::chrono::milliseconds delay : {std::chrono::milliseconds(1), std::chrono::milliseconds(1500),
                                                std::chrono::milliseconds(15000)}) {
    SCOPED_TRACE(delay.count());
    const Deadline start = time.Now();
    link->Pause(delay);
    EXPECT_EQ(time.Now() - start, delay);
  }
}

TEST_F(LinkPause, ACancelledLinkDoesNotPause) {
  link->CancelExchanges();
  const Deadline start = time.Now();
  link->Pause(std::chrono::milliseconds(1000));
  EXPECT_EQ(time.Now(), start);
  link->ResumeExchanges();
  link->Pause(std::chrono::milliseconds(1000));
  EXPECT_EQ(time.Now() - start, std::chrono::milliseconds(1000)) << "resumed, it pauses again";
}

TEST(LinkPauseOnTheWallClock, CancellingTheLinkEndsAPauseUnderWay) {
  korvaneV2Comms link(std::make_shared<commstest::FakePorts>(std::vector<std::string>{}));
  auto paused = std::async(std::launch::async, [&link] { link.Pause(std::chrono::hours(1)); });
  link.CancelExchanges();
  ASSERT_EQ(paused.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}
