/*
 * Draws the page of an analogue module and, on output modules, writes new channel values. The
 * module type picks a row in VariantOf, which fixes the caption, the number of words polled, the
 * channel count and whether the buttons show. DrawValues then paints the polled words channel by
 * channel, as bars rising from the bottom or, for the bipolar type, from a zero line in the
 * middle. A button click runs from Command through a dialog into outputValue, which
 * SendAnalogOutput sends to the channel's register.
 */
#include "monitor/AnalogModulePage.h"

#include "monitor/PageValues.h"

namespace Korvane32 {

namespace {

using Kind = PageControl::Kind;

constexpr const char* kTenBlanks = "          ";
constexpr const char* kOutputCaption = "Analog Output";
constexpr int kStatusWordType = 15;
constexpr int kBipolarType = 19;

struct AnalogVariant {
  const char* name;
  int channels;  // the channel count member (5 for the QO-33: four outputs and its status word)
  bool output;
  int words;
};

// An unlisted type gets an empty name and no channels or words. Type 19 needs 14 words for its 8
// channels because words 9 to 13 carry the sub-range, range, range flags, firmware and field
// power.
AnalogVariant VariantOf(std::uint8_t type) {
  switch (type) {
    case 1: return {"QA-31/34", 8, false, 8};
    case 2: return {"QO-32", 4, true, 4};
    case 15: return {"QO-33", 5, true, 5};
    case 17: return {"QA-32", 4, false, 4};
    case 18: return {"QO-31", 8, true, 8};
    case 19: return {"QA-40 (8-Channel/4-Range Bipolar Inputs)", 8, false, 14};
    default: return {"", 0, false, 0};
  }
}

// Left edge of a channel's column, shared by headings, bars and values so that they line up:
// channel index 0 is at 80, index 7 at 500.
int LeftOf(int i) { return 80 + 60 * i; }

}  // namespace

// Only the two low bits of each word count, and the sub-range matters only for range 1: range 1
// with sub-range 3 gives "4-20mA (5V)".
std::string Qa40RangeText(std::uint16_t rangeWord, std::uint16_t subRangeWord) {
  switch (rangeWord & 3) {
    case 0: return "+/-40mA (10V)";
    case 1: {
      static const char* const kSubRanges[] = {"Invalid", "+/-20mA (5V)", "0-20mA (5V)", "4-20mA (5V)"};
      return kSubRanges[subRangeWord & 3];
    }
    case 2: return "+/-10mA (2.5V)";
    default: return "+/-5mA (1.25V)";
  }
}

// The word is taken as a signed 16-bit number: 0x4000 is 16384 / 327.68 = 50, and 0xC000 is -16384
// / 327.68 = -50.
float BipolarPercent(std::uint16_t word) {
  const float v = static_cast<float>(static_cast<std::int16_t>(word) / 327.68);
  return v > 100 ? 100 : v < -100 ? -100 : v;
}

AnalogModulePage::AnalogModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                   Colour buttonFace)
    : ModulePage(poller, timer, args, VariantOf(args.type).words, buttonFace),
      channelCount(VariantOf(args.type).channels),
      outputFlag(VariantOf(args.type).output) {
  SetCaption(Sprintf("Module Slot # %d : ", args.slot) + VariantOf(args.type).name);
  SetResourceSize(400, 247);
  static constexpr int kButtonX[] = {60, 94, 128, 162, 196, 230, 264, 300};
  for (int i = 0; i < 8; ++i) {
    // Only an output module's painted channels show their buttons.
    const bool shown = outputFlag && i < PaintedChannels();
    // All eight button pairs are created whatever the type and the unused ones only hidden, so a
    // channel's button id is the same on each module.
    AddControl({kFirstPercentButton + i, Kind::kButton, Sprintf("AO%d", i + 1),
                {kButtonX[i], 177, kButtonX[i] + 32, 191}, true, shown});
    AddControl({kFirstHexButton + i, Kind::kButton, Sprintf("AO%d_hex", i + 1),
                {kButtonX[i], 207, kButtonX[i] + 32, 221}, true, shown});
  }
  AddControl({1, Kind::kDefaultButton, "&Close", {343, 226, 393, 240}, true, true});
}

int AnalogModulePage::PaintedChannels() const { return Args().type == kStatusWordType ? 4 : channelCount; }

void AnalogModulePage::Command(int id) {
  if (!outputFlag) return;
  // Ids 301 to 308 are the percent buttons and 309 to 316 the hexadecimal ones, so id 311 is the
  // hexadecimal button of channel index 2. A cancelled dialog sends nothing.
  if (id >= kFirstPercentButton && id < kFirstPercentButton + 8) {
    if (AskPercent()) SendAnalogOutput(id - kFirstPercentButton);
  } else if (id >= kFirstHexButton && id < kFirstHexButton + 8) {
    if (AskHex()) SendAnalogOutput(id - kFirstHexButton);
  }
}

bool AnalogModulePage::AskPercent() {
  const auto value = AskPercentOutput(kOutputCaption);
  // Without a value the previous outputValue stays as it was; the caller must look at the result
  // before sending.
  if (value) outputValue = *value;
  return value.has_value();
}

bool AnalogModulePage::AskHex() {
  const auto value = AskHexOutput(kOutputCaption);
  if (value) outputValue = *value;
  return value.has_value();
}

// Sends whatever outputValue holds, so one of the Ask methods has to succeed first. Each slot owns
// 16 registers, counted from slot 1: slot 3, channel index 2 gives (3 - 1) * 16 + 2 = 34.
void AnalogModulePage::SendAnalogOutput(int c) {
  if (!CheckWriteAccess()) return;
  // The outcome is not reported: the next poll shows the module's output.
  SendRegister(static_cast<std::uint16_t>((Slot() - 1) * 16 + c), outputValue, 0);
}

void AnalogModulePage::DrawStatic(PageCanvas& dc) const {
  dc.SetBkColour(buttonFace);
  dc.SetPen(navy, 2);
  const int painted = PaintedChannels();
  // The bipolar axis has zero at y 180 and one pixel per percent, so its ticks stand at +100, +50,
  // -50 and -100. The other axis has zero at 280 and 100% at 80, two pixels per percent. The bar
  // code relies on these same coordinates.
  if (Args().type == kBipolarType) {
    dc.Line(60, 180, 560, 180);
    dc.Line(60, 280, 60, 80);
    for (const int y : {80, 130, 230, 280}) dc.Line(60, y, 65, y);
  } else {
    dc.Line(60, 280, painted == 4 ? 310 : 560, 280);
    dc.Line(60, 280, 60, 50);
    for (const int y : {80, 180}) dc.Line(60, y, 65, y);
  }
  dc.SetPen(black);
  if (Args().type == kBipolarType) {
    dc.TextOut(15, 70, "+100%");
    dc.TextOut(15, 170, "   0%");
    dc.TextOut(15, 270, "-100%");
    dc.TextOut(80, 296, "Percent Value:");
    dc.TextOut(80, 362, "Voltage Range:");
    dc.TextOut(80, 380, "FW Ver:");
  } else {
    dc.TextOut(20, 70, "100%");
    dc.TextOut(20, 170, "50%");
    dc.TextOut(80, 290, "Percent Values");
    dc.TextOut(80, 340, "Hex Values");
  }
  for (int i = 0; i < painted; ++i) dc.TextOut(LeftOf(i), 50, Sprintf("Ch.%02d", i + 1));
}

void AnalogModulePage::DrawFailure(PageCanvas& dc) { DrawValueBox(dc, 180, 30, 120, "COMMS FAILURE", red, black); }

void AnalogModulePage::DrawAbsent(PageCanvas& dc) {
  DrawValueBox(dc, 180, 30, 160, "Module not in the slot", red, white);
}

void AnalogModulePage::DrawValues(PageCanvas& dc) {
  // Wipes the message that DrawFailure or DrawAbsent left here; 160 is the wider of the two. It
  // has to come before the channel loop, whose status boxes for the QO-33 lie on the same row.
  DrawValueBox(dc, 180, 30, 160, "", buttonFace, black);
  for (int i = 0; i < channelCount; ++i) {
    const std::uint16_t w = Word(i);
    if (Args().type == kStatusWordType && i == 4) {
      // The status bits run against the channel order: bit 0 belongs to the fourth channel and bit
      // 3 to the first. A word of 1 paints "Open" at LeftOf(3) = 260.
      for (int n = 3, mask = 1; n >= 0; --n, mask <<= 1) {
        const bool open = (w & mask) != 0;
        DrawValueBox(dc, LeftOf(n), 30, 45, open ? "Open" : "", open ? red : white, black);
      }
      break;
    }
    if (Args().type == kBipolarType)
      DrawBipolar(dc, i, w);
    else
      DrawUnipolar(dc, i, w);
  }
  if (Args().type == kBipolarType) DrawQa40Status(dc);
}

void AnalogModulePage::DrawUnipolar(PageCanvas& dc, int i, std::uint16_t w) {
  const int left = LeftOf(i);
  const int right = left + 30;
  const bool fault = InFault(w);
  // A faulted word is not a measurement, so its bar is drawn empty and the text reads FAULT
  // instead of a percentage.
  const float p = fault ? 0.0f : PercentOf(w, 327.68);
  const int h = BarHeight(p);
  dc.Rectangle({left, 280 - h, right, 280});
  // Clears the column above the bar, or a taller bar from the previous poll would remain. With h =
  // 150 the bar covers 130 to 280 and the fill 80 to 130.
  dc.FillRect({left, 80, right, 280 - h}, buttonFace);
  const std::string hex = Sprintf("%0x", w);
  const std::string percent = fault ? std::string("FAULT") : Sprintf("%4.1f", p);
  // On an output module the buttons themselves carry the two values, so no text is painted below
  // the bars.
  if (outputFlag) {
    SetControlText(kFirstHexButton + i, hex);
    SetControlText(kFirstPercentButton + i, percent);
    return;
  }
  // The blanks wipe the old text first, since a shorter value would leave the end of a longer one
  // standing.
  dc.TextOut(left, 362, kTenBlanks);
  dc.TextOut(left, 362, hex);
  dc.TextOut(left, 312, kTenBlanks);
  if (fault) dc.SetTextColour(red);
  dc.TextOut(left, 312, percent);
  dc.SetTextColour(black);
}

void AnalogModulePage::DrawBipolar(PageCanvas& dc, int i, std::uint16_t w) {
  const int left = LeftOf(i);
  const int right = left + 30;
  const float v = BipolarPercent(w);
  // Within one percent of zero no bar is drawn. The fills stop at 179 and resume at 181 so that
  // the zero line at 180 survives.
  if (v >= -1 && v <= 1) {
    dc.FillRect({left, 80, right, 179}, buttonFace);
    dc.FillRect({left, 181, right, 280}, buttonFace);
  } else if (v > 1) {
    // A value of 50 gives y = 130: the bar spans 130 to 180, and both the space above it and the
    // negative half are cleared.
    const int y = static_cast<int>(180 - v);
    dc.Rectangle({left, y, right, 180});
    dc.FillRect({left, 80, right, y}, buttonFace);
    dc.FillRect({left, 181, right, 280}, buttonFace);
  } else {
    // A negative v puts y below the zero line: -50 gives 230, a bar from 180 to 230.
    const int y = static_cast<int>(180 - v);
    dc.Rectangle({left, 180, right, y});
    dc.FillRect({left, y, right, 280}, buttonFace);
    dc.FillRect({left, 80, right, 179}, buttonFace);
  }
  // The high byte holds the over-range flags and the low byte the under-range flags, one bit per
  // channel. 0x0402 marks channel index 2 "OR" and index 1 "UR"; if both bits are set, "OR" is
  // shown.
  const std::uint16_t flags = Word(11);
  const bool over = (flags >> 8 >> i & 1) != 0;
  const bool under = (flags >> i & 1) != 0;
  DrawValueBox(dc, right - 22, 335, 22, over ? "OR" : under ? "UR" : "", over || under ? red : buttonFace, white);
  DrawValueBox(dc, left, 318, 50, Sprintf("%6.2f", v), buttonFace, black);
}

void AnalogModulePage::DrawQa40Status(PageCanvas& dc) {
  DrawValueBox(dc, 185, 362, 110, Qa40RangeText(Word(10), Word(9)), buttonFace, black);
  const std::uint16_t firmware = Word(12);
  std::string version;
  // A low byte of 0x41 or more selects a fixed version text by the high byte, and field power is
  // not looked at: 0x4741 shows "3". Otherwise the high byte is the version in decimal, so 0x0520
  // shows "5", and a clear bit 0 in word 13 reports the field power as off.
  if ((firmware & 0xFF) >= 0x41) {
    version = (firmware >> 8) == 0x47 ? "3" : "1";
  } else {
    version = std::to_string(firmware >> 8);
    if ((Word(13) & 1) == 0) DrawValueBox(dc, 340, 380, 100, "Field Power Off", red, black);
  }
  DrawValueBox(dc, 140, 380, 50, version, buttonFace, black);
}

}  // namespace Korvane32
