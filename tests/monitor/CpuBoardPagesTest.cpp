// The CPU board pages against the simulated RTU: the VK port card names and
// the RW-31 measurements, bars and status bits.
#include "PageTestSupport.h"
#include "monitor/CpuBoardPages.h"

using namespace Korvane32;
using namespace monitortest;

namespace {

// Checks the port card names by themselves, then the VK and RW-31 pages with a polled RTU behind
// them. A page test opens a page for a module type and slot, sets what the simulated slot returns,
// ticks, and looks at the result. The VK page reports through the text of its edit controls, which
// are read by control id; the RW-31 page draws its values, which are looked up by their
// coordinates.
struct CardCase {
  std::uint16_t word;
  const char* name;
};

class VkCardNames : public testing::TestWithParam<CardCase> {};

TEST_P(VkCardNames, NameThePortCard) { EXPECT_EQ(VkPortCardName(GetParam().word), GetParam().name); }

// The whole word is matched, not its low byte: 0x0104 ends in 4 and is still "none", not
// "Ethernet". 7 is the first value past the named cards.
INSTANTIATE_TEST_SUITE_P(Words, VkCardNames,
                         testing::Values(CardCase{0, "none"}, CardCase{1, "UART detected"}, CardCase{2, "PSTN Modem"},
                                         CardCase{3, "Line Modem / Radio"}, CardCase{4, "Ethernet"},
                                         CardCase{5, "Image Capture"}, CardCase{6, "Video (running)"},
                                         CardCase{7, "none"}, CardCase{0x0104, "none"}));

using VkPage = PageFixture<VkPortsPage>;

TEST_F(VkPage, ShowsBothPortsCardsAndKeepsThemWhenAPollFails) {
  VkPortsPage& vk = Open(46, 1);
  EXPECT_EQ(vk.Caption(), "VK-42 in Slot # 1");
  SetWords(1, {4, 2});
  Tick();
  EXPECT_EQ(vk.ControlText(VkPortsPage::kPort2Edit), "Ethernet");
  EXPECT_EQ(vk.ControlText(VkPortsPage::kPort3Edit), "PSTN Modem");
  // One request brings the words of both ports.
  ASSERT_EQ(SentData(10).size(), 1u);
  EXPECT_EQ(SentData(10)[0], (rtusim::Bytes{2, 0, 0}));

  link.sim.QueuePlans({rtusim::kSilence});
  Tick();
  EXPECT_EQ(vk.ControlText(VkPortsPage::kPort2Edit), "Ethernet");
  // The failed poll draws no message either; the edits simply keep their last names.
  EXPECT_TRUE(vk.Display().empty());
}

TEST_F(VkPage, NamesTheCardsEvenWhenTheSlotSaysNoModule) {
  VkPortsPage& vk = Open(30, 2, 12);
  EXPECT_EQ(vk.Caption(), "VK-40/41/51 in Slot # 2");
  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[2] = {false, {}}; });
  Tick();
  EXPECT_EQ(vk.ControlText(VkPortsPage::kPort3Edit), "none");
}

using RwPage = PageFixture<RwModulePage>;

TEST_F(RwPage, ShowsFullScaleSupplyAndZeroDegreesAndAFullBar) {
  RwModulePage& rw = Open(45, 4);
  EXPECT_EQ(rw.Caption(), "Module Slot # 4 : RW-31");
  // 32640 is full scale, shown as 100.0. 6528 is a fifth of it and reads as 0 degrees Celsius, so
  // the temperature's zero is not at a word of 0.
  SetWords(4, {0, 32640, 0, 0, 6528, 0});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 350), "100.0 ");
  EXPECT_EQ(TextAt(Drawn(), 70, 400), "32.27 ");
  EXPECT_EQ(TextAt(Drawn(), 250, 400), "0.00 ");   // Celsius
  EXPECT_EQ(TextAt(Drawn(), 250, 350), "32.00 ");  // Fahrenheit
  EXPECT_EQ(TextAt(Drawn(), 130, 400), "-1.00 ");  // no battery current: 0 x 2 - 1
  const auto bar = ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 70, 110);
  ASSERT_TRUE(bar) << Describe(Drawn());
  // At full scale the bar rises 200 from its foot at 310 to its top at 110.
  EXPECT_EQ(bar->rect, (Rect{70, 110, 100, 310}));
}

struct StatusCase {
  std::uint16_t word;
  int y;
  const char* text;
  bool onRed;
};

// PageFixture already is a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RwStatus : public PageFixture<RwModulePage>, public testing::WithParamInterface<StatusCase> {};

TEST_P(RwStatus, ShowsEachStatusBitInItsColour) {
  Open(45, 4);
  SetWords(4, {GetParam().word});
  Tick();
  // The coloured fill starts one above and two left of its text, so both are found from the same
  // y.
  const auto box = ItemAt(Drawn(), DisplayItem::Kind::kFill, 440, GetParam().y - 1);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->colour, GetParam().onRed ? page->red : page->green);
  EXPECT_EQ(TextAt(Drawn(), 442, GetParam().y), GetParam().text);
}

// Each bit is tried set and clear. 0x0004 runs against the others: set gives a green NO and clear
// a red YES, so a word of 0 does not turn every box green.
INSTANTIATE_TEST_SUITE_P(Bits, RwStatus,
                         testing::Values(StatusCase{0x0002, 100, "NO", true}, StatusCase{0x0000, 100, "OK", false},
                                         StatusCase{0x0004, 140, "NO", false}, StatusCase{0x0000, 140, "YES", true},
                                         StatusCase{0x0400, 180, "ON", true}, StatusCase{0x0000, 180, "OFF", false},
                                         StatusCase{0x0800, 220, "ON", true}, StatusCase{0x0000, 220, "OFF", false}));

TEST_F(RwPage, SaysWhenTheModuleIsAbsentOrSilentAndTheRtuStatusButtonRunsTheStatusWindow) {
  RwModulePage& rw = Open(45, 4);
  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[4] = {false, {}}; });
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 340, 360), "Module not in the slot");
  // The slot is still marked absent, but with no answer the page cannot learn that, so the link
  // failure is what it reports.
  link.sim.QueuePlans({rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 350, 360), "COMMS FAILURE");

  // The button only has to call the installed runner, so counting the calls is enough and no
  // window is opened.
  int runs = 0;
  rw.SetRtuStatusRunner([&] { ++runs; });
  rw.Command(RwModulePage::kRtuStatusButton);
  EXPECT_EQ(runs, 1);
}

}  // namespace
