// The memory configuration dialog and the usage summaries: the sizes worked
// out from the rest of the site, the presets and expansion memory boxes, the
// capacities and the summary texts.
#include <gtest/gtest.h>

#include "CommsTestSupport.h"
#include "ModelTestSupport.h"
#include "TempFolder.h"
#include "config/MemoryCfgModel.h"
#include "config/MemoryUsage.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;
using namespace configtest;
using M = korvaneMemoryCfgModel;

namespace {

// Checks how the memory dialog turns its fields and the rest of the site into a MemoryConfig, and
// how the usage summaries turn such a record into capacities and texts. The dialog edits a working
// record apart from the site and writes to it on an accepted OK; source size, phone entries and
// DNP3 size are worked out from the ladder file, phone directory, ports and links at that point.
// One flag bit shares a number with a size or start address, so it has to be added and removed
// without disturbing the rest.
constexpr std::int32_t kFlag = MemoryConfig::kFlagBit;

class MemoryDialog : public testing::Test {
 protected:
  // The path is set so that the dialog can look for PUMP.LL beside PUMP.sdb. The working record is
  // copied after the defaults are in place.
  MemoryDialog() {
    site.SetNewSiteDefaults();
    site.SetDocPath(folder.path() / "PUMP.sdb");
    working = site.memoryConfig;
  }
  testsupport::TempFolder folder;
  korvaneSiteDocument site;
  MemoryConfig working;
};

TEST_F(MemoryDialog, LadderSourceKbFollowsTheLadderFilesLength) {
  struct Case {
    const char* what;
    int bytes;  // -1: no ladder file
    const char* title;
    int kb;
  };
  // The sizes fit 64 bytes added to the file length and rounded up to whole kB: 960 + 64 is
  // exactly 1024 and gives 1, 961 gives 2, and 2000 + 64 gives 3. A missing file counts like an
  // empty one, while an untitled or uploaded site gives 0.
  const Case cases[] = {
      {"2000 bytes", 2000, nullptr, 3},  {"961 bytes", 961, nullptr, 2}, {"960 bytes", 960, nullptr, 1},
      {"empty file", 0, nullptr, 1},     {"missing file", -1, nullptr, 1}, {"untitled site", 2000, "Untitled1", 0},
      {"uploaded site", 2000, "Uploaded", 0},
  };
  for (const Case& c : cases) {
    // The previous row's file would otherwise still be there for the missing file case.
    std::filesystem::remove(folder.path() / "PUMP.LL");
    if (c.bytes >= 0) testsupport::WriteFileBytes(folder.path() / "PUMP.LL", std::string(c.bytes, 'x'));
    site.SetDocPath(folder.path() / "PUMP.sdb");
    if (c.title) site.SetTitle(c.title);
    M model(working, site);
    model.SetChecked(M::kStoreLadderSource, true);
    EXPECT_EQ(Describe(model.Ok()), "accepted");
    EXPECT_EQ(working.sourceSize, c.kb) << c.what;
  }
  M model(working, site);
  model.SetChecked(M::kStoreLadderSource, false);
  model.Ok();
  EXPECT_EQ(working.sourceSize, 0) << "not stored in the RTU";
}

TEST_F(MemoryDialog, PhoneEntriesAndDnp3BuffersComeFromTheSite) {
  site.phoneDirectory[0].rtu = 3;
  site.phoneDirectory[5].rtu = 9;
  site.ports[0].protocol = 38;
  site.ports[0].portType = 10;  // ETHER: four buffers
  site.ports[1].protocol = 38;
  site.ports[1].portType = 1;
  site.rtuType = 2;
  M model(working, site);
  model.Ok();
  // Entries are counted up to the last one in use: index 5 gives 6, with the empty ones between
  // included.
  EXPECT_EQ(working.phoneEntries, 6);
  // Four buffers for the Ethernet port and one for the other make five, and 25 is 5 for each.
  EXPECT_EQ(working.dnp3Size, 25);

  site.rtuType = 3;  // VK-51: one per network link leaving by a DNP3 port
  site.networkLinks[0] = NetworkLinkEntry{7, 1, 2, 2, 1000, 0xAE, 0, {}};
  site.networkLinks[1] = NetworkLinkEntry{8, 0, 7, 2, 1000, 0xAE, 0, {}};  // through RTU 7, so port 2
  // Port 4 does not carry protocol 38, so this link adds nothing. The two links leaving by port 2
  // give 2 x 5 = 10, and the Ethernet port's four buffers no longer count on this RTU type.
  site.networkLinks[2] = NetworkLinkEntry{9, 1, 4, 2, 1000, 0xAE, 0, {}};
  M linked(working, site);
  linked.Ok();
  EXPECT_EQ(working.dnp3Size, 10);
}

TEST_F(MemoryDialog, SizesAreReadAsTypedWithTheOptimiseBit) {
  // The capture has to exist before OK writes its log line.
  commstest::LogCapture log;
  M model(working, site);
  Type(model, {{M::kEventLogs, "32"}, {M::kCompiledLogic, "48"}, {M::kNetworkBlocks, "20"},
               {M::kImageBuffer, ""}, {M::kFirmwareDrivers, "8"}});
  model.SetChecked(M::kOptimizeSpeed, true);
  EXPECT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(working.eventLogSize, 32);
  EXPECT_EQ(working.logicSize, 48);
  // The tick box is stored as a flag bit in the block size. When the dialog is opened again the
  // field shows 20 without the bit, and the box is ticked from it.
  EXPECT_EQ(working.networkSize, 20 | kFlag);
  EXPECT_EQ(working.imageSize, 0);
  EXPECT_EQ(working.driversSize, 8);
  EXPECT_TRUE(log.Contains("INFO", "Set memory parameters. RTU type: " + std::to_string(site.rtuType)));

  M again(working, site);
  EXPECT_EQ(again.Text(M::kNetworkBlocks), "20");
  EXPECT_TRUE(again.Checked(M::kOptimizeSpeed));

  for (const char* refused : {"-5", "x", "12abc"}) {
    Type(again, {{M::kEventLogs, refused}});
    EXPECT_EQ(Describe(again.Ok()),
              Refused("Event Logs must be a number from 0 to 9999.", "RTU Memory Configuration", M::kEventLogs))
        << refused;
  }
  EXPECT_EQ(working.eventLogSize, 32) << "a refused OK changes nothing";
}

TEST_F(MemoryDialog, PresetsSetTheSizesAndTakeTheBoxesAsLastStored) {
  // The stored record has the optimise bit set and no ladder source. The boxes are then changed
  // the other way without OK, which tells apart what a preset takes from the record and what from
  // the screen.
  working.networkSize = 10 | kFlag;
  M model(working, site);
  model.SetChecked(M::kOptimizeSpeed, false);
  model.SetChecked(M::kStoreLadderSource, true);
  model.Command(M::kMasterStationDefaults);
  EXPECT_EQ(model.Text(M::kEventLogs), "64");
  EXPECT_EQ(model.Text(M::kCompiledLogic), "64");
  EXPECT_EQ(model.Text(M::kNetworkBlocks), "64");
  EXPECT_EQ(model.Text(M::kImageBuffer), "0");
  EXPECT_EQ(model.Text(M::kFirmwareDrivers), "0");
  EXPECT_FALSE(model.Checked(M::kOptimizeSpeed)) << "the optimise bit goes with the preset";
  EXPECT_FALSE(model.Checked(M::kStoreLadderSource)) << "as stored, the unsaved tick dropped";
  model.Command(M::kOutstationDefaults);
  EXPECT_EQ(model.Text(M::kNetworkBlocks), "0");
}

TEST_F(MemoryDialog, ExpansionBoxesOnlyOnAZn31Site) {
  working.eventLogStart = 0x100 | kFlag;
  working.imageStart = 0x200;
  site.rtuType = 2;
  M other(working, site);
  EXPECT_FALSE(other.Checked(M::kEventLogsExpansion));
  // Ticked on an RTU type that does not use the box, so OK must leave the start address as it was.
  other.SetChecked(M::kImageExpansion, true);
  other.Ok();
  EXPECT_EQ(working.eventLogStart, 0x100 | kFlag) << "never changed on another RTU type";
  EXPECT_EQ(working.imageStart, 0x200);

  site.rtuType = 6;
  M zn31(working, site);
  EXPECT_TRUE(zn31.Checked(M::kEventLogsExpansion));
  zn31.SetChecked(M::kEventLogsExpansion, false);
  zn31.SetChecked(M::kImageExpansion, true);
  zn31.Ok();
  // The flag bit shares the number with the start address: clearing it keeps 0x100, and setting it
  // on the other field keeps 0x200.
  EXPECT_EQ(working.eventLogStart, 0x100);
  EXPECT_EQ(working.imageStart, 0x200 | kFlag);
}

TEST(MemoryUsage, CapacitiesOfEventLogsNetworkBlocksAndPhoneDirectory) {
  const RtuMemoryStatus v129f{2, 0x20, 0xF1, 0x29};
  const RtuMemoryStatus v130a{2, 0x20, 0xA1, 0x30};
  EXPECT_EQ(FirmwareVersionText(v129f), "1.29f");
  // The results fit 18 bytes for each of the 256 and 10 for each log: 65536 - 4608 = 60928, giving
  // 6092. From 1.30a on, and with no version known, they fit 12 bytes a log: 65536 / 12 gives
  // 5461.
  EXPECT_EQ(EventLogCapacity(64, 256, FirmwareVersionWord(v129f)), 6092u);
  EXPECT_EQ(EventLogCapacity(64, 256, FirmwareVersionWord(v130a)), 5461u);
  EXPECT_EQ(EventLogCapacity(64, 256, kNoFirmwareVersion), 5461u);
  EXPECT_EQ(EventLogCapacity(0, 0, kNoFirmwareVersion), 0u);
  // 4 kB is 4096 bytes, while 228 x 18 is 4104, so the remainder would be negative.
  EXPECT_EQ(EventLogCapacity(4, 228, 0x29F), 0u) << "no room left: none, not a wrapped number";
  // The results fit 132 bytes a block, with 16 kB taken off first when the flag is set: 65536 /
  // 132 gives 496, 20 kB leaves 4096 bytes for 31 blocks, and 10 kB leaves nothing.
  EXPECT_EQ(NetworkBlockCapacity(64), 496u);
  EXPECT_EQ(NetworkBlockCapacity(20 | kFlag), 31u);
  EXPECT_EQ(NetworkBlockCapacity(10 | kFlag), 0u);
  MemoryConfig memory;
  memory.phoneEntries = 30;
  EXPECT_EQ(MemoryUsageTexts(memory, v130a).at(40208), "   2 kB    (30 phone directory entries)");
}

TEST(MemoryUsage, AVk40WithTwoMegabytesShowsTheOverAllocation) {
  const RtuMemoryStatus vk40{0x60, 0x20, 0xF1, 0x32};
  MemoryConfig memory;
  memory.eventLogSize = 500;
  const UsageTexts texts = MemoryUsageTexts(memory, vk40);
  EXPECT_EQ(texts.at(40200), "VK-40/41/42");
  EXPECT_EQ(texts.at(40201), "2048 kB  (user memory = 448 kB)");
  EXPECT_EQ(texts.at(40202), "1.32f");
  EXPECT_EQ(texts.at(40210), " 500 kB");
  // Allocation is measured against the 448 kB of user memory, not the 2048 kB fitted: 500 - 448 =
  // 52 over, and 400 leaves 48 free.
  EXPECT_EQ(texts.at(40211), "  52 kB OVER-ALLOCATED. Reduce memory usage !");
  memory.eventLogSize = 400;
  EXPECT_EQ(MemoryUsageTexts(memory, vk40).at(40211), "  48 kB");
}

TEST(MemoryUsage, WithoutAnAnswerTheSitesRtuTypeGivesProcessorAndMemory) {
  MemoryConfig memory;
  const UsageTexts vk42 = MemoryUsageTexts(memory, RtuMemoryStatus{9});
  EXPECT_EQ(vk42.at(40200), "VK-40/41/42");
  EXPECT_EQ(vk42.at(40201), "1024 kB  (user memory = 448 kB)");
  EXPECT_EQ(vk42.at(40202), "f.fff");
  const UsageTexts vk31 = MemoryUsageTexts(memory, RtuMemoryStatus{0});
  EXPECT_EQ(vk31.at(40202), "??????");
  EXPECT_EQ(vk31.at(40201), "????");
  EXPECT_EQ(vk31.at(40211), "????");
  EXPECT_FALSE(UsesZn31Summary(RtuMemoryStatus{6}, 6)) << "a ZN-31 site without an answer: the general summary";
  EXPECT_TRUE(UsesZn31Summary(RtuMemoryStatus{0xFF}, 6));
  // The answer decides before the site: 0xCC selects the ZN-31 summary though the site's type is
  // 2.
  EXPECT_TRUE(UsesZn31Summary(RtuMemoryStatus{0xC0 | 0x0C}, 2));
}

TEST(MemoryUsage, Zn31PutsEventLogsAndPicturesWhereTheirBitsSay) {
  const RtuMemoryStatus zn31{0xC0, 0x20, 0xA1, 0x30};
  MemoryConfig memory;
  memory.eventLogSize = 64;
  memory.eventLogStart = kFlag;  // in the expansion memory
  memory.imageSize = 32;         // in the main memory
  memory.logicSize = 64;
  UsageTexts texts = Zn31MemoryUsageTexts(memory, zn31);
  EXPECT_EQ(texts.at(40200), "ZN-31/32/33 RTU");
  EXPECT_EQ(texts.at(40203), "") << "no event logs in the main column";
  EXPECT_EQ(texts.at(40214), "  64 kB (max. logs = 5461)");
  EXPECT_EQ(texts.at(40218), "81 kB");
  EXPECT_EQ(texts.at(40205), "  32 kB");
  EXPECT_EQ(texts.at(40210), " 177 kB");  // 64 + 32 + 81
  // Used and free add up to 384 kB in the main memory, 177 + 207.
  EXPECT_EQ(texts.at(40211), " 207 kB");
  EXPECT_EQ(texts.at(40216), "  64 kB");

  // Moving the image buffer takes the pictures along, and they count as 128 kB there instead of
  // 81. Used and free then make 4096 kB, 224 + 3872.
  memory.imageStart = kFlag;
  texts = Zn31MemoryUsageTexts(memory, zn31);
  EXPECT_EQ(texts.at(40218), "");
  EXPECT_EQ(texts.at(40213), "128 kB");
  EXPECT_EQ(texts.at(40216), " 224 kB");  // 64 + 32 + 128
  EXPECT_EQ(texts.at(40217), "3872 kB");
}

}  // namespace
