#include "siteview/SiteValueRanges.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "site/KorvaneSiteDocument.h"
#include "siteview/RtuParameterItems.h"

namespace Korvane32 {

namespace {

constexpr std::int64_t kWordItem = 0xFFFF;
constexpr std::int64_t kLongItem = 0xFFFFFFFF;
// The inactivity monitors' units, in seconds; any other unit counts as seconds.
constexpr std::int64_t kMonitorUnitSeconds[] = {1, 60, 3600};

// Collects the first value out of its range.
class FirstValueOutOfRange {
 public:
  void Check(const std::string& where, std::string_view field, std::int64_t value, std::int64_t lowest,
             std::int64_t highest) {
    if (found || (value >= lowest && value <= highest)) return;
    found = where + ", " + std::string(field) + " " + std::to_string(value) + " is out of its range (" +
            std::to_string(lowest) + " to " + std::to_string(highest) + ").";
  }
  std::string Found() const { return found.value_or(std::string()); }

 private:
  std::optional<std::string> found;
};

std::string ListEntry(const char* list, const char* kind, int number) {
  return std::string(list) + ", " + kind + " " + std::to_string(number);
}

void CheckPorts(const korvaneSiteDocument& site, FirstValueOutOfRange& first) {
  for (int i = 0; i < kPortCount; ++i) {
    const PortRecord& port = site.ports[i];
    if (port.portType == kPortUnused) continue;
    const std::string where = ListEntry("PORT LIST", "Port", i + 1);
    first.Check(where, "Pre Tx", port.preTxMs, 0, kWordItem);
    first.Check(where, "Post Tx", port.postTxMs, 0, kWordItem);
  }
}

void CheckMonitors(const korvaneSiteDocument& site, FirstValueOutOfRange& first) {
  for (const InactivityMonitorEntry& monitor : site.inactivityMonitors) {
    if (monitor.port == 0) continue;
    const bool known = monitor.units >= 0 && monitor.units < 3;
    const std::int64_t perUnit = known ? kMonitorUnitSeconds[monitor.units] : 1;
    first.Check(ListEntry("INACTIVITY MONITORS", "Port", monitor.port), "Time", monitor.time, 0, kLongItem / perUnit);
  }
}

void CheckNetworkLinks(const korvaneSiteDocument& site, FirstValueOutOfRange& first) {
  for (const NetworkLinkEntry& link : site.networkLinks) {
    if (link.targetRtu == 0) continue;
    const std::string where = ListEntry("NETWORK LIST", "RTU", link.targetRtu);
    first.Check(where, "Timeout", link.timeoutMs, 0, kWordItem);
    first.Check(where, "Sys ID", link.systemId, 0, kWordItem);
  }
}

void CheckModems(const korvaneSiteDocument& site, FirstValueOutOfRange& first) {
  for (const PortModemConfig& modem : site.portModemConfigs) {
    if (modem.port == kSideRecordUnused) continue;
    const std::string where = ListEntry("MODEM SETTINGS", "Port", modem.port + 1);
    int n = 0;
    for (const std::uint32_t value : {modem.value1, modem.value2, modem.value3, modem.value4})
      first.Check(where, "value " + std::to_string(++n), value, 0, kWordItem);
  }
}

void CheckTmr(const korvaneSiteDocument& site, FirstValueOutOfRange& first) {
  for (const TmrPortConfig& port : site.tmrPortConfigs) {
    if (port.port == kSideRecordUnused) continue;
    const std::string where = ListEntry("TMR CONFIGURATION", "Port", port.port + 1);
    first.Check(where, "On Line Inactivity", port.inactivity, 0, kWordItem);
    first.Check(where, "Hang Up After", port.hangUp, 0, kWordItem);
  }
  for (const TmrDirectoryEntry& entry : site.tmrDirectory) {
    if (entry.rtu == 0) continue;
    first.Check(ListEntry("TMR DIRECTORY", "RTU", entry.rtu), "TMR Identity", entry.identity, 0, kWordItem);
  }
}

}  // namespace

std::string SiteValueOutOfRange(const korvaneSiteDocument& site) {
  if (std::string system = SystemValueTooWide(site); !system.empty()) return system;
  FirstValueOutOfRange first;
  CheckPorts(site, first);
  CheckMonitors(site, first);
  CheckNetworkLinks(site, first);
  CheckModems(site, first);
  CheckTmr(site, first);
  return first.Found();
}

}  // namespace Korvane32
