/*
 * Implements two live module pages that draw polled words as bars, numbers and ON/OFF boxes and
 * send commands back to the module. Word 0 carries digital states, inputs in the low byte and
 * outputs in the high byte, and the analog words follow it. Command routes button clicks to
 * handlers that check write access before sending and report the outcome afterwards. The XT-34
 * page also scales channel 1 from two points: the calibrate button opens the procedure, each
 * accepted point pairs typed text with a fresh reading, and a second press computes and sends both
 * ends.
 */
#include "monitor/MultiIOPages.h"

#include <cmath>
#include <optional>

#include "comms/FunctionCode.h"
#include "monitor/DigitalModulePages.h"
#include "monitor/PageValues.h"
#include "platform/MessageBox.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

using Kind = PageControl::Kind;

constexpr int kXt35Type = 50;
constexpr int kTjxType = 13;
// Drawn over a number's place first, so that a shorter new text leaves no characters of the old
// one behind.
constexpr const char* kTenBlanks = "          ";
constexpr const char* kOutputCaption = "Analog Output";
constexpr const char* kCalibrationCaption = "Calibration";
constexpr unsigned kStopBox = platform::MB_OK | platform::MB_ICONSTOP;
constexpr unsigned kInfoBox = platform::MB_OK | platform::MB_ICONINFORMATION;

bool Confirmed(const char* question) {
  return platform::MessageBox(question, kCalibrationCaption, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
         platform::IDYES;
}

std::string Xt33Model(std::uint8_t type) {
  switch (type) {
    case 12: return "XT-33 Multi-I/O Board";
    case kTjxType: return "TJX Multi-I/O Board";
    case kXt35Type: return "XT-35 Multi-I/O Board";
    default: return "";
  }
}

}  // namespace

// ---- XT-33, TJX and XT-35 ----

XT33ModulePage::XT33ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                               Colour buttonFace)
    : ModulePage(poller, timer, args, args.type == kXt35Type ? 8 : 6, buttonFace) {
  // The base gets 8 for an XT-35 and 6 otherwise, matching what DrawValues reads: words 0 to 5 on
  // every type, and words 6 and 7, the counters, on the XT-35 alone.
  SetCaption(Sprintf("Module Slot # %d : ", args.slot) + Xt33Model(args.type));
  SetResourceSize(441, 247);
  AddControl({-1, Kind::kGroupBox, " Analog ", {6, 5, 266, 240}, true, true});
  AddControl({-1, Kind::kGroupBox, " Digital ", {272, 5, 434, 165}, true, true});
  // Both buttons start without text because they double as the output's display: DrawValues writes
  // the present percentage and hex value on them.
  AddButton(kPercentButton, "", 310, 305, 50, 23, false);
  AddButton(kHexButton, "", 310, 355, 50, 23, false);
  // The four ids must stay consecutive, since Command gets the channel back by subtracting
  // kFirstOutputButton.
  for (int n = 1; n <= 4; ++n)
    AddButton(kFirstOutputButton + n - 1, Sprintf("Ch.%02d", n), 530, 80 + 40 * (n - 1), 50, 23, false);
  if (args.type == kTjxType) AddButton(kRtuStatusButton, "TJX", 510, 305, 50, 23, false);
  AddControl({1, Kind::kDefaultButton, "OK", {384, 226, 434, 240}, true, true});
}

bool XT33ModulePage::IsXT35() const { return Args().type == kXt35Type; }

void XT33ModulePage::Command(int id) {
  // The && keeps a dismissed entry from sending: without a value the Ask method returns false and
  // outputValue stays as it was.
  if (id == kPercentButton && AskPercent()) SendAnalogOutput();
  if (id == kHexButton && AskHex()) SendAnalogOutput();
  if (id >= kFirstOutputButton && id < kFirstOutputButton + 4) ToggleOutput(id - kFirstOutputButton);
  if (id == kRtuStatusButton && Args().type == kTjxType) RunRtuStatus();
}

bool XT33ModulePage::AskPercent() {
  const auto value = AskPercentOutput(kOutputCaption);
  if (value) outputValue = *value;
  return value.has_value();
}

bool XT33ModulePage::AskHex() {
  const auto value = AskHexOutput(kOutputCaption);
  if (value) outputValue = *value;
  return value.has_value();
}

void XT33ModulePage::SendAnalogOutput() {
  if (!CheckWriteAccess()) return;
  // Each slot spans 16 registers, and offset 5 is also the word DrawValues shows as the output.
  // Slot 1 writes register 5, slot 3 writes 2 * 16 + 5 = 37.
  const Outcome outcome = SendRegister(static_cast<std::uint16_t>((Slot() - 1) * 16 + 5), outputValue, kAcceptNak);
  ReportOutcome(outcome, "Send Analog Command", "Negative acknowledgement from RTU.");
}

void XT33ModulePage::ToggleOutput(int n) {
  if (!CheckWriteAccess()) return;
  // All outputs share one register, so the flip must start from their states; without a word
  // nothing is sent, as a guess would switch the other channels. Example: 0x0503 with n = 1 is
  // flipped by 0x0200 to 0x0703 and sent as 0x0700.
  const auto word = WordForWrite(0);
  if (!word) return;
  // The output byte is the high half; the inputs' half is written as 0.
  const auto value = static_cast<std::uint16_t>((*word ^ 1u << (8 + n)) & 0xFF00);
  const Outcome outcome =
      SendRegister(static_cast<std::uint16_t>(kOutputRegisterBase + Slot() - 1), value, kAcceptNak);
  ReportOutcome(outcome, "Send Digital Command", "Negative acknowledgement from RTU.");
}

void XT33ModulePage::DrawStatic(PageCanvas& dc) const {
  dc.SetBkColour(buttonFace);
  DrawPercentAndHexAxes(dc, 60, 375);
  // The spacing of 60 must match x in DrawValues, or the labels drift away from their bars and
  // numbers.
  for (int n = 1; n <= 4; ++n) dc.TextOut(80 + 60 * (n - 1), 80, Sprintf("Ch.%02d", n));
  dc.TextOut(80, 50, "Inputs");
  dc.TextOut(320, 80, "Ch.01");
  dc.TextOut(320, 50, "Output");
  for (int n = 1; n <= 4; ++n) dc.TextOut(420, 110 + 40 * (n - 1), Sprintf("Ch.%02d", n));
  dc.TextOut(420, 50, "Inputs");
  dc.TextOut(530, 50, "Outputs");
}

void XT33ModulePage::DrawFailure(PageCanvas& dc) { DrawValueBox(dc, 80, 390, 220, "Comms failure", red, white); }

void XT33ModulePage::DrawAbsent(PageCanvas& dc) {
  DrawValueBox(dc, 80, 390, 220, "WARNING: Module not in the slot", red, white);
}

void XT33ModulePage::DrawValues(PageCanvas& dc) {
  // Blanks the box in which DrawFailure and DrawAbsent write, so that a past warning does not stay
  // beside good values.
  DrawValueBox(dc, 80, 390, 220, "", buttonFace, black);
  const BarGraph graph{80, 100, 300, 30, 60, 2, buttonFace};
  for (int k = 0; k < 4; ++k) {
    const std::uint16_t w = Word(k + 1);
    const int x = 80 + 60 * k;
    // Stays 0 for a word in fault, so the bar is drawn for zero percent while the hex row still
    // shows the raw word.
    float p = 0;
    if (InFault(w)) {
      DrawValueBox(dc, x, 332, 45, "FAULT", buttonFace, red);
    } else {
      // 327.68 is 32768 / 100, so a raw word of 16384 is half the span and reads 50.0.
      p = PercentOf(w, 327.68);
      DrawValueBox(dc, x, 332, 45, "", buttonFace, black);
      DrawValueBox(dc, x, 332, 45, Sprintf("%4.1f", p), buttonFace, black);
    }
    DrawValueBox(dc, x, 382, 45, Sprintf("%04X", w), buttonFace, black);
    DrawBar(graph, dc, k, p);
  }
  const std::uint16_t output = Word(5);
  dc.SetBkColour(buttonFace);
  float p = 0;
  if (InFault(output)) {
    DrawValueBox(dc, 318, 315, 45, "FAULT", buttonFace, red);
  } else {
    p = PercentOf(output, 327.68);
    DrawValueBox(dc, 318, 315, 45, "", buttonFace, black);
  }
  SetControlText(kPercentButton, Sprintf("%4.1f", p));
  SetControlText(kHexButton, Sprintf("%04X", output));
  // Index 4 follows the inputs' 0 to 3. At the labels' spacing of 60 that is 80 + 60 * 4 = 320,
  // where DrawStatic puts the output's own label.
  DrawBar(graph, dc, 4, p);
  // Bits 0 to 3 are the inputs and bits 8 to 11 the outputs: 0x0201 shows input 1 and output 2 as
  // ON.
  const std::uint16_t states = Word(0);
  for (int b = 0; b < 4; ++b) {
    const bool input = (states >> b & 1) != 0;
    const bool out = (states >> (8 + b) & 1) != 0;
    DrawValueBox(dc, 470, 110 + 40 * b, 40, input ? "ON" : "OFF", input ? red : green, black);
    DrawValueBox(dc, 600, 110 + 40 * b, 40, out ? "ON" : "OFF", out ? red : green, black);
  }
  if (!IsXT35()) return;
  // The counters are printed in hexadecimal, 17 below the rows of inputs 1 and 2.
  DrawValueBox(dc, 420, 127, 80, Sprintf("Cntr  %0x", Word(6)), buttonFace, black);
  DrawValueBox(dc, 420, 167, 80, Sprintf("Cntr  %0x", Word(7)), buttonFace, black);
}

// ---- XT-34 ----

Xt34Scaling ScaleTwoPoints(float percent1, std::uint16_t raw1, float percent2, std::uint16_t raw2) {
  // Draws a line through the two points and reads it at 0 and 100 percent. Example: 20 percent at
  // raw 7000 and 80 percent at 25000 give slope 18000 / 60 = 300 and offset 7000 - 20 * 300 =
  // 1000, so low is 1000 and high is 31000.
  Xt34Scaling result;
  // Guards the division below: nearly equal percentages would give an endless or meaninglessly
  // steep slope.
  if (std::fabs(percent2 - percent1) < 0.00001f) {
    result.status = Xt34Scaling::Status::kNoDifference;
    return result;
  }
  // The raw difference is signed: a falling line is a line too.
  const float slope = static_cast<float>(static_cast<int>(raw2) - static_cast<int>(raw1)) / (percent2 - percent1);
  const float offset = static_cast<float>(raw1) - percent1 * slope;
  // The casts drop the fraction towards zero, so an offset of -0.5 counts as 0 and passes. 64 bits
  // are needed for steep lines: a raw difference of 65535 over 0.0001 percent puts the 100 percent
  // end near 65 billion.
  const auto low = static_cast<std::int64_t>(offset);
  const auto high = static_cast<std::int64_t>(slope * 100 + offset);
  constexpr std::int64_t kLimit = 32760;  // negative values are out of range too
  if (low < 0 || low > kLimit)
    result.status = Xt34Scaling::Status::kMinimumOutOfRange;
  else if (high < 0 || high > kLimit)
    result.status = Xt34Scaling::Status::kMaximumOutOfRange;
  // Both ends are stored even when the status rejects them, cut to 16 bits, so a caller must test
  // status before using them. On a falling line low is the larger of the two.
  result.low = static_cast<std::uint16_t>(low);
  result.high = static_cast<std::uint16_t>(high);
  return result;
}

XT34ModulePage::XT34ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                               Colour buttonFace)
    : ModulePage(poller, timer, args, 6, buttonFace), newCalibration(args.version != 1) {
  // newCalibration, set for every version but 1, decides both which controls are added below and
  // which command form the handlers send.
  SetCaption(Sprintf("Module Slot # %d : ", args.slot) + (args.type == 14 ? "Multi-I/O Board" : ""));
  SetResourceSize(349, 247);
  AddControl({1, Kind::kDefaultButton, "OK", {292, 226, 342, 240}, true, true});
  AddButton(kOutput1Button, "Ch.01", 335, 50, 50, 23, false);
  AddButton(kOutput2Button, "Ch.02", 335, 90, 50, 23, false);
  if (newCalibration) {
    // The controls whose last flag is false are the ones ShowCalibrationControls reveals; the
    // Calibrate button is visible from the start because it opens the procedure.
    AddControl({kResetButton, Kind::kButton, "Reset Calibration", {221, 102, 308, 116}, true, false});
    AddControl({kEnableButton, Kind::kButton, "Enable Calibration", {221, 119, 308, 133}, true, false});
    AddControl({kAcceptPoint1Button, Kind::kButton, "Accept Perc 1", {221, 153, 308, 167}, true, false});
    AddControl({kAcceptPoint2Button, Kind::kButton, "Accept Perc 2", {221, 187, 308, 201}, true, false});
    AddControl({kCalibrateButton, Kind::kButton, "Calibrate Ch.01", {221, 205, 308, 219}, true, true});
    AddControl({kPoint1Edit, Kind::kEdit, "", {223, 139, 255, 151}, true, false});
    AddControl({kPoint2Edit, Kind::kEdit, "", {223, 173, 255, 185}, true, false});
  } else {
    // Older modules know only the four channel 1 commands; the two-point
    // procedure needs the newer module, so its button is not offered.
    AddButton(kEnableButton, "Enable Ch.01", 335, 170, 120, 25, false);
    AddButton(kSetMinimumButton, "Set Ch.01 Min", 335, 210, 120, 25, false);
    AddButton(kSetMaximumButton, "Set Ch.01 Max", 335, 250, 120, 25, false);
    AddButton(kOldResetButton, "Reset Ch.01", 335, 290, 120, 25, false);
  }
}

// The texts are static, so all XT-34 pages share them and they outlast a page: CmCalibrate puts
// the last accepted entries back into the edits when the procedure is opened again.
std::string& XT34ModulePage::PointText(int point) {
  static std::string texts[2];
  return texts[point == 0 ? 0 : 1];
}

void XT34ModulePage::Command(int id) {
  switch (id) {
    case kOutput1Button: ToggleOutput(0); return;
    case kOutput2Button: ToggleOutput(1); return;
    // Both layouts use this id, so it is handled before the split by module age;
    // CmEnableCalibration makes that choice itself.
    case kEnableButton: CmEnableCalibration(); return;
  }
  if (newCalibration) {
    switch (id) {
      case kCalibrateButton: CmCalibrate(); return;
      case kAcceptPoint1Button: CmAcceptPoint1(); return;
      case kAcceptPoint2Button: CmAcceptPoint2(); return;
      case kResetButton: CmResetCalibration(); return;
    }
    return;
  }
  switch (id) {
    case kSetMinimumButton:
      // Access is checked before the question, so nobody confirms a command that would not be
      // sent.
      if (CheckWriteAccess() && Confirmed("Set channel 1 minimum value now?")) SendChannel1Command(1);
      return;
    case kSetMaximumButton:
      if (CheckWriteAccess() && Confirmed("Set channel 1 maximum value now?")) SendChannel1Command(2);
      return;
    case kOldResetButton: CmResetCalibration(); return;
  }
}

void XT34ModulePage::ToggleOutput(int n) {
  if (!CheckWriteAccess()) return;
  const auto word = WordForWrite(0);
  if (!word) return;
  // Shifting down and back up clears the inputs' byte. With 0x01A5 and n = 1 the flip gives
  // 0x03A5, the byte is 0x03 and 0x0300 is sent, leaving output 1 on and turning output 2 on.
  const auto outputByte = static_cast<std::uint16_t>((*word ^ 1u << (8 + n)) >> 8 & 0xFF);
  const Outcome outcome = SendRegister(static_cast<std::uint16_t>(kOutputRegisterBase + Slot() - 1),
                                       static_cast<std::uint16_t>(outputByte << 8), kAcceptNak);
  ReportOutcome(outcome, "Send Digital Command", "Negative acknowledge from RTU.");
}

bool XT34ModulePage::SendScaleCommand(int subCommand, std::uint16_t valueB) {
  const Outcome outcome = SendModuleCommand(0, subCommand, 0, valueB, kAcceptNak);
  ReportOutcome(outcome, "Send Command", "Negative acknowledge from RTU.");
  // A negative acknowledgement is an accepted reply but not a success: it is reported and returns
  // false, which lets a caller stop a sequence of commands.
  return outcome == Outcome::kAcked;
}

void XT34ModulePage::SendChannel1Command(int subCommand) {
  // The command form for older modules. The four bytes start with the slot counted from 0, so a
  // reset for slot 3 carries 2, 0x0E, 0, 3. The result is reported here and not returned.
  RtuRequest request({comms.RtuAddress(), 0}, comms.PcAddress(), IOModuleMessage::kCode);
  for (const int byte : {Slot() - 1, 0x0E, 0, subCommand}) request.Add8(static_cast<std::uint32_t>(byte));
  ReportOutcome(Exchange(request, kAcceptNak), "Send Channel 1 Command", "Negative acknowledge from RTU.");
}

void XT34ModulePage::ShowCalibrationControls(bool shown) {
  for (const int id : {kAcceptPoint1Button, kAcceptPoint2Button, kResetButton, kEnableButton, kPoint1Edit, kPoint2Edit})
    ShowControl(id, shown);
}

void XT34ModulePage::CmCalibrate() {
  if (!CheckWriteAccess()) return;
  // One button serves two stages: the first press opens the procedure and relabels the button, and
  // later presses send. The flag is cleared on SendScaling's success path alone, so a rejected
  // entry or failed send leaves everything open for another try.
  if (calibrating) {
    SendScaling();
    return;
  }
  ShowCalibrationControls(true);
  SetControlText(kPoint1Edit, PointText(0));
  SetControlText(kPoint2Edit, PointText(1));
  SetControlText(kCalibrateButton, "Send Calibration");
  DrawNow([&](PageCanvas& dc) {
    DrawValueBox(dc, 394, 253, 70, "%", buttonFace, black);
    DrawValueBox(dc, 394, 308, 70, "%", buttonFace, black);
  });
  calibrating = true;
}

void XT34ModulePage::AcceptPoint(int point) {
  if (!CheckWriteAccess()) return;
  // The reading must be the module's present one, not one from before a command.
  const auto raw = WordForWrite(1);
  if (!raw) return;
  // The whole text: a longer number cut to the edit's width would be another one.
  PointText(point) = ControlText(point == 0 ? kPoint1Edit : kPoint2Edit);
  pointRaw[point] = *raw;
  DrawNow([&](PageCanvas& dc) {
    DrawValueBox(dc, 394, point == 0 ? 253 : 308, 70, Sprintf("%%   0x%0x", *raw), buttonFace, black);
  });
}

void XT34ModulePage::SendScaling() {
  // Works from the accepted texts, not from the edits: a percentage changed after its point was
  // accepted has no effect until it is accepted again.
  const std::optional<float> typed[2] = {ReadTypedFloat(PointText(0)),
                                         ReadTypedFloat(PointText(1))};
  for (int point = 0; point < 2; ++point) {
    // The first bad point is named and ends the attempt, so both optionals are known to hold a
    // value when they are dereferenced below.
    if (typed[point]) continue;
    platform::MessageBox(Sprintf("Point %d is not a number.\nPlease enter new values.", point + 1), "Calibration Error",
                         kStopBox);
    return;
  }
  const float p1 = *typed[0];
  const float p2 = *typed[1];
  const Xt34Scaling scaling = ScaleTwoPoints(p1, pointRaw[0], p2, pointRaw[1]);
  switch (scaling.status) {
    case Xt34Scaling::Status::kNoDifference:
      platform::MessageBox("Difference between min and max values is zero.\nPlease enter new values.",
                           "Calibration Error", kStopBox);
      return;
    case Xt34Scaling::Status::kMinimumOutOfRange:
      platform::MessageBox("Minimum value is out of range.", kCalibrationCaption, kStopBox);
      return;
    case Xt34Scaling::Status::kMaximumOutOfRange:
      platform::MessageBox("Maximum value is out of range.", kCalibrationCaption, kStopBox);
      return;
    case Xt34Scaling::Status::kOk: break;
  }
  // The low end goes first, and || skips the high end if it is not acknowledged. After either
  // failure the procedure stays open, and the next press sends both again.
  if (!SendScaleCommand(1, scaling.low) || !SendScaleCommand(2, scaling.high)) {
    platform::MessageBox("Cannot send calibration data to RTU.", kCalibrationCaption, kStopBox);
    return;
  }
  platform::MessageBox("Calibration data sent successfully.", kCalibrationCaption, kInfoBox);
  calibrating = false;
  ShowCalibrationControls(false);
  // The percentage boxes drawn by CmCalibrate and AcceptPoint are not among the things DrawValues
  // repaints, so they have to be cleared here.
  ClearScreen();
  SetControlText(kCalibrateButton, "Calibrate Ch.01");
}

void XT34ModulePage::CmResetCalibration() {
  if (!CheckWriteAccess() || !Confirmed("Reset scale channel 1 now?")) return;
  // An older module gets its reset as channel 1 command 3 and is done, since it has no point boxes
  // to refresh; a newer one gets scale command 0 and goes on below.
  if (!newCalibration) {
    SendChannel1Command(3);
    return;
  }
  if (!SendScaleCommand(0, 0)) {
    platform::MessageBox("Cannot reset scale channel 1.", kCalibrationCaption, kStopBox);
    return;
  }
  DrawNow([&](PageCanvas& dc) {
    DrawValueBox(dc, 394, 253, 70, "%   0x0000", buttonFace, black);
    DrawValueBox(dc, 394, 308, 70, "%   0x0000", buttonFace, black);
  });
  platform::MessageBox("Scale channel 1 reset successfully.", kCalibrationCaption, kInfoBox);
}

void XT34ModulePage::CmEnableCalibration() {
  if (!CheckWriteAccess() || !Confirmed("Enable Scale Channel 1 now?")) return;
  // SendChannel1Command reports its own outcome, so the message boxes below serve the newer
  // modules alone.
  if (!newCalibration) {
    SendChannel1Command(1);
    return;
  }
  if (SendScaleCommand(1, 0))
    platform::MessageBox("Scaled enabled successfully.", kCalibrationCaption, kInfoBox);
  else
    platform::MessageBox("Cannot enable scale.", kCalibrationCaption, kStopBox);
}

void XT34ModulePage::DrawStatic(PageCanvas& dc) const {
  dc.SetBkColour(buttonFace);
  DrawPercentAndHexAxes(dc, 50, 200);
  dc.TextOut(70, 80, Sprintf("Ch.%02d", 1));
  dc.TextOut(130, 80, Sprintf("Ch.%02d", 2));
  dc.TextOut(70, 30, "Analog");
  dc.TextOut(70, 50, "Inputs");
  // Eight rows 40 apart, the same step DrawValues uses to place each ON/OFF state beside its
  // label.
  for (int n = 1; n <= 8; ++n) dc.TextOut(225, 80 + 40 * (n - 1), Sprintf("Ch.%02d", n));
  dc.TextOut(225, 30, "Digital");
  dc.TextOut(225, 50, "Inputs");
  dc.TextOut(335, 50, "Outputs");
}

void XT34ModulePage::DrawFailure(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(70, 460, " Comms failure ! ");
}

void XT34ModulePage::DrawAbsent(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(70, 460, " WARNING: Module not in the slot ! ");
}

void XT34ModulePage::DrawValues(PageCanvas& dc) {
  dc.FillRect({70, 460, 200, 480}, buttonFace);
  for (int g = 0; g < 2; ++g) {
    const std::uint16_t w = Word(g + 1);
    const int x = 70 + 60 * g;
    const bool fault = InFault(w);
    const float p = fault ? 0.0f : PercentOf(w, 327.68);
    dc.TextOut(x, 332, kTenBlanks);
    if (fault) dc.SetTextColour(red);
    dc.TextOut(x, 332, fault ? std::string("FAULT") : Sprintf("%4.1f", p));
    // Puts black back so that the red of a fault does not carry over to the hex value and the next
    // channel.
    dc.SetTextColour(black);
    dc.TextOut(x, 382, kTenBlanks);
    dc.TextOut(x, 382, Sprintf("%0x", w));
    const int h = BarHeight(p);
    if (calibrating && g == 0) dc.SetBrush(red);  // the channel being scaled
    // The bar grows upwards from 300, and the second fill clears the rest up to 100, which removes
    // the top of a taller earlier bar. With h = 50 the bar covers 250 to 300 and 100 to 250 is
    // cleared.
    dc.Rectangle({x, 300 - h, x + 30, 300});
    dc.SetBrush(white);
    dc.FillRect({x, 100, x + 30, 300 - h}, buttonFace);
  }
  const std::uint16_t states = Word(0);
  // Bits 0 to 7 are the inputs; bits 8 and 9 are the outputs, whose rows start again at the top
  // through b - 8. A word of 0x0281 shows inputs 1 and 8 and output 2 as on.
  for (int b = 0; b < 8; ++b) DrawOnOff(dc, *this, 275, 80 + 40 * b, (states >> b & 1) != 0);
  for (int b = 8; b < 10; ++b) DrawOnOff(dc, *this, 410, 80 + 40 * (b - 8), (states >> b & 1) != 0);
}

}  // namespace Korvane32
