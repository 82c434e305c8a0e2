/*
 * Shows two kinds of CPU board page. VkPortsPage replaces the poll with its own and puts the card
 * names straight into two edit controls, so its drawing methods stay empty. RwModulePage leaves
 * polling to the base page and paints the polled words: four measurements, converted by RwChannel
 * into text and bar values, and four status bits from word 0.
 */
#include "monitor/CpuBoardPages.h"

#include "monitor/PageValues.h"
#include "monitor/RequestPolls.h"

namespace Korvane32 {

namespace {

using Kind = PageControl::Kind;

constexpr int kVk42Type = 46;

}  // namespace

// Codes outside 1 to 6, zero included, read as "none".
std::string VkPortCardName(std::uint16_t word) {
  switch (word) {
    case 1: return "UART detected";
    case 2: return "PSTN Modem";
    case 3: return "Line Modem / Radio";
    case 4: return "Ethernet";
    case 5: return "Image Capture";
    case 6: return "Video (running)";
    default: return "none";
  }
}

VkPortsPage::VkPortsPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace)
    : ModulePage(poller, timer, args, 2, buttonFace) {
  // Any type other than 46 gets the VK-40/41/51 caption.
  SetCaption(Sprintf(args.type == kVk42Type ? "VK-42 in Slot # %d" : "VK-40/41/51 in Slot # %d", args.slot));
  SetResourceSize(209, 118);
  AddControl({403, Kind::kGroupBox, " Comm Ports ", {7, 6, 202, 90}, true, true});
  AddControl({-1, Kind::kText, "Port 1:", {16, 24, 50, 32}, true, true});
  AddControl({-1, Kind::kText, "UART (RS232)", {56, 24, 190, 32}, true, true});
  AddControl({-1, Kind::kText, "Port 2:", {16, 45, 50, 53}, true, true});
  AddControl({kPort2Edit, Kind::kEdit, "", {56, 43, 190, 55}, true, true});
  AddControl({-1, Kind::kText, "Port 3:", {16, 66, 50, 74}, true, true});
  AddControl({kPort3Edit, Kind::kEdit, "", {56, 64, 190, 76}, true, true});
  AddControl({1, Kind::kDefaultButton, "OK", {80, 98, 130, 112}, true, true});
}

PollJob VkPortsPage::StartPoll() {
  return SlotWordsPoll(comms, Slot(), 2, kReplySize, [this](bool answered, const std::uint8_t* reply) {
    // The cards are named whatever the module-present byte says.
    if (!answered) return;
    // The words arrive high byte first: bytes 10 and 11 describe port 2, bytes 12 and 13 port 3.
    // Bytes 0 and 4 make code 4, "Ethernet".
    SetControlText(kPort2Edit, VkPortCardName(static_cast<std::uint16_t>(reply[10] << 8 | reply[11])));
    SetControlText(kPort3Edit, VkPortCardName(static_cast<std::uint16_t>(reply[12] << 8 | reply[13])));
  });
}

// Scales one raw word three ways; the bar fraction f is the percentage over 100. At f = 0.5, VSup
// is about 16.1 V, IBat 0 A, ISup 1 A and the temperature 0.5 * 100 - 20 = 30 degrees C, or 86
// degrees F.
RwChannelValues RwChannel(int channel, std::uint16_t raw) {
  const float v = PercentOf(raw, 326.4);
  const float f = v / 100;
  switch (channel) {
    case 0: return {v, static_cast<float>(f * 32.27), f};
    // The battery current runs from -1 to +1, so its bar stands at half height when no current
    // flows.
    case 1: return {v, f * 2 - 1, f};
    case 2: {
      const float celsius = f * 100 - 20;
      return {celsius * 9 / 5 + 32, celsius, f};
    }
    default: return {v, f * 2, f};
  }
}

RwModulePage::RwModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                           Colour buttonFace)
    : ModulePage(poller, timer, args, 6, buttonFace) {
  SetCaption(Sprintf("Module Slot # %d : RW-31", args.slot));
  SetResourceSize(341, 245);
  AddButton(kRtuStatusButton, "&RTU Status", 214, 224, 60, 14, true);
  AddControl({1, Kind::kDefaultButton, "OK", {284, 224, 334, 238}, true, true});
}

void RwModulePage::Command(int id) {
  if (id == kRtuStatusButton) RunRtuStatus();
}

void RwModulePage::DrawStatic(PageCanvas& dc) const {
  dc.SetBkColour(Background());
  DrawPercentAxes(dc, 50, 310, 300);
  // The positions are tied to DrawValues: its columns start at the same x, and the unit labels sit
  // 20 pixels above the values at y 350 and 400.
  static constexpr PageLabel kLabels[] = {
      {100, 50, "Analog Inputs:"}, {350, 50, "Digital In:"}, {350, 100, "AUX 24V"}, {350, 140, "BATT LOW"},
      {350, 180, "CHARGE"},        {350, 220, "DISCHARGE"},  {70, 330, "Percent"},  {250, 330, "Deg F"},
      {70, 380, "Volts"},          {130, 380, "Amps"},       {190, 380, "Amps"},    {250, 380, "Deg C"},
      {70, 80, "VSup"},            {130, 80, "IBat"},        {190, 80, "ISup"},     {250, 80, "Temp"},
  };
  DrawLabels(dc, kLabels);
}

void RwModulePage::DrawFailure(PageCanvas& dc) { DrawValueBox(dc, 350, 360, 120, "COMMS FAILURE", red, black); }

void RwModulePage::DrawAbsent(PageCanvas& dc) {
  DrawValueBox(dc, 340, 360, 160, "Module not in the slot", red, black);
}

void RwModulePage::DrawValues(PageCanvas& dc) {
  struct Column {
    int word, x;
  };
  // The position in this table is the channel number given to RwChannel, so the rows cannot be
  // reordered freely. The word and the x position are independent of it: ISup is channel 3, read
  // from word 5 and drawn to the left of Temp.
  static constexpr Column kColumns[] = {{1, 70}, {2, 130}, {4, 250}, {5, 190}};  // VSup, IBat, Temp, ISup
  for (int c = 0; c < 4; ++c) {
    const auto [word, x] = kColumns[c];
    const RwChannelValues values = RwChannel(c, Word(word));
    // The trailing blank covers the last character of a value that was one character longer, as
    // when 100.0 falls to 99.9.
    dc.TextOut(x, 350, Sprintf(c == 2 ? "%4.2f " : "%4.1f ", values.percent));
    dc.TextOut(x, 400, Sprintf("%4.2f ", values.value));
    // Full scale is 200 pixels: a fraction of 0.5 gives top = 210, a bar from 210 to 310 and a
    // cleared area from 110 to 210. The min and max keep the rectangle upright if the fraction is
    // negative.
    const int top = 310 - static_cast<int>(values.fraction * 200);
    dc.Rectangle({x, std::min(top, 310), x + 30, std::max(top, 310)});
    dc.FillRect({x, 110, x + 30, top}, Background());
  }
  struct Status {
    int y, bit;
    const char* setText;
    bool setRed;
    const char* clearText;
  };
  // setRed gives the colour of the set state, and the clear state takes the other one. With only
  // bit 2 set, BATT LOW shows "NO" on green and AUX 24V shows "OK" on green.
  static constexpr Status kStates[] = {
      {100, 1, "NO", true, "OK"},
      {140, 2, "NO", false, "YES"},
      {180, 10, "ON", true, "OFF"},
      {220, 11, "ON", true, "OFF"},
  };
  const std::uint16_t s = Word(0);
  for (const Status& state : kStates) {
    const bool set = (s >> state.bit & 1) != 0;
    const bool isRed = set ? state.setRed : !state.setRed;
    DrawValueBox(dc, 442, state.y, 60, set ? state.setText : state.clearText, isRed ? red : green, black);
  }
  DrawValueBox(dc, 350, 360, 120, "", Background(), black);
}

}  // namespace Korvane32
