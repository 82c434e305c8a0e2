/*
 * Shows digital modules: on/off states for plain and mixed input/output modules, and states with
 * counters for the counting ones. DigitalStatesPage holds what the first two share, painting the
 * bits of word 0 and writing that word back with one output inverted; its derived pages add the
 * buttons and decide which channels may be toggled. DigitalCountModulePage stands apart and paints
 * eight polled words without writing anything.
 */
#include "monitor/DigitalModulePages.h"

#include "monitor/PageValues.h"

namespace Korvane32 {

namespace {

using Kind = PageControl::Kind;

constexpr int kQd35Type = 6;
constexpr const char* kElevenBlanks = "           ";

struct DigitalModel {
  const char* name;
  int channels;
  bool outputs;
};

// A type not listed here yields no channels, so the page gets no channel buttons and paints no
// states.
DigitalModel DigitalModelOf(std::uint8_t type) {
  switch (type) {
    case 4: return {"QD-32", 8, false};
    case 5: return {"QD-31/32", 16, false};
    case 7: return {"QU-31", 8, true};
    case 8: return {"QU-32/35/36", 16, true};
    default: return {"", 0, false};
  }
}

int DigitalIOChannels(std::uint8_t type) { return type == 10 ? 8 : type == 11 ? 16 : 0; }

}  // namespace

void DrawOnOff(PageCanvas& dc, const ModulePage& page, int x, int y, bool on) {
  dc.SetBkColour(on ? page.red : page.green);
  // The blanks give the box a fixed width and remove the old text, as " ON" is shorter than "
  // OFF".
  dc.TextOut(x, y, kElevenBlanks);
  dc.TextOut(x, y, on ? " ON" : " OFF");
}

// One word is polled, with bit i for channel index i. messageY and firstStateY let each derived
// page place the message line and the first state row to suit its layout.
DigitalStatesPage::DigitalStatesPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                     Colour buttonFace, int channelCount, int messageY, int firstStateY)
    : ModulePage(poller, timer, args, 1, buttonFace),
      channelCount(channelCount),
      messageY(messageY),
      firstStateY(firstStateY) {
  SetResourceSize(229, 242);
  AddControl({1, Kind::kDefaultButton, "OK", {90, 222, 140, 236}, true, true});
}

void DigitalStatesPage::ToggleOutput(int k) {
  if (!CheckWriteAccess()) return;
  // All outputs of the module share one register, so the other bits must be sent along unchanged.
  // Without a word to start from nothing is written.
  const auto word = WordForWrite(0);
  if (!word) return;
  // The shift binds tighter than the exclusive or: word 0x0005 with k = 1 becomes 0x0007. Slot 1
  // uses the base register itself.
  SendRegister(static_cast<std::uint16_t>(kOutputRegisterBase + Slot() - 1),
               static_cast<std::uint16_t>(*word ^ 1u << k), 0);
}

void DigitalStatesPage::AddChannelButton(int id, int channel, int x, int y) {
  AddButton(id, Sprintf("Ch.%02d", channel), x, y, 65, 20, false);
}

void DigitalStatesPage::DrawFailure(PageCanvas& dc) { dc.TextOut(50, messageY, " Comms failure ! "); }

void DigitalStatesPage::DrawAbsent(PageCanvas& dc) {
  dc.SetBkColour(red);
  dc.TextOut(50, messageY, " WARNING: Module not in the slot ! ");
}

void DigitalStatesPage::DrawValues(PageCanvas& dc) {
  // Removes a failure or absence message left from an earlier poll.
  dc.FillRect({50, messageY, messageY == 25 ? 350 : 400, messageY + 20}, Background());
  const std::uint16_t states = Word(0);
  // Eight states per column: on a page with firstStateY 50, index 10 is painted at x 250, y 50 +
  // 72 = 122.
  for (int i = 0; i < channelCount; ++i)
    DrawOnOff(dc, *this, 100 + 150 * (i / 8), firstStateY + 36 * (i % 8), (states >> i & 1) != 0);
}

DigitalModulePage::DigitalModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                     Colour buttonFace)
    : DigitalStatesPage(poller, timer, args, buttonFace, DigitalModelOf(args.type).channels, 25, 50),
      hasOutputs(DigitalModelOf(args.type).outputs) {
  SetCaption(Sprintf("Module Slot # %d : ", args.slot) + DigitalModelOf(args.type).name);
  // The buttons use the same 150 by 36 grid as the states in DrawValues; a change to one has to be
  // made in the other.
  for (int i = 0; i < ChannelCount(); ++i)
    AddChannelButton(kFirstChannelButton + i, i + 1, 20 + 150 * (i / 8), 23 + 36 * (i % 8));
}

void DigitalModulePage::CmChannel(int channel) {
  // Modules without outputs ignore the click. The range check keeps the bit number within the
  // 16-bit word.
  if (hasOutputs && channel >= 0 && channel < 16) ToggleOutput(channel);
}

DigitalIOModulePage::DigitalIOModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                                         Colour buttonFace)
    : DigitalStatesPage(poller, timer, args, buttonFace, DigitalIOChannels(args.type), 350, 60) {
  SetCaption(Sprintf("Module Slot # %d : ", args.slot) + (args.type == 10 ? "XT-31" : args.type == 11 ? "XT-32" : ""));
  // Input buttons take the first ids and output buttons follow straight on, though both columns
  // are labelled from Ch.01. The channel index therefore tells the two apart.
  for (int i = 0; i < InputCount(); ++i) {
    AddChannelButton(kFirstChannelButton + i, i + 1, 20, 33 + 36 * (i % 8));
    AddChannelButton(kFirstChannelButton + InputCount() + i, i + 1, 170, 33 + 36 * (i % 8));
  }
}

void DigitalIOModulePage::CmChannel(int channel) {
  // The index goes on unchanged as the bit number, so the outputs occupy the bits above the
  // inputs.
  if (channel >= InputCount() && channel < 16) ToggleOutput(channel);  // input buttons do nothing
}

void DigitalIOModulePage::DrawStatic(PageCanvas& dc) const {
  dc.SetBkColour(Background());
  dc.TextOut(20, 30, "Inputs");
  dc.TextOut(170, 30, "Outputs");
}

DigitalCountModulePage::DigitalCountModulePage(LinkPoller& poller, IPollTimer& timer,
                                               const ModulePageArgs& args, Colour buttonFace)
    : ModulePage(poller, timer, args, 8, buttonFace) {
  SetCaption(Sprintf(args.type == kQd35Type ? "Module Slot # %d : QD-35 Pulse Counter Module"
                                           : "Module Slot # %d : QD-40-x Module",
                     args.slot));
  SetResourceSize(300, 180);
  // Labels for the state boxes; they have no handlers.
  for (int i = 0; i < 16; ++i) {
    // The rows are 24.5 pixels apart, cut to whole pixels before the 22 is taken off: row 3 gives
    // 123 - 22 = 101. DrawValues uses the same expression without the 22, which keeps each label
    // at a constant distance above its state box.
    const int y = static_cast<int>(50 + 24.5 * (i % 8)) - 22;
    AddButton(101 + i, Sprintf("Ch.%02d", i + 1), 22 + 130 * (i / 8), y, 55, 19, false);
  }
  AddControl({1, Kind::kDefaultButton, "OK", {243, 160, 293, 174}, true, true});
}

void DigitalCountModulePage::DrawFailure(PageCanvas& dc) {
  DrawValueBox(dc, 320, 245, 120, "COMMS FAILURE", red, black);
}

void DigitalCountModulePage::DrawAbsent(PageCanvas& dc) {
  DrawValueBox(dc, 280, 245, 160, "Module not in the slot", red, black);
}

void DigitalCountModulePage::DrawValues(PageCanvas& dc) {
  // Wipes both messages: DrawFailure's box, from 320 to 440, lies inside this one, from 280 to
  // 440.
  DrawValueBox(dc, 280, 245, 160, "", Background(), black);
  const std::uint16_t states = Word(0);
  for (int i = 0; i < 16; ++i) {
    const bool on = (states >> i & 1) != 0;
    DrawValueBox(dc, 90 + 130 * (i / 8), static_cast<int>(50 + 24.5 * (i % 8)), 40, on ? "ON" : "OFF",
                 on ? red : green, black);
  }
  DrawValueBox(dc, 300, 40, 100, "Counter Values", Background(), black);
  // Word 0 holds the states, so counters start at word 1. The QD-35 has four, as its words 5 to 7
  // hold frequencies; on other types all seven are counters.
  const int counters = Args().type == kQd35Type ? 4 : 7;
  for (int j = 1; j <= counters; ++j)
    DrawValueBox(dc, 350, 40 + 20 * j, 90, Sprintf("Ch. %-2i : %5u", j, static_cast<unsigned>(Word(j))),
                 Background(), black);
  // The frequency block starts at y 160, where the sixth counter line stands on the other types,
  // so the two layouts exclude each other.
  if (Args().type != kQd35Type) return;
  dc.TextOut(300, 160, "Frequency Values (Hz)");
  DrawValueBox(dc, 350, 180, 90, Sprintf("Ch. %-2i : %5u", 1, static_cast<unsigned>(Word(5))), Background(), black);
  DrawValueBox(dc, 350, 200, 90, Sprintf("Ch. %-2i : %5u", 2, static_cast<unsigned>(Word(6))), Background(), black);
  // Channels 3 and 4 share word 7, the low byte for channel 3 and the high byte for channel 4:
  // 0x3C32 shows 50 and 60. Their readings therefore cannot exceed 255.
  DrawValueBox(dc, 350, 220, 90, Sprintf("Ch. 3  : %5u", static_cast<unsigned>(Word(7) & 0xFF)), Background(),
               black);
  DrawValueBox(dc, 350, 240, 90, Sprintf("Ch. 4  : %5u", static_cast<unsigned>(Word(7) >> 8)), Background(),
               black);
}

}  // namespace Korvane32
