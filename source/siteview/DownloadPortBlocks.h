#pragma once
// The port, inactivity monitor and network list blocks of the configuration
// download: the firmware and option-board checks of the port list, and the
// RTU table words or block data each request carries.
#include <cstdint>
#include <span>
#include <vector>

#include "site/SiteRecords.h"
#include "siteview/DownloadRtuFacts.h"

struct MultiDataItem {
  std::uint16_t address;
  std::uint16_t value;
  bool operator==(const MultiDataItem&) const = default;
};
using MultiDataBatch = std::vector<MultiDataItem>;

// ---- Port checks: warnings only, they never change what is sent.
struct PortCheck {
  const char* message;
  const char* warnLine;
};
// The checks the ports fail on this RTU, each at most once, in check order.
std::vector<const PortCheck*> FailedPortChecks(std::span<const PortRecord, kPortCount> ports,
                                               const DownloadRtuFacts& rtu);

// Whether a port of `portType` on CPU port 2 or 3 works with `board`.
bool PortFitsOptionBoard(int cpuPort, std::uint8_t portType, int board);
// The CPU ports (2, then 3) whose type does not fit their option board;
// empty when the CPU has none.
std::vector<int> OptionBoardMisfits(std::span<const PortRecord, kPortCount> ports,
                                    const DownloadRtuFacts& rtu);

// A port asks for security the firmware cannot give.
bool SecurityUnsupported(std::span<const PortRecord, kPortCount> ports,
                         const DownloadRtuFacts& rtu);

// ---- Port list: one request per port, the words of RTU port table row `index`.
inline constexpr std::uint16_t kPortTableBase = 0x2800;
MultiDataBatch PortItems(const PortRecord& port, int index);

// ---- Inactivity monitors: the data of the one Set Data Block request.
inline constexpr std::uint8_t kInactivityMonitorBlock = 0x88;
bool AnyInactivityMonitor(std::span<const InactivityMonitorEntry, kInactivityMonitorCount> monitors);
std::vector<std::uint8_t> InactivityMonitorData(
    std::span<const InactivityMonitorEntry, kInactivityMonitorCount> monitors);

// ---- Network list: clear every target's route, then write the links.
inline constexpr std::uint16_t kNetworkTableBase = 0x3000;
inline constexpr std::uint16_t kNetworkRadioTableBase = 0x3800;
std::vector<MultiDataBatch> NetworkListClearing();
bool AnyNetworkLink(std::span<const NetworkLinkEntry, kNetworkLinkCount> links);
std::vector<MultiDataBatch> NetworkLinkBatches(
    std::span<const NetworkLinkEntry, kNetworkLinkCount> links);
