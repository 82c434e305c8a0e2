/*
 * Works out sizes and counts for the RTU memory partition from a site document, which it reads
 * without changing. Byte figures are rounded up to whole kB. The DNP3 count first resolves each
 * link to a local port, then checks that port's protocol.
 */
#include "site/SiteMemoryFigures.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "shell/Folders.h"
#include "shell/SideFile.h"
#include "site/KorvaneSiteDocument.h"

namespace Korvane32 {

namespace {

constexpr int kRtuTypeCountsLinks = 3;
constexpr int kDnp3Protocol = 38;
constexpr int kEtherPortType = 10;
constexpr std::uintmax_t kLadderHeaderBytes = 64;
constexpr std::int64_t kPhoneEntryBytes = 61;

bool PortRunsDnp3(const korvaneSiteDocument& site, int port) {
  // Ports count from 1 here, so port 3 is ports[2]; a number out of range gives false.
  return port >= 1 && port <= kPortCount && site.ports[port - 1].protocol == kDnp3Protocol;
}

// The local port a network link leaves by: its own for a direct link; for an
// indirect one the port of the first link to its via RTU, or the via number.
int LinkPort(const korvaneSiteDocument& site, const NetworkLinkEntry& link) {
  if (link.direct) return link.portOrVia;
  for (const NetworkLinkEntry& other : site.networkLinks) {
    if (other.targetRtu != 0 && other.targetRtu == link.portOrVia) return other.portOrVia;
  }
  return link.portOrVia;
}

}  // namespace

std::optional<std::uintmax_t> LadderSourceBytes(const korvaneSiteDocument& site) {
  const std::filesystem::path ladder = FindSideFile(ChangeExtension(site.GetDocPath().string(), ".LL"));
  std::error_code error;
  // The error_code overload reports a missing file without throwing, so nullopt stays distinct
  // from an empty file's 0.
  const std::uintmax_t bytes = std::filesystem::file_size(ladder, error);
  if (error) return std::nullopt;
  return bytes;
}

std::int32_t LadderSourceKbOf(std::uintmax_t bytes) {
  // 960 bytes plus the header make exactly 1 kB; 961 give 2.
  const std::uintmax_t kb = (bytes + kLadderHeaderBytes + 1023) / 1024;
  return kb > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(kb);
}

int PhoneEntriesUsed(const korvaneSiteDocument& site) {
  // Searching from the end counts gaps too: with entries 0 and 4 in use the result is 5.
  for (int i = kPhoneDirectorySize - 1; i >= 0; --i) {
    if (site.phoneDirectory[i].rtu != 0) return i + 1;
  }
  return 0;
}

std::int64_t PhoneDirectoryKb(std::int64_t entries) { return (kPhoneEntryBytes * entries + 1023) / 1024; }

int Dnp3BufferCount(const korvaneSiteDocument& site) {
  int count = 0;
  if (site.rtuType == kRtuTypeCountsLinks) {
    for (const NetworkLinkEntry& link : site.networkLinks) {
      // Two links leaving by the same DNP3 port count twice.
      if (link.targetRtu != 0 && PortRunsDnp3(site, LinkPort(site, link))) ++count;
    }
    return count;
  }
  for (const PortRecord& port : site.ports) {
    if (port.protocol == kDnp3Protocol) count += port.portType == kEtherPortType ? 4 : 1;
  }
  return count;
}

}  // namespace Korvane32
