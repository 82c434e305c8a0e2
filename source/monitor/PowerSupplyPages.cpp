/*
 * Draws the live pages of three groups of power supply modules (FY-31 and FY-40, FY-4x/5x, and an
 * older supply) and carries out their buttons. On each page word 0 of the polled reply holds the
 * state bits and words 1 to 4 the four analog readings; shared helpers turn a reading into a value
 * and a bar 200 units high, from y 310 at the bottom to y 110 at full scale. DrawValues paints
 * over the previous poll's drawing, so a text or bar that can shrink is wiped as it is redrawn.
 * The control buttons take the high byte of word 0, change it and send it to the slot's output
 * register. Battery size and calibration on the FY-31 and FY-40 page go out as module commands
 * instead, and calibration takes its own readings from the module between them.
 */
#include "monitor/PowerSupplyPages.h"

#include <cmath>
#include <filesystem>

#include "monitor/PageValues.h"
#include "platform/MessageBox.h"
#include "shell/TypedNumber.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

using Kind = PageControl::Kind;

// Rows of blanks written over a value or state before its new text, so that a short text leaves no
// tail of a longer one behind.
constexpr const char* kElevenBlanks = "           ";
constexpr const char* kThirteenBlanks = "             ";
constexpr const char* kFifteenBlanks = "               ";
constexpr unsigned kStopBox = platform::MB_OK | platform::MB_ICONSTOP;
constexpr unsigned kInfoBox = platform::MB_OK | platform::MB_ICONINFORMATION;
// The module version that makes an FyPowerSupplyPage an FY-40 page; with another version it takes
// the FY-31 layout, texts and control bits.
constexpr int kFy40Version = 10;

bool Bit(std::uint16_t word, int bit) { return (word >> bit & 1) != 0; }

void Say(const std::string& text, const char* caption, unsigned type = kStopBox) {
  platform::MessageBox(text, caption, type);
}

// A filled span of a bar column, whatever the order of its two y values.
void Span(PageCanvas& dc, int x, int y1, int y2, Colour colour) {
  // The readings stand 60 apart and `x` is 60 times the reading's index, so the first bar fills 85
  // to 100, just right of its axis at 83.
  dc.FillRect({x + 85, std::min(y1, y2), x + 100, std::max(y1, y2)}, colour);
}

// The zero marks of the two current scales.
void DrawZeroMarks(PageCanvas& dc, Colour navy, Colour black) {
  // These lines cover the same x ranges as the bars of readings 1 and 2 (145 to 160 and 205 to
  // 220), so they must be drawn after DrawSupplyBar, which would paint over them. The thin black
  // pen is put back for what follows.
  dc.SetPen(navy, 3);
  dc.Line(145, 210, 160, 210);
  dc.Line(205, 210, 220, 210);
  dc.SetPen(black);
}

// Blanks and then the text, on `background`.
void StateText(PageCanvas& dc, int x, int y, const char* blanks, const char* text, Colour background) {
  // The blanks take the state's colour too, so the whole row shows as a coloured field whose width
  // does not depend on the text.
  dc.SetBkColour(background);
  dc.TextOut(x, y, blanks);
  dc.TextOut(x, y, text);
}

// The calibration texts of the two pages.
struct CalibrationTexts {
  // `caption` heads the question, the failures and the success; `rangeCaption` heads the refusal
  // of a typed point and `limitCaption` the refusal of a computed limit. They are separate fields
  // because the FY-40 wording differs among the three.
  const char* caption;
  const char* rangeCaption;
  const char* limitCaption;
  const char* resetFailed;
  const char* readFailed;
  const char* tooClose;
  const char* success;
};

constexpr CalibrationTexts kFy31Texts{
    "FY-31 Calibration", "FY-31 Calibration", "FY-31 Calibration",
    "Reset calibration failed.", "Could not communicate with RTU. Calibration failed.",
    "Current difference too small.\nCalibration failed.", "Calibration successful."};
constexpr CalibrationTexts kFy40Texts{
    "FY-40 Calibration", "FY40 Calibrate", "FY40 Calibration",
    "Reset Calibration Failed.", "Unable to communicate with RTU. Calibration Failed.",
    "Current difference too small.\nCalibration Failed.", "Calibration Successful."};

// The question and the point dialogs' title of each channel.
struct ChannelTexts {
  const char* question;
  const char* fy31Title;
  const char* fy40Title;
};

const ChannelTexts& TextsOfChannel(int channel) {
  static const ChannelTexts kTexts[] = {
      {"Are you sure you want to calibrate I battery?", "FY-31 Calibration, I battery", "FY-40 Calibration, I battery"},
      {"Are you sure you want to calibrate I supply?", "FY-31 Calibration, I supply", "FY-40 Calibration, I supply"},
      {"Are you sure you want to calibrate Temperature?", "", "FY-40 Calibration, Temperature"},
  };
  return kTexts[channel >= 1 && channel <= 3 ? channel - 1 : 0];
}

}  // namespace

// ---- shared ----

FyCalibration FyCalibrationLimits(float point1, float raw1, float point2, float raw2, float scaleLow,
                                  float scaleHigh, float highLimit) {
  // Draws a straight line through the two points and reads off the raw values at both ends of the
  // scale. Points 0 and 2000 mA with raws 16000 and 24000 give a gain of 4 and an offset of 16000,
  // so a scale of -4000 to 4000 runs from raw 0 to 32000. The two points must differ, or this
  // divides by zero; Calibrate checks that first.
  const float gain = (raw2 - raw1) / (point2 - point1);
  const float offset = raw2 - point2 * gain;
  const float low = offset + scaleLow * gain;
  const float high = offset + scaleHigh * gain;
  FyCalibration result;
  if (high >= highLimit)
    result.status = FyCalibration::Status::kMaximumOutOfRange;
  else if (low < 0)
    result.status = FyCalibration::Status::kMinimumOutOfRange;
  else
    result = {FyCalibration::Status::kOk, static_cast<std::uint16_t>(low), static_cast<std::uint16_t>(high)};
  // `high` equal to the limit is already refused, while `low` of exactly 0 is accepted. Both are
  // cut to whole numbers, and they stay 0 in a refused result only if FyCalibration's defaults say
  // so, so callers look at `status` before using them.
  return result;
}

// `f` is the reading's share of full scale and `i` its place on the page. Half scale is 0 A for
// the two currents, which run from -4 to 4, and a share of 0.2 is 0 degrees for the temperature,
// which runs from -20 to 80.
float FyChannelValue(int i, double f) {
  switch (i) {
    case 0: return static_cast<float>(f * 32.27);
    case 1:
    case 2: return static_cast<float>(f * 8 - 4);
    default: return static_cast<float>(f * 100 - 20);
  }
}

// On the new scale, raws above 52442 stand for the cold end and come out 200 degrees lower: 52442
// is about 140.2 C, 52443 about -59.8 C and 65535 about -19.8 C, which meets the -20 C of raw 0.
// The axis labels of -60 and 140 in DrawTemperatureScale follow from this.
float Fy41Temperature(std::uint16_t raw, bool newScale) {
  const double celsius = raw / 32736.0 * 100 - 20;
  return static_cast<float>(newScale && raw > 52442 ? celsius - 200 : celsius);
}

// The setting is in thousandths of an ampere hour, so 7200 is 7.2. A high byte of 0xFF is not
// taken as a size: it gives 6.5.
float BatteryAmpHours(std::uint16_t setting) {
  if ((setting >> 8) == 0xFF) return 6.5f;
  return static_cast<float>(setting / 1000.0);
}

void DrawSupplyBar(PageCanvas& dc, int x, int end, bool centred, double fraction, Colour green,
                   Colour background) {
  if (!centred) {
    Span(dc, x, 310, end, green);
    Span(dc, x, end, 110, background);
  } else if (fraction > 0.5) {
    Span(dc, x, 310, 210, background);
    Span(dc, x, end, 110, background);
    Span(dc, x, end, 210, green);
  } else {
    Span(dc, x, 110, 210, background);
    Span(dc, x, end, 310, background);
    Span(dc, x, 210, end, green);
  }
}

// `change` receives the control byte, the high half of word 0, and answers the byte to send, or
// nullopt to send nothing. It is not called at all when write access is refused or there is no
// word to start from.
void PowerSupplyPage::ChangeControlByte(const char* accessCaption,
                                        const std::function<std::optional<std::uint8_t>(std::uint8_t)>& change) {
  if (!CheckWriteAccess(accessCaption)) return;
  // From the last poll's word 0, never from another reply.
  const auto word = WordForWrite(0);
  if (!word) return;
  const auto byte = change(static_cast<std::uint8_t>(*word >> 8));
  if (byte) SendControl(*byte);
}

// Slots count from 1, so slot 1 uses kOutputRegisterBase itself. The byte goes in the high half of
// the register with the low half zero: 0x81 is sent as 0x8100.
void PowerSupplyPage::SendControl(std::uint8_t controlByte) {
  SendRegister(static_cast<std::uint16_t>(kOutputRegisterBase + Slot() - 1),
               static_cast<std::uint16_t>(controlByte << 8), 0);
}

// ---- FY-31 and FY-40 ----

FyPowerSupplyPage::FyPowerSupplyPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                     Colour buttonFace)
    : FyPowerSupplyPage(poller, timer, args, buttonFace, GetLocalAppDataPath()) {}

// Sets up one of two layouts behind the same button ids: kUpButton and kDownButton trim the
// voltage on an FY-31 and switch radio power and the 24 V output on an FY-40. Command has to make
// the same distinction.
FyPowerSupplyPage::FyPowerSupplyPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                     Colour buttonFace, const std::string& dataFolder)
    : PowerSupplyPage(poller, timer, args, 6, buttonFace), fy40(args.version == kFy40Version) {
  // With an error code the file test does not throw: a folder that cannot be read just leaves
  // calibration off. The marker is looked for only here, so a file added later counts from the
  // next page opened.
  std::error_code error;
  calEnabled = !dataFolder.empty() &&
               std::filesystem::is_regular_file(std::filesystem::path(dataFolder) / kCalibrationMarkerFile, error);
  if (fy40) {
    SetCaption("Module Slot #" + std::to_string(args.slot) + " : FY-40 Power Supply");
    SetResourceSize(403, 250);
    // Left of their states by as much as the captions need in this font.
    AddButton(kControlButton, "CONTROL", 234, 138, 38, 12, true);
    AddButton(kUpButton, "Radio Pwr", 234, 156, 38, 12, true);
    AddButton(kDownButton, "Aux 24v", 234, 174, 38, 12, true);
    AddButton(kBatterySizeButton, "Batt.Size", 345, 14, 38, 12, true);
    AddControl({1, Kind::kDefaultButton, "&Close", {239, 212, 289, 226}, true, true});
  } else {
    SetCaption(Sprintf("Module Slot #%d : Power Supply", args.slot));
    SetResourceSize(350, 250);
    AddButton(kControlButton, "CONTROL", 188, 143, 38, 12, true);
    AddButton(kUpButton, "UP", 188, 161, 38, 12, true);
    AddButton(kDownButton, "DOWN", 188, 179, 38, 12, true);
    AddButton(kBatterySizeButton, "Batt.Size", 296, 31, 38, 12, true);
    AddControl({1, Kind::kDefaultButton, "OK", {293, 230, 343, 244}, true, true});
  }
  if (calEnabled) {
    // The temperature button exists on the FY-40 only, and Command repeats both conditions, the
    // marker and the module kind, before it starts a calibration.
    AddButton(kFirstCalibrationButton, "Cal.Ibat", 520, 110, 65, 20, false);
    AddButton(kFirstCalibrationButton + 1, "Cal.Isup", 520, 150, 65, 20, false);
    if (fy40) AddButton(kFirstCalibrationButton + 2, "Cal.Temp", 520, 190, 65, 20, false);
  }
  // The battery size is not among the words DrawValues takes from a poll, so it is asked for
  // separately here. `false` says that the page's window does not exist yet.
  GetBatterySize(false);
}

void FyPowerSupplyPage::Command(int id) {
  switch (id) {
    case kControlButton: CmControl(); return;
    case kUpButton: fy40 ? CmRadioPower() : CmUp(); return;
    case kDownButton: fy40 ? CmAux24V() : CmDown(); return;
    case kBatterySizeButton: SetBatterySize(); return;
  }
  // Without the marker file the calibration ids do nothing, even if one arrives with no button
  // behind it.
  if (!calEnabled) return;
  if (id == kFirstCalibrationButton) CmCalibrateIBattery();
  if (id == kFirstCalibrationButton + 1) CmCalibrateISupply();
  if (id == kFirstCalibrationButton + 2 && fy40) CmCalibrateTemperature();
}

// XOR turns the given bits over and keeps the others, so one button serves for both on and off:
// with 0x01, a byte of 0x03 becomes 0x02 and the next press makes it 0x03 again.
void FyPowerSupplyPage::ChangeControl(std::uint8_t bits) {
  ChangeControlByte("User Security", [bits](std::uint8_t byte) { return std::optional<std::uint8_t>(byte ^ bits); });
}

// Turns over the manual bit. As the byte is the high half of word 0, 0x01 is the bit 8 and 0x80
// the bit 15 that DrawStates shows as MANUAL.
void FyPowerSupplyPage::CmControl() { ChangeControl(fy40 ? 0x01 : 0x80); }

// The trim is the low five bits of the control byte, so adding 1 keeps the upper three as long as
// the trim is below 31: 0x9E becomes 0x9F. One more would carry into bit 5, so at 31 nothing is
// sent.
void FyPowerSupplyPage::CmUp() {
  ChangeControlByte("User Security", [](std::uint8_t byte) -> std::optional<std::uint8_t> {
    if ((byte & 0x1F) == 0x1F) return std::nullopt;  // trim 31 is the top
    return static_cast<std::uint8_t>(byte + 1);
  });
}

void FyPowerSupplyPage::CmDown() {
  ChangeControlByte("User Security", [](std::uint8_t byte) -> std::optional<std::uint8_t> {
    // At trim 0 a subtraction would borrow from the upper bits: 0x80 would become 0x7F, which
    // clears the manual bit and sets the trim to 31.
    if ((byte & 0x1F) == 0) return std::nullopt;
    return static_cast<std::uint8_t>(byte - 1);
  });
}

void FyPowerSupplyPage::GetBatterySize(bool windowExists) {
  const auto setting = QueryModuleSetting(fy40 ? "Get Batter Size" : "Get Battery Size", windowExists);
  // A query without an answer leaves the size as it was. Only the first of the returned values is
  // used.
  if (setting) batteryAH = BatteryAmpHours(setting->first);
}

// Only kFailed counts as a failure, and it is reported here before false is returned. A caller
// that adds a message of its own, as Calibrate does, shows the user a second box.
bool FyPowerSupplyPage::SendCommand(int channel, int subCommand, std::uint16_t valueA, std::uint16_t valueB) {
  if (SendModuleCommand(channel, subCommand, valueA, valueB, 0) != Outcome::kFailed) return true;
  Say(kUnableToCommunicateText, fy40 ? "Send FY40 Command" : "Send FY-31 Command");
  return false;
}

void FyPowerSupplyPage::SetBatterySize() {
  if (!CheckWriteAccess()) return;
  const auto text = Ask(fy40 ? "FY-40 Battery Size" : "FY-31 Battery Size", "Enter new battery size in AmpHour (1-30)",
                        "", 10);
  if (!text) return;
  // Text that is not a number is refused with the same message as a size outside 1 to 30; both
  // bounds are allowed.
  const std::optional<double> value = ReadTypedDouble(*text);
  if (!value || *value < 1 || *value > 30) {
    Say(fy40 ? "The battery Capacity entered is out of range." : "The battery capacity entered is out of range.",
        "Set Battery Size");
    return;
  }
  batteryAH = static_cast<float>(*value);
  // Sent in the thousandths that BatteryAmpHours reads back: 6.5 goes as 6500. The limit of 30
  // keeps the word at 30000 or less, so it fits 16 bits and never has the high byte 0xFF that has
  // a meaning of its own.
  SendCommand(0, 3, static_cast<std::uint16_t>(std::trunc(*value * 1000)), 0);
}

// Asks the module directly instead of using the last poll, so the reading belongs to the point
// just typed. WithTimerStopped keeps the page's ticks away during the request, and a poll already
// out then draws nothing.
std::optional<float> FyPowerSupplyPage::ReadChannelRaw(int channel) {
  std::uint8_t reply[kReplySize] = {};
  const bool read = WithTimerStopped([&] { return RequestSlotWords(comms, Slot(), 8, reply, kReplySize); });
  if (!read) return std::nullopt;
  // The analog words start at 1 with the supply voltage, which is not calibrated, so channel 1 is
  // word 2. Word 0 begins at byte 10 of the reply and the high byte comes first: channel 1 is read
  // from bytes 14 and 15.
  const int word = channel + 1;
  return static_cast<float>(reply[10 + 2 * word] << 8 | reply[11 + 2 * word]);
}

// Resets the channel, takes two points, each typed by the user and then read from the module, and
// sends the raw values that belong to the ends of the channel's scale. Each failure, refusal or
// cancelled dialog ends the whole sequence; there is no second try at a single point.
void FyPowerSupplyPage::Calibrate(int channel) {
  const CalibrationTexts& texts = fy40 ? kFy40Texts : kFy31Texts;
  if (!CheckWriteAccess()) return;
  const bool temperature = channel == 3;
  const ChannelTexts& channelTexts = TextsOfChannel(channel);
  if (platform::MessageBox(channelTexts.question, texts.caption, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  // The reset comes before both readings, so they are taken in the same state of the module.
  // Nothing further down takes it back: leaving after this line, also by cancelling a point, ends
  // with the channel reset and no new limits sent.
  if (!SendCommand(channel, 0, 0, 0)) return Say(texts.resetFailed, texts.caption);
  float points[2] = {0, 0};
  float raws[2] = {0, 0};
  for (int n = 1; n <= 2; ++n) {
    const auto text = Ask(fy40 ? channelTexts.fy40Title : channelTexts.fy31Title,
                          Sprintf(temperature ? "Calibration Point %i: Enter temperature in oC"
                                              : "Calibration Point %i: Enter current in mA",
                                  n),
                          "", 10);
    if (!text) return;
    const std::optional<float> typed = ReadTypedFloat(*text);
    // The 0 only fills in for text that is not a number; `!typed` is tested first, so such text is
    // refused and never used as a point.
    const float point = typed.value_or(0);
    if (!typed || (temperature ? (point < -20 || point > 80) : (point < -4000 || point > 4000)))
      return Say(temperature ? "Temperature is out of range.\nValid range from -20C to +80C" : "Current is out of range.",
                 texts.rangeCaption);
    const auto raw = ReadChannelRaw(channel);
    if (!raw) return Say(texts.readFailed, texts.caption);
    points[n - 1] = point;
    raws[n - 1] = *raw;
  }
  // At least one mA or one degree must lie between the points. This also keeps FyCalibrationLimits
  // from dividing by zero when the same value is typed twice.
  if (std::fabs(points[1] - points[0]) < 1.0f) return Say(texts.tooClose, texts.caption);
  // Currents are in mA and temperatures in degrees, the units asked for above. The ends are those
  // of FyChannelValue: -4000 to 4000 mA is its -4 to 4 A.
  const FyCalibration limits =
      temperature ? FyCalibrationLimits(points[0], raws[0], points[1], raws[1], -20, 80, 32736)
                  : FyCalibrationLimits(points[0], raws[0], points[1], raws[1], -4000, 4000, 32768);
  // Limits out of range are refused, never sent.
  if (limits.status == FyCalibration::Status::kMaximumOutOfRange)
    return Say("Maximum value is out of range.", texts.limitCaption);
  if (limits.status == FyCalibration::Status::kMinimumOutOfRange)
    return Say("Minimum value is out of range.", texts.limitCaption);
  // Subcommand 1 carries the low limit and 2 the high one. The high limit goes out only once the
  // low one has been accepted.
  if (!SendCommand(channel, 1, 0, limits.low) || !SendCommand(channel, 2, 0, limits.high))
    return Say("Calibration failed.", texts.caption);
  Say(texts.success, texts.caption, kInfoBox);
}

void FyPowerSupplyPage::DrawStatic(PageCanvas& dc) const {
  if (fy40) dc.SetBkColour(buttonFace);
  dc.SetPen(navy, 3);
  for (const int x : {83, 143, 203, 263}) dc.Line(x, 110, x, 310);
  struct Tick {
    int x1, x2, y;
  };
  // Heights follow the scale: 0 degrees is a fifth of the way from -20 to 80, so its tick stands
  // at 310 - 40 = 270. The currents have no middle tick here because DrawZeroMarks draws one after
  // the bars.
  static constexpr Tick kTicks[] = {{80, 84, 110},   {80, 84, 210},   {80, 95, 310},   {140, 144, 110},
                                    {140, 144, 310}, {200, 204, 110}, {200, 204, 310}, {260, 264, 110},
                                    {260, 264, 270}, {260, 264, 310}};
  for (const Tick& tick : kTicks) dc.Line(tick.x1, tick.y, tick.x2, tick.y);
  dc.SetPen(black);
  static constexpr PageLabel kLabels[] = {
      {70, 80, "VS"},      {130, 80, "IBat"},   {190, 80, "ISup"},    {250, 80, "Temp"},     {55, 100, "32"},
      {55, 200, "16"},     {55, 300, "0"},      {115, 100, "4.0"},    {115, 200, "0.0"},     {115, 300, "-4.0"},
      {175, 100, "4.0"},   {175, 200, "0.0"},   {175, 300, "-4.0"},   {235, 100, "80"},      {235, 260, "0"},
      {235, 300, "-20"},   {50, 50, "Analog Inputs:"}, {330, 50, "Charge State:"},           {330, 90, "POWER"},
      {330, 120, "AUX 24V"}, {330, 150, "BATT LOW"}, {330, 180, "TEMP.SENSOR"}, {70, 330, "Volts"},
      {130, 330, "Amps"},  {190, 330, "Amps"},  {250, 330, "Deg C"},  {250, 380, "Deg F"},
  };
  DrawLabels(dc, kLabels);
  if (!fy40) dc.TextOut(330, 220, "Voltage Trimming:");
}

void FyPowerSupplyPage::DrawFailure(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(310, 340, " Comms Failure ! ");
}

void FyPowerSupplyPage::DrawAbsent(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(fy40 ? 320 : 290, 340, " WARNING: Module not in the slot ! ");
}

void FyPowerSupplyPage::DrawValues(PageCanvas& dc) {
  const Colour background = Background();
  // Wipes the failure or absence text, which both start at y 340, now that the module has answered
  // with values.
  if (!fy40) dc.FillRect({290, 340, 520, 370}, background);
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t raw = Word(i + 1);
    const int x = 60 * i;
    const float f = PercentOf(raw, 327.36) / 100;
    const float value = FyChannelValue(i, f);
    // The temperature is shown twice, in Fahrenheit at y 400 and, like the other readings, in its
    // own unit at y 350: 25.00 appears with 77.00 below it.
    if (i == 3) {
      dc.TextOut(250, 400, kElevenBlanks);
      dc.TextOut(250, 400, Sprintf("%4.2f ", value * 9 / 5 + 32));
    }
    dc.TextOut(70 + x, 350, kElevenBlanks);
    dc.TextOut(70 + x, 350, Sprintf("%4.2f ", value));
    // A share of 0.75 puts the bar's end at 310 - 150 = 160. The product is cut to a whole number
    // before the subtraction.
    DrawSupplyBar(dc, x, 310 - static_cast<int>(f * 200), i == 1 || i == 2, f, green, background);
  }
  DrawZeroMarks(dc, navy, black);
  dc.TextOut(520, 100, Sprintf("%4.1f AH", batteryAH));
  // The charge text is drawn without blanks of its own, so its row is wiped here, before
  // DrawStates, in the page's background.
  dc.SetBkColour(background);
  dc.TextOut(430, 50, std::string(22, ' ').c_str());
  DrawStates(dc, Word(0));
}

// Shows the bits of word 0. The low byte holds supply, battery and charge states and the high byte
// the control settings, which the two modules lay out differently.
void FyPowerSupplyPage::DrawStates(PageCanvas& dc, std::uint16_t s) {
  const auto charge = [&](const char* text, Colour colour) {
    dc.SetBkColour(colour);
    dc.TextOut(430, 50, text);
  };
  const bool charging = Bit(s, 4) || Bit(s, 5) || Bit(s, 6);
  if (!fy40) {
    // Several charge bits may be set at once, so the order of the tests decides. Manual mode hides
    // the charge state, and bit 5 goes before bit 6: 0x0060 shows "Charging" here but "Boost
    // Charge" on an FY-40, where bit 6 goes first.
    if (Bit(s, 15))
      charge("Manual", red);
    else if (Bit(s, 5) || Bit(s, 6))
      charge(Bit(s, 5) ? "Charging" : "Boost Charge", red);
    else
      charge(Bit(s, 4) ? "Float Charge" : "No Battery", green);
    StateText(dc, 430, 90, kThirteenBlanks, Bit(s, 0) ? " AC" : " AC OFF ", Bit(s, 0) ? green : red);
  } else {
    if (charging)
      charge(Bit(s, 6) ? "Boost Charge" : Bit(s, 4) ? "Float Charge" : "Charging", red);
    else
      charge("No Charge", green);
    StateText(dc, 430, 90, kThirteenBlanks, Bit(s, 0) ? " ON  " : " OFF ", Bit(s, 0) ? green : red);
  }
  // Bits 1 and 2 are inverted, so a set bit reads NO. Both rows stay green whichever way they
  // read.
  StateText(dc, 430, 120, kThirteenBlanks, Bit(s, 1) ? " NO" : " YES", green);
  StateText(dc, 430, 150, kThirteenBlanks, Bit(s, 2) ? " NO" : " YES", green);
  StateText(dc, 430, 180, kThirteenBlanks, Bit(s, 7) ? " ERROR" : " OK", Bit(s, 7) ? red : green);
  if (!fy40) {
    const Colour mode = Bit(s, 15) ? red : green;
    StateText(dc, 430, 255, kFifteenBlanks, Bit(s, 15) ? "MANUAL" : " AUTO", mode);
    // Bits 8 to 12 are the trim that CmUp and CmDown step: a word of 0x8F01 shows 15, in red
    // because bit 15 makes it manual.
    StateText(dc, 430, 300, "         ", Sprintf(" %u ", static_cast<unsigned>(s >> 8 & 0x1F)).c_str(), mode);
    return;
  }
  const bool manual = Bit(s, 8);
  StateText(dc, 430, 250, kFifteenBlanks, manual ? "MANUAL" : " AUTO", manual ? red : green);
  // The off bits count only in manual mode. 0x0700 shows MANUAL with both outputs OFF, while
  // 0x0600 shows AUTO with both ON although bits 9 and 10 are set.
  const bool radioOff = manual && Bit(s, 9);
  StateText(dc, 430, 280, kFifteenBlanks, radioOff ? " OFF" : " ON ", radioOff ? red : green);
  const bool auxOff = manual && Bit(s, 10);
  StateText(dc, 430, 310, kFifteenBlanks, auxOff ? " OFF" : " ON ", auxOff ? red : green);
}

// ---- FY-4x/5x ----

FY41ModulePage::FY41ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                               Colour buttonFace)
    : PowerSupplyPage(poller, timer, args, 13, buttonFace) {
  SetCaption("Module Slot #" + std::to_string(args.slot) + " : FY-4x/5x Power Supply");
  SetResourceSize(339, 250);
  AddButton(kControlButton, "Control", 206, 148, 50, 14, true);
  AddButton(kRadioPowerButton, "Radio Pwr", 206, 167, 50, 14, true);
  AddButton(kAux24VButton, "Aux 24V", 206, 186, 50, 14, true);
  AddControl({1, Kind::kDefaultButton, "&Close", {282, 228, 332, 242}, true, true});
}

void FY41ModulePage::Command(int id) {
  if (id == kControlButton) CmControl();
  if (id == kRadioPowerButton) CmRadioPower();
  if (id == kAux24VButton) CmAux24V();
}

// Turns the given bits over as the FY-31 and FY-40 page does, but asks for write access under a
// caption of its own.
void FY41ModulePage::ChangeControl(std::uint8_t bits) {
  ChangeControlByte("FY-41 Power Control",
                    [bits](std::uint8_t byte) { return std::optional<std::uint8_t>(byte ^ bits); });
}

void FY41ModulePage::DrawStatic(PageCanvas& dc) const {
  dc.SetBkColour(buttonFace);
  dc.SetPen(navy, 3);
  struct Axis {
    // `middle` is the y of a tick between the ends, or 0 for none. The currents get theirs from
    // DrawZeroMarks and the temperature from DrawTemperatureScale, since its place depends on the
    // firmware.
    int x, middle;
    const char* label;
  };
  static constexpr Axis kAxes[] = {{83, 210, "VS"}, {143, 0, "IBat"}, {203, 0, "ISup"}, {263, 0, "Temp"}};
  for (const Axis& axis : kAxes) DrawAxis(dc, axis.x, axis.middle, axis.label);
  static constexpr PageLabel kScale[] = {{60, 100, "32"},   {60, 200, "16"},   {66, 300, "0"},    {115, 100, "4.0"},
                                     {115, 200, "0.0"}, {110, 300, "-4.0"}, {175, 100, "4.0"}, {175, 200, "0.0"},
                                     {170, 300, "-4.0"}};
  DrawLabels(dc, kScale);
  dc.SetPen(black);
  static constexpr PageLabel kLabels[] = {
      {50, 50, "Analog Inputs:"}, {310, 50, "Charge State:"}, {310, 90, "POWER"},      {310, 120, "AUX 24V"},
      {310, 150, "BATT LOW"},     {310, 180, "TEMP.SENSOR"},  {310, 210, "BATT CAPACITY"}, {310, 240, "BATT TYPE"},
      {70, 330, "Volts"},         {70, 380, "FW Ver: "},      {130, 330, "Amps"},      {190, 330, "Amps"},
      {250, 330, "Deg C"},        {250, 380, "Deg F"},
  };
  DrawLabels(dc, kLabels);
}

// Uses the pen that the caller has set. A `middle` of 0 fails the test for y above 0 and draws no
// tick.
void FY41ModulePage::DrawAxis(PageCanvas& dc, int x, int middle, const char* label) {
  dc.Line(x, 110, x, 310);
  for (const int y : {110, 310, middle})
    if (y > 0) dc.Line(x - 3, y, x + 1, y);
  dc.TextOut(x - 13, 80, label);
}

void FY41ModulePage::DrawFailure(PageCanvas& dc) { DrawValueBox(dc, 310, 360, 100, "Comms Failure", red, black); }

void FY41ModulePage::DrawAbsent(PageCanvas& dc) {
  KLOG_TRACE("Received data frame from FY4x/5x module");
  dc.SetBkColour(red);
  dc.TextOut(50, 200, "Module not in the slot.");
}

// The zero tick moves with the range. From -60 to 140 each degree is one unit high, so 0 stands at
// 310 - 60 = 250; from -20 to 80 each is two, which gives 310 - 40 = 270.
void FY41ModulePage::DrawTemperatureScale(PageCanvas& dc, bool newScale) const {
  dc.SetPen(navy, 3);
  const int tick = newScale ? 250 : 270;
  dc.Line(260, tick, 264, tick);
  dc.SetPen(black);
  if (newScale) {
    dc.TextOut(232, 100, "140");
    dc.TextOut(247, 240, "0");
    dc.TextOut(235, 300, "-60");
  } else {
    dc.TextOut(239, 100, "80");
    dc.TextOut(247, 260, "0");
    dc.TextOut(235, 300, "-20");
  }
}

void FY41ModulePage::DrawValues(PageCanvas& dc) {
  KLOG_TRACE("Received data frame from FY4x/5x module");
  const int firmware = Word(8) & 0xFF;
  // The previous version is taken before it is overwritten, because the temperature scale is drawn
  // only when the version differs from that of the poll before.
  const int old = previousFirmware;
  previousFirmware = firmware;
  // The low byte of word 8 is the version in tenths, so the new temperature scale applies from 3.9
  // to 12.7; versions below and above use the old one.
  const bool newScale = firmware >= 39 && firmware <= 127;
  const std::string version = std::to_string(firmware / 10) + "." + std::to_string(firmware % 10);
  KLOG_TRACE("Firmware Version = " << version);
  dc.TextOut(125, 380, version);
  const std::uint16_t s = Word(0);
  // Here the size comes with each poll, in tenths in the high byte of word 6: 72 is 7.2. The low
  // three bits of the same word give the battery type further down.
  batteryAH = (Word(6) >> 8) / 10.0;
  KLOG_TRACE("DigInValue = " << s);
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t raw = Word(i + 1);
    const int x = 60 * i;
    KLOG_TRACE("InValue[" << i << "] = " << raw);
    const double f = raw / 32736.0;
    const float value = i == 3 ? Fy41Temperature(raw, newScale) : FyChannelValue(i, f);
    if (i == 3) {
      if (old != firmware) DrawTemperatureScale(dc, newScale);
      dc.TextOut(250, 400, Sprintf("%.2f", value * 9 / 5 + 32));
    }
    dc.FillRect({70 + x, 350, 110 + x, 365}, buttonFace);
    dc.TextOut(70 + x, 350, Sprintf("%.2f", value));
    // The difference is cut to a whole number here, not the product, so a bar can end one unit
    // higher than on the FY-31 and FY-40 page: 50.5 gives 259 instead of 260.
    DrawSupplyBar(dc, x, static_cast<int>(310 - f * 200), i == 1 || i == 2, f, green, buttonFace);
  }
  DrawZeroMarks(dc, navy, black);
  const auto box = [&](int y, int width, const std::string& text, Colour colour, int x = 430) {
    DrawValueBox(dc, x, y, width, text, colour, black);
  };
  box(210, 70, Sprintf("%.1f AH", batteryAH), buttonFace);
  // Only type 2 is shown as NiCad; the other seven values read as lead acid.
  box(240, 70, (Word(6) & 0x07) == 2 ? "NiCad" : "Lead acid", buttonFace);
  if (Bit(s, 4) || Bit(s, 5) || Bit(s, 6))
    box(50, 85, Bit(s, 6) ? "Boost Charge" : Bit(s, 4) ? "Float Charge" : "Charging", red, 405);
  else
    box(50, 85, "No Charge", green, 405);
  box(90, 60, Bit(s, 0) ? "ON" : "OFF", Bit(s, 0) ? green : red);
  box(120, 60, Bit(s, 1) ? "NO" : "YES", green);
  box(150, 60, Bit(s, 2) ? "NO" : "YES", green);
  box(180, 60, Bit(s, 7) ? "ERROR" : "OK", Bit(s, 7) ? red : green);
  // As on the FY-40, the off bits 9 and 10 have an effect on the display only while bit 8 says
  // manual.
  const bool manual = Bit(s, 8);
  box(270, 60, manual ? "MANUAL" : "AUTO", manual ? red : green);
  box(300, 60, manual && Bit(s, 9) ? "OFF" : "ON", manual && Bit(s, 9) ? red : green);
  box(330, 60, manual && Bit(s, 10) ? "OFF" : "ON", manual && Bit(s, 10) ? red : green);
  // An empty box at the place and width that DrawFailure uses, so "Comms Failure" disappears with
  // the first good poll.
  box(360, 100, "", buttonFace, 310);
}

// ---- the old supply ----

PSUModulePage::PSUModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                             Colour buttonFace)
    : PowerSupplyPage(poller, timer, args, 6, buttonFace) {
  SetCaption(Sprintf("Module Slot # %d :%d Power Supply", args.slot, args.version));
  SetResourceSize(339, 245);
  if (args.version == 0)
    AddButton(kFanButton, "FAN", 350, 230, 65, 20, false);
  else
    AddButton(kChargerButton, "CHG", 350, 260, 65, 20, false);
  AddControl({1, Kind::kDefaultButton, "OK", {205, 215, 255, 229}, true, true});
}

void PSUModulePage::Command(int id) {
  // Only the button of the page's version exists.
  if (id == kFanButton && Version() == 0) CmFan();
  if (id == kChargerButton && Version() != 0) CmCharger();
}

// The same toggle as on the other pages: the bits passed in change and the rest of the last polled
// byte is sent back as it was.
void PSUModulePage::ChangeControl(std::uint8_t bits) {
  ChangeControlByte("User Security", [bits](std::uint8_t byte) { return std::optional<std::uint8_t>(byte ^ bits); });
}

void PSUModulePage::DrawStatic(PageCanvas& dc) const {
  DrawPercentAxes(dc, 50, 310, 300);
  static constexpr PageLabel kLabels[] = {
      {100, 50, "Analog Inputs:"}, {350, 50, "Digital In:"}, {350, 190, "Digital Out:"}, {350, 90, "POWER"},
      {350, 120, "AUX 24V"},       {350, 150, "BATT LOW"},   {70, 330, "Percent"},       {70, 380, "Volts"},
      {130, 380, "Amps"},          {190, 380, "Volts"},      {250, 380, "Deg C"},        {250, 330, "Deg F"},
      {70, 80, "VS"},              {130, 80, "IBat"},        {190, 80, "VBat"},          {250, 80, "Temp"},
  };
  DrawLabels(dc, kLabels);
  // This label takes the row where version 0 has its FAN button; the CHG button of version 1
  // stands lower, at y 260.
  if (Version() == 1) dc.TextOut(350, 230, "Temp>50 C");
}

void PSUModulePage::DrawFailure(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(310, 340, " Comms Failure ! ");
}

void PSUModulePage::DrawAbsent(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(290, 340, " WARNING: Module not in the slot ! ");
}

void PSUModulePage::DrawValues(PageCanvas& dc) {
  // Removes the failure or absence text of an earlier poll, which both start inside this area.
  dc.FillRect({290, 340, 520, 370}, white);
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t raw = Word(i + 1);
    const int x = 60 * i;
    float f = 0;
    // The temperature of version 1 is not a share of full scale, so no percentage is worked out
    // for it; `f` is set from the degrees further down.
    if (!(Version() == 1 && i == 3)) {
      const float percent = PercentOf(raw, 326.4);
      if (i < 3) {
        dc.TextOut(70 + x, 350, kElevenBlanks);
        dc.TextOut(70 + x, 350, Sprintf("%4.1f ", percent));
      }
      f = percent / 100;
    }
    float value = 0;
    switch (i) {
      case 0:
      // Reading 2 is the battery voltage on this page, not a current as on the FY pages, so it
      // shares the scale of the supply voltage.
      case 2: value = static_cast<float>(f * 32.27); break;
      // Half the current range of the FY pages, -2 to 2 A: a share of 0.75 is 1 A.
      case 1: value = (f * 8 - 4) * 0.5f; break;
      default:
        if (Version() == 1) {
          // The raw value counts 1/256 degrees: 6400 is 25 C. The bar then shows degrees out of
          // 100, here a quarter of its height.
          value = static_cast<float>(raw * 0.00390625);
          f = value / 100;
        } else {
          // Raws below 16128 are held at -25, the value the line starts from, so there is no jump
          // at the join; 24384, halfway up the line, is 101. The bar still follows the raw share
          // set above, not the degrees.
          value = raw < 16128 ? -25.0f : static_cast<float>((raw - 16128) / 16512.0f * 252 - 25);
        }
        dc.TextOut(250, 350, kElevenBlanks);
        // Fahrenheit takes the place at y 350 where the other three readings show their
        // percentage.
        dc.TextOut(250, 350, Sprintf("%4.2f ", value * 9 / 5 + 32));
    }
    dc.TextOut(70 + x, 400, kElevenBlanks);
    dc.TextOut(70 + x, 400, Sprintf("%4.2f ", value));
    const int top = 310 - static_cast<int>(f * 200);
    dc.Rectangle({70 + x, std::min(top, 310), 100 + x, std::max(top, 310)});
    // Clears the column above the bar, so that a bar lower than the last one leaves nothing
    // standing.
    dc.FillRect({70 + x, 110, 100 + x, top}, white);
  }
  const std::uint16_t s = Word(0);
  // Bit 3 clear means a solar supply. It changes the wording of the power and charger rows, not
  // which bits they look at.
  const bool solar = !Bit(s, 3);
  if (Bit(s, 0))
    StateText(dc, 440, 90, kThirteenBlanks, solar ? " SOLAR" : " AC", green);
  else if (!solar)
    StateText(dc, 440, 90, kThirteenBlanks, " OFF", red);  // solar: the row keeps what it showed
  // Bits 1 and 2 are inverted as on the FY pages: set reads NO.
  StateText(dc, 440, 120, kThirteenBlanks, Bit(s, 1) ? " NO" : " YES", green);
  StateText(dc, 440, 150, kThirteenBlanks, Bit(s, 2) ? " NO" : " YES", green);
  StateText(dc, 440, 255, kThirteenBlanks, Bit(s, 8) ? " ON" : " OFF", Bit(s, 8) ? red : green);
  // Bit 9 set is the resting state, OFF for solar and FLOAT otherwise, in green; clear is CHG or
  // BOOST in red.
  if (Bit(s, 9))
    StateText(dc, 440, 285, kThirteenBlanks, solar ? " OFF" : " FLOAT", green);
  else
    StateText(dc, 440, 285, kThirteenBlanks, solar ? " CHG" : " BOOST", red);
}

}  // namespace Korvane32
