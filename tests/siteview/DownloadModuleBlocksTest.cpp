/*
 * Checks how a site's module records become the address and value words sent to the RTU, which
 * module codes count as the same hardware, and how the hardware comparison treats a numbered
 * reply. The item and type tests call their functions directly on plain values. The comparison
 * test runs against a scripted exchange that supplies the replies and records requests and waits.
 */
#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "siteview/DownloadModuleBlocks.h"

using namespace Korvane32;

TEST(ModuleItems, TypeWordAndParameterWordsByFirmware) {
  IOModuleRecord module;
  module.slot = 3;
  module.moduleType = 10;
  module.scanPriority = 2;
  for (int i = 0; i < 32; ++i) module.params[i] = static_cast<std::uint8_t>(i + 1);
  const auto newer = ModuleItems(module, 0x370);
  ASSERT_EQ(newer.size(), 11u);
  // At firmware 0x370 a slot takes 16 words, so slot 3 starts at 0x0A00 + 3 * 16; at 0x36F it
  // takes 8, giving 0x0A18.
  EXPECT_EQ(newer[0], (MultiDataItem{0x0A30, 0x0A02}));
  EXPECT_EQ(newer[1], (MultiDataItem{0x0A31, 0x0102}));
  EXPECT_EQ(newer[10], (MultiDataItem{0x0A3A, 0x1314}));
  const auto older = ModuleItems(module, 0x36F);
  ASSERT_EQ(older.size(), 8u);
  EXPECT_EQ(older[0].address, 0x0A18);
  EXPECT_EQ(older[7], (MultiDataItem{0x0A1F, 0x0D0E}));
}

TEST(ModuleItems, SpecialModules) {
  IOModuleRecord plain;
  plain.moduleType = 5;
  EXPECT_EQ(ModuleItems(plain, 0x400).size(), 1u);

  IOModuleRecord counter;
  counter.moduleType = 19;
  counter.params[0] = 0x08;  // no channel bit: sent as type 0
  EXPECT_EQ(ModuleItems(counter, 0x400)[0].value, 0x0000);
  counter.params[0] = 0x09;
  EXPECT_EQ(ModuleItems(counter, 0x400)[0].value, 0x1300);

  IOModuleRecord oldAnalogue;
  oldAnalogue.moduleType = 12;
  oldAnalogue.hardwareVersion = 0x0F;
  oldAnalogue.params[0] = 0x05;
  oldAnalogue.params[1] = 0x06;
  // With hardware version 0x0F the first parameter byte goes out as 0x40 instead of 0x05.
  EXPECT_EQ(ModuleItems(oldAnalogue, 0x400)[1].value, 0x4006);
  EXPECT_EQ(oldAnalogue.params[0], 0x05);  // the site keeps its byte
  oldAnalogue.hardwareVersion = 0x10;
  EXPECT_EQ(ModuleItems(oldAnalogue, 0x400)[1].value, 0x0506);
}

TEST(ModuleItems, SameModuleUnderTwoCodes) {
  struct Case {
    std::uint8_t site, rtu;
    bool same;
  };
  // Argument order matters: site code 60 accepts an RTU reporting 59, but not the reverse.
  const Case cases[] = {{60, 59, true}, {95, 31, true}, {29, 30, true}, {30, 29, true},
                        {29, 29, true}, {59, 60, false}, {31, 95, false}, {10, 11, false}};
  for (const Case& c : cases) EXPECT_EQ(SameModuleType(c.site, c.rtu), c.same) << int(c.site) << " " << int(c.rtu);
}

TEST(HardwareComparison, NumberedReplyIsAcknowledgedThenWaitedFor) {
  downloadtest::ScriptedExchange x;
  x.Queue({13, 13});
  x.replyNumber = 0x13;  // the RTU's own number 3
  EXPECT_TRUE(CompareHardwareModules(x.context));
  EXPECT_EQ(x.waits, std::vector<int>{100});
  x.replyNumber = 0x10;
  EXPECT_TRUE(CompareHardwareModules(x.context));
  // The list accumulates over both calls, so a single 100 shows that number 0 added no wait.
  EXPECT_EQ(x.waits, std::vector<int>{100});
  ASSERT_EQ(x.requests.size(), 2u);
  EXPECT_EQ(x.requests[0], (std::vector<std::uint8_t>{0, 11, 254, 0, 0, 12, 0x01, 0x00, 0x84}));
}
