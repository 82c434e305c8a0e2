// The power supply pages against the simulated RTU: FY-31/FY-40 values,
// bars and states, the control byte, battery size and calibration; FY-4x/5x
// scales, battery, TRACE lines and controls; the old supply's versions.
#include <log4cxx/level.h>

#include <fstream>

#include "CommsTestSupport.h"
#include "PageTestSupport.h"
#include "TempFolder.h"
#include "monitor/PageValues.h"
#include "monitor/PowerSupplyPages.h"
#include "shell/ProgramLogger.h"

using namespace Korvane32;
using namespace monitortest;

namespace {

// An FY-31 or FY-40 page looking for the marker file in a folder of its own.
class FyPage : public PageFixture<FyPowerSupplyPage> {
 protected:
  // Builds a new page on each call and replaces the one before. The marker file has to exist
  // before the constructor runs, because the tests look for the calibration buttons right after
  // opening. The temporary stream closes at the end of its statement, and the file stays in the
  // folder for later calls in the same test.
  FyPowerSupplyPage& OpenFy(std::uint8_t version, bool marker = false) {
    if (marker) std::ofstream(folder.path() / kCalibrationMarkerFile) << "";
    args = {&security, 3, 30, 31, version};
    page = std::make_unique<FyPowerSupplyPage>(linkPoller, timer, args, kFace, folder.path().string());
    return *page;
  }
  // Call this before OpenFy: the tests read BatteryAH straight after opening, without a Tick, so
  // the page has asked for the setting by then. The setting counts thousandths of an AH, so 12000
  // gives 12.0.
  void SetBattery(std::uint16_t setting) {
    link.sim.WithState([&](rtusim::RtuState& s) { s.moduleCommands.settings[3] = {setting, 0}; });
  }
  testsupport::TempFolder folder;
};

// 32736 is full scale for both readings. As the voltage word it gives 32.27 and a bar over the
// whole 200 units from 110 to 310. The current word 16368 is exactly half of it, where the
// two-sided current scale has its zero. The high byte 0x1F of the first word carries the trim, 31.
TEST_F(FyPage, FullScaleSupplyAndAZeroCurrentAndTheStates) {
  SetBattery(12000);
  FyPowerSupplyPage& fy = OpenFy(2);
  EXPECT_EQ(fy.Caption(), "Module Slot #3 : Power Supply");
  EXPECT_FLOAT_EQ(fy.BatteryAH(), 12.0f);
  EXPECT_FALSE(fy.CalibrationEnabled());
  SetWords(3, {0x1F21, 32736, 16368, 0, 0});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 350), "32.27 ");
  const DisplayItem fullBar{DisplayItem::Kind::kFill, {85, 110, 100, 310}, fy.green};
  EXPECT_NE(std::find(Drawn().begin(), Drawn().end(), fullBar), Drawn().end()) << Describe(Drawn());
  EXPECT_EQ(TextAt(Drawn(), 130, 350), "0.00 ");
  EXPECT_EQ(TextAt(Drawn(), 520, 100), "12.0 AH");
  EXPECT_EQ(TextAt(Drawn(), 430, 50), "Charging");
  EXPECT_EQ(TextAt(Drawn(), 430, 90), " AC");
  EXPECT_EQ(TextAt(Drawn(), 430, 255), " AUTO");
  EXPECT_EQ(TextAt(Drawn(), 430, 300), " 31 ");
  // Rectangles without height are passed over, since they paint nothing whatever their colour.
  for (const DisplayItem& item : Drawn())  // f = 0.5 on IBat: no green at all in its column
    if (item.kind == DisplayItem::Kind::kFill && item.rect.left == 145 && item.rect.bottom > item.rect.top) {
      EXPECT_NE(item.colour, fy.green) << Describe(item);
    }
}

// Each command takes the high byte of the last polled word, changes one thing in it and writes it
// back. The expected data reads as one word, address 0x0802, then the value. With 0x1F polled,
// CmControl flips bit 7 and keeps the trim in the low bits, which gives 0x9F.
TEST_F(FyPage, TheControlByteComesFromTheLastPollAndTrimStopsAtItsEnds) {
  FyPowerSupplyPage& fy = OpenFy(2);
  fy.CmControl();  // nothing read yet
  EXPECT_TRUE(Sent(20).empty());
  SetWords(3, {0x1F00});
  Tick();
  // One step above 31 would carry into bit 5 of the control byte, so nothing is sent at the upper
  // end.
  fy.CmUp();  // trim 31
  EXPECT_TRUE(Sent(20).empty());
  fy.CmControl();
  EXPECT_EQ(SentData(20).back(), (rtusim::Bytes{1, 0x08, 2, 0x9F, 0x00}));
  fy.CmDown();  // the write made the poll's word stale
  EXPECT_EQ(SentData(20).size(), 1u);
  // A fresh poll makes the controls work again. At trim 0 CmDown sends nothing, so the second
  // write is CmUp's step from 0 to 1.
  SetWords(3, {0x0000});
  Tick();
  fy.CmDown();  // trim 0
  fy.CmUp();
  EXPECT_EQ(SentData(20).back(), (rtusim::Bytes{1, 0x08, 2, 0x01, 0x00}));
  EXPECT_EQ(SentData(20).size(), 2u);
}

TEST_F(FyPage, BatterySizeEntries) {
  FyPowerSupplyPage& fy = OpenFy(2);
  // One entry above the range, one below it and one that is no number. The IDOK answer closes the
  // message box that follows each refusal.
  for (const char* refused : {"30.5", "0.9", "abc"}) {
    prompter.AnswerText(refused).Answer(platform::IDOK);
    fy.SetBatterySize();
  }
  EXPECT_TRUE(SentData(38).empty());
  EXPECT_EQ(prompter.Messages().back(), "The battery capacity entered is out of range.");
  EXPECT_EQ(prompter.Questions().back().caption, "Set Battery Size");
  prompter.AnswerText("30");
  fy.Command(FyPowerSupplyPage::kBatterySizeButton);
  // 30 AH goes out in thousandths, 30000 or 0x7530, high byte first. The upper end itself is still
  // accepted, while 30.5 was not.
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{{2, 0x0E, 0, 3, 0x75, 0x30, 0, 0}}));
  EXPECT_FLOAT_EQ(fy.BatteryAH(), 30.0f);
}

// Taken as thousandths, 0xFF00 would be 65.28 AH, but it reads as 6.5. The second page is a new
// one and the RTU then holds 20000, which would read 20.0, so its 6.5 shows that nothing was taken
// from the short reply.
TEST_F(FyPage, TheBatteryQueryReads0xFFAs6Point5AndAShortReplyChangesNothing) {
  SetBattery(0xFF00);
  EXPECT_FLOAT_EQ(OpenFy(2).BatteryAH(), 6.5f);
  SetBattery(20000);
  link.sim.WithState([](rtusim::RtuState& s) { s.moduleCommands.shortSettingReply = true; });
  EXPECT_FLOAT_EQ(OpenFy(10).BatteryAH(), 6.5f);
  // A reply under a code no request gets is the RTU's own, of another kind;
  // a status reply answers another request, not this one.
  for (const auto& [code, said] : {std::pair<std::uint8_t, const char*>{0x50, "Unexpected reply from RTU."},
                                   {35, kUnableToCommunicateText}}) {
    // Request 53 is the battery query, which a page sends as it opens, so opening one is enough to
    // bring up the message. The init-capture copies the structured binding, which C++17 does not
    // let a lambda capture by its plain name.
    link.sim.SetHandler(53, [code = code](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{code, {}}; });
    OpenFy(10);
    EXPECT_EQ(prompter.Messages().back(), said);
    EXPECT_EQ(prompter.Questions().back().caption, "Get Batter Size");
  }
}

// Version 10 treats the low bits of the control byte as separate switches, not as a trim. From the
// polled 0x07 the down button clears bit 2 and leaves the others, giving 0x03; counting down as on
// version 2 would give 0x06.
TEST_F(FyPage, Fy40StatesAndControls) {
  FyPowerSupplyPage& fy = OpenFy(10);
  EXPECT_EQ(fy.Caption(), "Module Slot #3 : FY-40 Power Supply");
  SetWords(3, {0x0710});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 430, 50), "Float Charge");
  EXPECT_EQ(TextAt(Drawn(), 430, 90), " OFF ");
  EXPECT_EQ(TextAt(Drawn(), 430, 250), "MANUAL");
  EXPECT_EQ(TextAt(Drawn(), 430, 280), " OFF");
  EXPECT_EQ(TextAt(Drawn(), 430, 310), " OFF");
  fy.Command(FyPowerSupplyPage::kDownButton);  // Aux 24v: bit 2
  EXPECT_EQ(SentData(20).back(), (rtusim::Bytes{1, 0x08, 2, 0x03, 0x00}));
}

class FyCalibrating : public FyPage {
 protected:
  // The channel's reading for each point, in word channel + 1.
  void Readings(int channel, std::vector<std::uint16_t> readings) {
    // Answers the page's word requests with a scripted channel. Byte 7 of the request is the
    // number of words wanted, and bytes 8 and 9 are echoed in the reply. The lambda is mutable
    // because it keeps its own position in its own copy of the readings, so calling Readings again
    // starts from the first one.
    link.sim.SetHandler(10, [=, next = std::size_t{0}](const rtusim::Bytes& request, rtusim::RtuState&) mutable {
      rtusim::Reply reply{11, {1, request[8], request[9]}};
      for (int w = 0; w < request[7]; ++w) {
        // Word 0 is the state word, hence channel + 1; the words of other channels read 0. Once
        // the list is used up its last reading repeats. The list must hold at least one reading,
        // since size() - 1 would wrap around on an empty one.
        const std::uint16_t value = w == channel + 1 ? readings[std::min(next, readings.size() - 1)] : 0;
        reply.data.push_back(static_cast<std::uint8_t>(value >> 8));
        reply.data.push_back(static_cast<std::uint8_t>(value));
      }
      // Moves on once per request, not per word, so an extra poll between two calibration points
      // would use up a reading.
      ++next;
      return std::optional<rtusim::Reply>(reply);
    });
  }
};

TEST_F(FyCalibrating, ButtonsOnlyWithTheMarkerFile) {
  // The page without buttons has to be opened first: OpenFy does not remove a marker file once it
  // has made it.
  EXPECT_FALSE(OpenFy(2).FindControl(106));
  FyPowerSupplyPage& fy = OpenFy(10, true);
  EXPECT_TRUE(fy.CalibrationEnabled());
  EXPECT_EQ(fy.ControlText(108), "Cal.Temp");
}

TEST_F(FyCalibrating, ACompletedCalibrationSendsTheLimitsOfTheLineThroughBothPoints) {
  FyPowerSupplyPage& fy = OpenFy(2, true);
  Readings(1, {12000, 20000});
  // The answers are used in order: yes to the opening question, then the current at each point.
  // That is why the prompt for point 1 is question 1 and not question 0.
  prompter.Answer(platform::IDYES).AnswerText("-1000").AnswerText("1000");
  fy.Command(106);
  // gain 4 per mA, offset 16000: -4000 mA reads 0, +4000 mA reads 32000.
  EXPECT_EQ(SentData(38), (std::vector<rtusim::Bytes>{{2, 0x0E, 1, 0, 0, 0, 0, 0},
                                                      {2, 0x0E, 1, 1, 0, 0, 0x00, 0x00},
                                                      {2, 0x0E, 1, 2, 0, 0, 0x7D, 0x00}}));
  EXPECT_EQ(prompter.Messages().back(), "Calibration successful.");
  EXPECT_EQ(prompter.Questions().at(1).caption, "FY-31 Calibration, I battery");
  EXPECT_EQ(prompter.Questions().at(1).text, "Calibration Point 1: Enter current in mA");
}

// Each attempt breaks one rule. The first has currents only 0.5 mA apart. The temperature points 0
// and 30 with readings 0 and 1200 give 40 counts per degree, so -20 falls at -800, below zero.
// With 30000 and 31200 the slope is the same, but +80 falls at 33200, above 32736.
TEST_F(FyCalibrating, PointsTooCloseAndLimitsOutOfRangeAreRefused) {
  FyPowerSupplyPage& fy = OpenFy(10, true);
  Readings(2, {1000, 1010});
  prompter.Answer(platform::IDYES).AnswerText("100").AnswerText("100.5");
  fy.Command(107);
  EXPECT_EQ(prompter.Messages().back(), "Current difference too small.\nCalibration Failed.");
  Readings(3, {0, 1200});
  prompter.Answer(platform::IDYES).AnswerText("0").AnswerText("30");
  fy.Command(108);
  EXPECT_EQ(prompter.Messages().back(), "Minimum value is out of range.");
  EXPECT_EQ(prompter.Questions().back().caption, "FY40 Calibration");
  Readings(3, {30000, 31200});
  prompter.Answer(platform::IDYES).AnswerText("0").AnswerText("30");
  fy.Command(108);
  EXPECT_EQ(prompter.Messages().back(), "Maximum value is out of range.");
  // Byte 3 of a calibration command is 0 for the reset and 1 or 2 for the two limits, so a refused
  // line leaves no limit in the RTU.
  for (const auto& command : SentData(38)) EXPECT_EQ(command[3], 0) << "only resets were sent";
  // 90 is refused at the first point, so no answer for a second one is queued.
  prompter.Answer(platform::IDYES).AnswerText("90");
  fy.Command(108);
  EXPECT_EQ(prompter.Messages().back(), "Temperature is out of range.\nValid range from -20C to +80C");
  EXPECT_EQ(prompter.Questions().back().caption, "FY40 Calibrate");
}

// Two points, each a true value p with its reading r, then the ends of the range at which the line
// is evaluated and the highest reading allowed there.
struct LimitCase {
  float p1, r1, p2, r2, low, high, limit;
  FyCalibration::Status status;
};

class FyLimits : public testing::TestWithParam<LimitCase> {};

// Compares the status alone; the limits themselves are checked through the commands of a completed
// calibration.
TEST_P(FyLimits, ComeFromTheLineThroughBothPoints) {
  const LimitCase& c = GetParam();
  EXPECT_EQ(FyCalibrationLimits(c.p1, c.r1, c.p2, c.r2, c.low, c.high, c.limit).status, c.status);
}

// Worked through, the first line has 4 counts per mA and runs from 0 to 32000. The second runs
// from 4000 to 36000, above 32768. The third, with 2 counts per mA, starts at -6000. The last two
// are the temperature lines that start at -800 and end at 33200.
INSTANTIATE_TEST_SUITE_P(
    Points, FyLimits,
    testing::Values(LimitCase{-1000, 12000, 1000, 20000, -4000, 4000, 32768, FyCalibration::Status::kOk},
                    LimitCase{0, 20000, 1000, 24000, -4000, 4000, 32768, FyCalibration::Status::kMaximumOutOfRange},
                    LimitCase{0, 2000, 1000, 4000, -4000, 4000, 32768, FyCalibration::Status::kMinimumOutOfRange},
                    LimitCase{0, 0, 30, 1200, -20, 80, 32736, FyCalibration::Status::kMinimumOutOfRange},
                    LimitCase{0, 30000, 30, 31200, -20, 80, 32736, FyCalibration::Status::kMaximumOutOfRange}));

using Fy41Page = PageFixture<FY41ModulePage>;

struct TemperatureCase {
  std::uint16_t raw;
  bool newScale;
  const char* text;
};

class Fy41Temperatures : public testing::TestWithParam<TemperatureCase> {};

TEST_P(Fy41Temperatures, FollowTheFirmwaresScale) {
  EXPECT_EQ(Sprintf("%.2f", Fy41Temperature(GetParam().raw, GetParam().newScale)), GetParam().text);
}

// On the new scale one raw step, 52442 to 52443, drops the value by 200 degrees: high raw values
// stand for temperatures below zero. The old scale has no such drop, so 65535 reads 180.19 there,
// 200 above the new scale's -19.81.
INSTANTIATE_TEST_SUITE_P(Raws, Fy41Temperatures,
                         testing::Values(TemperatureCase{52442, true, "140.20"}, TemperatureCase{52443, true, "-59.80"},
                                         TemperatureCase{65535, true, "-19.81"}, TemperatureCase{65535, false, "180.19"}));

TEST_F(Fy41Page, FirmwareScaleBatteryAndStates) {
  FY41ModulePage& fy = Open(31, 3, 12);
  EXPECT_EQ(fy.Caption(), "Module Slot #3 : FY-4x/5x Power Supply");
  // The last word is the firmware version in tenths: 39 is 3.9 and selects the new temperature
  // scale. The high byte of 0x410A is 65, the battery size in tenths of an AH.
  SetWords(3, {0x0301, 32736, 0, 0, 52443, 0, 0x410A, 0, 39});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 125, 380), "3.9");
  EXPECT_EQ(TextAt(Drawn(), 232, 100), "140");
  EXPECT_EQ(TextAt(Drawn(), 250, 350), "-59.80");
  EXPECT_EQ(TextAt(Drawn(), 70, 350), "32.27");
  EXPECT_EQ(TextAt(Drawn(), 430, 210), "6.5 AH");
  EXPECT_EQ(TextAt(Drawn(), 430, 240), "NiCad");
  EXPECT_EQ(TextAt(Drawn(), 430, 90), "ON");
  EXPECT_EQ(TextAt(Drawn(), 430, 270), "MANUAL");
  EXPECT_EQ(TextAt(Drawn(), 430, 300), "OFF");
  EXPECT_EQ(TextAt(Drawn(), 430, 330), "ON");
  Tick();
  EXPECT_FALSE(TextAt(Drawn(), 232, 100)) << "the same firmware does not redraw the scale";

  // Version 38 goes back to the old scale, so the scale is drawn again, now with 80 at its own
  // place.
  SetWords(3, {0, 0, 0, 0, 65535, 0, 0x0003, 0, 38});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 239, 100), "80");
  EXPECT_EQ(TextAt(Drawn(), 250, 350), "180.19");
  EXPECT_EQ(TextAt(Drawn(), 430, 210), "0.0 AH");
  EXPECT_EQ(TextAt(Drawn(), 430, 240), "Lead acid");
}

TEST_F(Fy41Page, TraceLinesOnlyWhenTraceIsOn) {
  Open(31, 3, 12);
  SetWords(3, {5, 1234, 0, 0, 0, 0, 0, 0, 39});
  commstest::LogCapture log;
  Tick();
  EXPECT_TRUE(log.Contains("TRACE", "Received data frame from FY4x/5x module"));
  EXPECT_TRUE(log.Contains("TRACE", "Firmware Version = 3.9"));
  EXPECT_TRUE(log.Contains("TRACE", "DigInValue = 5"));
  EXPECT_TRUE(log.Contains("TRACE", "InValue[0] = 1234"));
  // The capture still holds the first tick's lines, so the check is that their number does not
  // grow at Debug level.
  const std::size_t lines = log.Messages("TRACE").size();
  ProgramLogger::Instance()->GetLogger()->setLevel(log4cxx::Level::getDebug());
  Tick();
  EXPECT_EQ(log.Messages("TRACE").size(), lines);
}

TEST_F(Fy41Page, ControlsAreRefusedUnderTheirOwnCaption) {
  FY41ModulePage& fy = Open(31, 3, 12);
  SetWords(3, {0x0100});
  Tick();
  security.level = 2;
  fy.Command(FY41ModulePage::kRadioPowerButton);
  EXPECT_EQ(prompter.Questions().at(0).caption, "FY-41 Power Control");
  security.level = 1;
  fy.Command(FY41ModulePage::kRadioPowerButton);
  // Comparing the whole list shows that the refused click at level 2 sent nothing. The accepted
  // one flips bit 1 of the polled high byte 0x01, giving 0x03.
  EXPECT_EQ(SentData(20), (std::vector<rtusim::Bytes>{{1, 0x08, 2, 0x03, 0x00}}));
  link.sim.QueuePlans({rtusim::kSilence});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 310, 360), "Comms Failure");
}

using PsuPage = PageFixture<PSUModulePage>;

// The old supply's full scale is 32640: that word gives 32.27 and its half, 16320, gives zero
// current. Version 0 has a fan button where version 1 has one for the charger.
TEST_F(PsuPage, VersionZeroTemperatureAndFan) {
  PSUModulePage& psu = Open(31, 3, 0);
  EXPECT_EQ(psu.Caption(), "Module Slot # 3 :0 Power Supply");
  EXPECT_TRUE(psu.FindControl(PSUModulePage::kFanButton));
  EXPECT_FALSE(psu.FindControl(PSUModulePage::kChargerButton));
  SetWords(3, {0x0009, 32640, 16320, 0, 24384});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 70, 350), "100.0 ");
  EXPECT_EQ(TextAt(Drawn(), 70, 400), "32.27 ");
  EXPECT_EQ(TextAt(Drawn(), 130, 400), "0.00 ");
  EXPECT_EQ(TextAt(Drawn(), 250, 400), "101.00 ");
  EXPECT_EQ(TextAt(Drawn(), 440, 90), " AC");
  EXPECT_EQ(TextAt(Drawn(), 440, 285), " BOOST");
  psu.Command(PSUModulePage::kFanButton);
  EXPECT_EQ(SentData(20), (std::vector<rtusim::Bytes>{{1, 0x08, 2, 0x01, 0x00}}));
}

// The raw value 12800 is 50.00 C, and 50 x 9 / 5 + 32 gives the 122.00 beside it.
TEST_F(PsuPage, VersionOneTemperatureAndTheSolarRows) {
  PSUModulePage& psu = Open(31, 3, 1);
  EXPECT_EQ(TextAt(psu.StaticDisplay(), 350, 230), "Temp>50 C");
  SetWords(3, {0x0201, 0, 0, 0, 12800});
  Tick();
  EXPECT_EQ(TextAt(Drawn(), 250, 400), "50.00 ");
  EXPECT_EQ(TextAt(Drawn(), 250, 350), "122.00 ");
  EXPECT_EQ(ItemAt(Drawn(), DisplayItem::Kind::kRectangle, 250, 210)->rect, (Rect{250, 210, 280, 310}));
  EXPECT_EQ(TextAt(Drawn(), 440, 90), " SOLAR");
  EXPECT_EQ(TextAt(Drawn(), 440, 285), " OFF");
  SetWords(3, {0x0000, 0, 0, 0, 0});
  Tick();
  EXPECT_FALSE(TextAt(Drawn(), 440, 90)) << "solar without power: the row keeps what it showed";
  EXPECT_EQ(TextAt(Drawn(), 440, 285), " CHG");
  // High byte 0x02 showed OFF and 0x00 shows CHG, so a click while charging writes 0x02.
  psu.Command(PSUModulePage::kChargerButton);
  EXPECT_EQ(SentData(20), (std::vector<rtusim::Bytes>{{1, 0x08, 2, 0x02, 0x00}}));
}

}  // namespace
