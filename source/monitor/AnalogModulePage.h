#pragma once
// The page of an analogue input or output module (types 1, 2, 15, 17, 18
// and 19): per channel a bar, the value in percent of full scale and the raw
// word in hexadecimal; the bipolar inputs of type 19 also their over- and
// under-range flags, the measuring range, the firmware and the field power.
// On an output module two buttons per channel show the value and write a
// new one, entered in percent or in hexadecimal.
#include <cstdint>
#include <string>

#include "monitor/ModulePage.h"

namespace Korvane32 {

// The measuring range of a QA-40 from its range word (10) and sub-range
// word (9).
std::string Qa40RangeText(std::uint16_t rangeWord, std::uint16_t subRangeWord);
// A bipolar channel in percent, limited to -100..100.
float BipolarPercent(std::uint16_t word);


class AnalogModulePage : public ModulePage {
 public:
  static constexpr int kFirstPercentButton = 301;
  static constexpr int kFirstHexButton = 309;

  AnalogModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);

  bool IsOutput() const { return outputFlag; }
  // The channels the page paints (4 for the QO-33, whose fifth word is its
  // status word).
  int PaintedChannels() const;
  void Command(int id) override;

  // The input dialogs; on OK the output value is set.
  bool AskPercent();
  bool AskHex();
  // The output value to channel `c`'s own register.
  void SendAnalogOutput(int c);

 protected:
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  void DrawUnipolar(PageCanvas& dc, int i, std::uint16_t w);
  void DrawBipolar(PageCanvas& dc, int i, std::uint16_t w);
  void DrawQa40Status(PageCanvas& dc);

  int channelCount;
  bool outputFlag;
  std::uint16_t outputValue = 0;
};

}  // namespace Korvane32
