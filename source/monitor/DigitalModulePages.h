#pragma once
// The pages of digital modules: inputs and outputs (QD-3x, QU-3x), the mixed
// boards XT-31/32, and the pulse counters QD-35 and QD-40-x. The first two
// show one ON/OFF state per channel; a click on an output channel's button
// switches that output.
#include <cstdint>

#include "monitor/ModulePage.h"

namespace Korvane32 {

// The ON/OFF drawing of the digital pages: eleven blanks, then " ON" on red
// or " OFF" on green, at (x, y).
void DrawOnOff(PageCanvas& dc, const ModulePage& page, int x, int y, bool on);

// Shared by the digital and digital I/O pages: the state shown per channel,
// the message line, and the output toggle.
class DigitalStatesPage : public ModulePage {
 public:
  static constexpr int kFirstChannelButton = 101;

  int ChannelCount() const { return channelCount; }
  // Output channel `k`: the word the last poll read with bit k inverted,
  // written to the slot's output register; its outcome is not reported.
  void ToggleOutput(int k);

 protected:
  DigitalStatesPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace,
                    int channelCount, int messageY, int firstStateY);
  // A channel button made by the page: "Ch.%02d", 65 x 20 pixels at (x, y).
  void AddChannelButton(int id, int channel, int x, int y);
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  int channelCount;
  int messageY;
  int firstStateY;
};

// Types 4, 5 (inputs) and 7, 8 (outputs).
class DigitalModulePage : public DigitalStatesPage {
 public:
  DigitalModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  bool HasOutputs() const { return hasOutputs; }
  void Command(int id) override { CmChannel(id - kFirstChannelButton); }
  // Channel button `channel` (0 to 15): an output module's output switches.
  void CmChannel(int channel);

 private:
  bool hasOutputs;
};

// Types 10 and 11: the low half of the channels are inputs, the rest outputs.
class DigitalIOModulePage : public DigitalStatesPage {
 public:
  DigitalIOModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  int InputCount() const { return ChannelCount() / 2; }
  void Command(int id) override { CmChannel(id - kFirstChannelButton); }
  // Channel button `channel`: input buttons do nothing.
  void CmChannel(int channel);

 protected:
  void DrawStatic(PageCanvas& dc) const override;
};

// Types 6 (QD-35: four counters and four frequencies) and 9 (QD-40-x: seven
// counters).
class DigitalCountModulePage : public ModulePage {
 public:
  DigitalCountModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args,
                         Colour buttonFace);

 protected:
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;
};

}  // namespace Korvane32
