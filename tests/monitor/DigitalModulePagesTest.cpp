// The digital module pages against the simulated RTU: the states drawn per
// channel, which buttons switch outputs, what a switch writes, and the
// refusals (access level, no poll read yet).
#include "PageTestSupport.h"
#include "monitor/DigitalModulePages.h"

using namespace Korvane32;
using namespace monitortest;

namespace {

using DigitalPage = PageFixture<DigitalModulePage>;
using DigitalIOPage = PageFixture<DigitalIOModulePage>;
using CounterPage = PageFixture<DigitalCountModulePage>;

std::optional<std::string> StateAt(const DisplayList& list, int x, int y) {
  // The state is the second text at its place (the first is the blanks).
  return TextAt(list, x, y);
}

TEST_F(DigitalPage, AnInputModuleShowsSixteenStatesInTwoColumnsAndItsButtonsSendNothing) {
  DigitalModulePage& qd = Open(5, 6);
  EXPECT_EQ(qd.Caption(), "Module Slot # 6 : QD-31/32");
  EXPECT_FALSE(qd.HasOutputs());
  SetWords(6, {0x8001});
  Tick();
  EXPECT_EQ(StateAt(Drawn(), 100, 50), " ON");
  EXPECT_EQ(StateAt(Drawn(), 100, 86), " OFF");
  EXPECT_EQ(StateAt(Drawn(), 250, 50), " OFF");
  EXPECT_EQ(StateAt(Drawn(), 250, 302), " ON");  // channel 16
  qd.Command(101);
  EXPECT_TRUE(Sent(20).empty());
  ASSERT_TRUE(qd.FindControl(116));
  EXPECT_EQ(qd.FindControl(116)->text, "Ch.16");
  EXPECT_EQ(qd.FindControl(116)->rect, (Rect{170, 275, 235, 295}));
}

TEST_F(DigitalPage, AnOutputButtonWritesTheLastPolledWordWithItsBitInverted) {
  DigitalModulePage& qu = Open(7, 3);
  EXPECT_EQ(qu.Caption(), "Module Slot # 3 : QU-31");
  SetWords(3, {0x0005});
  Tick();
  EXPECT_EQ(StateAt(Drawn(), 100, 50), " ON");
  EXPECT_EQ(StateAt(Drawn(), 100, 122), " ON");  // channel 3
  qu.Command(102);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x08, 2, 0x00, 0x07}));
  EXPECT_EQ(Register(0x0802), 0x0007);
  EXPECT_EQ(timer.kills, 1);
}

TEST_F(DigitalPage, NoSwitchBeforeAGoodPollNorAfterAWriteUntilTheNextPoll) {
  DigitalModulePage& qu = Open(8, 3);
  qu.Command(101);  // nothing read yet: a zero buffer would switch every other output off
  EXPECT_TRUE(Sent(20).empty());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{kNotReadYetText});

  SetWords(3, {0x0100});
  Tick();
  qu.Command(101);
  qu.Command(102);  // the first write changed the module; its state is read again first
  EXPECT_EQ(Sent(20).size(), 1u);
  Tick();
  qu.Command(102);
  EXPECT_EQ(Sent(20).size(), 2u);
}

TEST_F(DigitalPage, AboveLevelOneTheSwitchIsRefused) {
  DigitalModulePage& qu = Open(7, 3);
  SetWords(3, {0x0005});
  Tick();
  security.level = 2;
  qu.Command(102);
  EXPECT_TRUE(Sent(20).empty());
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Access not allowed.");
  EXPECT_EQ(prompter.Questions()[0].caption, "User Security");
}

TEST_F(DigitalPage, FailureAndAbsenceLines) {
  Open(7, 3);
  // The status request that clears the first poll's number answers, the poll not.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 50, 25), " Comms failure ! ");
  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[3] = {false, {}}; });
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 50, 25), " WARNING: Module not in the slot ! ");
  EXPECT_EQ(Drawn().back().background, page->red);
}

TEST_F(DigitalIOPage, OnlyOutputButtonsSwitchAndTheySwitchTheirOwnBit) {
  DigitalIOModulePage& xt = Open(10, 5);
  EXPECT_EQ(xt.Caption(), "Module Slot # 5 : XT-31");
  EXPECT_EQ(xt.InputCount(), 4);
  for (int id = 101; id <= 108; ++id) EXPECT_TRUE(xt.FindControl(id)) << id;
  EXPECT_FALSE(xt.FindControl(109));
  EXPECT_EQ(xt.FindControl(105)->text, "Ch.01");
  EXPECT_EQ(xt.FindControl(105)->rect.left, 170);
  SetWords(5, {0x0011});
  Tick();
  EXPECT_EQ(StateAt(Drawn(), 100, 60), " ON");
  EXPECT_EQ(StateAt(Drawn(), 100, 204), " ON");  // channel 5, the first output
  xt.Command(102);
  EXPECT_TRUE(Sent(20).empty());
  xt.Command(106);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x08, 4, 0x00, 0x31}));
}

TEST_F(DigitalIOPage, DrawsItsMessagesLower) {
  Open(11, 5);
  // The status request that clears the first poll's number answers, the poll not.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 50, 350), " Comms failure ! ");
  SetWords(5, {});
  Tick();
  EXPECT_EQ(Drawn().front(), (DisplayItem{DisplayItem::Kind::kFill, {50, 350, 400, 370}, kFace}));
}

TEST_F(CounterPage, Qd35ShowsFourCountersAndTheFourFrequencies) {
  DigitalCountModulePage& qd = Open(6, 2);
  EXPECT_EQ(qd.Caption(), "Module Slot # 2 : QD-35 Pulse Counter Module");
  SetWords(2, {0x0001, 10, 20, 30, 40, 1000, 2000, 0x1234});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 90, 50), "ON");
  EXPECT_EQ(TextAt(Drawn(), 90, 74), "OFF");
  EXPECT_EQ(TextAt(Drawn(), 220, 221), "OFF");  // channel 16
  EXPECT_EQ(TextAt(Drawn(), 350, 60), "Ch. 1  :    10");
  EXPECT_EQ(TextAt(Drawn(), 350, 120), "Ch. 4  :    40");
  EXPECT_EQ(TextAt(Drawn(), 350, 180), "Ch. 1  :  1000");
  EXPECT_EQ(TextAt(Drawn(), 350, 220), "Ch. 3  :    52");
  EXPECT_EQ(TextAt(Drawn(), 350, 240), "Ch. 4  :    18");
  EXPECT_TRUE(Drew(Drawn(), "Frequency Values (Hz)"));
}

TEST_F(CounterPage, Qd40ShowsSevenCountersAndNoFrequencies) {
  DigitalCountModulePage& qd = Open(9, 2);
  EXPECT_EQ(qd.Caption(), "Module Slot # 2 : QD-40-x Module");
  SetWords(2, {0, 1, 2, 3, 4, 5, 6, 65535});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 350, 180), "Ch. 7  : 65535");
  EXPECT_FALSE(Drew(Drawn(), "Frequency Values (Hz)"));
  link.sim.QueuePlans({rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 320, 245), "COMMS FAILURE");
}

}  // namespace
