/*
 * Polls the RTU's module block, keeps the type and version byte of each listed slot, and turns a
 * click on a slot into a page, a message or the status window. A reply goes through
 * RequestOverview to ShowModuleList, which fills the tables that OpenSlot later reads; slotCount
 * says how many of their entries are valid. After construction the texts change only with a reply
 * that differs from the last one shown.
 */
#include "monitor/HardwareOverviewPoller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "comms/FunctionCode.h"
#include "comms/RtuRequest.h"
#include "monitor/RequestPolls.h"
#include "platform/MessageBox.h"

namespace Korvane32 {

namespace {

constexpr const char* kEmptySlotText = "            ";  // twelve blanks
constexpr int kCountByte = 9;                         // reply data byte 2
constexpr int kFirstEntryByte = 10;                   // slot k: type at 8 + 2k, version at 9 + 2k

// The slot entries the reply claims, bounded by the 64 slots and by the
// entries its length byte leaves room for.
int EntriesIn(const std::uint8_t* reply) {
  const int lengthByte = FrameLength(reply);
  // A frame with length byte 15 has room for (15 - 1 - 10) / 2 = 2 entries whatever its count byte
  // says; a very short frame gives 0, not a negative count.
  const int room = std::max(0, (lengthByte - 1 - kFirstEntryByte) / 2);
  return std::min({int{reply[kCountByte]}, HardwareOverviewPoller::kSlotCount, room});
}

}  // namespace

std::int64_t HardwareOverviewPoller::SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// lastReplyTime is declared before the member `now`, so the parameter is called before it is moved
// from. The 30 seconds thus start at construction.
HardwareOverviewPoller::HardwareOverviewPoller(LinkPoller& poller, IPollTimer& timer,
                                               const ISecurityAccess* securityAccess, Clock now)
    : PollingWindow(poller, timer, kOverviewTimer, Form::kReArmed),
      securityAccess(securityAccess),
      lastReplyTime(now()),
      now(std::move(now)) {
  for (int k = 1; k <= kSlotCount; ++k) texts[600 + k] = "-";
}

PollJob HardwareOverviewPoller::RequestOverview() {
  return DataBlockPoll(comms, 0, kModuleBlock, [this](bool answered, const std::uint8_t* reply) {
    // Returning false ends the polling: with the last reply at second 100, a miss at 129 goes on
    // and one at 130 stops.
    if (!answered) return now() - lastReplyTime < kGiveUpSeconds;
    // Any answer restarts the 30 seconds, even one that is not shown.
    lastReplyTime = now();
    if (FrameCode(reply) == SendDataBlock::kCode && !shownReply.Repeats(reply)) ShowModuleList(reply);
    return true;
  });
}

void HardwareOverviewPoller::ShowModuleList(const std::uint8_t* reply) {
  ++revision;
  slotCount = EntriesIn(reply);
  for (int k = 1; k <= kSlotCount; ++k) {
    const auto index = static_cast<std::size_t>(k - 1);
    if (k <= slotCount) {
      types[index] = reply[kFirstEntryByte + 2 * (k - 1)];
      versions[index] = reply[kFirstEntryByte + 2 * (k - 1) + 1];
      texts[600 + k] = DescribeSlot(types[index], versions[index]).name;
    } else {
      // Types and versions beyond the list keep their old bytes; OpenSlot does not read them, as
      // it checks slotCount first.
      texts[600 + k] = kEmptySlotText;
    }
  }
}

void HardwareOverviewPoller::Stopped() {
  platform::MessageBox("Error obtaining a Hardware Overview of the RTU.", "Hardware Overview",
                       platform::MB_OK | platform::MB_ICONSTOP);
}

void HardwareOverviewPoller::ShowSlot(int slot, ISlotOpener& opener) {
  if (slot < 1 || slot > kSlotCount) return;
  WithPollingPaused([&] { OpenSlot(slot, opener); });
}

void HardwareOverviewPoller::OpenSlot(int slot, ISlotOpener& opener) {
  char caption[16];
  std::snprintf(caption, sizeof caption, "Slot #%d", slot);
  auto say = [&caption](const std::string& text, platform::Icon icon) {
    const unsigned iconStyle = icon == platform::Icon::Information ? platform::MB_ICONINFORMATION : platform::MB_ICONSTOP;
    platform::MessageBox(text, caption, platform::MB_OK | iconStyle | platform::MB_TASKMODAL);
  };
  // Also true for every slot before the first reply, while slotCount is 0.
  if (slot > slotCount) {
    say(kNoModuleText, platform::Icon::Stop);
  } else {
    const auto index = static_cast<std::size_t>(slot - 1);
    const SlotDescription slotInfo = DescribeSlot(types[index], versions[index]);
    const SlotAction& action = slotInfo.action;
    switch (action.kind) {
      case SlotAction::Kind::kPage: {
        const ModulePageArgs args{securityAccess, slot, action.resourceId, types[index], versions[index]};
        if (!opener.OpenPage(action, args)) say(kNoInfoScreenText, platform::Icon::Stop);
        break;
      }
      case SlotAction::Kind::kMessage:
        say(action.message, action.icon);
        break;
      case SlotAction::Kind::kRtuStatus:
        opener.RunRtuStatus();
        break;
    }
  }
}

}  // namespace Korvane32
