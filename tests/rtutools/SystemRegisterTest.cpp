// Reading and writing a system register against the simulated RTU: the id
// as entered, the value shown from the RTU, the write and its message, and
// the entries kept for the next run.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "rtutools/SystemRegisterCommand.h"

using namespace Korvane32;
using rtutoolstest::CommandFixture;

namespace {

// Runs a dialog that asks for a register id, reads that word from the simulated RTU, offers it as
// the initial value and writes back what is entered. Function code 16 is the read and 20 the
// write, so counting these frames shows how far a run got. The constructor gives register 0x2417 a
// known word before the command runs. One command object serves a whole test, which lets a second
// run show the entries left by the first.
class SystemRegister : public CommandFixture, public testing::Test {
 protected:
  SystemRegister() {
    link.sim.WithState([](rtusim::RtuState& s) { s.config.words[0x2417] = 0x1234; });
  }
  // Covers the inputs of all runs so far, not just the last, so after a second run the list still
  // begins with those of the first.
  std::vector<std::string> Initials() const {
    std::vector<std::string> shown;
    for (const auto& q : prompter.Questions())
      if (q.kind == testsupport::RecordedQuestion::Kind::Input) shown.push_back(q.initial);
    return shown;
  }
  // Base classes are built before members, so the fixture behind Context() exists by the time this
  // is initialised.
  SystemRegisterCommand command{Context()};
};

}  // namespace

TEST_F(SystemRegister, ReadsTheRegisterShowsItsValueAndWritesTheNewOne) {
  // Has to exist before the command runs, or the log line checked below would be missed.
  commstest::LogCapture log;
  prompter.AnswerText("2417").AnswerText("5a");
  command.CmWriteSystemReg();

  const auto reads = Sent(16);
  ASSERT_EQ(reads.size(), 1u);
  // The length byte 11 counts these nine bytes and the two of the CRC. Byte 4 changes from frame
  // to frame, so it is compared with itself. After code 16 come a count of one and the id, high
  // byte first.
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
  // The link check is answered and the read refused. The OK queued between the two texts closes
  // the message about that failed read, after which the value is still asked.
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
  // Still the write of the first run: the second was cancelled at the value.
  EXPECT_EQ(Sent(20).size(), 1u);
}

TEST_F(SystemRegister, ARefusedWriteSaysSo) {
  // One plan for each request in order: link check, read, write. The refusal must come third to
  // hit the write.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, {{rtusim::Step::kReply}}, {{rtusim::Step::kNegativeAck}}});
  prompter.AnswerText("2417").AnswerText("1");
  command.CmWriteSystemReg();
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Could not write system register."});
  EXPECT_EQ(prompter.Questions().back().caption, "Write System Register");
}

TEST_F(SystemRegister, CancelAtTheIdSendsNothing) {
  prompter.Cancel();
  command.CmWriteSystemReg();
  // Nothing at all is received, so the id is asked even before the link check.
  EXPECT_TRUE(link.sim.Received().empty());
}

// The id and the value as typed reach the RTU, or the entry is refused with
// its range and nothing more is sent: a fifth digit is never dropped.
TEST_F(SystemRegister, TheIdAndValueAreTheWholeHexTextOrRefused) {
  const std::string range = "Enter a hexadecimal number from 0 to FFFF.";
  struct Case {
    const char* id;
    const char* value;  // null: the id is refused, no value asked
    bool written;
    std::string message;  // of the refusal
    const char* caption;
  } cases[] = {
      {" 2417 ", "ffff", true, {}, nullptr},
      {"2417", "0", true, {}, nullptr},
      {"24170", nullptr, false, "Out of range. " + range, "Read/Write System Register"},
      {"12g4", nullptr, false, "Not a hexadecimal number. " + range, "Read/Write System Register"},
      {"0x12", nullptr, false, "Not a hexadecimal number. " + range, "Read/Write System Register"},
      {"", nullptr, false, "Not a hexadecimal number. " + range, "Read/Write System Register"},
      {"2417", "10000", false, "Out of range. " + range, "Write System Register"},
      {"2417", "5a z", false, "Not a hexadecimal number. " + range, "Write System Register"},
      {"2417", "-1", false, "Not a hexadecimal number. " + range, "Write System Register"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + (c.value ? c.value : "-"));
    // Put back for each row, since an accepted row overwrites the word and a refused one must
    // leave 0x1234 in place.
    link.sim.WithState([](rtusim::RtuState& s) { s.config.words[0x2417] = 0x1234; });
    const std::size_t reads = Sent(16).size();
    const std::size_t writes = Sent(20).size();
    prompter.AnswerText(c.id);
    if (c.value) prompter.AnswerText(c.value);
    if (!c.written) prompter.Answer(platform::IDOK);
    command.CmWriteSystemReg();
    // The read comes between the two questions, so a refused value has still cost one read, while
    // a refused id has cost none.
    EXPECT_EQ(Sent(16).size(), reads + (c.value ? 1 : 0));
    EXPECT_EQ(Sent(20).size(), writes + (c.written ? 1 : 0));
    if (c.written) {
      link.sim.WithState([&](rtusim::RtuState& s) {
        EXPECT_EQ(s.config.words[0x2417], std::stoul(c.value, nullptr, 16));
      });
      continue;
    }
    EXPECT_EQ(prompter.Messages().back(), c.message);
    EXPECT_EQ(prompter.Questions().back().caption, c.caption);
    link.sim.WithState([](rtusim::RtuState& s) { EXPECT_EQ(s.config.words[0x2417], 0x1234); });
  }
}
