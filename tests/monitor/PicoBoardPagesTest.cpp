// The Pico RTU board pages against the simulated RTU: YRTU values and
// output byte, the 24-word boards' columns, control word toggles written to
// the next block's output register with each page's negative text, and the
// Y3 and Y5 analogue outputs.
#include "PageTestSupport.h"
#include "monitor/PicoBoardPages.h"

using namespace Korvane32;
using namespace monitortest;

namespace {

using YrtuPage = PageFixture<YRTUModulePage>;
using PicoPage = PageFixture<PicoBoardPage>;
using Y5Page = PageFixture<Y5RTUModulePage>;

// Word n is drawn in the column at x 20 + 50 * n, so word 1 is at 70 and word 5 at 270. Words 5 to
// 7 have an offset and read -1062.7, -23.0 and 0.6 at zero. In word 0, bit 0 is input 1 and bit 15
// the wake state.
TEST_F(YrtuPage, ZeroWordsShowTheOffsetsOfTheEngineeringChannels) {
  YRTUModulePage& y = Open(26, 2, 1);
  EXPECT_EQ(y.Caption(), "Module Slot # 2 : OLM Pico-RTU");
  SetWords(2, {0x8001, 0x7FFF, 0, 0, 0x8000, 0, 0, 0});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 332), "100.0");
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 70, 101)->rect, (Rect{70, 101, 100, 300}));  // 199 high
  EXPECT_EQ(TextAt(Drawn(), 120, 332), " 0.0");
  EXPECT_EQ(TextAt(Drawn(), 220, 332), "FAULT");
  EXPECT_EQ(TextAt(Drawn(), 220, 382), "8000");
  EXPECT_EQ(TextAt(Drawn(), 270, 332), "-1062.7");
  EXPECT_EQ(TextAt(Drawn(), 320, 332), "-23.0");
  EXPECT_EQ(TextAt(Drawn(), 370, 332), " 0.6");
  EXPECT_EQ(TextAt(Drawn(), 480, 70), " ON");    // input Ch.1
  EXPECT_EQ(TextAt(Drawn(), 480, 110), " OFF");
  EXPECT_EQ(TextAt(Drawn(), 480, 390), " ON");   // wake
  EXPECT_EQ(TextAt(Drawn(), 600, 70), " OFF");
}

// The whole high byte is sent, so the bits this button does not touch must survive: 0x81 with bit
// 1 flipped is 0x83, with bits 0 and 7 kept.
TEST_F(YrtuPage, TogglingAnOutputSendsTheOutputByteAndTheAbsentTextHasNoExclamationMark) {
  YRTUModulePage& y = Open(26, 2, 1);
  SetWords(2, {0x8100});
  y.ToggleOutput(1);  // before any poll: refused, nothing sent
  EXPECT_TRUE(Sent(20).empty());
  Tick();
  y.Command(102);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x08, 1, 0x83, 0x00}));
  // An absent module draws a warning instead of values. Drawn() gives what the last poll drew,
  // while Display() still has the earlier readings.
  link.sim.WithState([](rtusim::RtuState& s) { s.monitor.moduleSlots[2].present = false; });
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 450), " WARNING: Module not in the slot ");
  EXPECT_EQ(TextAt(y.Display(), 120, 332), " 0.0") << "values of the last good poll stay";
}

// The version passed to Open picks the board: 2, 5, then 3. The simulator keeps its words when the
// page is replaced, so all three draw the same data from slots 4 and 5 and differ by their own
// scaling: 0x7FFF prints as 100.02 on the first and 100.0 on the others.
TEST_F(PicoPage, ColumnsOfTheThreeBoards) {
  const std::vector<std::uint16_t> block{0x0000, 0x7FFF, 0, 0, 0, 0, 0, 0};
  PicoBoardPage& y2 = Open(26, 4, 2);
  EXPECT_EQ(y2.Caption(), "Module Slot # 4 : ZN-31/32/33 RTU");
  SetWords(4, block);
  SetWords(5, {0x0800, 0x0000});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 332), "100.02");
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 70, 100)->rect, (Rect{70, 100, 100, 300}));
  EXPECT_FALSE(TextAt(Drawn(), 270, 332));  // no fifth channel
  EXPECT_EQ(TextAt(Drawn(), 420, 332), "-120.0");
  EXPECT_EQ(TextAt(Drawn(), 670, 280), " Disabled");  // I/O power off
  EXPECT_EQ(TextAt(Drawn(), 670, 250), " Disabled");  // external +12 V
  EXPECT_EQ(Drawn().back().text, "0");

  PicoBoardPage& y4 = Open(26, 4, 5);
  EXPECT_EQ(y4.Caption(), "Module Slot # 4 : Pico-34");
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 332), "100.0");
  EXPECT_EQ(TextAt(Drawn(), 270, 332), "-2000.0");
  EXPECT_EQ(TextAt(Drawn(), 320, 332), "-23.0");

  PicoBoardPage& y3 = Open(26, 4, 3);
  EXPECT_EQ(y3.Caption(), "Module Slot # 4 : TJ-31 RTU");
  EXPECT_FALSE(y3.FindControl(103));
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 332), "100.0");
  EXPECT_EQ(TextAt(Drawn(), 320, 332), " 0.0");  // an analogue output read back
  EXPECT_FALSE(TextAt(Drawn(), 690, 370));
  EXPECT_FALSE(TextAt(y3.StaticDisplay(), 700, 50));
}

struct PortCase {
  std::uint16_t code;
  const char* y2;
  const char* y5;
};

class PicoPorts : public testing::TestWithParam<PortCase> {};

// The flag changes the names of codes 5 and 6 alone, which read none when it is set. Code 7 gives
// an empty text either way, not none.
TEST_P(PicoPorts, NameWhatIsDetected) {
  EXPECT_EQ(PicoPortDetected(GetParam().code, false), GetParam().y2);
  EXPECT_EQ(PicoPortDetected(GetParam().code, true), GetParam().y5);
}

INSTANTIATE_TEST_SUITE_P(Codes, PicoPorts,
                         testing::Values(PortCase{0, "none", "none"}, PortCase{3, "Line Modem", "Line Modem"},
                                         PortCase{5, "Image Capture", "none"}, PortCase{6, "Video (running)", "none"},
                                         PortCase{7, "", ""}));

// The control word is word 0 of the slot after the page's own, so a page in slot 4 writes 0x0804,
// the output register of slot 5. Flipping bit 12 turns 0x1003 into 0x0003. Both bytes are sent, so
// the low bits must be carried over.
TEST_F(PicoPage, Port3TogglesBit12OfTheControlWordInTheNextBlocksRegister) {
  PicoBoardPage& y2 = Open(26, 4, 2);
  SetWords(4, {0});
  SetWords(5, {0x1003});
  Tick();
  y2.Command(113);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x08, 4, 0x00, 0x03}));
  EXPECT_EQ(Register(0x0804), 0x0003);
}

struct NegativeCase {
  std::uint8_t subType;
  const char* text;
};

// PageFixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PicoNegative : public PageFixture<PicoBoardPage>, public testing::WithParamInterface<NegativeCase> {};

TEST_P(PicoNegative, EachPageSaysItsOwnNegativeText) {
  PicoBoardPage& page = Open(26, 4, GetParam().subType);
  SetWords(4, {0});
  Tick();
  link.sim.SetHandler(20, [](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{rtusim::kNegativeAck, {}}; });
  page.Command(101);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{GetParam().text});
  EXPECT_EQ(prompter.Questions()[0].caption, "Send Digital Command");
}

INSTANTIATE_TEST_SUITE_P(Boards, PicoNegative,
                         testing::Values(NegativeCase{2, "Negative acknowledgement from RTU."},
                                         NegativeCase{3, "Negative acknowledgement from RTU."},
                                         NegativeCase{5, "Negative acknowledge from RTU !"}));

// 0x37 is 3 * 16 + 7, word 7 of slot 4, and 50 % goes out as 0x3FFF. The entry of 150 is dropped
// before anything is sent, so the count stays at one.
TEST_F(PicoPage, Y3AnalogueOutputsGoToWords6And7AndRefuseOver100) {
  PicoBoardPage& y3 = Open(26, 4, 3);
  prompter.AnswerText("50");
  y3.Command(PicoBoardPage::kAnalogOutput2Button);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x00, 0x37, 0x3F, 0xFF}));
  EXPECT_EQ(prompter.Questions()[0].caption, "Analog Output, ch.2");
  prompter.AnswerText("150");
  y3.Command(PicoBoardPage::kAnalogOutput1Button);
  EXPECT_EQ(SentData(20).size(), 1u);
}

// Word 6 of slot 2 is the temperature: -60.0 at zero and 40.0 at 20475. Words 6 and 7 of slot 3
// are port codes, where 5 reads none and 7 an empty text, as PicoPortDetected gives with its flag
// set.
TEST_F(Y5Page, TemperatureFromTheRawWordOutputAndSharedChannels) {
  Y5RTUModulePage& y5 = Open(26, 2, 4);
  EXPECT_EQ(y5.Caption(), "Module Slot # 2 : ZN-32/33 RTU");
  SetWords(2, {0, 0x00FF, 0, 0, 0, 0, 0, 0, 0x8000});
  SetWords(3, {0x2040, 0, 0, 0, 0, 0, 5, 7});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 320, 332), "-60.0");
  EXPECT_EQ(TextAt(Drawn(), 70, 382), "00FF");
  EXPECT_EQ(TextAt(Drawn(), 416, 355), "FAULT");
  EXPECT_EQ(y5.ControlText(Y5RTUModulePage::kAnalogOutputButton), "0.0");
  EXPECT_EQ(TextAt(Drawn(), 510, 208), "DO");  // DI Ch.5 used as an output
  EXPECT_EQ(TextAt(Drawn(), 700, 208), "OFF");  // DO Ch.3's state
  EXPECT_EQ(TextAt(Drawn(), 700, 238), "DI");
  EXPECT_EQ(TextAt(Drawn(), 670, 410), "Disabled");
  EXPECT_EQ(TextAt(Drawn(), 640, 435), "none");
  EXPECT_EQ(TextAt(Drawn(), 640, 455), "");

  SetWords(2, {0, 0, 0, 0, 0, 0, 20475});
  // With the control word all zero the field that read Disabled for 0x2040 reads Enabled, so a set
  // bit there means off.
  SetWords(3, {0});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 320, 332), "40.0");
  EXPECT_EQ(TextAt(Drawn(), 670, 410), "Enabled");
}

// The analogue address 0x43 lies outside slot 2's own registers, 0x10 to 0x1F. The digital toggle
// does follow the slot: 0x0802 is the output register of slot 3, the next block.
TEST_F(Y5Page, TheAnalogueOutputGoesToTheFixedAddressForEverySlot) {
  Y5RTUModulePage& y5 = Open(26, 2, 4);
  prompter.AnswerText("50");
  y5.Command(Y5RTUModulePage::kAnalogOutputButton);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x00, 0x43, 0x3F, 0xFF}));
  SetWords(2, {0});
  SetWords(3, {0x0001});
  Tick();
  y5.Command(101);
  EXPECT_EQ(SentData(20).at(1), (rtusim::Bytes{1, 0x08, 2, 0x00, 0x00}));
}

}  // namespace
