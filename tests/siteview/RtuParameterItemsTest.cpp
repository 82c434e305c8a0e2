/*
 * Checks how site settings become numbered items in request frames, and how replies turn back into
 * settings. SystemItems and MemoryItems make lists of address and value pairs, and
 * BuildSetMultiData packs such a list into an RtuRequest. ParseMultiDataReply and
 * MemoryWordFromItem go the other way. Values are cut or scaled to 16 bits on the way out, so
 * SystemValueTooWide and MemorySizeTooWide have to be asked first; they return a message naming
 * the value that does not fit, or an empty text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DownloadTestSupport.h"
#include "comms/IpAddressTypes.h"
#include "siteview/RtuParameterItems.h"

using namespace Korvane32;

namespace {

std::uint16_t ValueOf(const std::vector<MultiDataItem>& items, std::uint8_t number) {
  for (const auto& item : items) {
    if (item.address == ParameterItem(number)) return item.value;
  }
  // Records the failure without ending the test, so a missing item is reported even where the
  // expected value happens to be the 0 returned below.
  ADD_FAILURE() << "no item " << int(number);
  return 0;
}

void SetPort2(korvaneSiteDocument& site, const char* ip, const char* gateway, const char* mask) {
  std::strcpy(site.ethernetConfigs[1].ipAddress, ip);
  std::strcpy(site.ethernetConfigs[1].gateway, gateway);
  std::strcpy(site.ethernetConfigs[1].subnetMask, mask);
}

}  // namespace

// The length byte 17 is the 15 bytes held here plus 2 for the CRC, which Length() leaves out.
// Numbers go high byte first, and text goes without its closing zero.
TEST(RtuRequest, FrameBytesAndLength) {
  RtuRequest request({7, 3}, 254, 22);
  request.Add8(0x88);
  request.Add16(0x1234);
  request.Add32(0x00001C20);
  request.AddText("AT");
  const std::vector<std::uint8_t> expected = {7, 17, 254, 3, 0, 22, 0x88, 0x12, 0x34,
                                              0, 0, 0x1C, 0x20, 'A', 'T'};
  EXPECT_EQ(std::vector<std::uint8_t>(request.Frame(), request.Frame() + request.Length()), expected);
  EXPECT_FALSE(request.Overflowed());
}

TEST(RtuRequest, RefusesDataBeyondTheFrame) {
  RtuRequest request({0, 0}, 254, 20);
  for (int i = 0; i < RtuRequest::kMaxData; ++i) request.Add8(1);
  EXPECT_FALSE(request.Overflowed());
  // A frame has 8 bytes beside its data, CRC included, so a full request of 247 data bytes brings
  // the length byte to its limit of 255.
  EXPECT_EQ(request.Frame()[1], 255);
  request.Add16(2);
  EXPECT_TRUE(request.Overflowed());
  // The refused word adds nothing, not even its first byte.
  EXPECT_EQ(request.DataSize(), RtuRequest::kMaxData);
}

// Both layouts begin with a count of items. A set item takes four bytes, address and then value,
// giving 8 + 1 + 2 * 4 = 17; a get item is the address alone, giving 8 + 1 + 2 * 2 = 13.
TEST(MultiData, SetAndGetRequestLayouts) {
  const RtuRequest set = BuildSetMultiData({9, 1}, 254, {{0x24F9, 0x0102}, {0x0A10, 0xFFFF}});
  const std::vector<std::uint8_t> expectedSet = {9, 17, 254, 1, 0, 20, 2, 0x24, 0xF9, 0x01, 0x02,
                                                 0x0A, 0x10, 0xFF, 0xFF};
  EXPECT_EQ(std::vector<std::uint8_t>(set.Frame(), set.Frame() + set.Length()), expectedSet);
  const RtuRequest get = BuildGetMultiData({9, 1}, 254, {ParameterItem(0x0B), ParameterItem(0x40)});
  const std::vector<std::uint8_t> expectedGet = {9, 13, 254, 1, 0, 16, 2, 0x24, 0x0B, 0x24, 0x40};
  EXPECT_EQ(std::vector<std::uint8_t>(get.Frame(), get.Frame() + get.Length()), expectedGet);
}

TEST(MultiData, ReplyParseStopsAtTheFrame) {
  // Claims 3 items but carries 2 before the CRC.
  std::uint8_t reply[256] = {0xAE, 254, 18, 1, 0, 0x10, 17, 3, 0x24, 0x0B, 0x10, 0x00,
                             0x24, 0x0C, 0x08, 0x00, 0xAA, 0xBB};
  // Items start at byte 8 and take four bytes each, so two of them end at byte 15. A third would
  // need bytes 16 to 19, but only bytes 0 to 18 arrived.
  const auto items = ParseMultiDataReply(reply, 19);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], (MultiDataItem{0x240C, 0x0800}));
  EXPECT_TRUE(ParseMultiDataReply(reply, 9).empty());
  reply[2] = 255;  // a length byte beyond what arrived
  // The number of bytes received limits the parse even when the reply's own length byte promises
  // more.
  EXPECT_EQ(ParseMultiDataReply(reply, 19).size(), 2u);
}

// Each value holds two parts of the address with the later one in the high byte: 192.168 is 0xC0
// and 0xA8 and goes as 0xA8C0, 1.20 goes as 0x1401. The second item takes the number after the one
// passed in.
TEST(IpAddressItems, WorkedAddressAndItsReadBack) {
  std::uint8_t out[8] = {};
  ASSERT_EQ(BuildIpAddressItems(out, 3, 0x41, IpAddressType(), "192.168.1.20"), 0);
  const std::uint8_t expected[8] = {'$', 0x41, 0xA8, 0xC0, '$', 0x42, 0x14, 0x01};
  EXPECT_EQ(std::memcmp(out, expected, 8), 0);
  EXPECT_EQ(IpAddressFromItems(0xA8C0, 0x1401), "192.168.1.20");
}

TEST(IpAddressItems, RefusedTextsLeaveTheOutputAlone) {
  for (const char* text : {"192.168.1", "192.168.1.300", "10.0.0.x"}) {
    // Filled with ones so that a partly written result would show.
    std::uint8_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(BuildIpAddressItems(out, 3, 0x41, IpAddressType(), text), -1) << text;
    EXPECT_EQ(out[0], 1) << text;
  }
  std::uint8_t out[8];
  // Each part is a valid number, but a subnet mask must not have ones after a zero.
  EXPECT_EQ(BuildIpAddressItems(out, 3, 0x4D, SubnetAddressType(), "255.0.255.0"), -1);
  // For RTU type 6 the text is not looked at: the call succeeds and both item values are zero.
  EXPECT_EQ(BuildIpAddressItems(out, 6, 0x41, IpAddressType(), "not an address"), 0);
  EXPECT_EQ(out[2] | out[3] | out[6] | out[7], 0);
}

TEST(SystemItems, FourteenOrTwentyItems) {
  downloadtest::ScriptedExchange x;
  korvaneSiteDocument& site = x.site;
  site.siteAddress = 249;
  site.commsRetries = 300;
  // Local registers are stored with an offset of 4095, so this is #R5 and goes out as 4100.
  site.statusRegister = 5 + 4095;
  SetPort2(site, "192.168.1.20", "", "255.255.255.0");

  auto items = SystemItems(site, 0, 0x32F);  // no Ethernet items for this RTU
  ASSERT_EQ(items.size(), 14u);
  EXPECT_EQ(ValueOf(items, 0x00), 0x00F9);
  // The item has one byte for the retries, so 300 loses its upper part: 300 - 256 = 44, or 0x2C.
  EXPECT_EQ(ValueOf(items, 0x02), 0x002C);
  EXPECT_EQ(ValueOf(items, 0x35), 4100);
  // 8 + 1 + 14 * 4 = 65. The six Ethernet items, two each for address, gateway and mask, add 24
  // and give the 89 below.
  EXPECT_EQ(BuildSetMultiData({}, 254, items).Frame()[1], 65);

  items = SystemItems(site, 3, 0x32F);
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(BuildSetMultiData({}, 254, items).Frame()[1], 89);
  EXPECT_EQ(ValueOf(items, 0x41), 0xA8C0);
  EXPECT_EQ(ValueOf(items, 0x42), 0x1401);
  EXPECT_EQ(ValueOf(items, 0x4B), 0);  // an empty gateway keeps the Ethernet items
  EXPECT_EQ(ValueOf(items, 0x4D), 0xFFFF);
  EXPECT_EQ(ValueOf(items, 0x4E), 0x00FF);

  EXPECT_EQ(SystemItems(site, 6, 0x32F).size(), 20u);
  EXPECT_EQ(ValueOf(SystemItems(site, 6, 0x32F), 0x41), 0);
  // For RTU type 2 the third argument decides: the Ethernet items are there at 0x39E and gone at
  // 0x39F.
  EXPECT_EQ(SystemItems(site, 2, 0x39E).size(), 20u);
  EXPECT_EQ(SystemItems(site, 2, 0x39F).size(), 14u);

  SetPort2(site, "10.0.0.x", "", "");
  // One unreadable address drops all six Ethernet items together, so that no half-set port is
  // sent. Type 6 above keeps them because it does not read the text.
  EXPECT_EQ(SystemItems(site, 3, 0x32F).size(), 14u);
}

// What a download asks before it sends the items: every value in the range
// its dialog keeps it in (and so whole in its byte or word), the first that
// is not named as the site window names it.
TEST(SystemItems, ValuesPastTheirRangeAreNamed) {
  downloadtest::ScriptedExchange x;
  korvaneSiteDocument& site = x.site;
  // These sit at the top of their ranges, which shows that the limits themselves are allowed.
  site.commsPriority = 2;
  site.commsRetries = 255;
  site.commsTimeout = 65535;
  site.quietBeforeTx = 65535;
  site.ioScanInterval = 65535;
  site.updateRegBlocks = 0xFFFF;
  EXPECT_EQ(SystemValueTooWide(site), "");
  EXPECT_EQ(ValueOf(SystemItems(site, 0, 0x32F), 0x02), 255);
  EXPECT_EQ(ValueOf(SystemItems(site, 0, 0x32F), 0x03), 0xFFFF);
  // Each case changes one value to just inside or just outside its limit. For registers, 4096 is
  // #R1 and 6143 is #R2048, so 4095 and 6144 are the nearest values refused, while 0 stands for
  // none.
  const struct {
    void (*set)(korvaneSiteDocument&);
    const char* named;  // empty: in range
  } cases[] = {
      {[](korvaneSiteDocument& s) { s.quietBeforeTx = 65536; }, "QUIET BEFORE Tx 65536 is out of its range (0 to 65535)."},
      {[](korvaneSiteDocument& s) { s.commsRetries = 256; }, "COMMS RETRIES 256 is out of its range (0 to 255)."},
      {[](korvaneSiteDocument& s) { s.commsPriority = 3; }, "COMMS PRIORITY 3 is out of its range (0 to 2)."},
      {[](korvaneSiteDocument& s) { s.commsPriority = -1; }, "COMMS PRIORITY -1 is out of its range (0 to 2)."},
      {[](korvaneSiteDocument& s) { s.siteAddress = 250; }, "ADDRESS 250 is out of its range (0 to 249)."},
      {[](korvaneSiteDocument& s) { s.systemId = 0x100; }, "SYSTEM ID 256 is out of its range (0 to 255)."},
      {[](korvaneSiteDocument& s) { s.statusRegister = 4095; },
       "STATUS REGISTER 4095 is no local register (none, or #R1 to #R2048)."},
      {[](korvaneSiteDocument& s) { s.dnp3BaseRegister = 6144; },
       "DNP3 BASE REGISTER 6144 is no local register (none, or #R1 to #R2048)."},
      {[](korvaneSiteDocument& s) { s.statusRegister = 0; }, ""},
      {[](korvaneSiteDocument& s) { s.statusRegister = 4096; }, ""},
      {[](korvaneSiteDocument& s) { s.dnp3BaseRegister = 6143; }, ""},
      {[](korvaneSiteDocument& s) { s.siteAddress = 249; }, ""},
      {[](korvaneSiteDocument& s) { s.systemId = 0xFF; }, ""},
  };
  for (const auto& c : cases) {
    // Every case starts from the valid site again; otherwise an earlier bad value could be the one
    // named.
    korvaneSiteDocument held = site;
    c.set(held);
    EXPECT_EQ(SystemValueTooWide(held), c.named);
  }
}

TEST(MemoryItems, UnitsOfEachRtuType) {
  MemoryConfig memory;
  memory.logicSize = 32;
  memory.networkSize = 40 | MemoryConfig::kFlagBit;
  memory.eventLogSize = 8;
  memory.imageSize = 2;
  memory.imageStart = 0x8200;
  memory.eventLogStart = 0x8200;
  memory.phoneEntries = 6;

  const auto type0 = MemoryItems(memory, 0, 10);
  ASSERT_EQ(type0.size(), 17u);
  EXPECT_EQ(ValueOf(type0, 0x0C), 32 * 64);
  // 40 * 64 is 0xA00, and the flag bit 0x8000 is carried over beside the size. Type 3 sends plain
  // kB, so the same word goes as 0x28 with the flag, 0x8028.
  EXPECT_EQ(ValueOf(type0, 0x10), 0x8A00);
  EXPECT_EQ(ValueOf(type0, 0x13), 10 * 64);  // E, not the stored word
  EXPECT_EQ(ValueOf(type0, 0x3A), 2 * 64);
  EXPECT_EQ(ValueOf(type0, 0x32), 6);

  const auto type3 = MemoryItems(memory, 3, 8);
  EXPECT_EQ(ValueOf(type3, 0x0C), 32);
  EXPECT_EQ(ValueOf(type3, 0x10), 0x8028);
  EXPECT_EQ(ValueOf(type3, 0x13), 8);

  // The flag bit in both start words now changes the unit to 4 to the kB. Type 0 above had the
  // same starts and still counted 64.
  const auto type6 = MemoryItems(memory, 6, 8);  // both areas in expansion memory
  EXPECT_EQ(ValueOf(type6, 0x13), 8 * 4);
  EXPECT_EQ(ValueOf(type6, 0x3A), 2 * 4);
}

// A size past its item's 16 bits would go as another size (a network area
// of 512 kB would even read back as optimised): the download refuses it.
TEST(MemoryItems, SizesTheItemsCannotCarryAreNamed) {
  struct Case {
    int rtuType;
    void (*set)(MemoryConfig&);
    int eventLogSize;
    const char* expected;
  };
  // The limits follow from the units. At 64 to the kB, 1023 gives 65472 and 1024 gives 65536, one
  // more than 16 bits hold. The network size shares its word with the flag bit, and 512 * 64 is
  // exactly 0x8000, so it ends at 511. In expansion memory 16383 * 4 = 65532 still fits. Type 3
  // sends plain kB, so 9999 passes.
  const Case cases[] = {
      {0, [](MemoryConfig& m) { m.logicSize = 1023; m.networkSize = 511 | MemoryConfig::kFlagBit; }, 1023, ""},
      {0, [](MemoryConfig& m) { m.logicSize = 1024; }, 0,
       "Compiled Logic 1024 kB does not fit the RTU (0 to 1023 kB)."},
      {0, [](MemoryConfig& m) { m.networkSize = 512; }, 0,
       "Network Reg Blocks 512 kB does not fit the RTU (0 to 511 kB)."},
      {0, [](MemoryConfig&) {}, 1024, "Event Logs 1024 kB does not fit the RTU (0 to 1023 kB)."},
      {0, [](MemoryConfig& m) { m.imageSize = 9999; }, 0, "Image Buffer 9999 kB does not fit the RTU (0 to 1023 kB)."},
      {6, [](MemoryConfig& m) { m.imageSize = 4096; m.imageStart = m.eventLogStart = 0x8200; }, 4096, ""},
      {6, [](MemoryConfig& m) { m.eventLogStart = 0x8200; }, 16384,
       "Event Logs 16384 kB does not fit the RTU (0 to 16383 kB)."},
      {3, [](MemoryConfig& m) { m.driversSize = 9999; m.networkSize = 9999; }, 9999, ""},
  };
  for (const Case& c : cases) {
    MemoryConfig memory;
    c.set(memory);
    EXPECT_EQ(MemorySizeTooWide(memory, c.rtuType, c.eventLogSize), c.expected) << c.expected;
  }
}

TEST(MemoryItems, UploadConversionReadsBackTheDownload) {
  MemoryConfig memory;
  memory.logicSize = 32;
  memory.networkSize = 40 | MemoryConfig::kFlagBit;
  memory.eventLogStart = 0x8200;
  memory.eventLogSize = 8;
  for (const int type : {0, 3, 6}) {
    const auto items = MemoryItems(memory, type, memory.eventLogSize);
    MemoryConfig read;
    for (int word = 0; word < MemoryConfig::kWordCount; ++word) {
      // The config is passed in while it is being filled, so the conversion can see only the words
      // already read. For type 6 the event log's 8 kB went out as 32, and that number alone does
      // not tell whether to divide by 4 or by 64; the flag in the start word does.
      read.Word(word) = MemoryWordFromItem(word, items[static_cast<std::size_t>(word)].value, type, read);
    }
    for (int word = 0; word < MemoryConfig::kWordCount; ++word) {
      // Comparing every word also shows that the flag bits in the network size and the event log
      // start survive the round trip.
      EXPECT_EQ(read.Word(word), memory.Word(word)) << "type " << type << " word " << word;
    }
  }
}
