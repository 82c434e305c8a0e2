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
// poll's display list; the window shows every poll drawn over the last, on
// top of what DrawStatic draws (axes and labels, drawn at every paint).
//
// The page also describes its window: caption, resource size and controls
// (PageControl); the window makes them, shows their texts after every tick
// and command, and hands every button click to Command(id).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comms/RtuFrame.h"
#include "comms/RtuRequest.h"
#include "monitor/DisplayList.h"
#include "monitor/PollingWindow.h"
#include "shell/ISecurityAccess.h"
#include "shell/TypedNumber.h"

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

// A fixed text of a page's drawing, at its pixel position.
struct PageLabel {
  int x = 0;
  int y = 0;
  const char* text = "";
};

// A control of the page's window: from its dialog resource (dialog units) or
// made by the page at run time (pixels of the client area).
struct PageControl {
  enum class Kind { kButton, kDefaultButton, kEdit, kText, kCentredText, kGroupBox };
  int id = 0;
  Kind kind = Kind::kButton;
  std::string text;
  Rect rect;  // left, top, right, bottom
  bool dialogUnits = true;
  bool visible = true;
};

// How a write or command the page sent came back.
enum class Outcome {
  kFailed,    // no valid reply
  kNegative,  // answered, but not with a Simple Ack
  kAcked,
};

// The setting a module reports to the setting query (reply data bytes 2 to 5).
struct ModuleSetting {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
};

// Get Data Frame for `count` words of `slot`'s block into `reply`; true
// when the RTU sent them (Send Data Frame).
bool RequestSlotWords(korvaneV2Comms& comms, int slot, int count, std::uint8_t* reply, int capacity);

inline constexpr const char* kUnableToCommunicateText = "Unable to communicate with RTU.";
inline constexpr const char* kNotReadYetText =
    "The module has not been read yet.\nTry again when the page shows its values.";

class ModulePage : public PollingWindow {
 public:
  static constexpr int kReplySize = 140;
  static constexpr std::uint16_t kOutputRegisterBase = 0x0800;

  // `wordCount`: the words the page reads each poll; `buttonFace`: the
  // system's button-face colour, read once by the window.
  ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, int wordCount,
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
  // The axes of a bar graph in navy, 3 pixels wide: the base line at `base`
  // from `left` to `right`, the axis up to `top`, and ticks 100 and 200
  // pixels above the base; the pen is black again afterwards.
  void DrawGraphAxes(PageCanvas& dc, int left, int base, int right, int top) const;
  // The same up to y 80, with "100%" and "50%" left of the ticks.
  void DrawPercentAxes(PageCanvas& dc, int left, int base, int right) const;
  // Those on base 300, "Percent Values" and "Hex Values" below the base line.
  void DrawPercentAndHexAxes(PageCanvas& dc, int left, int right) const;
  // Every label in the current colours.
  static void DrawLabels(PageCanvas& dc, std::span<const PageLabel> labels);

  // What the window shows: every poll drawn over the one before.
  const DisplayList& Display() const { return screen; }
  // Counts the changes of what the window shows (drawing, caption, control
  // texts and visibility): a poll that draws what the last one drew and
  // changes no control leaves it as it was, and the window does nothing.
  unsigned Revision() const { return revision; }
  // What the last poll drew on its own.
  const DisplayList& LastPoll() const { return lastPoll; }

  // Word `i` of the last good poll (module present, reply read); nothing
  // before one, after a failed poll, and after a write until the next good
  // poll, so outputs are never written from stale state.
  std::optional<std::uint16_t> CurrentWord(int i) const;
  // Word `i` of the last good poll whatever came since, for drawing.
  std::uint16_t Word(int i) const;

  // The user may write to the RTU: access level 0 or 1. Otherwise says
  // "Access not allowed." under "User Security" and gives false.
  bool CheckWriteAccess() const { return CheckWriteAccess("User Security"); }
  // The same with the message under `caption`.
  bool CheckWriteAccess(const char* caption) const;
  // Output write: the value to register 0x0800 + slot - 1, with the timer
  // stopped for it. True when acknowledged. Checks access first.
  bool WriteOutput(std::uint16_t value);
  // The same to another register (pages that write one of their own).
  bool WriteRegister(std::uint16_t address, std::uint16_t value);

  int Slot() const { return args.slot; }
  const ModulePageArgs& Args() const { return args; }
  // The window tells the page whether it is the active window.
  void SetActiveQuery(std::function<bool()> query) { isActive = std::move(query); }
  // The window runs the RTU status window modally for the pages that offer it.
  void SetRtuStatusRunner(std::function<void()> run) { runRtuStatus = std::move(run); }

  // ---- the window ----
  const std::string& Caption() const { return caption; }
  // The dialog resource's size in dialog units.
  int ResourceWidth() const { return resourceWidth; }
  int ResourceHeight() const { return resourceHeight; }
  const std::vector<PageControl>& Controls() const { return controls; }
  const PageControl* FindControl(int id) const;
  std::string ControlText(int id) const;
  // What the user typed into an edit control.
  void SetControlText(int id, const std::string& text);
  // A click on button `id` (OK, id 1, is the window's own).
  virtual void Command(int /*id*/) {}
  // The axes and labels, drawn at every paint below the polls' drawings.
  DisplayList StaticDisplay() const;
  // A repaint with erasing: what the polls drew is gone until the next poll.
  void ClearScreen() {
    screen.clear();
    Changed();
  }

 protected:
  void SetCaption(std::string text) {
    if (text != caption) Changed();
    caption = std::move(text);
  }
  void SetResourceSize(int width, int height) {
    resourceWidth = width;
    resourceHeight = height;
  }
  void AddControl(PageControl control) { controls.push_back(std::move(control)); }
  // A push button of the resource (dialog units) or made by the page (pixels).
  void AddButton(int id, std::string text, int x, int y, int width, int height, bool dialogUnits);
  void ShowControl(int id, bool visible);
  // The page's static drawing (EvPaint); the canvas starts black on white.
  virtual void DrawStatic(PageCanvas& /*dc*/) const {}
  // Drawing of a command, between polls; it stays on the screen as a poll's does.
  void DrawNow(const std::function<void(PageCanvas&)>& draw);
  void RunRtuStatus() const {
    if (runRtuStatus) runRtuStatus();
  }

  // Word `i` as the last good poll read it, to write back changed; when
  // there is none, tells the user the module has not been read yet.
  std::optional<std::uint16_t> WordForWrite(int i) const;
  // One request with the timer stopped around it; the reply in `reply`
  // (kMaxFrameSize bytes) or a buffer of its own.
  Outcome Exchange(RtuRequest& request, unsigned flags, std::uint8_t* reply = nullptr);
  // Set Multi Data of one register; the words read before no longer count
  // as the module's state. No access check.
  Outcome SendRegister(std::uint16_t address, std::uint16_t value, unsigned flags);
  // The module command (I/O Module Message) to a channel of the slot.
  Outcome SendModuleCommand(int channel, int subCommand, std::uint16_t valueA, std::uint16_t valueB,
                            unsigned flags);
  // "Unable to communicate with RTU." for a failure, `negativeText` for
  // another reply, under `caption`; nothing for an acknowledgement.
  static void ReportOutcome(Outcome outcome, const char* caption, const char* negativeText);
  // The module's setting query (answered by Reply IO module): the failure
  // messages under `caption`; a value only from a long enough reply.
  // `stopTimer`: false while the window does not exist yet.
  std::optional<ModuleSetting> QueryModuleSetting(const char* caption, bool stopTimer);

  // The input dialog: nothing when the user cancels.
  static std::optional<std::string> Ask(const std::string& caption, const std::string& prompt,
                                        const std::string& initial = {}, std::size_t maxLength = 9);
  // An analogue output in percent (refused outside 0 to 100 with a message
  // under `caption`) or in hexadecimal.
  static std::optional<std::uint16_t> AskPercentOutput(const std::string& caption);
  static std::optional<std::uint16_t> AskHexOutput(const std::string& caption);
  // A typed output word, or nothing after the message that refuses it.
  static std::optional<std::uint16_t> OutputWord(const TypedEntry& typed, const std::string& caption);

  // The page's drawings of one poll; the canvas's background colour is the
  // page background.
  virtual void DrawFailure(PageCanvas& dc) = 0;
  virtual void DrawAbsent(PageCanvas& dc) = 0;
  virtual void DrawValues(PageCanvas& dc) = 0;
  // The page background (the button face unless the page says otherwise).
  virtual Colour Background() const { return buttonFace; }

  PollJob StartPoll() override;
  bool IsActiveWindow() const override { return !isActive || isActive(); }

 private:
  void ShowPoll(bool answered, const std::uint8_t* reply);
  // What the window shows is not what it was.
  void Changed() {
    ++revision;
    drawnSincePoll = true;
  }
  PageControl* MutableControl(int id);
  // Reply data byte k of the last good poll (frame byte 7 + k); 0 past its data.
  std::uint8_t GoodData(int k) const;

  ModulePageArgs args;
  int wordCount;
  std::function<bool()> isActive;
  std::function<void()> runRtuStatus;
  std::string caption;
  int resourceWidth = 0;
  int resourceHeight = 0;
  std::vector<PageControl> controls;
  std::array<std::uint8_t, kReplySize> goodReply{};  // the last good poll's frame
  bool haveGoodPoll = false;
  bool wordsCurrent = false;
  DisplayList screen;
  DisplayList lastPoll;
  unsigned revision = 0;
  bool drawnSincePoll = false;  // drawn over, cleared or changed since the last poll
};

}  // namespace Korvane32
