/*
 * Shows the module's four channels as bars, percent values and temperatures, and lets the user set
 * the range and calibrate a channel. The range read in the constructor is shared state: the
 * drawing scales by it, SetRangeEnd checks a new end against the other one and sends both, and the
 * calibration accepts only points within it. Button ids reach their handlers through Command, and
 * the handlers talk to the module through SendCommand and ReadChannel.
 */
#include "monitor/Gl31ModulePage.h"

#include <cmath>

#include "monitor/PageValues.h"
#include "platform/MessageBox.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

using Kind = PageControl::Kind;

constexpr const char* kTenBlanks = "          ";
constexpr const char* kRangeCaption = "GL-31 Set Temperature Range";
constexpr const char* kCalibrationCaption = "GL-31 Calibration";
constexpr unsigned kStopBox = platform::MB_OK | platform::MB_ICONSTOP;
constexpr int kChannels = 4;

void Stop(const char* text, const char* caption) { platform::MessageBox(text, caption, kStopBox); }

}  // namespace

// Linear scale of 700 degrees over 32768 counts, starting at -200: raw 16384 gives 350 - 200 =
// 150.
float Gl31RangeTemperature(std::uint16_t raw) { return static_cast<float>(raw * 700 / 32768.0 - 200); }

// Inverse of Gl31RangeTemperature, cut to a whole count rather than rounded: -150 gives 2340.57,
// sent as 2340, which reads back as about -150.01. A value below -200 does not fit the unsigned
// result, so the caller has to check it first.
std::uint16_t Gl31RangeRaw(float celsius) {
  return static_cast<std::uint16_t>(static_cast<std::int64_t>((celsius + 200.0) * 32768 / 700));
}

// Fits the line raw = slope * t + offset through both points and evaluates it at the ends of the
// range. Points (0, 8000) and (100, 18000) give slope 100 and offset 8000, so a range of 0 to 200
// yields 8000 and 28000, while a maximum of 300 gives 38000 and is refused. The temperatures must
// differ, since their difference is the divisor.
Gl31Calibration CalibrateTwoPoints(float minimum, float maximum, float t1, std::uint16_t raw1, float t2,
                                   std::uint16_t raw2) {
  const float slope = (static_cast<float>(raw2) - static_cast<float>(raw1)) / (t2 - t1);
  const float offset = static_cast<float>(raw2) - slope * t2;
  const float low = minimum * slope + offset;
  const float high = maximum * slope + offset;
  Gl31Calibration result;
  if (high >= 32768.0f)
    result.status = Gl31Calibration::Status::kMaximumOutOfRange;
  else if (low < 0)
    result.status = Gl31Calibration::Status::kMinimumOutOfRange;
  else
    result = {Gl31Calibration::Status::kOk, static_cast<std::uint16_t>(low), static_cast<std::uint16_t>(high)};
  return result;
}

Gl31ModulePage::Gl31ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                               Colour buttonFace)
    : ModulePage(poller, timer, args, kChannels, buttonFace) {
  SetCaption(Sprintf("Module Slot # %d : ", args.slot) + (args.type == 3 ? "GL-31" : ""));
  SetResourceSize(328, 225);
  // Below the band where the failure messages are drawn.
  AddControl({-1, Kind::kCentredText, "SET RANGE", {248, 16, 305, 25}, true, true});
  AddButton(kSetMinButton, "SET MIN TEMP", 247, 27, 60, 14, true);
  AddButton(kSetMaxButton, "SET MAX TEMP", 247, 44, 60, 14, true);
  AddControl({-1, Kind::kCentredText, "CALIBRATE", {248, 82, 305, 91}, true, true});
  for (int c = 0; c < kChannels; ++c)
    AddButton(kFirstChannelButton + c, Sprintf("CHANNEL %d", c + 1), 247, 95 + 17 * c, 60, 14, true);
  AddControl({1, Kind::kDefaultButton, "OK", {214, 192, 264, 206}, true, true});
  GetTemperatureRange(false);
}

void Gl31ModulePage::Command(int id) {
  if (id == kSetMinButton) CmSetMinTemp();
  if (id == kSetMaxButton) CmSetMaxTemp();
  if (id >= kFirstChannelButton && id < kFirstChannelButton + kChannels) CalibrateChannel(id - kFirstChannelButton);
}

void Gl31ModulePage::GetTemperatureRange(bool windowExists) {
  const auto setting = QueryModuleSetting("Get Temperature Range", windowExists);
  // Without an answer the range stays as it was, which in the constructor means the defaults of
  // -150 to 400.
  if (!setting) return;
  rangeMinimum = Gl31RangeTemperature(setting->first);
  rangeMaximum = Gl31RangeTemperature(setting->second);
}

int Gl31ModulePage::SendCommand(int channel, int subCommand, std::uint16_t valueA, std::uint16_t valueB) {
  // Each outcome but kFailed counts as success.
  if (SendModuleCommand(channel, subCommand, valueA, valueB, 0) != Outcome::kFailed) return 0;
  Stop(kUnableToCommunicateText, "Send GL31 Command");
  return 1;
}

void Gl31ModulePage::SetTemperatureRange() {
  SendCommand(0, 3, Gl31RangeRaw(rangeMinimum), Gl31RangeRaw(rangeMaximum));
}

void Gl31ModulePage::SetRangeEnd(bool maximum) {
  if (!CheckWriteAccess()) return;
  // A reference to the member itself: the assignment further down must come before
  // SetTemperatureRange, which sends the members.
  float& end = maximum ? rangeMaximum : rangeMinimum;
  const auto text = Ask(kRangeCaption,
                        maximum ? "New Maximum Temperature value in Degree C:" : "New Minimum Temperature value in Degree C:",
                        Sprintf("%.1f", end));
  if (!text) return;
  const std::optional<float> typed = ReadTypedFloat(*text);
  const float v = typed.value_or(0);
  // Unreadable input counts as out of range, whatever the 0 put in for it would pass. The new end
  // must also stay strictly on its side of the other one, as equal ends would leave a range of no
  // width.
  const bool outside = !typed || v < -200 || v > 500 || (maximum ? v <= rangeMinimum : v >= rangeMaximum);
  if (outside) {
    Stop(maximum ? "Maximum temperature is out of range" : "Minimum temperature is out of range.", kRangeCaption);
    return;
  }
  if (platform::MessageBox("Temperature range must correspond with hardware.\nSet Range now?", kRangeCaption,
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  end = v;
  SetTemperatureRange();
  ClearScreen();  // the scale labels change
}

std::optional<std::uint16_t> Gl31ModulePage::ReadChannel(int c) {
  std::uint8_t reply[kReplySize] = {};
  // The page's timer is stopped while this request uses the link. The reply has the words of all
  // four channels, high byte first from byte 10: channel 3 is in bytes 16 and 17.
  const bool read = WithTimerStopped([&] { return RequestSlotWords(comms, Slot(), kChannels, reply, kReplySize); });
  if (!read) {
    Stop("Unable to communicate with RTU. Calibration failed", kCalibrationCaption);
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(reply[10 + 2 * c] << 8 | reply[11 + 2 * c]);
}

void Gl31ModulePage::CalibrateChannel(int c) {
  if (!CheckWriteAccess()) return;
  if (platform::MessageBox("Are you sure you want to calibrate channel now?", kCalibrationCaption,
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  const std::string caption = Sprintf("GL31 Calibration, Channel #%i", c + 1);
  const auto text1 = Ask(caption, "Calibration Point 1: Enter temperature");
  if (!text1) return;
  const std::optional<float> t1 = ReadTypedFloat(*text1);
  if (!t1 || *t1 < rangeMinimum || *t1 > rangeMaximum)
    return Stop("Temperature 1 is out of range.", kCalibrationCaption);
  // The channel's calibration is reset only now that a point is entered: a
  // Cancel before leaves the channel as it was.
  if (SendCommand(c, 0, 0, 0) != 0) return Stop("Calibration failed.", kCalibrationCaption);
  // Both readings are taken after the reset, so they belong to the same state of the channel and
  // one straight line can join them.
  const auto raw1 = ReadChannel(c);
  if (!raw1) return;
  const auto text2 = Ask(caption, "Calibration Point 2: Enter temperature", *text1);
  if (!text2) return;
  const std::optional<float> t2 = ReadTypedFloat(*text2);
  if (!t2 || *t2 < rangeMinimum || *t2 > rangeMaximum)
    return Stop("Temperature 2 is out of range.", kCalibrationCaption);
  const auto raw2 = ReadChannel(c);
  if (!raw2) return;
  // Keeps the divisor in CalibrateTwoPoints away from zero.
  if (std::fabs(*t2 - *t1) < 1.0f)
    return Stop("Temperature difference too small.\nCalibration Failed.", kCalibrationCaption);
  const Gl31Calibration calibration = CalibrateTwoPoints(rangeMinimum, rangeMaximum, *t1, *raw1, *t2, *raw2);
  if (calibration.status == Gl31Calibration::Status::kMaximumOutOfRange)
    return Stop("Maximum value is out of range.", kCalibrationCaption);
  if (calibration.status == Gl31Calibration::Status::kMinimumOutOfRange)
    return Stop("Minimum value is out of range.", kCalibrationCaption);
  // Sub-command 1 carries the value for the range's minimum and 2 the one for its maximum; the
  // second is not sent when the first fails.
  if (SendCommand(c, 1, 0, calibration.low) != 0 || SendCommand(c, 2, 0, calibration.high) != 0)
    return Stop("Calibration failed.", kCalibrationCaption);
  platform::MessageBox("Calibration successful.", kCalibrationCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
}

void Gl31ModulePage::DrawStatic(PageCanvas& dc) const {
  DrawGraphAxes(dc, 50, 280, 300, 50);
  dc.TextOut(10, 30, "Temperature (C)");
  dc.TextOut(10, 70, Sprintf("%.1f", rangeMaximum));
  dc.TextOut(10, 170, Sprintf("%.1f", (rangeMinimum + rangeMaximum) * 0.5));
  dc.TextOut(10, 270, Sprintf("%.1f", rangeMinimum));
  dc.TextOut(70, 290, "Percent Values");
  dc.TextOut(70, 340, "Temperature Values");
  for (int i = 0; i < kChannels; ++i) dc.TextOut(70 + 60 * i, 50, Sprintf("Ch.%02d", i + 1));
}

void Gl31ModulePage::DrawFailure(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(180, 30, " Comms failure ! ");
}

void Gl31ModulePage::DrawAbsent(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(180, 30, " WARNING: Module not in the slot ! ");
}

void Gl31ModulePage::DrawValues(PageCanvas& dc) {
  // Wipes the band where DrawFailure and DrawAbsent write, so an old message goes once values
  // arrive.
  dc.FillRect({180, 30, 430, 50}, white);
  for (int i = 0; i < kChannels; ++i) {
    const std::uint16_t raw = Word(i);
    const int x = 70 + 60 * i;
    const float p = PercentOf(raw, 327.6);
    // Blanks first, because a shorter number would leave digits of the last one standing.
    dc.TextOut(x, 312, kTenBlanks);
    dc.TextOut(x, 312, Sprintf("%4.1f", p));
    // Full scale is 32768 counts: raw 16384 in a range of -150 to 400 gives 275 - 150 = 125.
    const float t = (rangeMaximum - rangeMinimum) * static_cast<float>(raw) / 32768 + rangeMinimum;
    dc.TextOut(x, 362, kTenBlanks);
    dc.TextOut(x, 362, Sprintf("%4.1f", t));
    const int h = BarHeight(p);
    dc.Rectangle({x, 280 - h, x + 30, 280});
    // Clears the space above the bar up to y = 80, so a falling value leaves no remains of the
    // taller bar.
    dc.FillRect({x, 80, x + 30, 280 - h}, white);
  }
}

}  // namespace Korvane32
