/*
 * Checks how UpdateMemoryConfig divides an RTU's memory: the areas are laid end to end, each start
 * being the previous start plus the previous size. PartitionSite supplies a site with small known
 * sizes, a test changes what it needs, and the starts and sizes are read back from the same
 * document. Sizes are held in kB, while starts count in units that depend on the RTU type. Some
 * sizes are not taken as entered but worked out from the ladder file, the phone directory or the
 * ports.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "TempFolder.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/MemoryPartition.h"

using namespace Korvane32;

namespace {

korvaneSiteDocument PartitionSite(int rtuType) {
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  site.rtuType = rtuType;
  site.memoryConfig.eventLogSize = 8;
  site.memoryConfig.logicSize = 32;
  site.memoryConfig.networkSize = 32;
  return site;
}

}  // namespace

// Type 0 starts at 0x1000 with 64 units to the kB: 8 kB of event log adds 0x200, and 32 kB each of
// logic and network add 0x800. The areas after that are empty, so they share the start 0x2200.
TEST(MemoryPartition, WorkedPartitionOfType0) {
  korvaneSiteDocument site = PartitionSite(0);
  UpdateMemoryConfig(site);
  const MemoryConfig& m = site.memoryConfig;
  EXPECT_EQ(m.eventLogStart, 0x1000);
  EXPECT_EQ(m.logicStart, 0x1200);
  EXPECT_EQ(m.networkStart, 0x1A00);
  EXPECT_EQ(m.imageStart, 0x2200);
  EXPECT_EQ(m.driversStart, 0x2200);
  EXPECT_EQ(m.phoneStart, 0x2200);
  EXPECT_EQ(m.dnp3Start, 0x2200);
  EXPECT_EQ(m.sourceStart, 0x2200);
  EXPECT_EQ(m.item14, 256);
}

// Starts are plain kB from 0 here: 8, then 8 + 32 = 40, then 40 + 32 = 72.
TEST(MemoryPartition, WorkedPartitionOfType3CountsInKb) {
  korvaneSiteDocument site = PartitionSite(3);
  UpdateMemoryConfig(site);
  EXPECT_EQ(site.memoryConfig.eventLogStart, 0);
  EXPECT_EQ(site.memoryConfig.logicStart, 8);
  EXPECT_EQ(site.memoryConfig.networkStart, 40);
  EXPECT_EQ(site.memoryConfig.sourceStart, 72);
}

// The flag bit in a start word places that area in expansion memory, which begins at 0x8200 and
// counts 4 units to the kB. Logic then comes first in main memory, and the need is 32 + 32 = 64 kB
// without the event log and image.
TEST(MemoryPartition, ExpansionMemoryOfType6TakesNoMainMemory) {
  korvaneSiteDocument site = PartitionSite(6);
  site.memoryConfig.eventLogStart = MemoryConfig::kFlagBit;
  site.memoryConfig.imageStart = MemoryConfig::kFlagBit;
  site.memoryConfig.imageSize = 2;
  UpdateMemoryConfig(site);
  EXPECT_EQ(site.memoryConfig.eventLogStart, 0x8200);
  EXPECT_EQ(site.memoryConfig.imageStart, 0x8200 + 4 * 8);
  EXPECT_EQ(site.memoryConfig.logicStart, 0x1000);
  EXPECT_EQ(MemoryNeedKb(site.memoryConfig, 6, 8), 64);
}

TEST(MemoryPartition, EventLogOfTypes2And9IsAtLeast10Kb) {
  korvaneSiteDocument site = PartitionSite(2);
  EXPECT_EQ(DownloadEventLogSize(site), 10);
  UpdateMemoryConfig(site);
  EXPECT_EQ(site.memoryConfig.logicStart, 0x1000 + 10 * 64);
  EXPECT_EQ(site.memoryConfig.eventLogSize, 8);  // the site keeps its own value
  site.rtuType = 0;
  EXPECT_EQ(DownloadEventLogSize(site), 8);
}

TEST(MemoryPartition, PhoneDirectoryFromItsLastEntry) {
  for (const int type : {0, 3}) {
    korvaneSiteDocument site = PartitionSite(type);
    site.phoneDirectory[0].rtu = 4;
    // Entries 1 to 4 are unused but still counted, because the directory runs up to the last one
    // in use.
    site.phoneDirectory[5].rtu = 9;
    UpdateMemoryConfig(site);
    EXPECT_EQ(site.memoryConfig.phoneEntries, 6);
    EXPECT_EQ(site.memoryConfig.dnp3Start - site.memoryConfig.phoneStart, type == 3 ? 1 : 23);
  }
}

TEST(MemoryPartition, LadderSourceAreaFollowsTheLadderFile) {
  testsupport::TempFolder folder;
  struct Case {
    std::size_t bytes;
    int kb;
  };
  for (const Case c : {Case{1, 1}, Case{960, 1}, Case{961, 2}}) {
    korvaneSiteDocument site = PartitionSite(0);
    site.SetDocPath(folder.path() / "Pump.SDB");
    // The name differs from the document's in case, and must still be found.
    testsupport::WriteFileBytes(folder.path() / "pump.ll", std::string(c.bytes, 'x'));
    // A stale size, which has to give way to the one worked out from the file.
    site.memoryConfig.sourceSize = 5;
    UpdateMemoryConfig(site);
    EXPECT_EQ(site.memoryConfig.sourceSize, c.kb) << c.bytes;
  }
  korvaneSiteDocument site = PartitionSite(0);
  site.SetDocPath(folder.path() / "Missing.SDB");
  site.memoryConfig.sourceSize = 5;
  UpdateMemoryConfig(site);
  EXPECT_EQ(site.memoryConfig.sourceSize, 0);
}

TEST(MemoryPartition, Dnp3BuffersByPortOrByLink) {
  korvaneSiteDocument site = PartitionSite(0);
  site.ports[1].protocol = 38;
  site.ports[1].portType = 10;  // Ethernet: four buffers
  site.ports[2].protocol = 38;
  UpdateMemoryConfig(site);
  // Four Ethernet buffers and one for the other port make five, at 5 kB each.
  EXPECT_EQ(site.memoryConfig.dnp3Size, 25);

  site.rtuType = 3;  // one buffer per link whose port runs DNP-3
  site.networkLinks[0] = {.targetRtu = 20, .direct = 1, .portOrVia = 3};
  site.networkLinks[1] = {.targetRtu = 21, .direct = 0, .portOrVia = 20};  // via RTU 20: port 3
  // Port 1 does not run DNP-3, so this link adds nothing and two buffers remain.
  site.networkLinks[2] = {.targetRtu = 22, .direct = 1, .portOrVia = 1};
  UpdateMemoryConfig(site);
  EXPECT_EQ(site.memoryConfig.dnp3Size, 10);
}

TEST(MemoryPartition, HugeSizesAreCountedInFullNeverWrapped) {
  korvaneSiteDocument site = PartitionSite(0);
  MemoryConfig& m = site.memoryConfig;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  m.logicSize = static_cast<std::int32_t>(kMax);
  m.imageSize = static_cast<std::int32_t>(kMax);
  m.driversSize = 45011013;
  m.eventLogSize = 99999999;
  // Starting from a 64-bit value keeps the whole sum in 64 bits. The mask drops the flag bit,
  // which is no part of the network size.
  const std::int64_t sizes = kMax + (m.networkSize & MemoryConfig::kSizeMask) + kMax + 45011013;
  EXPECT_EQ(UpdateMemoryConfig(site), 0x1000 + 64 * (99999999 + sizes));
  EXPECT_EQ(MemoryNeedKb(m, 0, 99999999), 99999999 + sizes);
  // A need beyond any RAM an RTU reports stays beyond it.
  EXPECT_GT(MemoryNeedKb(m, 0, 99999999), std::int64_t{std::numeric_limits<int>::max()});
}
