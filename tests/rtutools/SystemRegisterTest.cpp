// Reading and writing a system register against the simulated RTU: the id
// as entered, the value shown from the RTU, the write and its message, and
// the entries kept for the next run.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "rtutools/SystemRegisterCommand.h"

using namespace Korvane32;
using rtutoolstest::CommandFixture;

namespace {

class SystemRegister : public CommandFixture, public testing::Test {
 protected:
  SystemRegister() {
    link.sim.WithState([](rtusim::RtuState& s) { s.config.words[0x2417] = 0x1234; });
  }
  std::vector<std::string> Initials() const {
    std::vector<std::string> shown;
    for (const auto& q : prompter.Questions())
      if (q.kind == testsupport::RecordedQuestion::Kind::Input) shown.push_back(q.initial);
    return shown;
  }
  SystemRegisterCommand command{Context()};
};

struct HexCase {
  const char* entry;
  std::uint16_t value;
};

class HexEntries : public testing::TestWithParam<HexCase> {};

TEST_P(HexEntries, ReadTheFirstFourCharacters) {
  EXPECT_EQ(HexEntryValue(GetParam().entry), GetParam().value) << GetParam().entry;
}

INSTANTIATE_TEST_SUITE_P(Entries, HexEntries,
                         testing::Values(HexCase{"2417", 0x2417}, HexCase{"24170", 0x2417}, HexCase{"ff", 0xFF},
                                         HexCase{"1a2B", 0x1A2B}, HexCase{"zz", 0}, HexCase{"", 0},
                                         HexCase{"12g4", 0x12}, HexCase{"0x12", 0}));

}  // namespace

TEST_F(SystemRegister, ReadsTheRegisterShowsItsValueAndWritesTheNewOne) {
  commstest::LogCapture log;
  prompter.AnswerText("24170").AnswerText("5a");
  command.CmWriteSystemReg();

  const auto reads = Sent(16);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0], (rtusim::Bytes{0, 11, 254, 0, reads[0][4], 16, 1, 0x24, 0x17}));
  EXPECT_EQ(Initials(), (std::vector<std::string>{"", "1234"}));
  const auto writes = Sent(20);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], (rtusim::Bytes{0, 13, 254, 0, writes[0][4], 20, 1, 0x24, 0x17, 0x00, 0x5A}));
  link.sim.WithState([](rtusim::RtuState& s) { EXPECT_EQ(s.config.words[0x2417], 0x5A); });

  const auto questions = prompter.Questions();
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0].text, "Enter System Register Id (in hex): ");
  EXPECT_EQ(questions[1].text, "Value (in hex): ");
  EXPECT_EQ(questions[0].caption, "Read/Write System Register");
  EXPECT_EQ(questions[2].text, "Value 5A written to SysReg 2417.");
  EXPECT_EQ(questions[2].caption, "Write System Register");
  EXPECT_EQ(questions[2].icon, platform::Icon::Information);
  EXPECT_TRUE(log.Contains("INFO", "Value 5A written to SysReg 2417."));
  EXPECT_EQ(Sent(34).size(), 1u);  // the link check
}

TEST_F(SystemRegister, AFailedReadStillOffersTheWriteWithTheLastValue) {
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kNegativeAck}}});
  prompter.AnswerText("2417").Answer(platform::IDOK).AnswerText("7");
  command.CmWriteSystemReg();
  EXPECT_EQ(Initials(), (std::vector<std::string>{"", ""}));  // nothing read yet in the first run
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Could not read system registers.", "Value 7 written to SysReg 2417."}));

  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});
  prompter.AnswerText("2417").Answer(platform::IDOK).Cancel();
  command.CmWriteSystemReg();
  EXPECT_EQ(Initials(), (std::vector<std::string>{"", "", "2417", "7"}));  // the entries of the last run
  EXPECT_EQ(Sent(20).size(), 1u);
}

TEST_F(SystemRegister, ARefusedWriteSaysSo) {
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, {{rtusim::Step::kNegativeAck}}});
  prompter.AnswerText("2417").AnswerText("1");
  command.CmWriteSystemReg();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Could not write system register."});
  EXPECT_EQ(prompter.Questions().back().caption, "Write System Register");
}

TEST_F(SystemRegister, CancelAtTheIdSendsNothing) {
  prompter.Cancel();
  command.CmWriteSystemReg();
  EXPECT_TRUE(link.sim.Received().empty());
}
