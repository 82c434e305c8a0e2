#pragma once
// The port, inactivity monitor and network list blocks of the configuration
// download, in the order the download sends them after the memory partition:
// the port list with its firmware and option-board checks, the inactivity
// monitors, and the network list (cleared, then the links written).
//
// Each Send function is one block: it sends to the later route, shows and
// logs its own warnings, and returns false only when the download must stop.
#include <cstdint>
#include <span>
#include <vector>

#include "site/SiteRecords.h"
#include "siteview/ConfigDownloadContext.h"
#include "siteview/RtuParameterItems.h"

namespace Korvane32 {

bool SendPortList(ConfigDownloadContext& context);
bool SendInactivityMonitors(ConfigDownloadContext& context);
bool SendNetworkList(ConfigDownloadContext& context);

// ---- Port checks: warnings only, they never change what is sent.
struct PortCheck {
  const char* message;
  const char* warnLine;
};
// The checks the ports fail on this RTU, each at most once, in check order.
std::vector<const PortCheck*> FailedPortChecks(std::span<const PortRecord, kPortCount> ports,
                                               const ConfigDownloadContext& rtu);

// Takes the option boards from the status reply (whole frame, from byte 0):
// only CPUs of kind 0x40, 0x60 and 0x80 carry them, and only a reply whose
// length byte reaches byte 30 tells them; otherwise they stay unknown and
// no board is checked.
void TakeOptionBoards(ConfigDownloadContext& context, const std::uint8_t* statusReply);
// Whether a port of `portType` on CPU port 2 or 3 works with `board`.
bool PortFitsOptionBoard(int cpuPort, std::uint8_t portType, int board);
// The CPU ports (2, then 3) whose type does not fit their option board;
// empty when the CPU has none.
std::vector<int> OptionBoardMisfits(std::span<const PortRecord, kPortCount> ports,
                                    const ConfigDownloadContext& rtu);

// A port asks for security the firmware cannot give.
bool SecurityUnsupported(std::span<const PortRecord, kPortCount> ports,
                         const ConfigDownloadContext& rtu);

// ---- The words of RTU port table row `index`: one request per port.
inline constexpr std::uint16_t kPortTableBase = 0x2800;
std::vector<MultiDataItem> PortItems(const PortRecord& port, int index);

// ---- Inactivity monitors: one Set Data Block request, also when none is set.
inline constexpr std::uint8_t kInactivityMonitorBlock = 0x88;
RtuRequest BuildInactivityMonitorRequest(
    RtuRoute route, int source,
    std::span<const InactivityMonitorEntry, kInactivityMonitorCount> monitors);

// ---- Network list: every target's route word cleared, then the links.
inline constexpr std::uint16_t kNetworkTableBase = 0x3000;
inline constexpr std::uint16_t kNetworkRadioTableBase = 0x3800;
std::vector<MultiDataItem> NetworkListClearingItems();
// Eight words per link with a target, in list order.
std::vector<MultiDataItem> NetworkLinkItems(std::span<const NetworkLinkEntry, kNetworkLinkCount> links);

}  // namespace Korvane32
