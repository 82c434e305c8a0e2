/*
 * Runs status requests, address detection and port re-detection of a real link object against a
 * simulated RTU, over TCP or a serial line. A fixture changes how the simulator answers, then each
 * test compares what the link returned with what the simulator received, what the user was asked,
 * and which port closings were reported. Request counts add up within a test, so later
 * expectations include the earlier requests.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuStatus.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using commstest::Road;
using rtusim::Reply;
using rtusim::RtuState;
using rtusim::Step;

namespace {

struct Detection : LinkToSimulator {
  explicit Detection(Road road = Road::kTcp) : LinkToSimulator(road) {
    link->portStatusNotifier.Subscribe(&ports);
  }
  // The recorder is a member of this struct and is destroyed before the base's link, so it has to
  // leave the notifier here.
  ~Detection() { link->portStatusNotifier.Unsubscribe(&ports); }

  // The RTU answers the status request with a Simple Ack the first `acks` times.
  void AckFirst(int acks) {
    // The handler outlives this call and may be copied, so the count is shared through a pointer.
    // It goes on falling below zero, which keeps later requests on the normal status reply.
    auto left = std::make_shared<std::atomic<int>>(acks);
    sim.SetHandler(rtusim::kRequestStatus, [left](const rtusim::Bytes& request, RtuState& state) {
      if ((*left)-- > 0) return std::optional<Reply>(Reply{rtusim::kSimpleAck, {}});
      return rtusim::StatusHandler(request, state);
    });
  }
  void Silence() {
    sim.SetHandler(rtusim::kRequestStatus,
                   [](const rtusim::Bytes&, RtuState&) { return std::optional<Reply>(); });
  }
  // State 2 is counted as a closing of the port; a reopen is seen through the closing that
  // precedes it.
  int Closes() const {
    int count = 0;
    for (const auto& status : ports.seen) count += status.state == 2;
    return count;
  }

  commstest::PortStatusRecorder ports;
  testsupport::ScriptedPrompter prompter;
  // Declared after the prompter it refers to, so it is destroyed first.
  platform::ScopedPrompter scope{prompter};
};

}  // namespace

TEST(RtuStatusRequest, ReadsTheSimulatedRtu) {
  Detection d;
  d.sim.WithState([](RtuState& s) { s.address = 17; });
  std::uint8_t reply[256] = {};
  ASSERT_TRUE(d.link->RequestRtuStatus(17, reply));
  const auto status = DecodeRtuStatus(reply, 256);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->versionText, "1.32f");
  EXPECT_EQ(status->address, 17);
  EXPECT_EQ(d.FramesReceived().at(0)[1], 17);  // sent to the RTU asked
  // Detection asks address 0, as the next check shows, and takes the address from the reply: 17
  // here.
  EXPECT_EQ(d.link->DetectRtuAddress(), 17);
  EXPECT_EQ(d.FramesReceived().at(1)[1], 0);
}

TEST(RtuStatusRequest, ShortLayoutOfOldFirmwareIsAStatusReply) {
  Detection d;
  d.sim.WithState([](RtuState& s) { s.shortStatus = true; });
  std::uint8_t reply[256] = {};
  ASSERT_TRUE(d.link->RequestRtuStatus(0, reply));
  EXPECT_EQ(reply[2], 26);
  EXPECT_EQ(DecodeRtuStatus(reply, 256)->globalTimeoutMs, 1000);
}

TEST(RtuStatusRequest, OkReplyEndsTheRequestButDetectionAsksAgain) {
  Detection d;
  d.sim.QueuePlans({{{Step::kOk}}});
  std::uint8_t reply[256] = {};
  EXPECT_FALSE(d.link->RequestRtuStatus(0, reply));
  EXPECT_EQ(d.sim.Received().size(), 1u);

  // Detection spends the queued OK on its first request and reads the address from its second, so
  // the total goes from 1 to 3.
  d.sim.QueuePlans({{{Step::kOk}}});
  EXPECT_EQ(d.link->DetectRtuAddress(), 1);
  EXPECT_EQ(d.sim.Received().size(), 3u);
}

// A status request takes nothing but a status reply: another kind is no
// answer, and the wait goes on to the time-out (and the next attempt).
TEST(RtuStatusRequest, AnotherKindOfReplyIsNoAnswer) {
  Detection d;
  d.AckFirst(1);
  std::uint8_t reply[256] = {};
  EXPECT_FALSE(d.link->RequestRtuStatus(0, reply));
  EXPECT_EQ(d.sim.Received().size(), 1u);  // not asked again
  EXPECT_EQ(d.link->Statistics().frameErrors.notThisReply, 1u);

  // One retry allows two attempts: the first gets the Simple Ack, the second the status, which
  // makes 1 + 2 = 3 requests.
  d.link->SetRetries(1);
  d.AckFirst(1);
  EXPECT_TRUE(d.link->RequestRtuStatus(0, reply));  // the second attempt's reply
  EXPECT_EQ(reply[kFrameCodeAt], kStatusReplyCode);
  EXPECT_EQ(d.sim.Received().size(), 3u);

  d.link->SetRetries(0);
  d.AckFirst(1);
  EXPECT_EQ(d.link->DetectRtuAddress(), -1);  // no second request: the reply was not "OK"
  EXPECT_EQ(d.sim.Received().size(), 4u);
}

TEST(ReDetectPort, AnsweringRtuChangesNothing) {
  Detection d;
  d.link->SetSystemId(0xAE);
  d.link->ReDetectPort(true);
  EXPECT_TRUE(d.prompter.Questions().empty());
  EXPECT_EQ(d.sim.Received().size(), 1u);
  EXPECT_EQ(d.Closes(), 0);
}

TEST(ReDetectPort, SilentTcpLinkTellsTheUserOnce) {
  Detection d;
  d.Silence();
  // Any value other than 0xAE will do: it makes the reset to 0xAE visible.
  d.link->SetSystemId(0x55);
  LogCapture log;
  d.link->ReDetectPort(true);
  EXPECT_EQ(d.link->SystemId(), 0xAE);
  const auto questions = d.prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "No site detected using Ethernet.");
  EXPECT_EQ(questions[0].caption, "Auto Detect");
  EXPECT_EQ(questions[0].icon, platform::Icon::Stop);
  EXPECT_TRUE(log.Contains("WARN", "No site detected using Ethernet."));
  EXPECT_EQ(d.Closes(), 0);  // no reconnect on TCP
}

TEST(ReDetectPort, ResetFlagFalseKeepsTheSystemId) {
  Detection d;
  d.Silence();
  d.link->SetSystemId(0x55);
  d.link->ReDetectPort(false);
  EXPECT_EQ(d.link->SystemId(), 0x55);
}

TEST(ReDetectPort, SilentSerialLinkReopensThenGivesUp) {
  Detection d(Road::kSerial);
  d.Silence();
  // Time-out and speed are set away from what the fixture starts with, so that a value detection
  // failed to put back would show at the end.
  d.link->SetTimeoutSeconds(4);
  d.link->SetBaudRate(19200);
  d.link->SetSystemId(0x55);
  LogCapture log;
  d.link->ReDetectPort(true);
  EXPECT_EQ(d.link->SystemId(), 0xAE);
  EXPECT_EQ(d.prompter.Messages(), std::vector<std::string>{"No site detected using serial port."});
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{"No site detected using serial port."});
  EXPECT_GE(d.Closes(), 3);  // at least two reopens in the loop and the last one
  EXPECT_EQ(d.link->TimeoutSeconds(), 4);
  EXPECT_EQ(d.link->Speed(), 19200);
  EXPECT_TRUE(d.link->IsOpen());
}

TEST(ReDetectPort, SerialRtuAnsweringAfterTheReopenIsFound) {
  Detection d(Road::kSerial);
  d.link->SetTimeoutSeconds(4);
  d.link->SetSystemId(0x55);  // the RTU hears nothing until the id is reset
  d.link->ReDetectPort(true);
  // No question means the RTU was found, and the closing counted below shows that the port was
  // reopened on the way.
  EXPECT_TRUE(d.prompter.Questions().empty());
  EXPECT_EQ(d.link->TimeoutSeconds(), 4);
  EXPECT_EQ(d.link->Speed(), 9600);
  EXPECT_GE(d.Closes(), 1);
}
