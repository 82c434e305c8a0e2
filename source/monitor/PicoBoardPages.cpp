/*
 * Draws the live pages of the Pico RTU boards and sends the outputs the user changes. The
 * constructors lay out the buttons; the drawing methods decode the polled words into bars, texts
 * and state boxes. A button id passes through Command to ToggleOutput as a bit number; there write
 * access is checked, the current word is fetched, one bit is flipped and the word is sent. YRTU
 * keeps its outputs in word 0, while the 24-word boards share a control word, so button ids,
 * control bits and drawn states must stay in step.
 */
#include "monitor/PicoBoardPages.h"

#include "monitor/DigitalModulePages.h"
#include "monitor/PageValues.h"

namespace Korvane32 {

namespace {

using Kind = PageControl::Kind;

// Runs of blanks are drawn first to wipe the old text, since a shorter new one would leave its
// tail behind.
constexpr const char* kTenBlanks = "          ";
constexpr const char* kElevenBlanks = "           ";
constexpr const char* kFifteenBlanks = "               ";
constexpr const char* kSixteenBlanks = "                ";
constexpr const char* kDigitalCaption = "Send Digital Command";
constexpr const char* kNegativeAcknowledge = "Negative acknowledge from RTU.";

bool Bit(std::uint16_t word, int bit) { return (word >> bit & 1) != 0; }

// A column of the analogue bar graph at x, drawn from its percent.
void DrawColumnBar(PageCanvas& dc, int x, float percent, Colour background) {
  // 75 % gives a height of 150: the bar takes y 150 to 300, and the background is painted from y
  // 100 to 150 to wipe a taller bar from an earlier drawing.
  const int v = BarHeight(percent);
  dc.Rectangle({x, 300 - v, x + 30, 300});
  dc.FillRect({x, 100, x + 30, 300 - v}, background);
}

// The value of an analogue column in the line at y 332, its raw word in
// the line at y 382, and its bar.
void DrawTextColumn(PageCanvas& dc, const ModulePage& page, int x, std::uint16_t word, double divisor,
                    const std::function<std::string(float)>& shown) {
  dc.TextOut(x, 332, kTenBlanks);
  // A channel in fault keeps 0 here, so its bar is empty while its raw word is still shown.
  float p = 0;
  if (InFault(word)) {
    dc.SetTextColour(page.red);
    dc.TextOut(x, 332, "FAULT");
    // Without this the raw word below and the columns after it would be red too.
    dc.SetTextColour(page.black);
  } else {
    p = PercentOf(word, divisor);
    dc.TextOut(x, 332, shown(p));
  }
  dc.TextOut(x, 382, kTenBlanks);
  dc.TextOut(x, 382, Sprintf("%0x", word));
  DrawColumnBar(dc, x, p, page.white);
}

// Fifteen blanks and " Enabled" on red or " Disabled" on green.
void DrawEnabled(PageCanvas& dc, const ModulePage& page, int x, int y, bool enabled) {
  // The blanks take this colour and so form the coloured box. It stays set on return, so a caller
  // must set its own background before drawing plain text.
  dc.SetBkColour(enabled ? page.red : page.green);
  dc.TextOut(x, y, kFifteenBlanks);
  dc.TextOut(x, y, enabled ? " Enabled" : " Disabled");
}

}  // namespace

std::string PicoPortDetected(std::uint16_t code, bool y5) {
  switch (code) {
    case 0: return "none";
    case 1: return "UART detected";
    case 2: return "PSTN Modem";
    case 3: return "Line Modem";
    case 4: return "Ethernet";
    case 5: return y5 ? "none" : "Image Capture";
    case 6: return y5 ? "none" : "Video (running)";
    // Codes past 6 give an empty text, so the page shows nothing for them.
    default: return "";
  }
}

// Channels 5 to 7 have a linear scale with an offset; the others stay in percent. Channel 5 at 50
// % is 1066.2 - 1062.7 = 3.5 mA, channel 6 at 48 % is (0.48 - 0.23) * 100 = 25 degrees, and
// channel 7 at 50 % is 8.71 + 0.58 = 9.29 V.
float YrtuChannelValue(int channel, float percent) {
  switch (channel) {
    case 5: return static_cast<float>(percent * 2132.4 / 100 - 1062.7);  // battery current, mA
    case 6: return static_cast<float>((percent / 100.0 - 0.23) * 100);  // ambient temperature
    case 7: return static_cast<float>(percent * 17.425 / 100 + 0.58);  // supply volts
    default: return percent;
  }
}

// ---- YRTU ----

YRTUModulePage::YRTUModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                               Colour buttonFace)
    : ModulePage(poller, timer, args, 8, buttonFace) {
  SetCaption(Sprintf("Module Slot # %d : OLM Pico-RTU", args.slot));
  SetResourceSize(380, 280);
  for (int n = 1; n <= 4; ++n)
    AddButton(kFirstOutputButton + n - 1, Sprintf("Ch.%02d", n), 540, 45 + 40 * (n - 1), 50, 23, false);
  // Id 105 must follow the four channel ids without a gap, because Command turns the offset from
  // the first id into the output number; this one is bit 12 of word 0.
  AddButton(kFirstOutputButton + 4, "Ext Pwr", 535, 205, 60, 23, false);
  AddControl({1, Kind::kDefaultButton, "OK", {323, 259, 373, 273}, true, true});
}

void YRTUModulePage::Command(int id) {
  if (id >= kFirstOutputButton && id < kFirstOutputButton + 5) ToggleOutput(id - kFirstOutputButton);
}

void YRTUModulePage::ToggleOutput(int bit) {
  if (!CheckWriteAccess()) return;
  // All the outputs go out in one word, so the states of the others must be known before one is
  // flipped. With no word to start from, nothing is sent.
  const auto word = WordForWrite(0);
  if (!word) return;
  // The output byte in the high half: the five outputs and, unchanged, bits 13 to 15.
  const auto value = static_cast<std::uint16_t>((*word ^ 1u << (8 + bit)) & 0xFF00);
  // With word 0 at 0x0503, output 1 flips 0x0200 to give 0x0703, and the mask leaves 0x0700: the
  // input states in the low byte are not sent. Slot 1 uses the base register itself.
  const Outcome outcome =
      SendRegister(static_cast<std::uint16_t>(kOutputRegisterBase + Slot() - 1), value, kAcceptNak);
  ReportOutcome(outcome, kDigitalCaption, kNegativeAcknowledge);
}

void YRTUModulePage::DrawStatic(PageCanvas& dc) const {
  DrawPercentAndHexAxes(dc, 50, 410);
  static constexpr PageLabel kLabels[] = {
      {270, 310, "mA"},      {320, 310, "deg.C"},    {370, 310, "Volts"},   {70, 30, "Analog"},
      {70, 50, "Inputs"},    {260, 30, "Battery"},   {260, 50, "Current"},  {320, 30, "Amb."},
      {320, 50, "Temp."},    {370, 30, "Supply"},    {370, 50, "Voltage"},  {440, 390, "Wake"},
      {440, 30, "Digital"},  {440, 50, "Inputs"},    {540, 30, "Digital"},  {540, 50, "Outputs"},
  };
  DrawLabels(dc, kLabels);
  for (int n = 1; n <= 7; ++n) dc.TextOut(70 + 50 * (n - 1), 80, Sprintf("Ch.%d", n));
  for (int n = 1; n <= 8; ++n) dc.TextOut(440, 70 + 40 * (n - 1), Sprintf("Ch.%d", n));
}

void YRTUModulePage::DrawFailure(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(70, 450, " Comms failure ! ");
}

void YRTUModulePage::DrawAbsent(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(70, 450, " WARNING: Module not in the slot ");
}

void YRTUModulePage::DrawValues(PageCanvas& dc) {
  // The failure and absence messages start at this spot, so drawing values clears it first.
  dc.FillRect({70, 450, 200, 470}, white);
  // Word c holds channel c. The divisor puts 100 % at 32768, so 0x4000 (16384) reads as 50 %.
  for (int c = 1; c <= 7; ++c)
    DrawTextColumn(dc, *this, 70 + 50 * (c - 1), Word(c), 327.68,
                   [c](float p) { return Sprintf("%4.1f", YrtuChannelValue(c, p)); });
  const std::uint16_t states = Word(0);
  for (int b = 0; b < 8; ++b) DrawOnOff(dc, *this, 480, 70 + 40 * b, Bit(states, b));
  // Bit 15 is drawn beside the Wake label, apart from the eight input channels. Bits 8 to 12 are
  // the same five that ToggleOutput flips.
  DrawOnOff(dc, *this, 480, 390, Bit(states, 15));
  for (int b = 8; b <= 12; ++b) DrawOnOff(dc, *this, 600, 70 + 40 * (b - 8), Bit(states, b));
}

// ---- the 24-word boards ----

PicoControlWordPage::PicoControlWordPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                         Colour buttonFace, const char* negativeText)
    : ModulePage(poller, timer, args, 24, buttonFace), negativeText(negativeText) {}

// Flips one bit and sends the rest of the control word back as read, with no mask, so directions
// and switches held in the other bits are kept. For slot 3, word 16 is the first word of slot 4's
// block, hence the base register plus 3 with no 1 taken off.
void PicoControlWordPage::ToggleOutput(int bit) {
  if (!CheckWriteAccess()) return;
  const auto word = WordForWrite(kControlWord);
  if (!word) return;
  // The control word is the first of the next slot's block: its output register.
  const Outcome outcome = SendRegister(static_cast<std::uint16_t>(kOutputRegisterBase + Slot()),
                                       static_cast<std::uint16_t>(*word ^ 1u << bit), kAcceptNak);
  ReportOutcome(outcome, kDigitalCaption, negativeText);
}

void PicoControlWordPage::DrawFailure(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(70, 450, " Comms failure ! ");
}

void PicoControlWordPage::DrawAbsent(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(70, 450, " WARNING: Module not in the slot ! ");
}

namespace {

// The digital columns, buttons in dialog units, drawings in pixels: each
// input's button, then its state; the outputs' buttons before their
// states; the power and port switches beside their Enabled states, below
// the outputs. None covers what is drawn beside it.
constexpr int kInputButtonX = 311;
constexpr int kInputStateX = 520;
constexpr int kOutputButtonX = 381;
constexpr int kSwitchButtonX = 380;

// Any sub-type other than 2 and 3 gets the Y4 layout.
PicoBoardPage::Board BoardOf(std::uint8_t subType) {
  if (subType == 2) return PicoBoardPage::Board::kY2;
  if (subType == 3) return PicoBoardPage::Board::kY3;
  return PicoBoardPage::Board::kY4;
}

// Works from the sub-type and not from the page's board member, because the base class constructor
// needs the text before that member is set.
const char* PicoNegativeText(std::uint8_t subType) {
  return BoardOf(subType) == PicoBoardPage::Board::kY4 ? "Negative acknowledge from RTU !"
                                                       : "Negative acknowledgement from RTU.";
}

}  // namespace

PicoBoardPage::PicoBoardPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                             Colour buttonFace)
    : PicoControlWordPage(poller, timer, args, buttonFace, PicoNegativeText(args.version)),
      board(BoardOf(args.version)) {
  SetResourceSize(450, 280);
  // A button id is 101 plus its control bit: 101 to 106 flip output bits 0 to 5, 107 to 110
  // direction bits 6 to 9, and 111 to 114 switch bits 10 to 13. The Y3 has only some of these, and
  // uses 105 and 106 for its analogue outputs instead.
  if (board == Board::kY3) {
    SetCaption(Sprintf("Module Slot # %d : TJ-31 RTU", args.slot));
    AddButton(101, "Ch.01", kInputButtonX, 28, 30, 12, true);
    AddButton(102, "Ch.02", kInputButtonX, 47, 30, 12, true);
    AddButton(111, "Ext +12V Pwr", kSwitchButtonX, 140, 58, 12, true);
    AddButton(113, "Port 3", kSwitchButtonX, 178, 58, 12, true);
    AddButton(kAnalogOutput1Button, "Ch.1", 180, 34, 25, 12, true);
    AddButton(kAnalogOutput2Button, "Ch.2", 210, 34, 25, 12, true);
  } else {
    SetCaption(Sprintf(board == Board::kY2 ? "Module Slot # %d : ZN-31/32/33 RTU" : "Module Slot # %d : Pico-34",
                       args.slot));
    // Steps of 18 or 19 dialog units, to keep the buttons level with states drawn 30 pixels apart.
    static constexpr int kRows[] = {28, 47, 66, 84, 103, 122};
    for (int n = 0; n < 6; ++n)
      AddButton(101 + n, Sprintf("Ch.%02d", n + 1), kInputButtonX, kRows[n], 30, 12, true);
    static const char* const kDirections[] = {"A", "B", "C", "D"};
    for (int n = 0; n < 4; ++n) AddButton(107 + n, kDirections[n], kOutputButtonX, kRows[n], 30, 12, true);
    static const char* const kSwitches[] = {"Ext +12V Pwr", "I/O Pwr", "Port 3", "Port 4"};
    for (int n = 0; n < 4; ++n) AddButton(111 + n, kSwitches[n], kSwitchButtonX, 140 + 19 * n, 58, 12, true);
  }
  AddControl({1, Kind::kDefaultButton, "OK", {160, 250, 210, 264}, true, true});
}

int PicoBoardPage::InputButtons() const { return board == Board::kY3 ? 2 : 6; }

void PicoBoardPage::Command(int id) {
  // These two ids must be caught before the range test below, which would otherwise flip control
  // bits 4 and 5.
  if (board == Board::kY3 && id == kAnalogOutput1Button) return CmAnalogOutput1();
  if (board == Board::kY3 && id == kAnalogOutput2Button) return CmAnalogOutput2();
  // The lookup drops ids in the range for which this board has no button, such as 107 on a Y3.
  if (id >= 101 && id <= 114 && FindControl(id)) ToggleOutput(id - 101);
}

// Channel is 0 or 1. Slot 2 with channel 1 writes register 16 + 6 + 1 = 23, which is word 7 of
// that slot's 16-word block. Without a value from the dialog nothing is sent.
void PicoBoardPage::AnalogOutput(int channel) {
  const auto value = AskPercentOutput(channel == 0 ? "Analog Output, ch.1" : "Analog Output, ch.2");
  if (!value || !CheckWriteAccess()) return;
  // Words 6 and 7 of the slot's own block, which the poll reads back; the
  // outcome is not reported.
  SendRegister(static_cast<std::uint16_t>((Slot() - 1) * 16 + 6 + channel), *value, 0);
}

void PicoBoardPage::DrawStatic(PageCanvas& dc) const {
  DrawPercentAndHexAxes(dc, 50, 460);
  const bool y3 = board == Board::kY3;
  if (!y3) {
    dc.TextOut(320, 310, "deg.C");
    dc.TextOut(370, 310, "Volts");
  }
  if (board == Board::kY4) dc.TextOut(270, 310, "mA");
  dc.TextOut(420, 310, "dB");
  // With the test in the loop, the Y3 labels columns 1 to 4, the Y2 all eight but the fifth, which
  // DrawValues also leaves out, and the Y4 all eight.
  const int labelledChannels = y3 ? 5 : 8;
  for (int n = 1; n <= labelledChannels; ++n)
    // The TJ-31's first analogue output button labels its fifth column.
    if (n != 5 || board == Board::kY4) dc.TextOut(70 + 50 * (n - 1), 80, Sprintf("Ch.%d", n));
  dc.TextOut(70, 30, "Analog");
  dc.TextOut(70, 50, "Inputs");
  if (y3) {
    dc.TextOut(320, 30, "Analog");
    dc.TextOut(320, 50, "Outputs");
    dc.TextOut(270, 50, "Vref");
  } else {
    dc.TextOut(320, 30, "Amb.");
    dc.TextOut(320, 50, "Temp.");
    dc.TextOut(370, 50, "Vsupp");
    if (board == Board::kY4) dc.TextOut(270, 50, "Ibat");
  }
  dc.TextOut(420, 30, "Radio");
  dc.TextOut(420, 50, "RSSI");
  // The inputs with a button are labelled by it.
  for (int n = InputButtons() + 1; n <= (y3 ? 2 : 8); ++n) dc.TextOut(470, 70 + 30 * (n - 1), Sprintf("Ch.%d", n));
  dc.TextOut(470, 410, "DI1 Pulse Count:");
  dc.TextOut(470, 440, "DI2 Pulse Count:");
  dc.TextOut(500, 30, "Digital");
  dc.TextOut(500, 50, "Inputs");
  dc.TextOut(600, 30, "Digital");
  dc.TextOut(600, 50, "Outputs");
  // The Y3 draws neither the direction states nor the port 4 detection, so it needs no labels for
  // them.
  if (y3) return;
  dc.TextOut(700, 30, "Digital");
  dc.TextOut(700, 50, "Controls");
  dc.TextOut(570, 370, "Port 4 detect:");
}

void PicoBoardPage::DrawValues(PageCanvas& dc) {
  dc.FillRect({70, 450, 200, 470}, white);
  const bool y2 = board == Board::kY2;
  const bool y3 = board == Board::kY3;
  for (int i = 0; i < 8; ++i) {
    if (i == 4 && y2) continue;  // the Y2 shows no fifth channel
    const char* format = (i == 6 || (y2 && i < 4)) ? "%4.2f" : "%4.1f";
    // Turns the percentage into the column's unit; columns without a rule stay in percent. On a
    // Y4, the fifth column at 75 % is 3000 - 2000 = 1000 mA. On Y2 and Y4, the sixth at 48 % is 25
    // degrees and the seventh at 48 % is 12 V; on a Y3 those two are the analogue outputs and stay
    // in percent. The eighth at 25 % is -75 * 1.2 = -90 dB.
    const std::function<std::string(float)> shown = [=](float p) {
      float value = p;
      if (i == 4) value = static_cast<float>(p * 4000 / 100 - 2000);
      if (i == 5 && !y3) value = static_cast<float>((p / 100.0 - 0.23) * 100);
      if (i == 6 && !y3) value = static_cast<float>(p * 25 / 100.0);
      if (i == 7) value = static_cast<float>((p - 100) * 1.2);
      return Sprintf(format, value);
    };
    // The first seven columns are words 1 to 7, but the eighth is word 17, just after the control
    // word. The divisor puts 100 % at 32760.
    DrawTextColumn(dc, *this, 70 + 50 * i, Word(i == 7 ? 17 : i + 1), 327.6, shown);
  }
  DrawControls(dc);
}

void PicoBoardPage::DrawControls(PageCanvas& dc) {
  const bool y3 = board == Board::kY3;
  const std::uint16_t states = Word(0);
  const std::uint16_t control = Word(kControlWord);
  for (int b = 0; b < (y3 ? 2 : 8); ++b) DrawOnOff(dc, *this, kInputStateX, 70 + 30 * b, Bit(states, b));
  // The port switches flip control bits 12 and 13, but their state is read from bits 8 and 9 of
  // word 0, so a toggle shows here only once the board reports it.
  DrawEnabled(dc, *this, 670, 310, Bit(states, 8));
  if (!y3) DrawEnabled(dc, *this, 670, 340, Bit(states, 9));
  for (int b = 0; b < (y3 ? 2 : 6); ++b) DrawOnOff(dc, *this, 620, 70 + 30 * b, Bit(control, b));
  if (!y3) {
    // Bits 6 to 9 hold the directions of the four channels A to D: set for output, clear for
    // input.
    for (int b = 6; b <= 9; ++b) {
      const bool output = Bit(control, b);
      dc.SetBkColour(output ? red : green);
      dc.TextOut(730, 70 + 30 * (b - 6), kElevenBlanks);
      dc.TextOut(730, 70 + 30 * (b - 6), output ? " Output" : " Input");
    }
  }
  DrawEnabled(dc, *this, 670, 250, Bit(control, 10));
  if (!y3) DrawEnabled(dc, *this, 670, 280, !Bit(control, 11));  // set means disabled
  // The boxes above leave red or green as the background, which the plain texts below would
  // otherwise take.
  dc.SetBkColour(white);
  if (!y3) {
    dc.TextOut(690, 370, kSixteenBlanks);
    dc.TextOut(690, 370, PicoPortDetected(Word(23), false));
  }
  // The counts are 16-bit words, so one can fall from 65535 to 0; the blanks remove the old
  // digits.
  dc.TextOut(600, 410, kSixteenBlanks);
  dc.TextOut(600, 410, Sprintf("%u", static_cast<unsigned>(Word(19))));
  dc.TextOut(600, 440, kSixteenBlanks);
  dc.TextOut(600, 440, Sprintf("%u", static_cast<unsigned>(Word(20))));
}

// ---- Y5 ----

Y5RTUModulePage::Y5RTUModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                 Colour buttonFace)
    : PicoControlWordPage(poller, timer, args, buttonFace, kNegativeAcknowledge) {
  SetCaption(Sprintf("Module Slot # %d : ZN-32/33 RTU", args.slot));
  SetResourceSize(507, 290);
  // The ids follow the same rule as on the other 24-word boards, 101 plus the control bit. Here
  // 103 to 106 are outputs 3 to 6, and 107 to 110 switch the direction of the channels they share
  // with inputs 5 to 8.
  AddButton(101, "Ch.1", 420, 27, 30, 12, true);
  AddButton(102, "Ch.2", 420, 46, 30, 12, true);
  static constexpr int kRows[] = {110, 129, 148, 166};
  for (int n = 0; n < 4; ++n) AddButton(103 + n, Sprintf("Ch.%d", n + 3), 420, kRows[n], 30, 12, true);
  for (int n = 0; n < 4; ++n) AddButton(107 + n, "DI/DO", 383, kRows[n], 30, 12, true);
  // The switches are placed out of id order, 113 above 112, to match the states DrawValues puts
  // beside them: control bits 10, 12, 11 and 13 from top to bottom.
  AddButton(111, "VDC1 Out", 380, 186, 58, 12, true);
  AddButton(113, "  +24V  ", 380, 203, 58, 12, true);
  AddButton(112, "I/O && 5V Out", 380, 220, 58, 12, true);
  AddButton(114, "Ports 3 && 4", 380, 236, 58, 12, true);
  AddControl({416, Kind::kText, "DI Chs 5-8 can be used as DO Chs 3-6", {331, 98, 467, 106}, true, true});
  // The text starts empty because DrawValues writes the output's present percentage on the button.
  AddButton(kAnalogOutputButton, "", 410, 304, 50, 23, false);
  AddControl({1, Kind::kDefaultButton, "OK", {210, 264, 260, 278}, true, true});
}

void Y5RTUModulePage::Command(int id) {
  // Id 115 lies just outside the range tested next, so it does not flip a control bit as well.
  if (id == kAnalogOutputButton) CmAnalogOutput();
  if (id >= 101 && id <= 114) ToggleOutput(id - 101);
}

void Y5RTUModulePage::CmAnalogOutput() {
  if (AskAnalogOutput()) SendAnalogOutput();
}

bool Y5RTUModulePage::AskAnalogOutput() {
  const auto value = AskPercentOutput("Analog Output");
  // Without an answer the earlier value is kept, and CmAnalogOutput then sends nothing.
  // SendAnalogOutput called on its own sends whatever is stored, 0 at first.
  if (value) analogOutput = *value;
  return value.has_value();
}

void Y5RTUModulePage::SendAnalogOutput() {
  if (!CheckWriteAccess()) return;
  constexpr std::uint16_t kAnalogOutputRegister = 0x0043;  // the same for every slot
  ReportOutcome(SendRegister(kAnalogOutputRegister, analogOutput, kAcceptNak), "Send Analog Command",
                kNegativeAcknowledge);
}

void Y5RTUModulePage::DrawStatic(PageCanvas& dc) const {
  dc.SetBkColour(buttonFace);
  DrawPercentAndHexAxes(dc, 50, 460);
  static constexpr PageLabel kLabels[] = {
      {320, 310, "deg.C"},  {370, 310, "Volts"},   {420, 310, "  %  "},  {70, 30, "Analog"},
      {70, 50, "Inputs"},   {320, 30, "Amb."},     {320, 50, "Temp."},   {370, 50, "Vsupp"},
      {420, 30, "Analog"},  {420, 50, "Output"},   {500, 30, "Digital"}, {500, 50, "Inputs"},
      {565, 30, "Pulse"},   {565, 50, "Count"},    {630, 30, "Digital"}, {630, 50, "Outputs"},
      {570, 435, "Port 3:"}, {570, 455, "Port 4:"},
  };
  DrawLabels(dc, kLabels);
  for (int n = 1; n <= 4; ++n) {
    dc.TextOut(70 + 50 * (n - 1), 80, Sprintf("Ch.%d", n));
    dc.TextOut(470, 70 + 30 * (n - 1), Sprintf("Ch.%d", n));
    // Inputs 5 to 8 form a second group from y 208, level with outputs 3 to 6, which share their
    // channels.
    dc.TextOut(470, 208 + 30 * (n - 1), Sprintf("Ch.%d", n + 4));
  }
}

void Y5RTUModulePage::DrawValues(PageCanvas& dc) {
  dc.FillRect({70, 450, 200, 470}, buttonFace);
  const BarGraph graph{70, 100, 300, 30, 50, 2, buttonFace};
  for (int i = 0; i <= 6; ++i) {
    // Word 5 has no column here. The gap is kept so that the next two columns stay at x 320 and
    // 370, under their labels.
    if (i == 4) continue;
    const std::uint16_t w = Word(i + 1);
    const int x = 70 + 50 * i;
    float p = 0;
    if (InFault(w)) {
      DrawValueBox(dc, x - 4, 332, 45, "FAULT", buttonFace, red);
    } else {
      p = PercentOf(w, 327.67);
      // An empty box wipes the old value; the new text is then written over it, 4 pixels in from
      // its left edge.
      DrawValueBox(dc, x - 4, 332, 45, "", buttonFace, black);
      std::string shown = Sprintf("%4.2f", p);
      // A raw word of 16380 gives 16380 / 20475 = 0.8, less 0.6, so 20.0 degrees.
      if (i == 5) shown = Sprintf("%4.1f", static_cast<float>((w / 20475.0 - 0.6) * 100));  // from the raw word
      // 60 % gives 60 * 20.15 / 100 = 12.09 V.
      if (i == 6) shown = Sprintf("%4.2f", static_cast<float>(p * 20.15 / 100));
      dc.SetBkColour(buttonFace);
      dc.TextOut(x, 332, shown);
    }
    DrawValueBox(dc, x, 382, 45, Sprintf("%04X", w), buttonFace, black);
    DrawBar(graph, dc, i, p);
  }
  // Word 8 is the analogue output. Its percentage goes on the button that changes it, so the box
  // at y 355 holds only FAULT or nothing.
  const std::uint16_t output = Word(8);
  float p = 0;
  if (InFault(output)) {
    DrawValueBox(dc, 416, 355, 45, "FAULT", buttonFace, red);
    SetControlText(kAnalogOutputButton, "0.0");
  } else {
    p = PercentOf(output, 327.67);
    DrawValueBox(dc, 416, 355, 45, "", buttonFace, black);
    SetControlText(kAnalogOutputButton, Sprintf("%4.1f", p));
  }
  DrawValueBox(dc, 420, 382, 45, Sprintf("%04X", output), buttonFace, black);
  DrawBar(graph, dc, 7, p);

  const auto onOff = [&](int x, int y, bool on) { DrawValueBox(dc, x, y, 40, on ? "ON" : "OFF", on ? red : green, black); };
  const auto enabled = [&](int y, bool on) {
    DrawValueBox(dc, 670, y, 65, on ? "Enabled" : "Disabled", on ? red : green, black);
  };
  const std::uint16_t inputs = Word(0);
  const std::uint16_t control = Word(kControlWord);
  // Bits 0 to 3 start at y 70 and bits 4 to 7 at y 208, so bit 5 lands at 208 + 30 = 238.
  for (int b = 0; b < 8; ++b) onOff(510, b < 4 ? 70 + 30 * b : 208 + 30 * (b - 4), Bit(inputs, b));
  enabled(356, Bit(control, 12));
  enabled(410, !Bit(control, 13));  // set means disabled
  for (int b = 0; b < 6; ++b) onOff(700, b < 2 ? 70 + 30 * b : 208 + 30 * (b - 2), Bit(control, b));
  // Must run after the two ON/OFF loops, since it paints over one of the boxes they drew. For
  // control bit 7 the row is y 238: when set, DO covers input 6 at x 510; when clear, DI covers
  // output 4 at x 700.
  for (int k = 0; k < 4; ++k) {
    // Each shared channel is an input or an output; the other box says which.
    if (Bit(control, 6 + k))
      DrawValueBox(dc, 510, 208 + 30 * k, 40, "DO", buttonFace, black);
    else
      DrawValueBox(dc, 700, 208 + 30 * k, 40, "DI", buttonFace, black);
  }
  enabled(329, Bit(control, 10));
  enabled(384, !Bit(control, 11));
  // Words 22 and 23 are what ports 3 and 4 detect; on this board codes 5 and 6 both read as none.
  DrawValueBox(dc, 640, 435, 100, PicoPortDetected(Word(22), true), buttonFace, black);
  DrawValueBox(dc, 640, 455, 100, PicoPortDetected(Word(23), true), buttonFace, black);
  DrawValueBox(dc, 565, 70, 45, Sprintf("%u", static_cast<unsigned>(Word(19))), buttonFace, black);
  DrawValueBox(dc, 565, 100, 45, Sprintf("%u", static_cast<unsigned>(Word(20))), buttonFace, black);
}

}  // namespace Korvane32
