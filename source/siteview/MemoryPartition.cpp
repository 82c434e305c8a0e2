#include "siteview/MemoryPartition.h"

#include "site/KorvaneSiteDocument.h"
#include "site/SiteMemoryFigures.h"

namespace Korvane32 {

namespace {

constexpr int kRtuTypeKbUnits = 3;    // partition counted in kB
constexpr int kRtuTypeExpansion = 6;  // event log and pictures may lie in expansion memory
constexpr int kPhoneEntryBytes = 61;

bool InExpansion(std::int32_t startWord, int rtuType) {
  return rtuType == kRtuTypeExpansion && (startWord & MemoryConfig::kFlagBit) != 0;
}

// The kB a ladder source file takes in the RTU with its header; 0 when the
// site's ladder file cannot be read.
int LadderSourceKb(const korvaneSiteDocument& site) {
  const auto bytes = LadderSourceBytes(site);
  return bytes ? LadderSourceKbOf(*bytes) : 0;
}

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
