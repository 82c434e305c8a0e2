// Dialling a network RTU against the simulated RTU: the RTU number question,
// the dial request and its failures, the status polls with their texts, and
// the dial frames the RTU sends by itself (taken only when whole and good).
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "DialHandlers.h"
#include "FakePollTimer.h"
#include "rtutools/DialSite.h"

using namespace Korvane32;
using rtusim::DialStep;
using rtutoolstest::CommandFixture;
using Kind = rtusim::DialStep::Kind;

namespace {

constexpr std::uint8_t kMultiData = 17;
constexpr std::uint8_t kDialCode = 65;

struct StatusCase {
  std::uint8_t code;
  std::uint8_t value;  // register low byte, or the dial frame's status
  bool seenBefore;
  const char* text;
  bool stop;
  bool seenAfter;
};

const StatusCase kStatusCases[] = {
    {kMultiData, 0x14, false, "Connected !", true, false},  // connected wins over dialling
    {kMultiData, 0x10, false, "Dialing site..", false, true},
    {kMultiData, 0x80, false, "Waiting to dial..", false, false},
    {kMultiData, 0x80, true, "Dialing failed !", true, true},
    {kMultiData, 0x00, false, "Waiting to dial..", false, false},
    {kMultiData, 0x00, true, "Dialing site..", false, true},
    {kDialCode, 0, false, "Dialing site..", false, true},
    {kDialCode, 1, false, "Connected !", true, false},
    {kDialCode, 255, true, "Unable to dial !", true, true},
    {kDialCode, 7, false, "Unknown status received !", true, false},
};

// A reply frame of either form carrying `value` where the status is read.
rtusim::Bytes StatusReply(std::uint8_t code, std::uint8_t value) {
  const rtusim::Bytes data = code == kMultiData ? rtusim::Bytes{1, 0x30, 0x0B, 0x00, value} : rtusim::Bytes{value};
  return rtusim::BuildFrame(0xAE, 254, 1, 0, 0x11, code, data);
}

class DialSiteTest : public CommandFixture, public testing::Test {
 protected:
  DialSiteTest() { link.link->SetRepeatMs(200); }
  void SetCourse(std::vector<DialStep> course) {
    link.sim.WithState([&](rtusim::RtuState& s) { s.dial.course = std::move(course); });
  }
  // Dials `rtu` and polls until the status ends the polling (at most `polls`
  // polls); the texts shown after each poll.
  std::vector<std::string> DialAndPoll(const char* rtu, int polls = 8) {
    prompter.AnswerText(rtu);
    EXPECT_TRUE(poller.Dial());
    std::vector<std::string> texts{poller.StatusText()};
    poller.StartTimer(0);
    for (int i = 0; i < polls && poller.Polling(); ++i) {
      EXPECT_NE(poller.Tick(kPollTimer, true), PollingWindow::TickResult::kSkipped);
      texts.push_back(poller.StatusText());
    }
    return texts;
  }

  monitortest::FakePollTimer timer;
  DialSitePoller poller{linkPoller, timer};
};

}  // namespace

TEST(DialStatus, TextsAndEndOfPolling) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(testing::Message() << int(c.code) << " " << int(c.value) << " seen " << c.seenBefore);
    const rtusim::Bytes reply = StatusReply(c.code, c.value);
    bool seen = c.seenBefore;
    const auto progress = ReadDialStatus(reply.data(), static_cast<int>(reply.size()), seen);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->text, c.text);
    EXPECT_EQ(progress->stop, c.stop);
    EXPECT_EQ(seen, c.seenAfter);
  }
  const rtusim::Bytes ack = rtusim::BuildFrame(0xAE, 254, 1, 0, 0x11, 0, {});
  bool seen = false;
  EXPECT_FALSE(ReadDialStatus(ack.data(), static_cast<int>(ack.size()), seen));  // other codes change nothing
}

TEST(DialStatus, OnlyAWholeGoodFrameCountsAsADialFrame) {
  const rtusim::Bytes good = StatusReply(kDialCode, 1);
  EXPECT_TRUE(IsWholeDialFrame(good.data(), 10, 0xAE));
  rtusim::Bytes spoiled = good;
  spoiled[9] ^= 0x01;
  EXPECT_FALSE(IsWholeDialFrame(spoiled.data(), 10, 0xAE));
  EXPECT_FALSE(IsWholeDialFrame(good.data(), 9, 0xAE));
  EXPECT_FALSE(IsWholeDialFrame(good.data(), 10, 0xAF));  // another system's start byte
  const rtusim::Bytes longer = rtusim::BuildFrame(0xAE, 254, 1, 0, 0x11, kDialCode, {1, 2});
  EXPECT_FALSE(IsWholeDialFrame(longer.data(), 10, 0xAE));  // the first ten bytes of a longer frame
}

TEST_F(DialSiteTest, RefusesNumbersOutsideOneTo249ThenDials) {
  prompter.AnswerText("0").Answer(platform::IDOK).AnswerText("250").Answer(platform::IDOK);
  prompter.AnswerText("-1").Answer(platform::IDOK).AnswerText("7");
  ASSERT_TRUE(poller.Dial());
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 7u);
  for (int i : {1, 3, 5}) {
    EXPECT_EQ(questions[i].text, "Invalid RTU number.\nOut of range. Enter a number from 1 to 249.");
    EXPECT_EQ(questions[i].caption, "Dial Site");
    EXPECT_EQ(questions[i].icon, platform::Icon::Stop);
  }
  EXPECT_EQ(questions[0].text, "Enter network RTU to be dialed (1-249): ");
  EXPECT_EQ(questions[0].initial, "");
  EXPECT_EQ(questions[4].initial, "250");  // asked again with the last entry
  ASSERT_EQ(Sent(kDialCode).size(), 1u);
  EXPECT_EQ(Sent(kDialCode)[0][1], 9);  // length byte
  EXPECT_EQ(Sent(kDialCode)[0][6], 7);
  EXPECT_EQ(poller.StatusText(), "Dialing RTU 7 ...");
  EXPECT_EQ(link.sim.State().dial.dialled, std::vector<int>{7});
}

TEST_F(DialSiteTest, RefusesTextThatIsNoNumberThenDials) {
  const char* refused[] = {"abc", "12abc", "1,5", ""};
  for (const char* text : refused) prompter.AnswerText(text).Answer(platform::IDOK);
  prompter.AnswerText(" 7");
  ASSERT_TRUE(poller.Dial());
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 2 * std::size(refused) + 1);
  for (std::size_t i = 0; i < std::size(refused); ++i)
    EXPECT_EQ(questions[2 * i + 1].text, "Invalid RTU number.\nNot a number. Enter a number from 1 to 249.")
        << refused[i];
  EXPECT_EQ(link.sim.State().dial.dialled, std::vector<int>{7});
}

TEST_F(DialSiteTest, CancelSendsNothing) {
  prompter.Cancel();
  EXPECT_FALSE(poller.Dial());
  EXPECT_TRUE(Sent(kDialCode).empty());
}

TEST_F(DialSiteTest, FailedDialIsToldAndOpensNoWindow) {
  link.sim.QueuePlans({rtusim::kSilence});
  prompter.AnswerText("5").Answer(platform::IDOK);
  EXPECT_FALSE(poller.Dial());
  EXPECT_EQ(prompter.Messages().back(), "Cannot communicate with RTU.");
  EXPECT_EQ(link.pictures.States().back(), 4);

  link.sim.WithState([](rtusim::RtuState& s) { s.dial.refuse = true; });
  prompter.AnswerText("5").Answer(platform::IDOK);
  EXPECT_FALSE(poller.Dial());
  EXPECT_EQ(prompter.Messages().back(), "Negative acknowledgment from RTU.");
  EXPECT_EQ(prompter.Questions().back().caption, "Dial Site");
  EXPECT_EQ(link.pictures.States().back(), 0);
}

TEST_F(DialSiteTest, PollsTheStationsStatusRegisterUntilConnected) {
  SetCourse({{Kind::kRegister, 0x80}, {Kind::kRegister, 0x10}, {Kind::kRegister, 0x14}});
  const auto texts = DialAndPoll("7");
  EXPECT_EQ(texts, (std::vector<std::string>{"Dialing RTU 7 ...", "Waiting to dial..", "Dialing site..",
                                             "Connected !"}));
  EXPECT_FALSE(timer.running);  // polling has stopped
  const auto reads = Sent(16);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0][1], 11);  // length byte
  EXPECT_EQ(rtusim::Bytes(reads[0].begin() + 6, reads[0].end()), (rtusim::Bytes{1, 0x30, 0x3B}));  // 0x3003 + 8 x 7
}

TEST_F(DialSiteTest, IdleAfterDiallingMeansFailed) {
  SetCourse({{Kind::kRegister, 0x80}, {Kind::kRegister, 0x10}, {Kind::kRegister, 0x80}});
  const auto texts = DialAndPoll("249");
  EXPECT_EQ(texts.back(), "Dialing failed !");
  EXPECT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[1], "Waiting to dial..");  // idle before any dialling keeps polling
  EXPECT_FALSE(poller.Polling());
}

TEST_F(DialSiteTest, TakesOnlyAGoodDialFrameThatCameByItself) {
  // Behind each reply the RTU sends, in turn: a frame with a spoiled CRC and
  // a noise run, both claiming "connected", then a good "connected" frame.
  SetCourse({{Kind::kRegister, 0x10}, {Kind::kBadCrc, 1}, {Kind::kGarbage}, {Kind::kFrame, 1}});
  const auto texts = DialAndPoll("3");
  EXPECT_EQ(texts, (std::vector<std::string>{"Dialing RTU 3 ...", "Dialing site..", "Dialing site..",
                                             "Dialing site..", "Connected !"}));
  EXPECT_EQ(Sent(16).size(), 3u);  // the good frame was the fourth poll's reply
}

TEST_F(DialSiteTest, FailedPollKeepsTheTextAndPollsAgain) {
  SetCourse({{Kind::kRegister, 0x10}});
  prompter.AnswerText("4");
  ASSERT_TRUE(poller.Dial());
  link.sim.QueuePlans({rtusim::kSilence});
  poller.StartTimer(0);
  EXPECT_EQ(poller.Tick(kPollTimer, true), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(poller.StatusText(), "Dialing RTU 4 ...");
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(poller.Tick(kPollTimer, true), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(poller.StatusText(), "Dialing site..");
}

TEST_F(DialSiteTest, PollsOnlyInFrontOnItsOwnTimer) {
  prompter.AnswerText("4");
  ASSERT_TRUE(poller.Dial());
  poller.StartTimer(0);
  EXPECT_EQ(poller.Tick(kPollTimer, false), PollingWindow::TickResult::kSkipped);
  EXPECT_EQ(timer.period, link.link->RepeatMs());  // not left spinning at 0 ms
  EXPECT_EQ(poller.Tick(kModulePageTimer, true), PollingWindow::TickResult::kSkipped);
  EXPECT_TRUE(Sent(16).empty());
}
