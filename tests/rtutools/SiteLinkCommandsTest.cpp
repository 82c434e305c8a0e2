// Hang-up and carrier test against the simulated RTU: the port checks, the
// request bytes and the outcome texts.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "rtutools/SiteLinkCommands.h"

using namespace Korvane32;
using platform::Icon;
using rtutoolstest::CommandFixture;

namespace {

class SiteLink : public CommandFixture, public testing::Test {
 protected:
  rtusim::Bytes DataOf(std::uint8_t code) {
    const auto frames = Sent(code);
    if (frames.empty()) return {};
    return rtusim::Bytes(frames.back().begin() + 6, frames.back().end());
  }
};

}  // namespace

TEST_F(SiteLink, HangUpRefusesPort17ThenSendsPort16AsFifteen) {
  prompter.AnswerText("17").Answer(platform::IDOK).AnswerText("16").Answer(platform::IDOK);
  HangUpSitePort(*link.link);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(questions[1].text, "Invalid port number.");
  EXPECT_EQ(questions[2].initial, "17");  // the question again shows the last entry
  EXPECT_EQ(questions[3].text, "Disconnected from site.");
  EXPECT_EQ(questions[3].icon, Icon::Information);
  ASSERT_EQ(Sent(66).size(), 1u);
  EXPECT_EQ(DataOf(66), rtusim::Bytes{15});
}

TEST_F(SiteLink, HangUpRefusesANumberFollowedByAnythingElse) {
  prompter.AnswerText("1x").Answer(platform::IDOK).AnswerText("1,5").Answer(platform::IDOK).AnswerText(" 2 ");
  prompter.Answer(platform::IDOK);
  HangUpSitePort(*link.link);
  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 6u);
  EXPECT_EQ(questions[1].text, "Invalid port number.");
  EXPECT_EQ(questions[3].text, "Invalid port number.");
  ASSERT_EQ(Sent(66).size(), 1u);
  EXPECT_EQ(DataOf(66), rtusim::Bytes{1});
}

TEST_F(SiteLink, HangUpCancelledSendsNothing) {
  prompter.Cancel();
  HangUpSitePort(*link.link);
  EXPECT_TRUE(Sent(66).empty());
}

TEST_F(SiteLink, HangUpWithoutReplyIsTold) {
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});  // the link check answers
  prompter.AnswerText("1").Answer(platform::IDOK);
  HangUpSitePort(*link.link);
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions().back().caption, "Hang-up Site");
}

TEST_F(SiteLink, CarrierTestOnPortOneForFiveMinutes) {
  prompter.AnswerText("1").AnswerText("300").Answer(platform::IDOK);
  CmCarrierTest(*link.link);
  EXPECT_EQ(DataOf(51), (rtusim::Bytes{0, 1, 44}));
  EXPECT_EQ(prompter.Messages().back(), "Command has been sent successfully.");
  EXPECT_EQ(prompter.Questions()[1].initial, "30");
}

// The port goes out as the byte port - 1: a port past what it carries, or a
// number followed by anything else, is refused rather than sent as another.
TEST_F(SiteLink, CarrierTestRefusesPortZeroAndText) {
  for (const char* entry : {"0", "x", "", "2x", "1,5", "2 3", "-1", "257"}) {
    prompter.AnswerText(entry).Answer(platform::IDOK);
    CmCarrierTest(*link.link);
    EXPECT_EQ(prompter.Messages().back(), "Incorrect port number entered.");
    EXPECT_EQ(prompter.Questions().back().icon, Icon::Exclamation);
  }
  EXPECT_TRUE(Sent(51).empty());
}

TEST_F(SiteLink, CarrierTestRefusesADurationThatIsNoSixteenBitNumber) {
  for (const char* entry : {"30s", "1,5", "3 0", "-1", "65536"}) {
    prompter.AnswerText("1").AnswerText(entry).Answer(platform::IDOK);
    CmCarrierTest(*link.link);
    EXPECT_EQ(prompter.Messages().back(), "Incorrect duration entered.") << entry;
    EXPECT_EQ(prompter.Questions().back().caption, "Carrier Test");
  }
  EXPECT_TRUE(Sent(51).empty());
  prompter.AnswerText(" 256 ").AnswerText("65535").Answer(platform::IDOK);
  CmCarrierTest(*link.link);
  EXPECT_EQ(DataOf(51), (rtusim::Bytes{255, 0xFF, 0xFF}));
}

TEST_F(SiteLink, CarrierTestWithoutReplyIsTold) {
  link.sim.QueuePlans({rtusim::kSilence});
  prompter.Answer(platform::IDOK);
  SendCarrierTest(*link.link, 2, 10);
  EXPECT_EQ(prompter.Messages().back(), "Cannot communicate with RTU.");
}
