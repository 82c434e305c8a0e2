// The module page base against the simulated RTU: the drawing helpers'
// exact primitives, the page poll and its three outcomes, polling only in
// front and never while suspended, the output write with its access check,
// and no write from stale state.
#include <gtest/gtest.h>

#include "FakePollTimer.h"
#include "LinkFixture.h"
#include "ScriptedPrompter.h"
#include "comms/TransferGuard.h"
#include "monitor/ModulePage.h"
#include "platform/Prompter.h"

using namespace Korvane32;
using monitortest::FakePollTimer;

namespace {

constexpr Colour kFace = Rgb(212, 208, 200);

struct FixedLevel : ISecurityAccess {
  int level = 0;
  int GetAccessLevel() const override { return level; }
  std::string GetUserName() const override { return "user"; }
  std::string GetUserCredential() const override { return "secret"; }
};

// A page of two words: word 0 in a value box, word 1 as a bar.
class TwoWordPage : public ModulePage {
 public:
  using ModulePage::ModulePage;
  void DrawFailure(PageCanvas& dc) override { DrawValueBox(dc, 180, 30, 100, "COMMS FAILURE", red, black); }
  void DrawAbsent(PageCanvas& dc) override { DrawValueBox(dc, 180, 30, 100, "Module not in the slot", red, black); }
  void DrawValues(PageCanvas& dc) override {
    DrawValueBox(dc, 180, 30, 100, "", Background(), black);
    DrawValueBox(dc, 20, 60, 40, std::to_string(Word(0)), white, navy);
    DrawBar(BarGraph{40, 100, 300, 10, 20, 2, buttonFace}, dc, 0, static_cast<float>(Word(1)));
  }
};

DisplayList Drawn(const std::function<void(PageCanvas&)>& draw) {
  DisplayList list;
  PageCanvas dc(list);
  draw(dc);
  return list;
}

DisplayItem Fill(Rect r, Colour c) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kFill;
  item.rect = r;
  item.colour = c;
  return item;
}

DisplayItem Text(Rect r, Colour c, std::string text) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kText;
  item.rect = r;
  item.colour = c;
  item.text = std::move(text);
  return item;
}

DisplayItem Box(Rect r, Colour pen, Colour brush) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kRectangle;
  item.rect = r;
  item.colour = pen;
  item.brush = brush;
  return item;
}

// The value box's text, as the screen shows it now.
std::string ValueShown(const DisplayList& screen) {
  for (auto item = screen.rbegin(); item != screen.rend(); ++item)
    if (item->kind == DisplayItem::Kind::kText && item->rect.left == 20 && item->rect.top == 60) return item->text;
  return {};
}

class ModulePageFixture : public testing::Test {
 protected:
  ModulePageFixture() {
    link.link->SetRtuAddress(1);
    link.link->SetRepeatMs(500);
    link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[5].words = {1234, 30}; });
  }
  std::vector<rtusim::Bytes> Sent(std::uint8_t code) const {
    std::vector<rtusim::Bytes> frames;
    for (const auto& frame : link.sim.Received())
      if (frame.bytes[6] == code) frames.emplace_back(frame.bytes.begin() + 1, frame.bytes.end() - 2);
    return frames;
  }
  PollingWindow::TickResult Tick() { return page.EvTimer(kModulePageTimer); }

  commstest::LinkToSimulator link;

  Korvane32::LinkPoller linkPoller{*link.link};  // each poll waits for its reply at once
  FakePollTimer timer;
  FixedLevel security;
  ModulePageArgs args{&security, 5, 31, 5, 0};
  TwoWordPage page{linkPoller, timer, args, 2, kFace};
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed{prompter};
};

}  // namespace

TEST(ModulePageDrawing, ValueBoxFillsAroundTheTextAndLeavesTheTextColourBlack) {
  korvaneV2Comms comms;
  LinkPoller poller(comms);
  FakePollTimer timer;
  TwoWordPage page(poller, timer, {}, 1, kFace);
  const DisplayList list = Drawn([&](PageCanvas& dc) {
    page.DrawValueBox(dc, 20, 60, 40, "17.5", page.white, page.navy);
    EXPECT_EQ(dc.TextColour(), page.black);
    page.DrawValueBox(dc, 20, 60, 40, "", page.buttonFace, page.navy);  // erases the box
  });
  EXPECT_EQ(list, (DisplayList{Fill({18, 59, 61, 77}, Rgb(255, 255, 255)), Text({20, 60, 60, 76}, Rgb(0, 0, 128), "17.5"),
                               Fill({18, 59, 61, 77}, kFace), Text({20, 60, 60, 76}, Rgb(0, 0, 128), "")}))
      << Describe(list);
}

struct BarCase {
  float value;
  DisplayList expected;
};

class ModulePageBars : public testing::TestWithParam<BarCase> {};

TEST_P(ModulePageBars, ClearTheColumnAboveTheBarTop) {
  korvaneV2Comms comms;
  LinkPoller poller(comms);
  FakePollTimer timer;
  TwoWordPage page(poller, timer, {}, 1, kFace);
  const BarGraph graph{40, 100, 300, 10, 20, 2, kFace};
  const DisplayList list = Drawn([&](PageCanvas& dc) {
    dc.SetBrush(page.green);
    page.DrawBar(graph, dc, 2, GetParam().value);
    page.DrawHLine(dc, 30, 200, 300);
  });
  EXPECT_EQ(list, GetParam().expected) << Describe(list);
}

DisplayItem Line(int x1, int x2, int y) {
  DisplayItem item;
  item.kind = DisplayItem::Kind::kLine;
  item.rect = {x1, y, x2, y};
  return item;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ModulePageBars,
    testing::Values(
        // Bar 2 stands at 40 + 2 x 20 = 80; 30 units of 2 pixels reach 240.
        BarCase{30.0f, {Fill({80, 100, 90, 240}, kFace), Box({80, 240, 90, 300}, 0, Rgb(129, 245, 43)), Line(30, 200, 300)}},
        // 12.75 x 2 = 25.5, cut to 25.
        BarCase{12.75f, {Fill({80, 100, 90, 275}, kFace), Box({80, 275, 90, 300}, 0, Rgb(129, 245, 43)), Line(30, 200, 300)}},
        // Zero: a flat bar on the base, the column cleared to one pixel above it.
        BarCase{0.0f, {Fill({80, 100, 90, 299}, kFace), Box({80, 300, 90, 300}, 0, Rgb(129, 245, 43)), Line(30, 200, 300)}},
        BarCase{-5.0f, {Fill({80, 100, 90, 309}, kFace), Box({80, 310, 90, 300}, 0, Rgb(129, 245, 43)), Line(30, 200, 300)}}));

TEST_F(ModulePageFixture, APollAsksForTheSlotsWordsAndDrawsThem) {
  page.StartTimer(500);
  ASSERT_EQ(Tick(), PollingWindow::TickResult::kPolled);
  const auto requests = Sent(10);
  ASSERT_EQ(requests.size(), 1u);
  rtusim::Bytes expected{1, 11, 254, 0, requests[0][4], 10, 2, 0x00, 0x40};  // slot 5: register 64
  EXPECT_EQ(requests[0], expected);
  EXPECT_EQ(page.Word(0), 1234);
  EXPECT_EQ(page.CurrentWord(1), 30);
  const DisplayList& drawn = page.LastPoll();
  ASSERT_EQ(drawn.size(), 6u) << Describe(drawn);
  EXPECT_EQ(drawn[3], Text({20, 60, 60, 76}, Rgb(0, 0, 128), "1234"));
  EXPECT_EQ(drawn[5], Box({40, 240, 50, 300}, 0, Rgb(255, 255, 255)));
  EXPECT_EQ(timer.starts, (std::vector<int>{500}));  // page form: the poll leaves the timer alone
}

TEST_F(ModulePageFixture, NoModuleAndNoReplyEachDrawTheirTextAndTheValuesStayAroundIt) {
  Tick();
  const DisplayList values = page.Display();

  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[5].present = false; });
  Tick();
  EXPECT_EQ(page.LastPoll()[1].text, "Module not in the slot");
  EXPECT_FALSE(page.CurrentWord(0));

  link.sim.QueuePlans({rtusim::kSilence});
  Tick();
  EXPECT_EQ(page.LastPoll()[1].text, "COMMS FAILURE");
  EXPECT_EQ(page.Word(0), 1234);  // still drawn from the last good poll
  EXPECT_FALSE(page.CurrentWord(0));
  const DisplayList& screen = page.Display();
  EXPECT_NE(std::find(screen.begin(), screen.end(), values[3]), screen.end()) << Describe(screen);

  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[5].present = true; });
  Tick();
  EXPECT_EQ(page.Display(), page.LastPoll()) << Describe(page.Display());  // the message box is cleared
}

// A poll that draws what the last one drew leaves the screen and its
// revision as they were, however often it comes; a new value, a failure and
// a drawing between polls each change them.
TEST_F(ModulePageFixture, APollThatDrawsWhatTheLastDrewChangesNothing) {
  Tick();
  const DisplayList screen = page.Display();
  const unsigned shown = page.Revision();
  for (int poll = 0; poll < 5; ++poll) {
    Tick();
    EXPECT_EQ(page.Revision(), shown) << poll;
    EXPECT_EQ(page.Display(), screen) << poll;
  }

  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[5].words = {1235, 30}; });
  Tick();
  const unsigned moved = page.Revision();
  EXPECT_NE(moved, shown);
  EXPECT_EQ(ValueShown(page.Display()), "1235");

  link.sim.QueuePlans({rtusim::kSilence});
  Tick();
  ASSERT_EQ(page.LastPoll()[1].text, "COMMS FAILURE");
  EXPECT_NE(page.Revision(), moved);
  Tick();
  const unsigned afterFailure = page.Revision();
  EXPECT_NE(page.LastPoll()[1].text, "COMMS FAILURE") << "the values drawn again after the failure";
  EXPECT_EQ(ValueShown(page.Display()), "1235");

  page.ClearScreen();
  EXPECT_NE(page.Revision(), afterFailure);
  Tick();
  EXPECT_EQ(page.Display(), page.LastPoll()) << "a cleared screen takes the poll again";
}

TEST_F(ModulePageFixture, AReplyOfAnotherKindIsAFailedPoll) {
  link.sim.SetHandler(10, [](const rtusim::Bytes&, rtusim::RtuState&) {
    return rtusim::Reply{35, {1, 0, 0, 0x12, 0x34}};
  });
  Tick();
  EXPECT_EQ(page.LastPoll()[1].text, "COMMS FAILURE");
  EXPECT_FALSE(page.CurrentWord(0));
}

// The RTU, resumed after a stop, answers the requests queued meanwhile (one
// of them with this poll's number), or cuts its reply short with a length
// byte and CRC to match: the page shows none of it, only that its values are
// not current, until its own reply comes.
TEST_F(ModulePageFixture, QueuedAndShortRepliesShowNoValue) {
  link.sim.WithState([](rtusim::RtuState& s) {
    s.monitor.moduleSlots[6].present = true;
    s.monitor.moduleSlots[6].words = {999, 99};
  });
  // Answered before the RTU stopped: another page's poll and the status window's.
  std::uint8_t other[kMaxFrameSize];
  ASSERT_TRUE(link.link->RequestDataFrame(2, 6, other));
  ASSERT_TRUE(link.Status());

  for (const rtusim::Action misbehaviour : {rtusim::Action{rtusim::Step::kQueuedReplies, 16},
                                            rtusim::Action{rtusim::Step::kShortData, 4}}) {
    link.sim.QueuePlans({{misbehaviour}, {misbehaviour}});  // the request and its one more at once
    Tick();
    EXPECT_EQ(page.LastPoll()[1].text, "COMMS FAILURE") << Describe(page.LastPoll());
    EXPECT_TRUE(page.Stale());
    EXPECT_FALSE(page.CurrentWord(0));
    EXPECT_NE(page.Word(0), 999);  // never the other slot's value
  }
  Tick();
  EXPECT_FALSE(page.Stale());
  EXPECT_EQ(page.CurrentWord(0), 1234);
}

TEST_F(ModulePageFixture, OnlyThePageInFrontPollsAndNothingWhileSuspended) {
  bool active = false;
  page.SetActiveQuery([&] { return active; });
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kSkipped);
  active = true;
  {
    TransferGuard transfer(*link.link);
    EXPECT_EQ(Tick(), PollingWindow::TickResult::kSkipped);
  }
  EXPECT_TRUE(Sent(10).empty());
  EXPECT_TRUE(page.Display().empty());
  EXPECT_EQ(Tick(), PollingWindow::TickResult::kPolled);
}

TEST_F(ModulePageFixture, TheOutputWriteGoesToTheSlotsOutputRegisterWithTheTimerStopped) {
  page.StartTimer(500);
  link.link->SetRepeatMs(800);
  EXPECT_TRUE(page.WriteOutput(0x00A5));
  const auto writes = Sent(20);
  ASSERT_EQ(writes.size(), 1u);
  rtusim::Bytes expected{1, 13, 254, 0, writes[0][4], 20, 1, 0x08, 4, 0x00, 0xA5};
  EXPECT_EQ(writes[0], expected);
  link.sim.WithState([](rtusim::RtuState& s) { EXPECT_EQ(s.config.words[0x0804], 0x00A5); });
  EXPECT_EQ(timer.kills, 1);
  EXPECT_EQ(timer.period, 800);
}

TEST_F(ModulePageFixture, AboveLevelOneTheWriteIsRefusedAndNothingIsSent) {
  security.level = 2;
  page.StartTimer(500);
  EXPECT_FALSE(page.WriteOutput(1));
  EXPECT_TRUE(Sent(20).empty());
  ASSERT_EQ(prompter.Questions().size(), 1u);
  const auto question = prompter.Questions()[0];
  EXPECT_EQ(question.text, "Access not allowed.");
  EXPECT_EQ(question.caption, "User Security");
  EXPECT_EQ(question.icon, platform::Icon::Stop);
  EXPECT_EQ(timer.kills, 0);  // the timer keeps running
}

TEST_F(ModulePageFixture, TheStateForAToggleIsCurrentOnlyBetweenAGoodPollAndTheNextWrite) {
  EXPECT_FALSE(page.CurrentWord(0));  // nothing read yet
  Tick();
  EXPECT_EQ(page.CurrentWord(0), 1234);
  EXPECT_FALSE(page.CurrentWord(2));  // not a word the page reads
  page.WriteOutput(1);
  EXPECT_FALSE(page.CurrentWord(0));  // the write changed what the poll read
  Tick();
  EXPECT_EQ(page.CurrentWord(0), 1234);
}
