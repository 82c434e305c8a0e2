#pragma once
// The module pages' base, Qt-free (the window is TModuleDialog): the six
// colours, the drawing helpers DrawValueBox, DrawHLine and DrawBar, the page
// poll (Get Data Frame for the slot's words on timer 48, page form: only the
// page in front polls), the output write and the access check before every
// write.
//
// A page derives from ModulePage with its word count and draws in three
// hooks: DrawFailure (no reply), DrawAbsent (no module in the slot) and
// DrawValues (the words of the reply, Word(i)). What it draws goes into the
// poll's display list; the window shows every poll drawn over the last.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "comms/RtuFrame.h"
#include "monitor/DisplayList.h"
#include "monitor/PollingWindow.h"
#include "shell/ISecurityAccess.h"

namespace Korvane32 {

// What the page factory hands every page.
struct ModulePageArgs {
  const ISecurityAccess* securityAccess = nullptr;  // null: the page never writes
  int slot = 1;        // 1 to 64
  int resourceId = 0;  // the page's dialog resource
  std::uint8_t type = 0;     // module type code in the slot
  std::uint8_t version = 0;  // the slot's version byte
};

// What DrawBar draws from: bar i stands at left + i * spacing.
struct BarGraph {
  int left = 0;
  int top = 100;  // top of the graph area
  int base = 0;   // the bars' base line
  int barWidth = 0;
  int spacing = 0;
  int scale = 2;  // pixels per unit of the value
  Colour fillColour = 0;  // the empty part of a bar's column
};

class ModulePage : public PollingWindow {
 public:
  static constexpr int kReplySize = 140;
  static constexpr std::uint16_t kOutputRegisterBase = 0x0800;

  // `wordCount`: the words the page reads each poll; `buttonFace`: the
  // system's button-face colour, read once by the window.
  ModulePage(korvaneV2Comms& comms, IPollTimer& timer, const ModulePageArgs& args, int wordCount,
             Colour buttonFace);

  // The six colours of every page.
  const Colour buttonFace;
  const Colour red = Rgb(255, 60, 60);
  const Colour green = Rgb(129, 245, 43);
  const Colour navy = Rgb(0, 0, 128);
  const Colour black = Rgb(0, 0, 0);
  const Colour white = Rgb(255, 255, 255);

  // Fills (x - 2, y - 1)-(x + width + 1, y + 17) with `background` and puts
  // `text` left-aligned in (x, y)-(x + width, y + 16) in `textColour`; the
  // text colour is black again afterwards. An empty text erases the box.
  void DrawValueBox(PageCanvas& dc, int x, int y, int width, const std::string& text, Colour background,
                    Colour textColour) const;
  // A line from (x1, y) to (x2, y) in the current pen.
  void DrawHLine(PageCanvas& dc, int x1, int x2, int y) const;
  // Bar `i` of `graph` at `value`: the column above the bar top cleared with
  // the fill colour, the bar drawn with the current pen and brush.
  void DrawBar(const BarGraph& graph, PageCanvas& dc, int i, float value) const;

  // What the window shows: every poll drawn over the one before.
  const DisplayList& Display() const { return screen; }
  // What the last poll drew on its own.
  const DisplayList& LastPoll() const { return lastPoll; }

  // Word `i` of the last good poll (module present, reply read); nothing
  // before one, after a failed poll, and after a write until the next good
  // poll, so outputs are never written from stale state.
  std::optional<std::uint16_t> CurrentWord(int i) const;
  // Word `i` of the last good poll whatever came since, for drawing.
  std::uint16_t Word(int i) const;

  // The user may write to the RTU: access level 0 or 1. Otherwise says
  // "Access not allowed." and gives false.
  bool CheckWriteAccess() const;
  // Output write: the value to register 0x0800 + slot - 1, with the timer
  // stopped for it. True when acknowledged. Checks access first.
  bool WriteOutput(std::uint16_t value);
  // The same to another register (pages whose Part names one).
  bool WriteRegister(std::uint16_t address, std::uint16_t value);

  int Slot() const { return args.slot; }
  const ModulePageArgs& Args() const { return args; }
  // The window tells the page whether it is the active window.
  void SetActiveQuery(std::function<bool()> query) { isActive = std::move(query); }

 protected:
  // The page's drawings of one poll; the canvas's background colour is the
  // page background.
  virtual void DrawFailure(PageCanvas& dc) = 0;
  virtual void DrawAbsent(PageCanvas& dc) = 0;
  virtual void DrawValues(PageCanvas& dc) = 0;
  // The page background (the button face unless the page says otherwise).
  virtual Colour Background() const { return buttonFace; }

  bool Poll() override;
  bool IsActiveWindow() const override { return !isActive || isActive(); }

 private:
  // Reply data byte k of the last good poll (frame byte 7 + k); 0 past its data.
  std::uint8_t GoodData(int k) const;

  ModulePageArgs args;
  int wordCount;
  std::function<bool()> isActive;
  std::array<std::uint8_t, kReplySize> goodReply{};  // the last good poll's frame
  bool haveGoodPoll = false;
  bool wordsCurrent = false;
  DisplayList screen;
  DisplayList lastPoll;
};

}  // namespace Korvane32
