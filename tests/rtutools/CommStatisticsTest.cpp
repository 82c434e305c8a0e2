// Link statistics against the simulated RTU: the network RTU record request
// and its decoding, the PC's own counts as the window shows them, and the
// RTU number prompt of the RTU comms statistics command.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "FakePollTimer.h"
#include "comms/RtuFrame.h"
#include "rtutools/CommStatistics.h"

using namespace Korvane32;
using platform::Icon;
using rtusim::Plan;
using rtusim::Step;
using rtutoolstest::CommandFixture;

namespace {

class CommStats : public CommandFixture, public testing::Test {
 protected:
  // No real timer runs: polls happen only when a test calls EvTimer().
  monitortest::FakePollTimer timer;
};

// A Send Data Frame reply whose record words are `words` (data bytes 3 on).
std::array<std::uint8_t, kMaxFrameSize> RecordReply(std::initializer_list<std::uint16_t> words) {
  // The CRC bytes stay zero, as the frame goes straight to ShowReply() and does not pass through
  // the link's checks.
  std::array<std::uint8_t, kMaxFrameSize> frame{};
  frame[0] = 0xAE;
  frame[6] = 11;
  // Seven header bytes and three data bytes come before the record, so word 0 starts at index 10.
  int at = 7 + 3;
  for (std::uint16_t word : words) {
    // Words are sent high byte first.
    frame[at++] = static_cast<std::uint8_t>(word >> 8);
    frame[at++] = static_cast<std::uint8_t>(word);
  }
  // With seven words `at` ends at 10 + 14 = 24, so the frame is 26 bytes long and its length byte
  // is 25.
  frame[2] = static_cast<std::uint8_t>(at + 2 - 1);  // length byte: the CRC's two bytes end the frame
  return frame;
}

}  // namespace

TEST(CommStatRequest, AsksTheRecordOfTheNetworkRtu) {
  struct Case {
    int rtu;
    std::array<std::uint8_t, 3> data;
  };
  // The record address is 0x3000 + 8 x RTU, high byte first. RTU 33 gives 0x3000 + 0x108 = 0x3108,
  // and RTU 255, the highest number, gives 0x37F8.
  for (const Case& c : {Case{33, {8, 0x31, 0x08}}, Case{255, {8, 0x37, 0xF8}}, Case{1, {8, 0x30, 0x08}}})
    EXPECT_EQ(CommStatRequestData(c.rtu), c.data) << c.rtu;
}

TEST(CommStatReply, OnlyTheLowByteOfWordZeroSaysDirect) {
  monitortest::FakePollTimer timer;
  korvaneV2Comms comms;
  // The link is never opened: ShowReply() is called directly, and the poller needs these objects
  // only to be built.
  LinkPoller linkPoller(comms);
  RtuCommStatPoller poller(linkPoller, timer, 7);
  struct Case {
    std::uint16_t word0;
    const char* type;
  };
  // 0x0101 is direct because the high byte is ignored. 0x0002 is indirect, so the low byte must be
  // exactly 1 and not merely nonzero.
  for (const Case& c : {Case{0x0001, "Direct"}, Case{0x0101, "Direct"}, Case{0x0002, "Indirect"}, Case{0, "Indirect"}}) {
    poller.ShowReply(RecordReply({c.word0, 4, 0, 0, 0, 3, 9}).data());
    EXPECT_EQ(poller.Texts().at(kCommStatLinkType), c.type) << c.word0;
  }
  EXPECT_EQ(poller.Texts().at(kCommStatPortOrVia), "4");
  // The total is not in the record; it is the failures in word 5 plus the successes in word 6,
  // here 3 + 9.
  EXPECT_EQ(poller.Texts().at(kCommStatTotal), "12");
}

TEST_F(CommStats, PollShowsTheRecordAndKeepsItAfterAFailure) {
  link.sim.WithState([](rtusim::RtuState& s) {
    // Record address of RTU 33, the number the poller below is given.
    const std::uint16_t base = 0x3108;
    s.config.words[base] = 0x0101;
    s.config.words[base + 1] = 0x0203;  // port 3 (low byte)
    s.config.words[base + 5] = 2;       // failures
    // Above 32767 on purpose: the word must be read as unsigned, giving a total of 40002 and not a
    // negative number.
    s.config.words[base + 6] = 40000;   // successes
  });
  RtuCommStatPoller poller(linkPoller, timer, 33);
  poller.EvTimer(kPollTimer);
  const auto sent = Sent(10);
  ASSERT_EQ(sent.size(), 1u);
  // Offset 6 is the first data byte, since Sent() starts at the destination and the function code
  // is at offset 5.
  EXPECT_EQ(rtusim::Bytes(sent[0].begin() + 6, sent[0].end()), (rtusim::Bytes{8, 0x31, 0x08}));
  const ControlTexts expected{{kCommStatRtu, "33"},        {kCommStatLinkType, "Direct"},
                              {kCommStatPortOrVia, "3"},   {kCommStatTotal, "40002"},
                              {kCommStatSuccesses, "40000"}, {kCommStatFailures, "2"}};
  EXPECT_EQ(poller.Texts(), expected);

  link.sim.QueuePlans({rtusim::kSilence});
  // A poll without a reply still counts as polled; only the texts stay as the last good reply left
  // them.
  EXPECT_EQ(poller.EvTimer(kPollTimer), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(poller.Texts(), expected);
  EXPECT_TRUE(timer.IsRunning());  // keeps polling after a failure
}

TEST_F(CommStats, PcTextsBeforeTrafficAndAfterThreeGoodAndOneFailed) {
  const ControlTexts before{{kPcStatGood, "0"}, {kPcStatFailed, "0"}, {kPcStatPercent, "  0.00"},
                            {kPcStatConsecutive, "0"}, {kPcStatAverageMs, "  0.00"}};
  EXPECT_EQ(PcCommStatTexts(*link.link), before);

  RtuCommStatPoller poller(linkPoller, timer, 5);
  // In order: the status request and the first poll, then two more polls, the last spoiled by its
  // CRC. That makes 3 good and 1 failed, so 75 percent.
  link.sim.QueuePlans({{{Step::kReply}}, {{Step::kReply}}, {{Step::kReply}}, {{Step::kBadCrc}}});
  // The first poll goes after the status request that clears its number:
  // three ticks send four requests.
  for (int i = 0; i < 3; ++i) poller.EvTimer(kPollTimer);
  const ControlTexts after = PcCommStatTexts(*link.link);
  EXPECT_EQ(after.at(kPcStatGood), "3");
  EXPECT_EQ(after.at(kPcStatFailed), "1");
  // Padded to six characters, hence the leading space here and the two in "  0.00".
  EXPECT_EQ(after.at(kPcStatPercent), " 75.00");
  // Zero after the three good replies because the failure came last and ended the run.
  EXPECT_EQ(after.at(kPcStatConsecutive), "0");

  ResetPcCommStats(*link.link);
  EXPECT_EQ(PcCommStatTexts(*link.link), before);
  poller.EvTimer(kPollTimer);
  EXPECT_EQ(link.link->Statistics().averagePending, 0);  // the first reply after a reset became the average
}

TEST_F(CommStats, PromptRefusesNumbersOutsideTheRangeAndKeepsTheEntry) {
  struct Case {
    const char* entry;
    std::string message;
  };
  // Carried from case to case: the call stores each entry here, refused ones too, and offers it at
  // the next prompt.
  std::string last;
  const std::string range = "Enter a number from 1 to 255.";
  const std::string none = "Incorrect RTU number entered.\nNot a number. " + range;
  // A number outside the range is shown in brackets in the message, whereas text that is no number
  // is left out. "3,3" and "3 3" are refused whole, not read as 3.
  for (const Case& c : {Case{"0", "Incorrect RTU number entered (0).\nOut of range. " + range},
                        Case{"256", "Incorrect RTU number entered (256).\nOut of range. " + range},
                        Case{"", none}, Case{"33abc", none}, Case{"3,3", none}, Case{"3 3", none},
                        Case{"abc", none}}) {
    // The text answers the number prompt and the OK closes the message that follows, so they must
    // be queued in this order.
    prompter.AnswerText(c.entry).Answer(platform::IDOK);
    EXPECT_FALSE(AskNetworkRtuNumber(*link.link, last)) << c.entry;
    EXPECT_EQ(prompter.Messages().back(), c.message);
    EXPECT_EQ(prompter.Questions().back().icon, Icon::Exclamation);
    EXPECT_EQ(last, c.entry);
  }
  prompter.AnswerText("33");
  EXPECT_EQ(AskNetworkRtuNumber(*link.link, last), 33);
  EXPECT_EQ(prompter.Questions().back().initial, "abc");  // the prompt shows the last entry
  EXPECT_EQ(prompter.Questions().back().caption, kCommStatCaption);
}

TEST_F(CommStats, NoRtuOnTheLinkIsToldAndNoNumberAsked) {
  // Three silences cover the attempts of the link check, which comes before the number prompt. No
  // text answer is scripted, since the only question is the error message.
  link.sim.QueuePlans({rtusim::kSilence, rtusim::kSilence, rtusim::kSilence});
  prompter.Answer(platform::IDOK);
  std::string last;
  EXPECT_FALSE(AskNetworkRtuNumber(*link.link, last));
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Unable to communicate with RTU.");
  EXPECT_EQ(questions[0].icon, Icon::Stop);
}
