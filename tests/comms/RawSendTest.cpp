// A file sent raw to the simulated RTU's ROM monitor over the serial road:
// 45-byte chunks, progress by percent, and the ways it stops.
#include <gtest/gtest.h>

#include "LinkFixture.h"
#include "ProgressRecorder.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"

using namespace Korvane32;
using commstest::LinkToSimulator;
using commstest::LogCapture;
using commstest::ProgressRecorder;
using commstest::Road;
using rtusim::Bytes;
using rtusim::RtuState;

namespace {

constexpr int kDeadlineMs = 10000;

// Each byte is its index times 5 plus 1, kept to 8 bits. As 5 is odd, the pattern repeats only
// after 256 bytes, so 45-byte chunks that follow each other differ and a lost, doubled or swapped
// one breaks the comparison with the file.
Bytes Firmware(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 5 + 1);
  return bytes;
}

class RawSend : public ::testing::Test {
 protected:
  explicit RawSend(Road road = Road::kSerial) : peer(road) {
    peer.sim.WithState([](RtuState& s) { s.transfers.romMonitor = true; });
  }
  std::string WriteFile(const Bytes& bytes) {
    testsupport::WriteFileBytes(folder / "firmware.bin", std::string(bytes.begin(), bytes.end()));
    return (folder / "firmware.bin").string();
  }
  // Everything the monitor holds once `count` bytes have come.
  Bytes MonitorBytes(std::size_t count) {
    // Returns as soon as enough bytes are there; if the deadline passes first, the shortfall shows
    // in the caller's comparison. The whole buffer is returned, not just `count` bytes, so surplus
    // bytes show as well.
    peer.sim.WaitForState([count](const RtuState& s) { return s.transfers.monitorBytes.size() >= count; },
                          kDeadlineMs);
    return peer.sim.State().transfers.monitorBytes;
  }

  // Order matters here: `link` refers into `peer`, and `scope` comes after `prompter` so that it
  // is destroyed before the prompter it was given.
  LinkToSimulator peer;
  korvaneV2Comms& link = *peer.link;
  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scope{prompter};
};

TEST_F(RawSend, WholeFileGoesUnframedWithItsPercentages) {
  // One report follows each chunk and one more closes the transfer, so 90 bytes give two chunks
  // and three reports. Percentages round to the nearest, halves up: for 200 bytes, 45 sent is
  // 22.5, shown as 23, and 135 sent is 67.5, shown as 68.
  struct Case {
    std::size_t size;
    std::vector<int> percents;
    std::vector<int> pictures;
  } cases[] = {
      {90, {50, 100, 100}, {16, 23, 23}},
      {44, {100, 100}, {23, 23}},
      {200, {23, 45, 68, 90, 100, 100}, {11, 15, 18, 22, 23, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // All cases share one simulator and its buffer keeps growing; uncleared, the 44-byte case
    // would be compared with 134 bytes.
    peer.sim.WithState([](RtuState& s) { s.transfers.monitorBytes.clear(); });
    peer.pictures.states.clear();
    const Bytes file = Firmware(c.size);
    ProgressRecorder progress;
    EXPECT_TRUE(link.SendFilePause(WriteFile(file), true, &progress));
    EXPECT_EQ(progress.Positions(), c.percents);
    EXPECT_EQ(progress.reports.back().done, static_cast<std::int64_t>(c.size));
    EXPECT_EQ(peer.pictures.States(), c.pictures);
    EXPECT_EQ(MonitorBytes(c.size), file);
  }
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_TRUE(peer.sim.Received().empty()) << "nothing framed";
}

// A pump that, after the third chunk, waits until the monitor has answered.
class MonitorAnswersAfterThirdChunk : public platform::EventPump {
 public:
  explicit MonitorAnswersAfterThirdChunk(rtusim::Simulator& sim) : sim(sim) {}
  void DispatchPending() override {
    // Counts on ten pump calls for each chunk, so call 30 falls after the third. Waiting there
    // makes the stop repeatable: otherwise a fourth chunk could leave before the monitor's byte
    // arrives.
    if (++calls == 3 * 10)
      sim.WaitForState([](const RtuState& s) { return s.transfers.monitorSpoke; }, kDeadlineMs);
  }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}

 private:
  rtusim::Simulator& sim;
  int calls = 0;
};

TEST_F(RawSend, AnyByteFromTheRtuStopsTheTransferWithoutAMessage) {
  peer.sim.WithState([](RtuState& s) { s.transfers.speakAfterBytes = 3 * 45; });
  MonitorAnswersAfterThirdChunk pump(peer.sim);
  platform::EventPump* previous = platform::SetEventPump(&pump);
  ProgressRecorder progress;
  const bool sent = link.SendFilePause(WriteFile(Firmware(450)), false, &progress);
  // The pump is a local object, so the previous one goes back before any check and before this one
  // is destroyed.
  platform::SetEventPump(previous);
  EXPECT_FALSE(sent);
  EXPECT_EQ(MonitorBytes(135).size(), 135u);
  // Each 45-byte chunk is 10 percent of 450; no closing report follows a stopped transfer.
  EXPECT_EQ(progress.Positions(), (std::vector<int>{10, 20, 30}));
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(RawSend, UserStoppingAfterTheFirstChunkIsToldToRestartTheRtu) {
  ProgressRecorder progress;
  // True from the first report on, so one chunk goes out. The recorder calls this with its mutex
  // held: use the reports passed in, as calling Positions() here would lock the same mutex again.
  progress.cancelWhen = [](const std::vector<ProgressInfo>& r) { return !r.empty(); };
  LogCapture log;
  EXPECT_FALSE(link.SendFilePause(WriteFile(Firmware(450)), false, &progress));
  EXPECT_EQ(MonitorBytes(45).size(), 45u);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Download cancelled. Please restart the RTU.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Firmware download");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);
  EXPECT_TRUE(log.Contains("WARN", "Download cancelled."));
}

TEST_F(RawSend, MissingOrEmptyFileIsRefusedBeforeAnythingIsSent) {
  LogCapture log;
  const std::string missing = (folder / "none.bin").string();
  EXPECT_FALSE(link.SendFilePause(missing, false, nullptr));
  // A file that exists but holds no bytes gets a different message from a missing one.
  const std::string empty = WriteFile({});
  EXPECT_FALSE(link.SendFilePause(empty, false, nullptr));
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Could not find " + missing, "Could not open " + empty}));
  EXPECT_TRUE(log.Contains("WARN", "Could not find " + missing));
  EXPECT_TRUE(log.Contains("WARN", "Could not open " + empty));
  EXPECT_TRUE(peer.pictures.States().empty());
}

class RawSendOverTcp : public RawSend {
 protected:
  RawSendOverTcp() : RawSend(Road::kTcp) {}
};

TEST_F(RawSendOverTcp, FirstChunkGoesThenTheTransferFails) {
  ProgressRecorder progress;
  EXPECT_FALSE(link.SendFilePause(WriteFile(Firmware(450)), false, &progress));
  EXPECT_EQ(MonitorBytes(45).size(), 45u);
  EXPECT_TRUE(prompter.Questions().empty());
  // A failed transfer must leave polling released, or the live windows would stay without values.
  EXPECT_FALSE(link.suspendPolling);
}

}  // namespace
