#pragma once
// The hardware overview's polling and its page factory's choices (the
// window is korvaneHWOverview): each poll asks the RTU for its module block
// and names the module in each of the 64 slots; a click on a slot opens
// its live page, runs the RTU status window for an older CPU, or says why
// there is nothing to open. After 30 s without an answer it gives up.
#include <array>
#include <cstdint>
#include <functional>

#include "monitor/ControlTexts.h"
#include "monitor/ModulePage.h"
#include "monitor/ModuleSlotTable.h"
#include "monitor/PollingWindow.h"
#include "monitor/RequestPolls.h"
#include "shell/ISecurityAccess.h"

namespace Korvane32 {

// What a click on a slot makes the overview window do.
class ISlotOpener {
 public:
  virtual ~ISlotOpener() = default;
  // Makes and shows the page of `action`; false when no such page exists.
  virtual bool OpenPage(const SlotAction& action, const ModulePageArgs& args) = 0;
  // Runs the RTU status window modally over the overview.
  virtual void RunRtuStatus() = 0;
};

class HardwareOverviewPoller : public PollingWindow {
 public:
  static constexpr int kSlotCount = 64;
  static constexpr int kFirstSlotText = 601;  // slot k: text 600 + k, button 300 + k
  static constexpr int kFirstSlotButton = 301;
  static constexpr std::int64_t kGiveUpSeconds = 30;
  static constexpr std::uint8_t kModuleBlock = 0x84;
  // Seconds on a steady clock.
  using Clock = std::function<std::int64_t()>;

  HardwareOverviewPoller(LinkPoller& poller, IPollTimer& timer, const ISecurityAccess* securityAccess,
                         Clock now = SteadySeconds);

  const ControlTexts& Texts() const { return texts; }
  // Counts the changes of the texts: a reply that repeats the last one
  // changes nothing.
  unsigned Revision() const { return revision; }
  // Slot entries in the last module list (0 before the first).
  int SlotCount() const { return slotCount; }
  // The page factory: what a click on slot 1-64 opens. The overview does
  // not poll while a window it runs modally is open.
  void ShowSlot(int slot, ISlotOpener& opener);

  static std::int64_t SteadySeconds();

  const ISecurityAccess* securityAccess;
  std::int64_t lastReplyTime;

 protected:
  PollJob StartPoll() override { return RequestOverview(); }
  // One overview request; polling stops when no answer has come for 30 s.
  PollJob RequestOverview();
  // Tells the user the overview gave up.
  void Stopped() override;

 private:
  void ShowModuleList(const std::uint8_t* reply);
  // What a click opens, with polling paused meanwhile.
  void OpenSlot(int slot, ISlotOpener& opener);

  Clock now;
  ControlTexts texts;
  ShownReply shownReply;
  unsigned revision = 0;
  int slotCount = 0;
  std::array<std::uint8_t, kSlotCount> types{};
  std::array<std::uint8_t, kSlotCount> versions{};
};

}  // namespace Korvane32
