// The diagnostics windows' logic: the self-test reply in both forms, the
// counters and their reset (level 0 only), against the simulated RTU.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "FakePollTimer.h"
#include "comms/RtuFrame.h"
#include "rtutools/RtuDiagnostics.h"

using namespace Korvane32;
using platform::Icon;
using rtutoolstest::CommandFixture;

namespace {

// Turns self-test replies into window texts and runs two pollers against the simulated RTU. The
// decode tests need no link: a builder puts payload bytes behind a seven-byte header, and the
// decoder returns texts keyed by control id, read with at() so that a missing key fails the test.
// The fixture tests give a poller the link, a fake timer and, for the counters, a user level and
// an active flag. A tick then sends a request, and the tests check both its bytes and the texts
// shown afterwards.
std::array<std::uint8_t, kMaxFrameSize> DiagnosticReply(std::vector<std::uint8_t> data) {
  std::array<std::uint8_t, kMaxFrameSize> frame{};
  frame[0] = 0xAE;
  // The decoder gets a bare pointer, so this byte tells the forms apart: 8 + 6 = 14 for short, 8 +
  // 7 = 15 for long. The ShortCpu128 and Vk31 buffers differ in nothing else, yet give CPU and
  // VK-31.
  frame[2] = static_cast<std::uint8_t>(8 + data.size());
  frame[6] = 41;
  for (std::size_t i = 0; i < data.size(); ++i) frame[7 + i] = data[i];
  return frame;
}

struct DecodeCase {
  const char* name;
  std::vector<std::uint8_t> data;  // six bytes: short form
  const char* processor;
  const char* ram;
  const char* ioBus;
  const char* ramPassed;
};

class Decode : public testing::TestWithParam<DecodeCase> {};

}  // namespace

TEST_P(Decode, NamesProcessorAndRam) {
  const DecodeCase& c = GetParam();
  const ControlTexts texts = DecodeDiagnosticReply(DiagnosticReply(c.data).data());
  EXPECT_EQ(texts.at(kDiagProcessor), c.processor);
  EXPECT_EQ(texts.at(kDiagRamSize), c.ram);
  EXPECT_EQ(texts.at(kDiagIoBus), c.ioBus);
  EXPECT_EQ(texts.at(kDiagRam), c.ramPassed);
}

// The RAM code in the third byte means different sizes on different models: 0x00 is 128 kB on a
// VK-31 but 1024 kB on a VK-51. Its top bit reports a RAM failure in the short form, so 0x31 and
// 0xB1 differ just in the last column. The I/O bus bit 0x02 sits in the fifth byte of the short
// form and in the sixth of the long one.
INSTANTIATE_TEST_SUITE_P(
    DiagnosticReply, Decode,
    testing::Values(
        DecodeCase{"ShortTjx", {0xA1, 0x29, 0x31, 0, 0x00, 0}, "TJX", "512 kB", "1", "1"},
        DecodeCase{"ShortRamFailed", {0xA1, 0x29, 0xB1, 0, 0x02, 0}, "TJX", "512 kB", "0", "0"},
        DecodeCase{"ShortCpu768", {0xA1, 0x29, 0x40, 0, 0, 0}, "CPU", "768 kB", "1", "1"},
        DecodeCase{"ShortCpu128", {0xA1, 0x29, 0x00, 0, 0, 0}, "CPU", "128 kB", "1", "1"},
        DecodeCase{"SlaveOfModel60", {0xA1, 0x29, 0x20, 0x62, 0, 0, 0}, "CPU SLAVE", "2048 kB", "1", "1"},
        DecodeCase{"SlaveOfModel60Small", {0xA1, 0x29, 0x00, 0x62, 0, 0, 0}, "CPU SLAVE", "1024 kB", "1", "1"},
        DecodeCase{"Vk42", {0xA1, 0x29, 0x70, 0xE0, 0, 0x02, 0}, "VK-42", "512 kB", "0", "1"},
        DecodeCase{"Tjx", {0xA1, 0x29, 0x10, 0x01, 0, 0, 0}, "TJX", "256 kB", "1", "1"},
        DecodeCase{"Vk31", {0xA1, 0x29, 0x00, 0x00, 0, 0, 0}, "VK-31", "128 kB", "1", "1"},
        DecodeCase{"Rw31", {0xA1, 0x29, 0x20, 0x20, 0, 0, 0}, "RW-31", "512 kB", "1", "1"},
        DecodeCase{"Vk51", {0xA1, 0x29, 0x00, 0x40, 0, 0, 0}, "VK-51", "1024 kB", "1", "1"},
        DecodeCase{"Hb40", {0xA1, 0x29, 0x20, 0x80, 0, 0, 0}, "HB-40/41", "2048 kB", "1", "1"},
        DecodeCase{"Yrtu", {0xA1, 0x29, 0x00, 0xA0, 0, 0, 0}, "yRTU", "512 kB", "1", "1"},
        DecodeCase{"Y2rtu", {0xA1, 0x29, 0x00, 0xC0, 0, 0, 0}, "y2-RTU", "512 kB", "1", "1"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// A set bit means a failed test and shows as "0": 0x0C sets the CM bus and clock bits and leaves
// 0x02, the I/O bus, at "1". In the version, 0xA1 supplies the leading 1 and the closing a, and
// 0x29 is printed as hex digits.
TEST(DiagnosticReplyTests, VersionAndEachTestBit) {
  const ControlTexts texts = DecodeDiagnosticReply(DiagnosticReply({0xA1, 0x29, 0x00, 0x60, 0, 0x0C, 0}).data());
  EXPECT_EQ(texts.at(kDiagFirmware), "1.29a");
  EXPECT_EQ(texts.at(kDiagIoBus), "1");
  EXPECT_EQ(texts.at(kDiagCmBus), "0");
  EXPECT_EQ(texts.at(kDiagClock), "0");
}

namespace {

class Diagnostics : public CommandFixture, public testing::Test {
 protected:
  monitortest::FakePollTimer timer;
  bool active = true;
};

}  // namespace

TEST_F(Diagnostics, PollAsksAndKeepsTheLastTextsAfterAFailure) {
  link.sim.WithState([](rtusim::RtuState& s) {
    s.firmwareLow = 0xA1;
    s.firmwareMinor = 0x29;
    // With the two version bytes these four make a six-byte short reply, the same data as
    // ShortRamFailed but for the bus bit.
    s.diagnostics.diagnosticData = {0xB1, 0, 0, 0};
  });
  RtuDiagnosticPoller poller(linkPoller, timer);
  poller.EvTimer(kPollTimer);
  const auto asked = Sent(40);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].size(), 6u);  // no data
  const ControlTexts shown = poller.Texts();
  EXPECT_EQ(shown.at(kDiagProcessor), "TJX");
  EXPECT_EQ(shown.at(kDiagRam), "0");

  link.sim.QueuePlans({rtusim::kSilence});
  poller.EvTimer(kPollTimer);
  // A silent poll must neither clear the texts nor stop the timer, so a later tick can try again.
  EXPECT_EQ(poller.Texts(), shown);
  EXPECT_TRUE(timer.IsRunning());
}

TEST_F(Diagnostics, CountersShowAndResetAtLevelZeroOnly) {
  link.sim.WithState([](rtusim::RtuState& s) {
    s.config.words[kWatchdogCountItem] = 7;
    s.config.words[kColdStartCountItem] = 300;
  });
  RtuAdvancedDiagnosticPoller poller(linkPoller, timer, user, [this] { return active; });
  poller.Tick(kPollTimer);
  const rtusim::Bytes asked = Sent(16).back();
  // From the function code on: code 16, a count of two, then both register ids, high byte first.
  EXPECT_EQ(rtusim::Bytes(asked.begin() + 5, asked.end()), (rtusim::Bytes{16, 2, 0x24, 0x17, 0x24, 0x18}));
  EXPECT_EQ(poller.Texts().at(kAdvWatchdog), "7");
  // 300 is 0x012C, so both bytes of the word must be used; the low byte alone would show 44.
  EXPECT_EQ(poller.Texts().at(kAdvColdStart), "300");

  user.level = 1;
  prompter.Answer(platform::IDOK);
  poller.ResetWatchdog();
  EXPECT_EQ(prompter.Messages().back(), "Access not allowed.");
  EXPECT_EQ(prompter.Questions().back().caption, "User Security");
  EXPECT_TRUE(Sent(20).empty());

  user.level = 0;
  poller.ResetColdStart();
  const auto resets = Sent(20);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(rtusim::Bytes(resets[0].begin() + 6, resets[0].end()), (rtusim::Bytes{1, 0x24, 0x18, 0, 0}));
  EXPECT_TRUE(timer.IsRunning());
  // The text is checked after another poll, which reads back the word the reset set to zero in the
  // simulator.
  poller.Tick(kPollTimer);
  EXPECT_EQ(poller.Texts().at(kAdvColdStart), "0");
}

TEST_F(Diagnostics, CounterWindowPollsOnlyInFront) {
  RtuAdvancedDiagnosticPoller poller(linkPoller, timer, user, [this] { return active; });
  active = false;
  EXPECT_EQ(poller.Tick(kPollTimer), PollingWindow::TickResult::kSkipped);
  EXPECT_TRUE(Sent(16).empty());
  active = true;
  EXPECT_EQ(poller.Tick(kPollTimer), PollingWindow::TickResult::kPolled);
  // A tick of another timer is skipped even with the window in front, so three ticks make one
  // request.
  EXPECT_EQ(poller.Tick(kModulePageTimer), PollingWindow::TickResult::kSkipped);
  EXPECT_EQ(Sent(16).size(), 1u);
}

TEST_F(Diagnostics, FailedResetIsTold) {
  user.level = 0;
  RtuAdvancedDiagnosticPoller poller(linkPoller, timer, user, [] { return true; });
  link.sim.QueuePlans({rtusim::kSilence});
  prompter.Answer(platform::IDOK);
  poller.ResetWatchdog();
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions().back().caption, "Reset Count");
  EXPECT_EQ(prompter.Questions().back().icon, Icon::Stop);
}
