#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

#include "LinkFixture.h"
#include "comms/KorvaneV2Comms.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using commstest::Road;
using rtusim::Action;
using rtusim::Bytes;
using rtusim::Step;

namespace {

const Bytes kStatusRequest{0xAE, 0x00, 0x08, 0xFE, 0x00, 0x01, 0x22, 0x98, 0x4D};

}  // namespace

TEST(Crc16, KnownValues) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(korvaneV2Comms::Crc16(abc, 3), 0x1EE4);
  EXPECT_EQ(korvaneV2Comms::Crc16(abc, 0), 0);
  const std::uint8_t two[] = {0x12, 0x34};
  EXPECT_EQ(korvaneV2Comms::Crc16(two, 2), 0x1234);
  const std::uint8_t framed[] = {'a', 'b', 'c', 0x1E, 0xE4};
  EXPECT_TRUE(korvaneV2Comms::CheckCrc(framed, 3));
  const std::uint8_t spoiled[] = {'a', 'b', 'c', 0x1E, 0xE5};
  EXPECT_FALSE(korvaneV2Comms::CheckCrc(spoiled, 3));
}

// The CRC a bit at a time, as the RTU computes it.
std::uint16_t CrcBitByBit(const std::vector<std::uint8_t>& data) {
  std::uint16_t reg = 0;
  for (const std::uint8_t byte : data)
    for (int bit = 7; bit >= 0; --bit) {
      const bool carry = reg & 0x8000;
      reg = static_cast<std::uint16_t>(reg << 1 | ((byte >> bit) & 1));
      if (carry) reg ^= 0x1021;
    }
  return reg;
}

TEST(Crc16, AgreesWithTheBitByBitCrcOverEveryPairOfBytesAndLongFrames) {
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; ++second) {
      const std::vector<std::uint8_t> pair{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
      ASSERT_EQ(korvaneV2Comms::Crc16(pair.data(), 2), CrcBitByBit(pair)) << first << " " << second;
    }
  std::vector<std::uint8_t> frame;
  for (int n = 0; n < 255; ++n) {
    frame.push_back(static_cast<std::uint8_t>(n * 37 + 11));
    ASSERT_EQ(korvaneV2Comms::Crc16(frame.data(), static_cast<int>(frame.size())), CrcBitByBit(frame)) << n;
  }
}

class Exchange : public ::testing::TestWithParam<Road>, public LinkToSimulator {
 protected:
  Exchange() : LinkToSimulator(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Roads, Exchange, ::testing::Values(Road::kTcp, Road::kSerial),
                         commstest::RoadName);

TEST_P(Exchange, StatusRequestGoesOutExactlyAndTheReplyLandsWhole) {
  ASSERT_TRUE(Status());
  ASSERT_EQ(FramesReceived(), std::vector<Bytes>{kStatusRequest});
  EXPECT_EQ(link->rxFrame[0], 0xAE);
  EXPECT_EQ(link->rxFrame[2], 31);  // the long status layout
  EXPECT_EQ(link->rxFrame[3], 1);   // the RTU's own address
  EXPECT_EQ(link->rxFrame[5], 0x10);
  EXPECT_EQ(link->rxFrame[6], 35);
  EXPECT_EQ(link->rxFrame[7], 0xF1);
  EXPECT_EQ(link->LastResult(), 1);
  EXPECT_EQ(pictures.States(), (std::vector<int>{1, 2}));
  EXPECT_EQ(link->Statistics().goodReplies, 1);
  EXPECT_EQ(link->Statistics().consecutiveGood, 1);
  EXPECT_EQ(link->Statistics().averagePending, 0);
  EXPECT_GE(link->Statistics().averageReplyMs, 0.0f);
  EXPECT_LT(link->Statistics().averageReplyMs, 100.0f);
  // The CRC was appended in the caller's buffer behind the request.
  EXPECT_EQ(link->txFrame[6], 0x98);
  EXPECT_EQ(link->txFrame[7], 0x4D);
}

TEST_P(Exchange, StaleAndCorruptedRepliesAreSkippedWithinOneDeadline) {
  sim.QueuePlans({{{Step::kStale}, {Step::kBadCrc}, {Step::kDelay, 20}, {Step::kReply}}});
  link->SetRetries(0);
  ASSERT_TRUE(Status());
  EXPECT_EQ(sim.Received().size(), 1u);  // no resend
  EXPECT_EQ(link->LastResult(), 1);
  EXPECT_EQ(pictures.States(), (std::vector<int>{1, 4, 5, 2}));
  EXPECT_EQ(link->Statistics().frameErrors.staleNumber, 1u);
  EXPECT_EQ(link->Statistics().frameErrors.badCrc, 1u);
  EXPECT_EQ(link->Statistics().goodReplies, 1);
  EXPECT_EQ(link->Statistics().failedAttempts, 0);
  // The analyser heard the request and all three replies.
  const auto notices = analyser.Notices();
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[0].direction, 1);
  EXPECT_EQ(notices[3].direction, 0);
  EXPECT_EQ(notices[3].bytes.size(), 32u);
}

TEST_P(Exchange, CorruptedReplyThenSilenceEndsAsNoReply) {
  sim.QueuePlans({{{Step::kBadCrc}}});
  EXPECT_FALSE(Status());
  EXPECT_EQ(link->LastResult(), 2);
  EXPECT_EQ(pictures.States(), (std::vector<int>{1, 5, 4}));
  EXPECT_EQ(link->Statistics().failedAttempts, 1);
}

TEST_P(Exchange, SilenceWithoutRetriesIsOneTransmission) {
  ASSERT_TRUE(Status());
  ASSERT_EQ(link->Statistics().consecutiveGood, 1);
  sim.QueuePlans({rtusim::kSilence});
  const auto start = time.Now();
  EXPECT_FALSE(Status());
  EXPECT_EQ(time.Now() - start, std::chrono::milliseconds(LinkToSimulator::kReplyTimeoutMs));
  EXPECT_EQ(sim.Received().size(), 2u);
  EXPECT_EQ(link->Statistics().failedAttempts, 1);
  EXPECT_EQ(link->Statistics().consecutiveGood, 0);
  EXPECT_EQ(link->LastResult(), 2);
}

TEST_P(Exchange, RetriesResendTheSameFrame) {
  link->SetRetries(2);
  sim.QueuePlans({rtusim::kSilence, rtusim::kSilence});
  ASSERT_TRUE(Status());
  const auto frames = FramesReceived();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(frames[1], frames[2]);
  EXPECT_EQ(pictures.States(), (std::vector<int>{1, 4, 6, 4, 6, 2}));
  EXPECT_EQ(link->Statistics().failedAttempts, 2);
  EXPECT_EQ(link->Statistics().consecutiveGood, 1);
}

TEST_P(Exchange, NegativeAckAndNoAccessFollowTheFlags) {
  const struct {
    Step step;
    unsigned flags;
    bool result;
    int lastResult;
    int picture;
  } cases[] = {
      {Step::kNegativeAck, 0, false, 2, 3}, {Step::kNegativeAck, 2, true, 2, 3},
      {Step::kNegativeAck, 4, false, 2, 3}, {Step::kNoAccess, 0, false, 8, 7},
      {Step::kNoAccess, 4, true, 8, 7},     {Step::kNoAccess, 6, true, 8, 7},
      {Step::kNoAccess, 2, false, 8, 7},
  };
  link->SetRetries(2);  // a refusal is final: never a second attempt
  for (const auto& c : cases) {
    const std::size_t before = sim.Received().size();
    const int good = link->Statistics().goodReplies;
    sim.QueuePlans({{{c.step}}});
    EXPECT_EQ(Status(c.flags), c.result) << c.flags;
    EXPECT_EQ(link->LastResult(), c.lastResult);
    EXPECT_EQ(pictures.States().back(), c.picture);
    EXPECT_EQ(sim.Received().size(), before + 1);
    EXPECT_EQ(link->Statistics().goodReplies, good + 1);  // a refusal still is a good reply
  }
}

TEST_P(Exchange, MessageNumbersRunOneToFifteenThenOneAgain) {
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(Status());
  const auto frames = FramesReceived();
  ASSERT_EQ(frames.size(), 16u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(frames[i][5], i + 1);
  EXPECT_EQ(frames[15][5], 1);
}

TEST_P(Exchange, QuietExchangesSetNoPicture) {
  sim.QueuePlans({rtusim::kSilence, {{Step::kBadCrc}, {Step::kReply}}});
  link->SetRetries(1);
  EXPECT_TRUE(Status(kQuiet));
  EXPECT_TRUE(pictures.States().empty());
  EXPECT_EQ(link->LastResult(), 1);
}

TEST_P(Exchange, NoiseBeforeTheStartByteIsDropped) {
  sim.QueuePlans({{{Step::kGarbage, 7}, {Step::kReply}}});
  ASSERT_TRUE(Status());
  EXPECT_EQ(link->Statistics().frameErrors.droppedBytes, 7u);
}

TEST_P(Exchange, FrameCutShortFailsTheAttemptAndTheRetryGetsThrough) {
  link->SetRetries(1);
  sim.QueuePlans({{{Step::kCutShort, 12}}});
  ASSERT_TRUE(Status());
  EXPECT_EQ(sim.Received().size(), 2u);
  EXPECT_EQ(link->Statistics().failedAttempts, 1);
  EXPECT_EQ(link->Statistics().frameErrors.incomplete, 1u);
}

// The reply buffer already holds the whole reply from an earlier read: a
// frame that arrives one byte short must not borrow the missing byte.
TEST_P(Exchange, FrameCutShortIsNeverCheckedOverBytesThatDidNotCome) {
  link->SetRetries(0);
  rtusim::RtuState rtu;
  const Bytes whole = rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(link->NextMessageNumber() << 4), 35,
                                         rtusim::StatusHandler({}, rtu)->data);
  std::copy(whole.begin(), whole.end(), link->rxFrame);
  sim.QueuePlans({{{Step::kCutShort, static_cast<int>(whole.size()) - 1}}});
  EXPECT_FALSE(Status());
  EXPECT_EQ(link->Statistics().goodReplies, 0);
  EXPECT_EQ(link->LastResult(), kResultNoReply);

  std::uint8_t buffer[256];
  const Bytes frame = rtusim::BuildFrame(0xAE, 254, 1, 0, 0x03, 60, {1, 2});
  std::copy(frame.begin(), frame.end(), buffer);
  sim.SendRaw(Bytes(frame.begin(), frame.end() - 1), road == Road::kSerial);
  ASSERT_EQ(link->WaitForInput(std::chrono::seconds(10)), 1);
  EXPECT_EQ(link->ReceiveMessage(buffer), -4);
}

TEST_P(Exchange, ReplyWithAnotherSystemIdIsNeverRecognised) {
  // A reply with the right number but another start byte is not taken.
  sim.QueuePlans({{{Step::kOtherStart, 0x55}}});
  EXPECT_FALSE(Status());
  EXPECT_EQ(link->Statistics().goodReplies, 0);
  EXPECT_GT(link->Statistics().frameErrors.droppedBytes, 0u);
}

TEST_P(Exchange, ShortStatusLayoutOfOldFirmware) {
  sim.WithState([](rtusim::RtuState& s) { s.shortStatus = true; });
  ASSERT_TRUE(Status());
  EXPECT_EQ(link->rxFrame[2], 26);
}

TEST_P(Exchange, SmallReplyBufferGetsTheFrameCut) {
  std::uint8_t request[8] = {0, 8, 254, 0, 0, 34};
  std::uint8_t reply[12];
  std::uint8_t guard[4] = {0xCC, 0xCC, 0xCC, 0xCC};
  ASSERT_TRUE(link->ConverseWait(request, 6, reply, 0, sizeof reply));
  EXPECT_EQ(reply[6], 35);
  EXPECT_EQ(guard[0], 0xCC);
}

TEST_P(Exchange, TwoThreadsNeverInterleaveFramesOnTheWire) {
  constexpr int kEach = 30;
  auto run = [&](int rtu) {
    std::uint8_t request[8] = {static_cast<std::uint8_t>(rtu), 8, 254, 0, 0, 34};
    std::uint8_t reply[256];
    int good = 0;
    for (int i = 0; i < kEach; ++i)
      if (link->ConverseWait(request, 6, reply, 0) && reply[6] == 35 && reply[1] == 254 && reply[3] == rtu) ++good;
    return good;
  };
  sim.WithState([](rtusim::RtuState& s) { s.networkRtus = {3, 4}; });
  int goodA = 0, goodB = 0;
  std::thread a([&] { goodA = run(3); });
  std::thread b([&] { goodB = run(4); });
  a.join();
  b.join();
  EXPECT_EQ(goodA, kEach);
  EXPECT_EQ(goodB, kEach);
  const auto frames = sim.Received();
  ASSERT_EQ(frames.size(), 2u * kEach);
  for (const auto& frame : frames) EXPECT_TRUE(frame.crcOk);
  EXPECT_EQ(sim.SkippedBytes(), 0u);
}

// The simulated RTU must catch a request sent to the wrong RTU: it answers
// its own address, 0 and the network RTUs it stands for, each reply carrying
// the address of the RTU that answers.
TEST_P(Exchange, OnlyTheAddressedRtuAnswers) {
  sim.WithState([](rtusim::RtuState& s) {
    s.address = 12;
    s.networkRtus = {40};
  });
  link->SetRetries(0);
  const struct {
    int destination;
    bool answered;
    int source;
  } cases[] = {{12, true, 12}, {0, true, 12}, {40, true, 40}, {1, false, 0}, {13, false, 0}, {255, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    EXPECT_EQ(Status(0, c.destination), c.answered);
    if (c.answered) {
      EXPECT_EQ(link->rxFrame[3], c.source);
    }
  }
  EXPECT_EQ(sim.Received().size(), std::size(cases));  // every request arrived whole
}

TEST_P(Exchange, RequestDataFrameAsksForTheSlotsWords) {
  sim.SetHandler(10, [](const Bytes&, rtusim::RtuState&) {
    // The four words asked for, behind the present byte and the slot's address.
    return std::optional<rtusim::Reply>(rtusim::Reply{11, {4, 0, 0x20, 0x12, 0x34, 0, 0, 0, 0, 0, 0}});
  });
  link->SetRtuAddress(7);
  sim.WithState([](rtusim::RtuState& s) { s.address = 7; });
  std::uint8_t reply[256];
  ASSERT_TRUE(link->RequestDataFrame(4, 3, reply));
  const auto frames = FramesReceived();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], (Bytes{0xAE, 7, 11, 254, 0, 1, 10, 4, 0x00, 0x20, frames[0][10], frames[0][11]}));
  EXPECT_TRUE(sim.Received()[0].crcOk);
  EXPECT_EQ(reply[6], 11);
}

// The RTU answers after the exchange gave up; the late reply waits on the
// line. A later request never takes it, even once the numbers have come
// round: the line is drained before each request, and the new request's
// number is not the one the unanswered request carried.
TEST_P(Exchange, LateReplyIsNeverTakenForALaterRequest) {
  link->SetRetries(0);
  sim.QueuePlans({{{Step::kHold}, {Step::kReply}}});
  const int number = link->NextMessageNumber();
  bool answered = true;
  std::thread status([&] { answered = Status(); });
  EXPECT_TRUE(sim.WaitForFrames(1, 10000));
  time.Pass(std::chrono::milliseconds(kReplyTimeoutMs + 100));  // the RTU is slower than the deadline
  status.join();
  ASSERT_FALSE(answered);
  sim.Release();
  ASSERT_EQ(link->WaitForInput(std::chrono::seconds(10)), 1);  // the late status reply has come
  sim.SetHandler(10, [](const Bytes&, rtusim::RtuState&) {
    return std::optional<rtusim::Reply>(rtusim::Reply{11, {2, 0, 0, 0x12, 0x34, 0x56, 0x78}});
  });
  link->SetNextMessageNumber(number);  // fifteen requests on
  const std::uint32_t droppedBefore = link->Statistics().frameErrors.droppedBytes;
  ASSERT_TRUE(link->RequestDataFrame(2, 1, link->rxFrame));
  EXPECT_NE(link->rxFrame[5] >> 4, number);
  EXPECT_EQ(link->rxFrame[6], 11);  // the data frame, not the late status reply (35)
  EXPECT_EQ(link->rxFrame[10], 0x12);
  EXPECT_GT(link->Statistics().frameErrors.droppedBytes, droppedBefore);
}

// A frame on the line before the request goes out is not its reply, even
// with its number: here a Negative Ack, which would end the exchange.
TEST_P(Exchange, WhatCameBeforeTheRequestIsDroppedAtTheSend) {
  link->SetRetries(0);
  ASSERT_EQ(link->Open(), 0);
  if (road == Road::kTcp) {
    ASSERT_TRUE(sim.WaitForConnections(1, 10000));
  }
  const Bytes early = rtusim::BuildFrame(0xAE, 254, 1, 0, static_cast<std::uint8_t>(link->NextMessageNumber() << 4),
                                         1, {});
  sim.SendRaw(early, road == Road::kSerial);
  ASSERT_EQ(link->WaitForInput(std::chrono::seconds(10)), 1);
  ASSERT_TRUE(Status());
  EXPECT_EQ(link->rxFrame[6], 35);
  EXPECT_EQ(link->Statistics().frameErrors.droppedBytes, early.size());
}

TEST_P(Exchange, SimpleAckCarriesTheRtusNumberInItsHighNibble) {
  link->SetSystemId(0x55);  // the acknowledgement's start byte is always 0xAE
  link->SetRtuAddress(9);
  link->SendSimpleAck(link->RtuAddress(), 0, 0x25);
  ASSERT_TRUE(sim.WaitForFrames(1, 10000));
  const auto frame = sim.Received()[0];
  EXPECT_TRUE(frame.crcOk);
  EXPECT_EQ(frame.bytes, rtusim::BuildFrame(0xAE, 9, 254, 0, 0x50, 0, {}));
  const auto notices = analyser.Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].bytes.size(), 1u);
  EXPECT_EQ(notices[1].bytes.size(), 8u);
}

TEST_P(Exchange, ReceiveMessageSortsFramesTheRtuSendsOnItsOwn) {
  std::uint8_t buffer[256];
  ASSERT_EQ(link->Open(), 0);
  if (road == Road::kTcp) {
    ASSERT_TRUE(sim.WaitForConnections(1, 10000));
  }
  const auto start = time.Now();
  EXPECT_EQ(link->ReceiveMessage(buffer), 0);
  EXPECT_EQ(time.Now(), start);  // it never waits

  Bytes spoiled = rtusim::BuildFrame(0xAE, 254, 1, 0, 0x03, 60, {1, 2});
  spoiled.back() ^= 1;
  const struct {
    Bytes frame;
    int result;
  } cases[] = {
      {rtusim::BuildFrame(0xAE, 254, 1, 0, 0x03, 60, {1, 2}), 1},
      {spoiled, -4},
      {rtusim::BuildFrame(0xAE, 254, 1, 0, 0x03, 1, {}), -2},
      {rtusim::BuildFrame(0xAE, 254, 1, 0, 0x03, 2, {}), -8},
      {rtusim::BuildFrame(0x11, 254, 1, 0, 0x03, 60, {}), -2},
      {Bytes{0xAE, 254, 5, 1, 0, 3}, -2},
  };
  for (const auto& c : cases) {
    sim.SendRaw(c.frame, road == Road::kSerial);
    ASSERT_EQ(link->WaitForInput(std::chrono::seconds(10)), 1);
    EXPECT_EQ(link->ReceiveMessage(buffer), c.result);
    link->DiscardInput();
  }
}

TEST_P(Exchange, FramesThatArriveTogetherAreEachWaitingInTurn) {
  // One write brings both: the second is still waiting once the first is
  // read, though nothing more arrives.
  std::uint8_t buffer[256];
  ASSERT_EQ(link->Open(), 0);
  if (road == Road::kTcp) {
    ASSERT_TRUE(sim.WaitForConnections(1, 10000));
  }
  const Bytes first = rtusim::BuildFrame(0xAE, 254, 1, 0, 0x03, 60, {1, 2});
  const Bytes second = rtusim::BuildFrame(0xAE, 254, 1, 0, 0x03, 60, {3, 4, 5});
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  sim.SendRaw(both, road == Road::kSerial);
  for (const Bytes& frame : {first, second}) {
    ASSERT_EQ(link->WaitForInput(std::chrono::seconds(10)), 1);
    ASSERT_EQ(link->ReceiveMessage(buffer), 1);
    EXPECT_EQ(Bytes(buffer, buffer + frame.size()), frame);
  }
  EXPECT_EQ(link->WaitForInput(std::chrono::milliseconds(0)), 0);

  // What was read ahead goes with the rest of the input.
  sim.SendRaw(both, road == Road::kSerial);
  ASSERT_EQ(link->WaitForInput(std::chrono::seconds(10)), 1);
  ASSERT_EQ(link->ReceiveMessage(buffer), 1);
  link->DiscardInput();
  EXPECT_EQ(link->WaitForInput(std::chrono::milliseconds(0)), 0);
}

TEST_P(Exchange, ReceiveOfNothingStillTellsTheAnalyser) {
  ASSERT_EQ(link->Open(), 0);
  std::uint8_t buffer[4];
  EXPECT_EQ(link->Receive(buffer, 0, 1), 0);
  const auto notices = analyser.Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].bytes.empty());
  EXPECT_EQ(notices[0].direction, 0);
}

TEST_P(Exchange, EchoCheckFailsWhenNothingComesBack) {
  const std::uint8_t bytes[] = {'T', 'N'};
  EXPECT_FALSE(link->SendEchoChecked(bytes, 2));
  ASSERT_TRUE(sim.WaitForFrames(0, 10));
  EXPECT_EQ(analyser.Notices()[0].bytes, (std::vector<std::uint8_t>{'T'}));
  EXPECT_EQ(analyser.Notices().size(), 2u);  // one byte out, nothing back
}

TEST_P(Exchange, LogsTheExchangeSteps) {
  LogCapture log;
  sim.QueuePlans({{{Step::kNoAccess}}});
  EXPECT_FALSE(Status());
  EXPECT_TRUE(log.Contains("DEBUG", "Access Denied"));
  EXPECT_TRUE(log.Contains("TRACE", "Appending CRC. Msg 0, len 6"));
  EXPECT_TRUE(log.Contains("TRACE", "Message number correct"));
  EXPECT_TRUE(log.Contains("TRACE", "Function Code = 2"));
}

speed_t OutputSpeed(const rtusim::Simulator& sim) {
  const termios line = sim.PtySettings();
  return cfgetospeed(&line);
}

TEST(SerialRoad, PortIsSetToEightDataBitsNoParityTwoStopBits) {
  LinkToSimulator fixture(Road::kSerial);
  fixture.link->SetBaudRate(19200);
  ASSERT_EQ(fixture.link->Open(), 0);
  const termios line = fixture.sim.PtySettings();
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(line.c_cflag & PARENB);
  EXPECT_TRUE(line.c_cflag & CSTOPB);
  EXPECT_FALSE(line.c_cflag & CRTSCTS);
  EXPECT_FALSE(line.c_iflag & (IXON | IXOFF));
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
  fixture.link->SetBaudRate(115200);
  EXPECT_EQ(OutputSpeed(fixture.sim), static_cast<speed_t>(B115200));
  // Closed and opened again, the port comes back with the same settings.
  fixture.link->Close();
  ASSERT_EQ(fixture.link->Open(), 0);
  EXPECT_EQ(OutputSpeed(fixture.sim), static_cast<speed_t>(B115200));
  EXPECT_TRUE(fixture.Status());
}

TEST(SerialRoad, PortHeldElsewhereIsRefused) {
  LinkToSimulator fixture(Road::kSerial);
  ASSERT_EQ(fixture.link->Open(), 0);
  korvaneV2Comms second(std::make_shared<commstest::FakePorts>(
      std::vector<std::string>{fixture.link->PortName(1)}));
  second.SetPortNumber(1);
  second.SetSpeed(9600);
  commstest::PortStatusRecorder ports;
  second.portStatusNotifier.Subscribe(&ports);
  EXPECT_EQ(second.Open(), -1);
  EXPECT_FALSE(second.IsOpen());
  ASSERT_EQ(ports.seen.size(), 1u);
  EXPECT_EQ(ports.seen[0].state, 1);
  EXPECT_EQ(ports.seen[0].text, std::strerror(EBUSY));
}

std::chrono::nanoseconds ThreadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The far end of a serial line hangs up (a pseudo-terminal closed, a USB
// adapter pulled out): the exchange fails at once without burning the CPU,
// the port is reported closed, and it opens again once the line is back.
TEST(SerialRoad, LineThatHangsUpFailsAtOnceIsClosedAndOpensAgainWhenBack) {
  using namespace std::chrono_literals;
  rtusim::Simulator sim;
  auto ports = std::make_shared<commstest::FakePorts>(std::vector<std::string>{sim.OpenPty()});
  korvaneV2Comms link(ports);
  link.SetPortNumber(1);
  link.SetBaudRate(9600);
  link.SetPcAddress(254);
  link.SetRetries(2);
  link.SetReplyTimeoutMs(5000);  // three attempts would take 15 s
  commstest::PortStatusRecorder status;
  link.portStatusNotifier.Subscribe(&status);
  const auto exchange = [&] {
    std::uint8_t request[8] = {0, 8, 254, 0, 0, 34};
    std::uint8_t reply[256];
    return link.ConverseWait(request, 6, reply, 0);
  };
  const auto expectFailsAtOnceAndCloses = [&](const std::function<bool()>& run) {
    const auto wall = std::chrono::steady_clock::now();
    const auto cpu = ThreadCpuTime();
    EXPECT_FALSE(run());
    EXPECT_LT(std::chrono::steady_clock::now() - wall, 2500ms);
    EXPECT_LT(ThreadCpuTime() - cpu, 500ms);
    EXPECT_FALSE(link.IsOpen());
    ASSERT_FALSE(status.seen.empty());
    EXPECT_EQ(status.seen.back().state, PhysicalCommsStatus::kClosed);
  };
  ASSERT_TRUE(exchange());

  // While the link waits for the reply.
  sim.QueuePlans({rtusim::kSilence});
  std::thread pull([&] {
    sim.WaitForFrames(2, 10000);
    sim.HangUpPty();
  });
  expectFailsAtOnceAndCloses(exchange);
  pull.join();
  EXPECT_EQ(sim.Received().size(), 2u);  // nothing resent into the dead line

  // The line comes back (here as a new pair): the next exchange opens it.
  ports->names = {sim.OpenPty()};
  ASSERT_TRUE(exchange());
  EXPECT_EQ(status.seen.back().state, PhysicalCommsStatus::kOpen);

  // Between exchanges: the request cannot be written.
  sim.HangUpPty();
  expectFailsAtOnceAndCloses(exchange);

  // Under a raw read, as the terminals do.
  ports->names = {sim.OpenPty()};
  ASSERT_EQ(link.Open(), 0);
  sim.HangUpPty();
  std::uint8_t bytes[4];
  expectFailsAtOnceAndCloses([&] { return link.Receive(bytes, 4, 3) > 0; });
}

TEST(TcpRoad, ConnectionClosedMidReplyIsReopenedAndTheFrameSentOnce) {
  LogCapture log;
  LinkToSimulator fixture(Road::kTcp);
  fixture.link->SetRetries(1);
  fixture.sim.QueuePlans({{{Step::kClose, 10}}});
  ASSERT_TRUE(fixture.Status());
  EXPECT_EQ(fixture.sim.Connections(), 2);
  EXPECT_EQ(fixture.sim.Received().size(), 2u);
  EXPECT_TRUE(log.Contains("ERROR", std::string("Failed to send data. Error = 32 (") + std::strerror(EPIPE) + ")."));
  // The analyser heard the frame once per send that reached the wire.
  int sent = 0;
  for (const auto& notice : fixture.analyser.Notices()) sent += notice.direction == 1;
  EXPECT_EQ(sent, 2);
}

TEST(TcpRoad, ConnectionDroppedBetweenExchangesIsMadeAgainBeforeSending) {
  LinkToSimulator fixture(Road::kTcp);
  fixture.sim.QueuePlans({{{Step::kReply}, {Step::kClose, 0}}});
  ASSERT_TRUE(fixture.Status());
  ASSERT_EQ(fixture.link->WaitForInput(std::chrono::seconds(10)), 1);  // the close has come
  ASSERT_TRUE(fixture.Status());  // retries 0: the one attempt goes out on a new connection
  EXPECT_EQ(fixture.sim.Connections(), 2);
}

TEST(TcpRoad, LinkOpensOnDemandAndReportsThePort) {
  LinkToSimulator fixture(Road::kTcp);
  commstest::PortStatusRecorder ports;
  fixture.link->portStatusNotifier.Subscribe(&ports);
  ASSERT_TRUE(fixture.Status());
  EXPECT_TRUE(fixture.link->IsOpen());
  fixture.link->Close();
  ASSERT_EQ(ports.seen.size(), 2u);
  EXPECT_EQ(ports.seen[0].portName, "ETH");
  EXPECT_EQ(ports.seen[0].text, "127.0.0.1");
  EXPECT_EQ(ports.seen[0].state, 0);
  EXPECT_EQ(ports.seen[1].portName, "ETH");
  EXPECT_EQ(ports.seen[1].state, 2);
}

TEST(TcpRoad, NothingListeningFailsTheExchangeWithoutPictures) {
  LinkToSimulator fixture(Road::kTcp);
  fixture.link->SetTcpPort(commstest::FreeTcpPort());
  EXPECT_FALSE(fixture.Status());
  EXPECT_TRUE(fixture.pictures.States().empty());
  EXPECT_EQ(fixture.link->LastResult(), 1);
  EXPECT_EQ(fixture.link->Statistics().failedAttempts, 0);
}

// The statistics window reads the counts and its Reset clears them on the
// GUI thread while a worker exchanges: each reading is one moment's counts,
// and a reset is never half undone by an exchange ending meanwhile.
TEST(LinkStatistics, ReadAndResetWhileAWorkerExchanges) {
  LinkToSimulator fixture;
  constexpr int kExchanges = 120;
  std::vector<rtusim::Plan> plans;
  for (int i = 0; i < kExchanges; ++i)
    plans.push_back(i % 4 == 3 ? rtusim::Plan{{Step::kBadCrc}} : rtusim::Plan{{Step::kReply}});
  fixture.sim.QueuePlans(plans);
  std::atomic<bool> done{false};
  int answered = 0;
  std::thread worker([&] {
    for (int i = 0; i < kExchanges; ++i) answered += fixture.Status() ? 1 : 0;
    done = true;
  });
  int readings = 0;
  int torn = 0;  // readings that mix two moments
  while (!done) {
    const LinkStatistics counts = fixture.link->Statistics();
    if (counts.consecutiveGood > counts.goodReplies || counts.averagePending != (counts.goodReplies == 0 ? 1 : 0))
      ++torn;
    if (++readings % 8 == 0) fixture.link->ResetStatistics();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(answered, kExchanges - kExchanges / 4);

  fixture.link->ResetStatistics();
  const LinkStatistics cleared = fixture.link->Statistics();
  EXPECT_EQ(cleared.goodReplies, 0);
  EXPECT_EQ(cleared.failedAttempts, 0);
  EXPECT_EQ(cleared.consecutiveGood, 0);
  EXPECT_EQ(cleared.averageReplyMs, 0.0f);
  EXPECT_EQ(cleared.averagePending, 1);
  EXPECT_EQ(cleared.frameErrors.badCrc, 0u);
}
