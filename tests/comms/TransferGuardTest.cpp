// One guard per transfer: it holds the link, keeps polls off it and puts the
// reply time-out and the line speed back however the transfer ends.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <termios.h>

#include "LinkFixture.h"
#include "comms/TransferGuard.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::Road;

namespace {

bool PollWouldRun(korvaneV2Comms& link) { return link.TryConversation().owns_lock(); }

// A poll tried on another thread, as a polling window of the GUI thread
// tries it while a worker runs a transfer.
bool PollWouldRunElsewhere(korvaneV2Comms& link) {
  return std::async(std::launch::async, [&link] { return PollWouldRun(link); }).get();
}

enum class Exit { kEnd, kFailedExchange, kException };

struct ExitCase {
  const char* name;
  Exit exit;
};

void PrintTo(const ExitCase& exitCase, std::ostream* out) { *out << exitCase.name; }

class TransferGuardExits : public ::testing::TestWithParam<std::tuple<Road, ExitCase>> {};

// A transfer that raises the time-out and the speed (as a firmware dialogue
// does) and leaves by `exit`; true when it ran to its end.
bool RunTransfer(korvaneV2Comms& link, LinkToSimulator& peer, Exit exit, bool& pollsKeptOff) {
  const TransferGuard guard(link);
  link.SetTimeoutSeconds(10);
  link.SetBaudRate(115200);
  pollsKeptOff = link.suspendPolling && !PollWouldRun(link) && !PollWouldRunElsewhere(link);
  switch (exit) {
    case Exit::kEnd:
      return true;
    case Exit::kFailedExchange:
      peer.sim.QueuePlans({rtusim::kSilence});
      link.SetReplyTimeoutMs(50);
      return peer.Status();
    case Exit::kException:
      throw std::runtime_error("transfer failed");
  }
  return false;
}

TEST_P(TransferGuardExits, PollsKeptOffDuringAndTimeoutAndSpeedBackAfter) {
  const auto [road, exitCase] = GetParam();
  LinkToSimulator peer(road);
  korvaneV2Comms& link = *peer.link;
  ASSERT_TRUE(peer.Status());  // the link is open
  const int timeout = link.TimeoutSeconds();
  const int speed = link.Speed();
  bool pollsKeptOff = false;
  try {
    RunTransfer(link, peer, exitCase.exit, pollsKeptOff);
  } catch (const std::runtime_error&) {
    EXPECT_EQ(exitCase.exit, Exit::kException);
  }
  EXPECT_TRUE(pollsKeptOff);
  EXPECT_FALSE(link.suspendPolling);
  EXPECT_TRUE(PollWouldRun(link));
  EXPECT_TRUE(PollWouldRunElsewhere(link));
  EXPECT_EQ(link.TimeoutSeconds(), timeout);
  EXPECT_EQ(link.Speed(), speed);
  EXPECT_EQ(link.LineSettings().baudRate, speed);
  if (road == Road::kSerial) {
    const termios settings = peer.sim.PtySettings();
    EXPECT_EQ(cfgetospeed(&settings), B9600);  // the port itself, not only the setting
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryExit, TransferGuardExits,
    ::testing::Combine(::testing::Values(Road::kTcp, Road::kSerial),
                       ::testing::Values(ExitCase{"End", Exit::kEnd},
                                         ExitCase{"FailedExchange", Exit::kFailedExchange},
                                         ExitCase{"Exception", Exit::kException})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == Road::kTcp ? "Tcp" : "Serial") +
             std::get<1>(info.param).name;
    });

TEST(TransferGuard, NestedTransferLeavesPollsOffUntilTheOuterEnds) {
  LinkToSimulator peer;
  korvaneV2Comms& link = *peer.link;
  {
    const TransferGuard outer(link);
    {
      const TransferGuard inner(link);
      link.SetTimeoutSeconds(9);
      EXPECT_TRUE(peer.Status());  // the transfer's own exchanges go through
    }
    EXPECT_EQ(link.TimeoutSeconds(), 1);
    EXPECT_TRUE(link.suspendPolling);
    EXPECT_FALSE(PollWouldRun(link));
  }
  EXPECT_FALSE(link.suspendPolling);
  EXPECT_TRUE(PollWouldRun(link));
}

TEST(TransferGuard, TransferOnAWorkerHoldsTheLinkUntilItEnds) {
  LinkToSimulator peer;
  korvaneV2Comms& link = *peer.link;
  std::promise<void> started, finish;
  std::thread worker([&] {
    const TransferGuard guard(link);
    started.set_value();
    finish.get_future().wait();
  });
  started.get_future().wait();
  EXPECT_TRUE(link.suspendPolling);
  EXPECT_FALSE(PollWouldRun(link));
  // A second transfer waits for the first instead of mixing with it.
  auto second = std::async(std::launch::async, [&] {
    const TransferGuard guard(link);
    return peer.Status();
  });
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  finish.set_value();
  worker.join();
  EXPECT_TRUE(second.get());
  EXPECT_FALSE(link.suspendPolling);
}

}  // namespace
