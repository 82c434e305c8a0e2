// The multi-I/O board pages against the simulated RTU: XT-33/TJX/XT-35
// values, output entry and toggles with their messages; XT-34 values,
// toggles and the two-point scaling of channel 1 in both layouts.
#include "PageTestSupport.h"
#include "monitor/MultiIOPages.h"

using namespace Korvane32;
using namespace monitortest;

namespace {

using Xt33Page = PageFixture<XT33ModulePage>;
using Xt34Page = PageFixture<XT34ModulePage>;

// Word 0 holds the digital states: the low byte 0x05 gives ON, OFF, ON at x 470 and the high byte
// 0x03 gives ON, ON, OFF at x 600. Word 5 is the output, and 0x8000 draws as FAULT while the
// percent button still reads 0.0.
TEST_F(Xt33Page, DrawsInputsOutputAndDigitalStates) {
  XT33ModulePage& xt = Open(12, 4);
  EXPECT_EQ(xt.Caption(), "Module Slot # 4 : XT-33 Multi-I/O Board");
  EXPECT_FALSE(xt.FindControl(XT33ModulePage::kRtuStatusButton));
  SetWords(4, {0x0305, 0x2000, 0, 0, 0, 0x8000});
  Tick();
  // 0x2000 is 8192 of 32767, so 25.0 %. The bar stands on y 300 and is 200 high at full scale, so
  // a quarter of it starts at y 250.
  EXPECT_EQ(TextAt(Drawn(), 80, 332), "25.0");
  EXPECT_EQ(TextAt(Drawn(), 80, 382), "2000");
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 80, 250)->rect, (Rect{80, 250, 110, 300}));
  const auto fault = ItemAt(Drawn(), DisplayItem::Kind::kText, 318, 315);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->text, "FAULT");
  EXPECT_EQ(fault->colour, xt.red);
  EXPECT_EQ(xt.ControlText(XT33ModulePage::kPercentButton), " 0.0");
  EXPECT_EQ(xt.ControlText(XT33ModulePage::kHexButton), "8000");
  EXPECT_EQ(TextAt(Drawn(), 470, 110), "ON");
  EXPECT_EQ(TextAt(Drawn(), 470, 150), "OFF");
  EXPECT_EQ(TextAt(Drawn(), 470, 190), "ON");
  EXPECT_EQ(TextAt(Drawn(), 600, 110), "ON");
  EXPECT_EQ(TextAt(Drawn(), 600, 150), "ON");
  EXPECT_EQ(TextAt(Drawn(), 600, 190), "OFF");
}

// Writes go out as code 20 with a leading 1, the register address high byte first, then the value.
// Slot 4's outputs are at 0x0803: 0x0800 plus the slot less one.
TEST_F(Xt33Page, TogglingAnOutputWritesTheOutputByteAndReportsANegativeAnswer) {
  XT33ModulePage& xt = Open(13, 4);
  EXPECT_EQ(xt.Caption(), "Module Slot # 4 : TJX Multi-I/O Board");
  ASSERT_TRUE(xt.FindControl(XT33ModulePage::kRtuStatusButton));
  SetWords(4, {0x0305});
  // The command carries the whole output byte, so the page needs a polled word from which to keep
  // the other outputs.
  xt.Command(104);  // not read yet
  EXPECT_TRUE(Sent(20).empty());
  Tick();
  xt.Command(104);
  ASSERT_EQ(SentData(20).size(), 1u);
  // Command 104 flips bit 1 of the output byte, so 0x03 becomes 0x01 and bit 0 stays set. The
  // input byte 0x05 is not echoed.
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x08, 3, 0x01, 0x00}));

  Tick();
  link.sim.SetHandler(20, [](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{rtusim::kNegativeAck, {}}; });
  xt.Command(103);
  EXPECT_EQ(prompter.Messages().back(), "Negative acknowledgement from RTU.");
  EXPECT_EQ(prompter.Questions().back().caption, "Send Digital Command");
  EXPECT_TRUE(timer.running);

  // The refusing handler for code 20 is still installed, but the queued silence goes first, so
  // this write gets no answer and needs a different message.
  link.sim.QueuePlans({rtusim::kSilence});
  prompter.AnswerText("50");
  xt.Command(XT33ModulePage::kPercentButton);
  EXPECT_EQ(prompter.Messages().back(), "Unable to communicate with RTU.");
  EXPECT_EQ(prompter.Questions().back().caption, "Send Analog Command");
}

// No poll is needed first, because the entry replaces the whole word. 50 % of 32767 is 16383.5,
// cut to 0x3FFF. Address 0x35 is 3 * 16 + 5: sixteen registers for each slot before slot 4, then
// word 5. Success gives no message.
TEST_F(Xt33Page, APercentEntryOf50WritesWord5) {
  XT33ModulePage& xt = Open(12, 4);
  prompter.AnswerText("50");
  xt.Command(XT33ModulePage::kPercentButton);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x00, 0x35, 0x3F, 0xFF}));
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(Xt33Page, Xt35ShowsItsCountersAndTheTjxButtonRunsTheStatusWindow) {
  XT33ModulePage& xt = Open(50, 4);
  EXPECT_EQ(xt.Caption(), "Module Slot # 4 : XT-35 Multi-I/O Board");
  SetWords(4, {0, 0, 0, 0, 0, 0, 0x001F, 0xABCD});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 420, 127), "Cntr  1f");
  EXPECT_EQ(TextAt(Drawn(), 420, 167), "Cntr  abcd");
  ASSERT_EQ(SentData(10).size(), 1u);
  EXPECT_EQ(SentData(10)[0][0], 8);

  // Open builds the new page and then destroys the one it replaces, so the reference xt must not
  // be used from here on.
  XT33ModulePage& tjx = Open(13, 4);
  int runs = 0;
  tjx.SetRtuStatusRunner([&] { ++runs; });
  tjx.Command(XT33ModulePage::kRtuStatusButton);
  EXPECT_EQ(runs, 1);
}

// Two points, each a percentage with the raw reading taken at it. low and high are the expected
// raw values at 0 % and 100 %, and are checked for kOk alone.
struct ScalingCase {
  float p1;
  std::uint16_t raw1;
  float p2;
  std::uint16_t raw2;
  Xt34Scaling::Status status;
  std::uint16_t low, high;
};

class Xt34Scalings : public testing::TestWithParam<ScalingCase> {};

TEST_P(Xt34Scalings, GiveTheRawValuesAtZeroAndFullScale) {
  const ScalingCase& c = GetParam();
  const Xt34Scaling scaling = ScaleTwoPoints(c.p1, c.raw1, c.p2, c.raw2);
  EXPECT_EQ(scaling.status, c.status);
  if (c.status != Xt34Scaling::Status::kOk) return;
  EXPECT_EQ(scaling.low, c.low);
  EXPECT_EQ(scaling.high, c.high);
}

using S = Xt34Scaling::Status;
// From (20, 6000) to (80, 24000) the slope is 18000 / 60 = 300 per percent, so 0 % is 6000 - 20 *
// 300 = 0 and 100 % is 24000 + 20 * 300 = 30000. From 5000 with the same slope, 0 % would be
// -1000, which an unsigned word cannot hold. Equal percentages define no line, whatever the raw
// readings.
INSTANTIATE_TEST_SUITE_P(Points, Xt34Scalings,
                         testing::Values(ScalingCase{10, 0x0CCC, 90, 0x7332, S::kMaximumOutOfRange, 0, 0},
                                         ScalingCase{20, 6000, 80, 24000, S::kOk, 0, 30000},
                                         ScalingCase{50, 1, 50, 900, S::kNoDifference, 0, 0},
                                         ScalingCase{0, 0, 0, 0, S::kNoDifference, 0, 0},
                                         ScalingCase{20, 5000, 80, 23000, S::kMinimumOutOfRange, 0, 0},
                                         // A falling line: the reading drops as the percentage rises.
                                         ScalingCase{20, 24000, 80, 6000, S::kOk, 30000, 0}));

// Version 2 selects the new calibration layout. 0x0181 sets input bits 0 and 7, drawn 40 apart
// from y 80, so bit 7 is at y 360. Its high byte sets output bit 0, which the button then clears.
TEST_F(Xt34Page, DrawsTheInputsAndTogglesAnOutput) {
  XT34ModulePage& xt = Open(14, 5, 2);
  EXPECT_EQ(xt.Caption(), "Module Slot # 5 : Multi-I/O Board");
  EXPECT_TRUE(xt.NewCalibration());
  SetWords(5, {0x0181, 0x4000, 0x8000});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 332), "50.0");
  EXPECT_EQ(TextAt(Drawn(), 70, 382), "4000");
  EXPECT_EQ(TextAt(Drawn(), 130, 332), "FAULT");
  EXPECT_EQ(TextAt(Drawn(), 275, 80), " ON");
  EXPECT_EQ(TextAt(Drawn(), 275, 120), " OFF");
  EXPECT_EQ(TextAt(Drawn(), 275, 360), " ON");
  EXPECT_EQ(TextAt(Drawn(), 410, 80), " ON");
  EXPECT_EQ(TextAt(Drawn(), 410, 120), " OFF");
  xt.Command(XT34ModulePage::kOutput1Button);
  ASSERT_EQ(SentData(20).size(), 1u);
  EXPECT_EQ(SentData(20)[0], (rtusim::Bytes{1, 0x08, 4, 0x00, 0x00}));
}

TEST_F(Xt34Page, TheTwoPointScalingSendsItsLimitsAndEnds) {
  // The point texts are static, so whatever an earlier test left in them is cleared before the
  // page is built.
  XT34ModulePage::PointText(0).clear();
  XT34ModulePage::PointText(1).clear();
  XT34ModulePage& xt = Open(14, 5, 2);
  xt.Command(XT34ModulePage::kCalibrateButton);
  EXPECT_TRUE(xt.Calibrating());
  EXPECT_TRUE(xt.FindControl(XT34ModulePage::kPoint1Edit)->visible);
  EXPECT_EQ(xt.ControlText(XT34ModulePage::kCalibrateButton), "Send Calibration");

  SetWords(5, {0, 6000});
  Tick();
  const auto bar = ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 70, 264);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->brush, xt.red);  // the channel being scaled
  std::size_t polled = link.sim.Received().size();
  xt.SetControlText(XT34ModulePage::kPoint1Edit, "20");
  // Accepting pairs the typed percentage with the last polled reading of channel 1, word 1: 6000
  // is 0x1770. A tick in between would change the reading recorded.
  xt.Command(XT34ModulePage::kAcceptPoint1Button);
  EXPECT_EQ(link.sim.Received().size(), polled);  // recording sends nothing
  EXPECT_EQ(TextAt(xt.Display(), 394, 253), "%   0x1770");
  SetWords(5, {0, 24000});
  Tick();
  polled = link.sim.Received().size();
  xt.SetControlText(XT34ModulePage::kPoint2Edit, "80");
  xt.Command(XT34ModulePage::kAcceptPoint2Button);
  EXPECT_EQ(link.sim.Received().size(), polled);

  // The second press sends. The points (20, 6000) and (80, 24000) give 0 at 0 % and 30000, 0x7530,
  // at full scale. The minimum goes first, marked 1 in the fourth byte, then the maximum, marked
  // 2; the value fills the last two bytes, and the leading 4 is the slot less one.
  xt.Command(XT34ModulePage::kCalibrateButton);
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{{4, 0x0E, 0, 1, 0, 0, 0x00, 0x00},
                                                      {4, 0x0E, 0, 2, 0, 0, 0x75, 0x30}}));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Calibration data sent successfully."});
  EXPECT_FALSE(xt.Calibrating());
  EXPECT_FALSE(xt.FindControl(XT34ModulePage::kPoint1Edit)->visible);
  EXPECT_EQ(xt.ControlText(XT34ModulePage::kCalibrateButton), "Calibrate Ch.01");
  EXPECT_TRUE(xt.Display().empty());

  // The point texts outlive the page for the next one.
  XT34ModulePage& next = Open(14, 6, 2);
  // Entering calibration fills the edits from the shared texts, even for a page in another slot.
  next.Command(XT34ModulePage::kCalibrateButton);
  EXPECT_EQ(next.ControlText(XT34ModulePage::kPoint1Edit), "20");
}

TEST_F(Xt34Page, RefusedScalingsSendNothingAndKeepCalibrating) {
  XT34ModulePage::PointText(0) = "10";
  XT34ModulePage::PointText(1) = "90";
  XT34ModulePage& xt = Open(14, 5, 2);
  xt.Command(XT34ModulePage::kCalibrateButton);
  SetWords(5, {0, 0x0CCC});
  Tick();
  xt.SetControlText(XT34ModulePage::kPoint1Edit, "10");
  xt.Command(XT34ModulePage::kAcceptPoint1Button);
  SetWords(5, {0, 0x7332});
  Tick();
  xt.SetControlText(XT34ModulePage::kPoint2Edit, "90");
  xt.Command(XT34ModulePage::kAcceptPoint2Button);
  xt.Command(XT34ModulePage::kCalibrateButton);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Maximum value is out of range."});
  EXPECT_TRUE(xt.Calibrating());

  // Point 2 alone is recorded again, now at 10 % like point 1. The raw readings still differ,
  // 0x0CCC against 0x7332, but the equal percentages are enough for a refusal.
  xt.SetControlText(XT34ModulePage::kPoint2Edit, "10");
  xt.Command(XT34ModulePage::kAcceptPoint2Button);
  xt.Command(XT34ModulePage::kCalibrateButton);
  EXPECT_EQ(prompter.Messages().back(), "Difference between min and max values is zero.\nPlease enter new values.");
  EXPECT_EQ(prompter.Questions().back().caption, "Calibration Error");
  EXPECT_TRUE(SentData(38).empty());
}

// Messages holds the yes/no questions as well as the reports: 0 is the declined reset, 1 the
// accepted one, 2 its outcome, 3 the enable question and 4 its outcome.
TEST_F(Xt34Page, ResetAndEnableAskFirstAndReportTheirOutcome) {
  XT34ModulePage& xt = Open(14, 5, 2);
  prompter.Answer(platform::IDNO).Answer(platform::IDYES).Answer(platform::IDYES);
  xt.Command(XT34ModulePage::kResetButton);
  EXPECT_TRUE(SentData(38).empty());
  xt.Command(XT34ModulePage::kResetButton);
  xt.Command(XT34ModulePage::kEnableButton);
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{{4, 0x0E, 0, 0, 0, 0, 0, 0}, {4, 0x0E, 0, 1, 0, 0, 0, 0}}));
  const auto messages = prompter.Messages();
  EXPECT_EQ(messages.at(2), "Scale channel 1 reset successfully.");
  EXPECT_EQ(messages.at(4), "Scaled enabled successfully.");
  EXPECT_EQ(TextAt(xt.Display(), 394, 308), "%   0x0000");

  link.sim.WithState([](rtusim::RtuState& s) { s.moduleCommands.commandReply = rtusim::kNegativeAck; });
  prompter.Answer(platform::IDYES);
  xt.Command(XT34ModulePage::kEnableButton);
  EXPECT_EQ(prompter.Messages().back(), "Cannot enable scale.");
  EXPECT_EQ(prompter.Messages().at(prompter.Messages().size() - 2), "Negative acknowledge from RTU.");
}

// Version 1 commands have four data bytes and carry no value. The last byte is 2 for the maximum,
// 1 for the minimum and 3 for the reset, which is 0 in the new layout. Enabling sends the same
// bytes as setting the minimum, so the order of the list ties each entry to its button.
TEST_F(Xt34Page, AnOldModuleHasTheFourChannelOneCommands) {
  XT34ModulePage& xt = Open(14, 5, 1);
  EXPECT_FALSE(xt.NewCalibration());
  EXPECT_EQ(xt.ControlText(XT34ModulePage::kEnableButton), "Enable Ch.01");
  EXPECT_EQ(xt.ControlText(XT34ModulePage::kSetMinimumButton), "Set Ch.01 Min");
  EXPECT_EQ(xt.ControlText(XT34ModulePage::kSetMaximumButton), "Set Ch.01 Max");
  EXPECT_EQ(xt.ControlText(XT34ModulePage::kOldResetButton), "Reset Ch.01");
  prompter.Answer(platform::IDYES).Answer(platform::IDYES).Answer(platform::IDYES).Answer(platform::IDYES);
  xt.Command(XT34ModulePage::kSetMaximumButton);
  xt.Command(XT34ModulePage::kSetMinimumButton);
  xt.Command(XT34ModulePage::kOldResetButton);
  xt.Command(XT34ModulePage::kEnableButton);
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{{4, 0x0E, 0, 2}, {4, 0x0E, 0, 1}, {4, 0x0E, 0, 3}, {4, 0x0E, 0, 1}}));
  EXPECT_EQ(prompter.Questions().at(0).text, "Set channel 1 maximum value now?");
}

// Both exchanges happen within the one Tick, and the plans are used in order: silence queued first
// would hit the status request instead of the poll.
TEST_F(Xt34Page, FailureLine) {
  Open(14, 5, 2);
  // The status request that clears the first poll's number answers, the poll not.
  link.sim.QueuePlans({{{rtusim::Step::kReply}}, rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 460), " Comms failure ! ");
}

}  // namespace
