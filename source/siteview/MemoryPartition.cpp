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

std::int64_t PhoneDirectoryKb(std::int64_t entries) { return (kPhoneEntryBytes * entries + 1023) / 1024; }
std::int64_t PhoneDirectoryUnits(std::int64_t entries) { return (kPhoneEntryBytes * entries + 15) / 16; }

}  // namespace

int DownloadEventLogSize(const korvaneSiteDocument& site) {
  const int stored = site.memoryConfig.eventLogSize;
  return (site.rtuType == 2 || site.rtuType == 9) && stored < 10 ? 10 : stored;
}

std::int64_t UpdateMemoryConfig(korvaneSiteDocument& site) {
  MemoryConfig& m = site.memoryConfig;
  const int r = site.rtuType;
  const std::int64_t e = DownloadEventLogSize(site);
  if (m.sourceSize != 0) m.sourceSize = LadderSourceKb(site);
  m.phoneEntries = PhoneEntriesUsed(site);
  m.dnp3Size = 5 * Dnp3BufferCount(site);
  m.item14 = e >= 5 ? 256 : 0;

  // Sizes are words of any value here: the addresses are worked out wide and
  // stored as the RTU items they are.
  const auto word = [](std::int64_t value) { return static_cast<std::int32_t>(value); };
  const std::int64_t unit = r == kRtuTypeKbUnits ? 1 : 64;
  std::int64_t c = r == kRtuTypeKbUnits ? 0 : 0x1000;
  std::int64_t expansion = (m.imageStart & MemoryConfig::kFlagBit) && m.imageSize > 0 ? 0x8200 : 0x8000;
  if (InExpansion(m.eventLogStart, r)) {
    m.eventLogStart = word(expansion);
    expansion += 4 * e;
  } else {
    m.eventLogStart = word(c);
    c += unit * e;
  }
  m.logicStart = word(c);
  c += unit * m.logicSize;
  m.networkStart = word(c);
  c += unit * (m.networkSize & MemoryConfig::kSizeMask);
  if (InExpansion(m.imageStart, r)) {
    m.imageStart = word(expansion);
  } else {
    m.imageStart = word(c);
    c += unit * m.imageSize;
  }
  m.driversStart = word(c);
  c += unit * m.driversSize;
  m.phoneStart = word(c);
  c += r == kRtuTypeKbUnits ? PhoneDirectoryKb(m.phoneEntries) : PhoneDirectoryUnits(m.phoneEntries);
  m.dnp3Start = word(c);
  c += unit * m.dnp3Size;
  m.sourceStart = word(c);
  return c;
}

std::int64_t MemoryNeedKb(const MemoryConfig& m, int rtuType, int eventLogSize) {
  std::int64_t need = std::int64_t{m.networkSize & MemoryConfig::kSizeMask} + m.dnp3Size + m.driversSize +
                      m.sourceSize + m.logicSize + PhoneDirectoryKb(m.phoneEntries);
  if (!InExpansion(m.eventLogStart, rtuType)) need += eventLogSize;
  if (!InExpansion(m.imageStart, rtuType)) need += m.imageSize;
  return need;
}

}  // namespace Korvane32
