// The hardware overview's slot table, its poll of the module block against
// the simulated RTU, what a click on a slot opens, and the 30 s give-up.
#include <gtest/gtest.h>

#include "FakePollTimer.h"
#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "monitor/HardwareOverviewPoller.h"
#include "platform/Prompter.h"

using namespace Korvane32;
using monitortest::FakePollTimer;
using Kind = SlotAction::Kind;
using Page = ModulePageKind;

namespace {

// Type and version are ints so that the table takes plain numbers; the test narrows them to the
// bytes DescribeSlot expects.
struct SlotCase {
  int type;
  int version;
  const char* name;
  Kind kind;
  Page page;
  int resource;
  const char* message;
};

class SlotTable : public testing::TestWithParam<SlotCase> {};

TEST_P(SlotTable, NamesTheModuleAndChoosesWhatAClickOpens) {
  const SlotCase& c = GetParam();
  const SlotDescription slot = DescribeSlot(static_cast<std::uint8_t>(c.type), static_cast<std::uint8_t>(c.version));
  EXPECT_EQ(slot.name, c.name);
  EXPECT_EQ(slot.action.kind, c.kind);
  EXPECT_EQ(slot.action.page, c.page);
  EXPECT_EQ(slot.action.resourceId, c.resource);
  EXPECT_EQ(slot.action.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Types, SlotTable,
    testing::Values(
        SlotCase{1, 0, "QA-31/34", Kind::kPage, Page::kAnalogModule, 32, ""},
        SlotCase{3, 0, "GL-31", Kind::kPage, Page::kGL31Module, 41, ""},
        SlotCase{4, 0, "??", Kind::kPage, Page::kDigitalModule, 31, ""},
        SlotCase{9, 0, "QD-40-x", Kind::kPage, Page::kDigitalCountModule, 39, ""},
        SlotCase{11, 0, "XT-32", Kind::kPage, Page::kDigitalIOModule, 31, ""},
        SlotCase{13, 0, "TJX/XT33", Kind::kPage, Page::kXT33Module, 33, ""},
        SlotCase{14, 0, "XT-34", Kind::kPage, Page::kXT34Module, 38, ""},
        SlotCase{19, 0, "QA-40", Kind::kPage, Page::kAnalogModule, 32, ""},
        SlotCase{24, 0, "JB-31", Kind::kMessage, Page::kNone, 0, "No I/O module at this address."},
        SlotCase{25, 3, "WE-32", Kind::kMessage, Page::kNone, 0, "WE-32 Module has software version B04"},
        SlotCase{26, 1, "yRTU", Kind::kPage, Page::kYRTUModule, 71, ""},
        SlotCase{26, 4, "ZN-32/33", Kind::kPage, Page::kY5RTUModule, 92, ""},
        SlotCase{26, 9, "pico-34", Kind::kPage, Page::kY4RTUModule, 82, ""},
        SlotCase{29, 9, "VK4x-R", Kind::kRtuStatus, Page::kNone, 0, ""},
        SlotCase{29, 25, "VK51-R", Kind::kPage, Page::kVK40Module, 68, ""},
        SlotCase{30, 9, "VK-31", Kind::kRtuStatus, Page::kNone, 0, ""},
        SlotCase{30, 10, "VK-40/41", Kind::kPage, Page::kVK40Module, 68, ""},
        SlotCase{30, 20, "VK-51", Kind::kPage, Page::kVK40Module, 68, ""},
        SlotCase{31, 1, "FYU-31", Kind::kPage, Page::kPSUModule, 29, ""},
        SlotCase{31, 9, "FY-31", Kind::kPage, Page::kFY31Module, 30, ""},
        SlotCase{31, 10, "FY-40", Kind::kPage, Page::kFY40Module, 88, ""},
        SlotCase{31, 11, "FY-4x/5x", Kind::kPage, Page::kFY41Module, 84, ""},
        SlotCase{45, 0, "RW-31", Kind::kPage, Page::kRWModule, 40, ""},
        SlotCase{46, 0, "VK42", Kind::kPage, Page::kVK42Module, 94, ""},
        SlotCase{48, 0, "KC-31", Kind::kMessage, Page::kNone, 0, "No info screen for this module."},
        SlotCase{50, 0, "XT-35", Kind::kPage, Page::kXT35Module, 93, ""},
        SlotCase{59, 99, "HB-31", Kind::kMessage, Page::kNone, 0, "HB-31 Module has software version C099"},
        SlotCase{59, 150, "HB-4x", Kind::kMessage, Page::kNone, 0, "HB-40/41/42 Module has software version C0150"},
        SlotCase{59, 200, "HB-beta", Kind::kMessage, Page::kNone, 0, "HB-x Module has beta software version C0200"},
        SlotCase{60, 7, "HB-42", Kind::kMessage, Page::kNone, 0, "HB-42 Module has software version C07"},
        SlotCase{255, 0, "", Kind::kMessage, Page::kNone, 0, "No I/O module at this address."},
        SlotCase{16, 0, "??", Kind::kMessage, Page::kNone, 0, "No I/O module at this address."}));

// Records what the poller asks for and, at that very moment, whether the timer runs. A check after
// the call would come too late, as the timer has been started again by then.
struct Opener : ISlotOpener {
  bool OpenPage(const SlotAction& action, const ModulePageArgs& args) override {
    opened.push_back({action, args});
    timerRunning = timer->IsRunning();
    // False plays a page that cannot be opened, which the poller answers with a message.
    return pagesExist;
  }
  void RunRtuStatus() override {
    ++statusRuns;
    timerRunning = timer->IsRunning();
  }
  struct Opened {
    SlotAction action;
    ModulePageArgs args;
  };
  // Both callbacks read through this pointer, so the fixture sets it before a test can click.
  FakePollTimer* timer = nullptr;
  std::vector<Opened> opened;
  int statusRuns = 0;
  bool pagesExist = true;
  // Starts as true so that a test expecting a stopped timer fails if no callback ran.
  bool timerRunning = true;
};

// The level and the empty names play no part in the results here; the object serves to check that
// its address reaches the page arguments.
struct NoRights : ISecurityAccess {
  int GetAccessLevel() const override { return 4; }
  std::string GetUserName() const override { return {}; }
  std::string GetUserCredential() const override { return {}; }
};

class Overview : public testing::Test {
 protected:
  Overview() {
    link.link->SetRtuAddress(1);
    // This interval comes back as the timer's period in the tests below.
    link.link->SetRepeatMs(500);
    opener.timer = &timer;
    // Type and version for slots 1 to 3. Type 30 at version 9 leads to the status window, the
    // other two to pages.
    Modules({{30, 9}, {5, 0}, {31, 10}});
  }
  void Modules(std::vector<rtusim::HardwareModule> modules) {
    link.sim.WithState([&](rtusim::RtuState& s) { s.hardwareModules = modules; });
  }
  PollingWindow::TickResult Tick() { return poller.EvTimer(kOverviewTimer); }
  // The texts are keyed by 600 plus the slot number; at() throws for a slot that has no text.
  std::string Slot(int k) const { return poller.Texts().at(600 + k); }

  // The order of these members matters: the poller refers to the link poller, the timer, the
  // rights and the clock, so they are declared before it and outlive it.
  commstest::LinkToSimulator link;

  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  FakePollTimer timer;
  NoRights security;
  // The clock is a plain number that tests move by hand, so half a minute passes without waiting.
  std::int64_t seconds = 1000;
  HardwareOverviewPoller poller{linkPoller, timer, &security, [this] { return seconds; }};
  Opener opener;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
};

}  // namespace

TEST_F(Overview, ThreeModulesNameSlotsOneToThreeAndBlankTheRest) {
  // A dash means no list has arrived yet. After a reply the slots beyond its end turn to blanks,
  // so the two states can be told apart.
  EXPECT_EQ(Slot(1), "-");
  EXPECT_EQ(Slot(64), "-");
  ASSERT_EQ(Tick(), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(Slot(1), "VK-31");
  EXPECT_EQ(Slot(2), "QD-31/32");
  EXPECT_EQ(Slot(3), "FY-40");
  for (int k = 4; k <= 64; ++k) EXPECT_EQ(Slot(k), "            ") << k;
  EXPECT_EQ(poller.SlotCount(), 3);
  EXPECT_EQ(timer.period, 500);

  // Slot 4 lies just past the three modules and is treated as empty: a message and no page.
  poller.ShowSlot(4, opener);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "No I/O module at this address.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Slot #4");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);
  EXPECT_TRUE(opener.opened.empty());
}

// A reply that repeats the last one (its message number aside) changes no
// text; another module list does.
TEST_F(Overview, ARepeatedModuleListLeavesTheTextsAsTheyWere) {
  ASSERT_EQ(Tick(), PollingWindow::TickResult::kPolled);
  // The revision tells a window whether to redraw, so it must stay still while the list is the
  // same.
  const unsigned shown = poller.Revision();
  for (int poll = 0; poll < 3; ++poll) {
    ASSERT_EQ(Tick(), PollingWindow::TickResult::kPolled);
    EXPECT_EQ(poller.Revision(), shown) << poll;
  }
  EXPECT_EQ(Slot(2), "QD-31/32");
  // One module in the middle changes and the count stays at three, so a comparison of lengths
  // alone would miss it.
  Modules({{30, 9}, {7, 0}, {31, 10}});
  ASSERT_EQ(Tick(), PollingWindow::TickResult::kPolled);
  EXPECT_NE(poller.Revision(), shown);
  EXPECT_EQ(Slot(2), "QU-31");
}

TEST_F(Overview, TheRequestAsksTheDestinationForItsModuleBlock) {
  Tick();
  const auto frames = link.FramesReceived(12);
  ASSERT_EQ(frames.size(), 1u);
  const rtusim::Bytes& sent = frames[0];
  // The first byte and the last two are left out of the comparison. sent[5] is compared with
  // itself because the message number is not fixed. The 11 counts the bytes after the first: the
  // whole frame has 12.
  EXPECT_EQ(rtusim::Bytes(sent.begin() + 1, sent.end() - 2),
            (rtusim::Bytes{1, 11, 254, 0, sent[5], 12, 1, 0, 0x84}));
}

TEST_F(Overview, ANumberedReplyIsAcknowledgedWithItsNumber) {
  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleBlockNumber = 5; });
  // The acknowledgement gets no reply of its own, so its arrival has to be waited for before the
  // frames are examined.
  Tick();
  // The status request that clears the poll's number, the poll, its acknowledgement.
  ASSERT_TRUE(link.sim.WaitForFrames(3, 5000));
  const auto acks = link.FramesReceived(0);
  ASSERT_EQ(acks.size(), 1u);
  const rtusim::Bytes& ack = acks[0];
  // Number 5 is returned in the upper half of its byte, as 0x50.
  EXPECT_EQ(rtusim::Bytes(ack.begin(), ack.end() - 2), (rtusim::Bytes{0xAE, 1, 8, 254, 0, 0x50, 0}));
  EXPECT_EQ(Slot(1), "VK-31");
}

// Another kind of reply answers no module-list request: nothing changes,
// and the time without an answer goes on.
TEST_F(Overview, AReplyOfAnotherKindChangesNothingAndIsNoAnswer) {
  Tick();
  // The exchange itself succeeds here; it is the kind of the reply that disqualifies it.
  link.sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{0, {}}; });
  seconds += 10;
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kPolled);
  EXPECT_EQ(Slot(1), "VK-31");
  // The time stays at the first poll's 1000 although a reply came at 1010.
  EXPECT_EQ(poller.lastReplyTime, 1000);
  EXPECT_TRUE(poller.Stale());
  seconds += 30;  // half a minute without an answer: the overview gives up
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kStopped);
}

// A list that claims more entries than it carries is no reply: no slot is
// named from bytes it does not hold.
TEST_F(Overview, AListClaimingMoreEntriesThanItCarriesIsNoAnswer) {
  link.sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) {
    return rtusim::Reply{13, {1, 0, 40, 30, 9, 5, 0}};  // claims 40, carries 2
  });
  Tick();
  // The whole list is refused; the two entries it does carry are not used either.
  EXPECT_EQ(poller.SlotCount(), 0);
  EXPECT_EQ(Slot(2), "-");
  // With no list taken over, a click must find an empty slot and not act on leftover bytes.
  poller.ShowSlot(2, opener);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No I/O module at this address."});
}

TEST_F(Overview, AClickOpensTheSlotsPageWithTheTimerStoppedMeanwhile) {
  Tick();
  poller.ShowSlot(3, opener);
  ASSERT_EQ(opener.opened.size(), 1u);
  const auto& opened = opener.opened[0];
  // Type 31 opens different pages by version, and version 10 leads to this one.
  EXPECT_EQ(opened.action.page, Page::kFY40Module);
  EXPECT_EQ(opened.args.slot, 3);
  EXPECT_EQ(opened.args.resourceId, 88);
  EXPECT_EQ(opened.args.type, 31);
  EXPECT_EQ(opened.args.version, 10);
  EXPECT_EQ(opened.args.securityAccess, &security);
  // The timer stands still while the page is open, so the overview does not poll alongside it, and
  // starts again with the same period afterwards.
  EXPECT_FALSE(opener.timerRunning);
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.period, 500);
  EXPECT_TRUE(prompter.Questions().empty());

  poller.ShowSlot(3, opener);  // every click opens another page
  EXPECT_EQ(opener.opened.size(), 2u);
}

TEST_F(Overview, AnOlderCpuRunsTheStatusWindowAndAPageNotBuiltYetSaysSo) {
  Tick();
  poller.ShowSlot(1, opener);
  EXPECT_EQ(opener.statusRuns, 1);
  EXPECT_FALSE(opener.timerRunning);

  // From here on the opener reports that it has no page, though the slot's own description still
  // names one.
  opener.pagesExist = false;
  poller.ShowSlot(2, opener);
  // The count of one also shows that running the status window for slot 1 brought up no message.
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "No info screen for this module.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Slot #2");
}

TEST_F(Overview, SoftwareVersionMessagesAreInformation) {
  // Replaces the fixture's three modules before the first poll, so slot 1 is the new type.
  Modules({{25, 3}});
  Tick();
  poller.ShowSlot(1, opener);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "WE-32 Module has software version B04");
  // A version text is an answer, not an error, so its icon differs from that of an empty slot.
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Information);
}

TEST_F(Overview, GivesUpAfterThirtySecondsWithoutAnAnswer) {
  Tick();
  // An empty optional makes the simulator keep silent, unlike the reply of a wrong kind in the
  // test above.
  link.sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) { return std::optional<rtusim::Reply>(); });
  // At 29 seconds polling must go on without a message; the next second reaches the limit, which
  // counts as passed at exactly 30.
  seconds += 29;
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kPolled);
  EXPECT_TRUE(timer.running);
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(Slot(1), "VK-31");  // the list stays meanwhile

  seconds += 1;
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kStopped);
  // The timer is stopped along with the message, so the error does not come again with another
  // tick.
  EXPECT_FALSE(timer.running);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Error obtaining a Hardware Overview of the RTU.");
  EXPECT_EQ(prompter.Questions()[0].caption, "Hardware Overview");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);
}

TEST_F(Overview, TheThirtySecondsCountFromOpeningWhenNoAnswerEverCame) {
  link.sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) { return std::optional<rtusim::Reply>(); });
  // No reply has ever been noted here, so the time can count only from the 1000 the clock showed
  // when the poller was made. Counting from 0 would give up at this first tick.
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kPolled);
  seconds += 30;
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kStopped);
}
