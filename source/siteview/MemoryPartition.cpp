#include "siteview/MemoryPartition.h"

#include <filesystem>
#include <system_error>

#include "shell/Folders.h"
#include "shell/SideFile.h"
#include "site/KorvaneSiteDocument.h"

namespace Korvane32 {

namespace {

constexpr int kRtuTypeKbUnits = 3;    // partition counted in kB
constexpr int kRtuTypeExpansion = 6;  // event log and pictures may lie in expansion memory
constexpr int kDnp3Protocol = 38;
constexpr int kEtherPortType = 10;
constexpr int kPhoneEntryBytes = 61;
constexpr int kLadderHeaderBytes = 64;

bool InExpansion(std::int32_t startWord, int rtuType) {
  return rtuType == kRtuTypeExpansion && (startWord & MemoryConfig::kFlagBit) != 0;
}

// The kB a ladder source file takes in the RTU with its header; 0 when the
// site's ladder file cannot be read.
int LadderSourceKb(const korvaneSiteDocument& site) {
  const std::filesystem::path ladder =
      FindSideFile(ChangeExtension(site.GetDocPath().string(), ".LL"));
  std::error_code error;
  const auto bytes = std::filesystem::file_size(ladder, error);
  if (error) return 0;
  return static_cast<int>((bytes + kLadderHeaderBytes + 1023) / 1024);
}

int PhoneEntriesUsed(const korvaneSiteDocument& site) {
  for (int i = kPhoneDirectorySize - 1; i >= 0; --i) {
    if (site.phoneDirectory[i].rtu != 0) return i + 1;
  }
  return 0;
}

bool PortRunsDnp3(const korvaneSiteDocument& site, int port) {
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

int Dnp3BufferCount(const korvaneSiteDocument& site) {
  int count = 0;
  if (site.rtuType == kRtuTypeKbUnits) {
    for (const NetworkLinkEntry& link : site.networkLinks) {
      if (link.targetRtu != 0 && PortRunsDnp3(site, LinkPort(site, link))) ++count;
    }
    return count;
  }
  for (const PortRecord& port : site.ports) {
    if (port.protocol == kDnp3Protocol) count += port.portType == kEtherPortType ? 4 : 1;
  }
  return count;
}

int PhoneDirectoryKb(int entries) { return (kPhoneEntryBytes * entries + 1023) / 1024; }
int PhoneDirectoryUnits(int entries) { return (kPhoneEntryBytes * entries + 15) / 16; }

}  // namespace

int DownloadEventLogSize(const korvaneSiteDocument& site) {
  const int stored = site.memoryConfig.eventLogSize;
  return (site.rtuType == 2 || site.rtuType == 9) && stored < 10 ? 10 : stored;
}

int UpdateMemoryConfig(korvaneSiteDocument& site) {
  MemoryConfig& m = site.memoryConfig;
  const int r = site.rtuType;
  const int e = DownloadEventLogSize(site);
  if (m.sourceSize != 0) m.sourceSize = LadderSourceKb(site);
  m.phoneEntries = PhoneEntriesUsed(site);
  m.dnp3Size = 5 * Dnp3BufferCount(site);
  m.item14 = e >= 5 ? 256 : 0;

  const int unit = r == kRtuTypeKbUnits ? 1 : 64;
  int c = r == kRtuTypeKbUnits ? 0 : 0x1000;
  int expansion = (m.imageStart & MemoryConfig::kFlagBit) && m.imageSize > 0 ? 0x8200 : 0x8000;
  if (InExpansion(m.eventLogStart, r)) {
    m.eventLogStart = expansion;
    expansion += 4 * e;
  } else {
    m.eventLogStart = c;
    c += unit * e;
  }
  m.logicStart = c;
  c += unit * m.logicSize;
  m.networkStart = c;
  c += unit * (m.networkSize & MemoryConfig::kSizeMask);
  if (InExpansion(m.imageStart, r)) {
    m.imageStart = expansion;
  } else {
    m.imageStart = c;
    c += unit * m.imageSize;
  }
  m.driversStart = c;
  c += unit * m.driversSize;
  m.phoneStart = c;
  c += r == kRtuTypeKbUnits ? PhoneDirectoryKb(m.phoneEntries) : PhoneDirectoryUnits(m.phoneEntries);
  m.dnp3Start = c;
  c += unit * m.dnp3Size;
  m.sourceStart = c;
  return c;
}

int MemoryNeedKb(const MemoryConfig& m, int rtuType, int eventLogSize) {
  int need = (m.networkSize & MemoryConfig::kSizeMask) + m.dnp3Size + m.driversSize + m.sourceSize +
             m.logicSize + PhoneDirectoryKb(m.phoneEntries);
  if (!InExpansion(m.eventLogStart, rtuType)) need += eventLogSize;
  if (!InExpansion(m.imageStart, rtuType)) need += m.imageSize;
  return need;
}

}  // namespace Korvane32
