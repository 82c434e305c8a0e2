#pragma once
// The Pico RTU board pages (module type 26): YRTU (sub-type 1) with seven
// analogue inputs and five outputs in word 0; Y2, Y3 and Y4 (sub-types 2, 3
// and the others) and Y5 (sub-type 4), which read 24 words reaching into
// the next slot's block, whose first word (word 16) is the board's control
// word, written to that block's output register 0x0800 + slot.
#include <cstdint>
#include <string>

#include "monitor/ModulePage.h"

namespace Korvane32 {

// What a Pico board detects on a port: Y2/Y3/Y4 and Y5 name codes 5 and 6
// differently.
std::string PicoPortDetected(std::uint16_t code, bool y5);

// The value an analogue column shows, from its percent (and raw word).
float YrtuChannelValue(int channel, float percent);

class YRTUModulePage : public ModulePage {
 public:
  static constexpr int kFirstOutputButton = 101;

  YRTUModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  void Command(int id) override;
  // Output `bit` (0 to 4): bit 8 + bit of word 0.
  void ToggleOutput(int bit);

 protected:
  Colour Background() const override { return white; }
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;
};

// The shared toggle of the 24-word boards: one bit of the control word.
class PicoControlWordPage : public ModulePage {
 public:
  static constexpr int kControlWord = 16;

  void ToggleOutput(int bit);

 protected:
  PicoControlWordPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace,
                      const char* negativeText);
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;

 private:
  const char* negativeText;
};

// Y2, Y3 and Y4 by the slot's sub-type.
class PicoBoardPage : public PicoControlWordPage {
 public:
  enum class Board { kY2, kY3, kY4 };
  static constexpr int kAnalogOutput1Button = 105;
  static constexpr int kAnalogOutput2Button = 106;

  PicoBoardPage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  Board Kind() const { return board; }
  void Command(int id) override;
  // Y3: the analogue outputs, words 6 and 7 of the slot's own block.
  void CmAnalogOutput1() { AnalogOutput(0); }
  void CmAnalogOutput2() { AnalogOutput(1); }

 protected:
  Colour Background() const override { return white; }
  void DrawStatic(PageCanvas& dc) const override;
  void DrawValues(PageCanvas& dc) override;

 private:
  // The digital inputs that have a button (the first ones).
  int InputButtons() const;
  void AnalogOutput(int channel);
  void DrawControls(PageCanvas& dc);

  Board board;
};

class Y5RTUModulePage : public PicoControlWordPage {
 public:
  static constexpr int kAnalogOutputButton = 115;

  Y5RTUModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);
  void Command(int id) override;
  void CmAnalogOutput();
  bool AskAnalogOutput();
  void SendAnalogOutput();

 protected:
  void DrawStatic(PageCanvas& dc) const override;
  void DrawValues(PageCanvas& dc) override;

 private:
  std::uint16_t analogOutput = 0;
};

}  // namespace Korvane32
