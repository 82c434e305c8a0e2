/*
 * Checks the state a site document starts from and the small helpers around it. Construction
 * leaves plain zeros, and SetNewSiteDefaults then writes the values of a new site, so a document
 * is not ready as a new site before that call. The remaining tests cover how titles and site names
 * are taken from file names, and how MemoryConfig's numbered words map to its named members. No
 * test depends on another.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileUtilities.h"
#include "site/SiteProject.h"

namespace {

// Zero is not the same as the defaults of a new site: systemId is 0 here and 0xAE after
// SetNewSiteDefaults.
TEST(SiteDocument, ConstructionLeavesEverythingZero) {
  korvaneSiteDocument doc;
  EXPECT_EQ(doc.systemId, 0);
  EXPECT_EQ(doc.rtuType, 0);
  EXPECT_EQ(doc.ports[0].portType, 0);
  EXPECT_EQ(doc.portModemConfigs[3].port, 0);
  EXPECT_EQ(doc.memoryConfig.logicStart, 0);
  EXPECT_EQ(doc.variableCount, 0);
  // The tables have their full size from the start; variableCount alone tells how many entries are
  // in use.
  EXPECT_EQ(doc.variables.size(), static_cast<std::size_t>(kMaxVariables));
  EXPECT_EQ(doc.labelIndex.size(), static_cast<std::size_t>(kMaxVariables));
}

TEST(SiteDocument, NewSiteDefaults) {
  korvaneSiteDocument doc;
  // These fields are set first, so the checks show what the call clears and what it leaves alone.
  doc.modified = 1;
  doc.ioModules[5].hardwareVersion = 7;
  doc.ioModules[5].moduleType = 9;
  doc.SetNewSiteDefaults();

  EXPECT_EQ(doc.modified, 0);
  EXPECT_EQ(doc.rtuType, 10);
  EXPECT_EQ(doc.siteAddress, 0);
  EXPECT_EQ(doc.systemId, 0xAE);
  EXPECT_EQ(doc.commsPriority, 0);
  EXPECT_EQ(doc.commsRetries, 5);
  EXPECT_EQ(doc.commsTimeout, 0);
  EXPECT_EQ(doc.quietBeforeTx, 0);
  EXPECT_EQ(doc.updateRegBlocks, 0xFFFF);
  EXPECT_EQ(doc.updateHwBlocks, 0);
  EXPECT_EQ(doc.statusRegister, 0);
  EXPECT_EQ(doc.dnp3BaseRegister, 0);
  EXPECT_EQ(doc.ioScanInterval, 100u);
  EXPECT_EQ(doc.powerSaving[0] + doc.powerSaving[1] + doc.powerSaving[2], 0u);
  EXPECT_STREQ(doc.siteName, "");
  EXPECT_STREQ(doc.description, "");
  EXPECT_EQ(doc.ioModuleCount, 0);

  const PortRecord& port = doc.ports[0];
  EXPECT_EQ(port.moduleCode, 30);
  EXPECT_EQ(port.slot, 0);
  EXPECT_EQ(port.portType, 0);
  EXPECT_EQ(port.baudRate, 9600u);
  EXPECT_EQ(port.preTxMs, 0u);
  EXPECT_EQ(port.postTxMs, 0u);
  EXPECT_EQ(port.protocol, 0);
  EXPECT_EQ(port.protocolOptions[0], 1);
  EXPECT_EQ(port.protocolOptions[1], 0);
  EXPECT_EQ(port.securityLevel, 0);
  // Starts at 1 because port 0 is the one port a new site has in use, at 9600 baud.
  for (int i = 1; i < kPortCount; ++i) EXPECT_EQ(doc.ports[i].portType, kPortUnused) << i;
  for (int i = 0; i < kPortCount; ++i) {
    EXPECT_EQ(doc.portModemConfigs[i].port, kSideRecordUnused);
    EXPECT_EQ(doc.tmrPortConfigs[i].port, kSideRecordUnused);
    EXPECT_EQ(doc.ethernetConfigs[i].port, kSideRecordUnused);
  }
  for (const NetworkLinkEntry& link : doc.networkLinks) EXPECT_EQ(link.targetRtu, 0);
  for (const InactivityMonitorEntry& monitor : doc.inactivityMonitors) EXPECT_EQ(monitor.port, 0);

  // The hardware version the RTU reported survives a reset; the rest is zero.
  EXPECT_EQ(doc.ioModules[5].hardwareVersion, 7);
  // The type was 9 before the call, so the module record really was cleared around the kept
  // version.
  EXPECT_EQ(doc.ioModules[5].moduleType, 0);

  const MemoryConfig& memory = doc.memoryConfig;
  const int expected[MemoryConfig::kWordCount] = {4096, 32, 8192, 0, 6144, 32, 4096, 0, 0,
                                                  8192, 0, 8192, 0, 8192, 0, 8192, 0};
  for (int word = 0; word < MemoryConfig::kWordCount; ++word)
    EXPECT_EQ(memory.Word(word), expected[word]) << "word " << word;
  EXPECT_EQ(memory.Word(12), memory.phoneEntries);
  // Word 8 carries item number 0x14; its member is item14, as the word access test shows.
  EXPECT_EQ(MemoryConfig::kItems[8], 0x14);

  const PagerConfig& pager = doc.pagerConfig;
  EXPECT_EQ(pager.pagerType, 0);
  EXPECT_EQ(pager.routing, 0);
  EXPECT_EQ(pager.via, 1);
  EXPECT_STREQ(pager.phone, "");
  for (const auto& sequence : pager.sequences)
    for (const PagerCall& call : sequence) {
      EXPECT_STREQ(call.group, "");
      EXPECT_EQ(call.waitMinutes, 1);
    }
  EXPECT_STREQ(pager.password, "");
}

TEST(SiteDocument, TitleIsTheFileName) {
  korvaneSiteDocument doc;
  doc.SetDocPath("/data/sites/PUMP.SDB");
  EXPECT_EQ(doc.GetTitle(), "PUMP.SDB");
  EXPECT_EQ(doc.GetDocPath(), std::filesystem::path("/data/sites/PUMP.SDB"));
}

// Cuts at the last dot, even when it is the first character, so ".sdb" gives an empty name.
// std::filesystem's stem() would return ".sdb" instead.
TEST(SiteFileUtilities, GetSiteNameRemovesTheLastExtensionOnly) {
  using Korvane32::SiteFileUtilities::GetSiteName;
  EXPECT_EQ(GetSiteName("PUMP.SDB"), "PUMP");
  EXPECT_EQ(GetSiteName("pump.station.sdb"), "pump.station");
  EXPECT_EQ(GetSiteName("PUMP"), "PUMP");
  EXPECT_EQ(GetSiteName(".sdb"), "");
}

// Each word gets its own value, 100 plus its number, so a member out of order shows a wrong one.
// The checks take the first word, word 8 and the last, 16.
TEST(SiteRecords, WordAccessFollowsItemOrder) {
  MemoryConfig memory;
  for (int word = 0; word < MemoryConfig::kWordCount; ++word) memory.Word(word) = word + 100;
  EXPECT_EQ(memory.logicStart, 100);
  EXPECT_EQ(memory.item14, 108);
  EXPECT_EQ(memory.dnp3Size, 116);
}

}  // namespace
