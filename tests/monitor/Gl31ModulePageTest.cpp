// The GL-31 temperature page against the simulated RTU: the range asked at
// construction, the channels drawn within it, setting the range, and the
// two-point calibration with its refusals.
#include "PageTestSupport.h"
#include "monitor/Gl31ModulePage.h"

using namespace Korvane32;
using namespace monitortest;

namespace {

class Gl31Page : public PageFixture<Gl31ModulePage> {
 protected:
  // Call this before OpenGl31, because the page asks for its range while it is constructed. The
  // words are raw module values, not degrees.
  void SetRange(std::uint16_t low, std::uint16_t high) {
    link.sim.WithState([&](rtusim::RtuState& s) { s.moduleCommands.settings[3] = {low, high}; });
  }
  Gl31ModulePage& OpenGl31() { return Open(3, 3); }
};

TEST_F(Gl31Page, AsksTheModuleForItsRangeAndLabelsTheScale) {
  // The raw scale runs from -200 at 0 to 500 at 0x8000. 0x0924 is 2340, and 2340 * 700 / 32768 -
  // 200 gives -150.012, which is why the limits are near the round temperatures and not equal to
  // them.
  SetRange(0x0924, 0x6DB6);
  Gl31ModulePage& gl = OpenGl31();
  EXPECT_EQ(gl.Caption(), "Module Slot # 3 : GL-31");
  EXPECT_NEAR(gl.RangeMinimum(), -150.012, 0.001);
  EXPECT_NEAR(gl.RangeMaximum(), 399.982, 0.001);
  // One query and no more: opening the page must not repeat it.
  ASSERT_EQ(SentData(53).size(), 1u);
  EXPECT_EQ(SentData(53)[0], (rtusim::Bytes{0x00, 0x05, 0x08, 2, 0x0E, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(timer.starts.empty());  // before the window exists no timer is touched
  const DisplayList labels = gl.StaticDisplay();
  EXPECT_EQ(TextAt(labels, 10, 70), "400.0");
  // The middle label is the mean of the limits, about 124.985, shown with one decimal.
  EXPECT_EQ(TextAt(labels, 10, 170), "125.0");
  EXPECT_EQ(TextAt(labels, 10, 270), "-150.0");
}

// A reply under a code no request gets is the RTU's own, of another kind;
// a status reply answers another request, not this one.
TEST_F(Gl31Page, ARangeQueryThatFailsKeepsTheDefaultsAndSaysWhy) {
  // Both codes leave the default range in place but lead to different messages, which are compared
  // below in the order of this list.
  for (const std::uint8_t code : {0x50, 35}) {
    link.sim.SetHandler(53, [code](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{code, {}}; });
    EXPECT_EQ(OpenGl31().RangeMinimum(), -150.0f);
  }
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Unexpected reply from RTU.", kUnableToCommunicateText}));
  // The caption names the step that failed, the same for both kinds of failure.
  for (const auto& question : prompter.Questions()) EXPECT_EQ(question.caption, "Get Temperature Range");

  // Puts the simulator's own handler back; otherwise the last replacement would still answer and
  // the short reply would not be tried.
  link.sim.SetHandler(53, rtusim::DefaultHandlers()[53]);
  link.sim.WithState([](rtusim::RtuState& s) { s.moduleCommands.shortSettingReply = true; });
  Gl31ModulePage& shortReply = OpenGl31();
  // A reply too short to hold the limits must leave the default maximum, not a number made from
  // missing bytes.
  EXPECT_EQ(shortReply.RangeMaximum(), 400.0f);
}

TEST_F(Gl31Page, ChannelsInPercentDegreesAndBars) {
  SetRange(Gl31RangeRaw(-150), Gl31RangeRaw(400));
  OpenGl31();
  // 16384 of 32767 is half scale: 50.0 percent, and -150 plus half of the 550 degree span is
  // 125.0.
  SetWords(3, {16384, 32767});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 312), "50.0");
  EXPECT_EQ(TextAt(Drawn(), 70, 362), "125.0");
  // The bar stands on 280 and is 200 high at full scale, so half scale starts at 180 and the
  // second channel's full bar at 80.
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 70, 180)->rect, (Rect{70, 180, 100, 280}));
  EXPECT_EQ(TextAt(Drawn(), 130, 312), "100.0");
  EXPECT_EQ(TextAt(Drawn(), 130, 362), "400.0");
  EXPECT_TRUE(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 130, 80));
  // One silent exchange is enough for the page to draw the failure text on that tick.
  link.sim.QueuePlans({rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 180, 30), " Comms failure ! ");
}

struct RangeRawCase {
  float celsius;
  std::uint16_t raw;
};

class Gl31RangeRaws : public testing::TestWithParam<RangeRawCase> {};

TEST_P(Gl31RangeRaws, MapTheRangeOntoTheModulesScale) { EXPECT_EQ(Gl31RangeRaw(GetParam().celsius), GetParam().raw); }

// The raw value is (celsius + 200) * 32768 / 700 with the fraction dropped: -150 gives 2340.57 and
// becomes 2340, 400 gives 28086.86 and becomes 28086, where rounding would give 28087. The top,
// 0x8000, does not fit a signed 16-bit word.
INSTANTIATE_TEST_SUITE_P(Temperatures, Gl31RangeRaws,
                         testing::Values(RangeRawCase{-150, 2340}, RangeRawCase{400, 28086}, RangeRawCase{500, 0x8000},
                                         RangeRawCase{-200, 0}));

TEST_F(Gl31Page, SettingTheMinimumChecksItAsksAndSendsTheRange) {
  SetRange(Gl31RangeRaw(-150), Gl31RangeRaw(400));
  Gl31ModulePage& gl = OpenGl31();
  // 450 lies inside the module's scale but above the present maximum, so the minimum is refused
  // before a confirmation is asked.
  prompter.AnswerText("450");
  gl.Command(Gl31ModulePage::kSetMinButton);
  EXPECT_EQ(prompter.Messages().back(), "Minimum temperature is out of range.");
  // The question proposes the present limit with one decimal, so -150.012 appears as -150.0.
  EXPECT_EQ(prompter.Questions().at(0).initial, "-150.0");
  EXPECT_TRUE(SentData(38).empty());

  // The queued answers are taken in order: the temperature first, then the confirmation.
  prompter.AnswerText("-200").Answer(platform::IDYES);
  gl.Command(Gl31ModulePage::kSetMinButton);
  // The command carries both limits, high byte first, even though one was changed. The untouched
  // maximum goes back as the 0x6DB6 it was read as.
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{{2, 0x0E, 0, 3, 0x00, 0x00, 0x6D, 0xB6}}));
  EXPECT_EQ(gl.RangeMinimum(), -200.0f);

  prompter.AnswerText("500").Answer(platform::IDYES);
  gl.Command(Gl31ModulePage::kSetMaxButton);
  // The new minimum from the previous command is still in the first word, which shows that the
  // page kept it.
  EXPECT_EQ(SentData(38).back(), (rtusim::Bytes{2, 0x0E, 0, 3, 0x00, 0x00, 0x80, 0x00}));

  prompter.AnswerText("-300");
  gl.Command(Gl31ModulePage::kSetMaxButton);
  EXPECT_EQ(prompter.Messages().back(), "Maximum temperature is out of range");
  // The temperature is acceptable this time; the No alone must keep the old maximum and send
  // nothing.
  prompter.AnswerText("300").Answer(platform::IDNO);
  gl.Command(Gl31ModulePage::kSetMaxButton);
  EXPECT_EQ(gl.RangeMaximum(), 500.0f);
  EXPECT_EQ(SentData(38).size(), 2u);
}

TEST_F(Gl31Page, SettingTheRangeMinus150To400SendsItsRawValues) {
  SetRange(Gl31RangeRaw(-150), Gl31RangeRaw(400));
  Gl31ModulePage& gl = OpenGl31();
  // Guards the way from raw to degrees and back. The conversion drops fractions, so a limit that
  // came back a hair too low would lose one: 0x0923 instead of 0x0924.
  gl.SetTemperatureRange();
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{{2, 0x0E, 0, 3, 0x09, 0x24, 0x6D, 0xB6}}));
}

// Two measured points and a range go in; a status and the raw values extrapolated to the range's
// ends come out.
struct CalibrationCase {
  float minimum, maximum, t1;
  std::uint16_t raw1;
  float t2;
  std::uint16_t raw2;
  Gl31Calibration::Status status;
  std::uint16_t low, high;
};

class Gl31Calibrations : public testing::TestWithParam<CalibrationCase> {};

TEST_P(Gl31Calibrations, GiveTheRawValuesAtTheRangesEnds) {
  const CalibrationCase& c = GetParam();
  const Gl31Calibration result = CalibrateTwoPoints(c.minimum, c.maximum, c.t1, c.raw1, c.t2, c.raw2);
  EXPECT_EQ(result.status, c.status);
  // The limits are compared for refused cases as well, where both must be 0.
  EXPECT_EQ(result.low, c.low);
  EXPECT_EQ(result.high, c.high);
}

using C = Gl31Calibration::Status;
// First case: 6000 raw over 60 degrees is 100 per degree, so 0 degrees is 4000 - 2000 = 2000 and
// 200 degrees is 22000. Second: 60 per degree puts -150 at 8000 - 9000 = -1000, below zero. Third:
// 200 per degree puts the maximum at 40000, above what is accepted.
INSTANTIATE_TEST_SUITE_P(Points, Gl31Calibrations,
                         testing::Values(CalibrationCase{0, 200, 20, 4000, 80, 10000, C::kOk, 2000, 22000},
                                         CalibrationCase{-150, 400, 0, 8000, 100, 14000, C::kMinimumOutOfRange, 0, 0},
                                         CalibrationCase{0, 200, 0, 0, 100, 20000, C::kMaximumOutOfRange, 0, 0}));

class Gl31Calibrating : public Gl31Page {
 protected:
  // Each channel read for a point answers the next of `readings` for channel 2.
  void Readings(std::vector<std::uint16_t> readings) {
    // The lambda keeps its own copy of the readings and its own position, hence mutable; the
    // handler runs long after Readings has returned.
    link.sim.SetHandler(10, [readings, next = std::size_t{0}](const rtusim::Bytes& request, rtusim::RtuState&) mutable {
      // When the list is used up the last reading repeats, so an extra read gets an answer and
      // shows up in the count of requests instead.
      const std::uint16_t value = readings[std::min(next++, readings.size() - 1)];
      // The reply returns two bytes of the request and then four channel words, high byte first.
      // The reading sits in the second word, so these tests press the button of channel 2.
      rtusim::Reply reply{11, {1, request[8], request[9], 0, 0, static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value), 0, 0, 0, 0}};
      return std::optional<rtusim::Reply>(reply);
    });
  }
};

TEST_F(Gl31Calibrating, ACompletedCalibrationResetsReadsTwiceAndSendsBothLimits) {
  SetRange(Gl31RangeRaw(0), Gl31RangeRaw(200));
  Gl31ModulePage& gl = OpenGl31();
  gl.GetTemperatureRange(true);
  Readings({4000, 10000});
  // Yes starts the calibration, and the two temperatures pair with readings 4000 and 10000 in that
  // order.
  prompter.Answer(platform::IDYES).AnswerText("20").AnswerText("80");
  gl.Command(Gl31ModulePage::kFirstChannelButton + 1);
  // The range as the module's raw scale gives it, a little inside 0 to 200.
  const Gl31Calibration limits = CalibrateTwoPoints(gl.RangeMinimum(), gl.RangeMaximum(), 20, 4000, 80, 10000);
  EXPECT_NEAR(limits.low, 2000, 2);
  EXPECT_NEAR(limits.high, 22000, 2);
  // The third byte is the channel counted from 0, the fourth the step: 0 resets, 1 sets the low
  // limit, 2 the high one. The reset has to come first, since points read under an old calibration
  // would give wrong limits.
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{
                              {2, 0x0E, 1, 0, 0, 0, 0, 0},
                              {2, 0x0E, 1, 1, 0, 0, static_cast<std::uint8_t>(limits.low >> 8),
                               static_cast<std::uint8_t>(limits.low)},
                              {2, 0x0E, 1, 2, 0, 0, static_cast<std::uint8_t>(limits.high >> 8),
                               static_cast<std::uint8_t>(limits.high)}}));
  EXPECT_EQ(SentData(10).size(), 2u);
  EXPECT_EQ(prompter.Messages().back(), "Calibration successful.");
  const auto questions = prompter.Questions();
  EXPECT_EQ(questions.at(1).caption, "GL31 Calibration, Channel #2");
  EXPECT_EQ(questions.at(2).text, "Calibration Point 2: Enter temperature");
  // The second question starts from the first temperature; question 0 is the confirmation, so the
  // points are 1 and 2.
  EXPECT_EQ(questions.at(2).initial, "20");
}

TEST_F(Gl31Calibrating, ACancelBeforeTheFirstPointLeavesTheChannelAsItWas) {
  SetRange(Gl31RangeRaw(0), Gl31RangeRaw(200));
  Gl31ModulePage& gl = OpenGl31();
  // The first temperature is asked before the reset goes out, which is what lets a cancel here
  // leave the module untouched.
  prompter.Answer(platform::IDYES).Cancel();
  gl.Command(Gl31ModulePage::kFirstChannelButton);
  EXPECT_TRUE(SentData(38).empty());
  prompter.Answer(platform::IDYES).AnswerText("300");  // outside the range
  gl.Command(Gl31ModulePage::kFirstChannelButton);
  EXPECT_TRUE(SentData(38).empty());
  EXPECT_EQ(prompter.Messages().back(), "Temperature 1 is out of range.");
}

TEST_F(Gl31Calibrating, PointsTooCloseOrLimitsOutOfRangeSendNoLimits) {
  SetRange(Gl31RangeRaw(-150), Gl31RangeRaw(400));
  Gl31ModulePage& gl = OpenGl31();
  Readings({8000, 14000});
  // Half a degree apart is too little to draw a line through. By then the reset has been sent and
  // both points read.
  prompter.Answer(platform::IDYES).AnswerText("20.0").AnswerText("20.5");
  gl.Command(Gl31ModulePage::kFirstChannelButton + 1);
  EXPECT_EQ(prompter.Messages().back(), "Temperature difference too small.\nCalibration Failed.");
  // A fresh handler is needed: the first run used up both readings, and the old one would answer
  // 14000 for both points.
  Readings({8000, 14000});
  // 6000 raw over 100 degrees is 60 per degree, so the minimum near -150 would be about -1000 raw.
  prompter.Answer(platform::IDYES).AnswerText("0").AnswerText("100");
  gl.Command(Gl31ModulePage::kFirstChannelButton + 1);
  EXPECT_EQ(prompter.Messages().back(), "Minimum value is out of range.");
  for (const auto& command : SentData(38)) EXPECT_EQ(command[3], 0) << "only resets were sent";
  // The access level is looked at on each press, so lowering it after the page was opened takes
  // effect at once.
  security.level = 2;
  gl.Command(Gl31ModulePage::kFirstChannelButton);
  EXPECT_EQ(prompter.Messages().back(), "Access not allowed.");
}

TEST_F(Gl31Calibrating, AResetWithoutReplyEndsTheCalibration) {
  SetRange(Gl31RangeRaw(0), Gl31RangeRaw(200));
  Gl31ModulePage& gl = OpenGl31();
  // The refusal is set after the page is open, so it meets the reset and not the range query.
  link.sim.WithState([](rtusim::RtuState& s) { s.moduleCommands.commandReply = rtusim::kNegativeAck; });
  prompter.Answer(platform::IDYES).AnswerText("20");
  gl.Command(Gl31ModulePage::kFirstChannelButton);
  const auto messages = prompter.Messages();
  // Two messages come in order: the cause first, then the end of the calibration.
  EXPECT_EQ(messages.at(messages.size() - 2), "Unable to communicate with RTU.");
  EXPECT_EQ(messages.back(), "Calibration failed.");
  // No channel is read once the reset has failed, because a point measured then would mean
  // nothing.
  EXPECT_TRUE(SentData(10).empty());
}

}  // namespace
