#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/tables/PortTables.h"
#include "site/TextField.h"
#include "siteview/DownloadDirectoryBlocks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

DownloadRtuFacts Rtu(int firmware, int rtuType, std::uint16_t word1 = 0) {
  DownloadRtuFacts rtu;
  rtu.firmware = firmware;
  rtu.rtuType = rtuType;
  rtu.optionWords[0] = word1;
  return rtu;
}

PortModemConfig Modem(std::uint8_t port, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                      std::uint32_t v4, const char* init) {
  PortModemConfig modem{port, v1, v2, v3, v4};
  CopyField(modem.initString, init);
  return modem;
}

PhoneDirectoryEntry Phone(std::uint8_t rtu, const char* primary, const char* secondary) {
  PhoneDirectoryEntry entry{rtu};
  CopyField(entry.primary, primary);
  CopyField(entry.secondary, secondary);
  return entry;
}

EthernetPortConfig Ethernet(std::uint8_t port, const char* ip, const char* gateway, const char* mask,
                            int ipType) {
  EthernetPortConfig config{port};
  CopyField(config.ipAddress, ip);
  CopyField(config.gateway, gateway);
  CopyField(config.subnetMask, mask);
  config.ipType = ipType;
  return config;
}

TEST(ModemString, SpreadSpectrumRadioSpellsItsSettingsInHex) {
  EXPECT_EQ(ModemString(Modem(1, 0, 300, 10, 2, "ATS"), kPortTypeSsRadio), "ATSID12c,DTa,HP2,WR");
  EXPECT_EQ(ModemString(Modem(1, 0, 300, 10, 2, ""), kPortTypeSsRadio), "AT");
  EXPECT_EQ(ModemString(Modem(1, 0, 300, 10, 2, "ATZ"), kPortTypePstn), "ATZ");
}

TEST(PstnData, PstnPortSendsItsStringEndedBy0xFF) {
  const Bytes data = PstnData(Modem(3, 5, 60, 0x1234, 0x10020, "ATZ"), kPortTypePstn);
  const Bytes expected = Concat({{0x04, 0x01, 0x03, 0x00, 0x05, 0x00, 0x3C, 0x12, 0x34, 0x00, 0x20},
                                 Text("ATZ"),
                                 {0xFF}});
  EXPECT_EQ(data, expected);
  EXPECT_EQ(data.size() + 8, 3u + 20u);  // length byte L + 20
}

TEST(PhoneDirectory, LastEntryAndFirmwareForms) {
  PhoneDirectoryEntry directory[kPhoneDirectorySize] = {};
  EXPECT_EQ(LastPhoneEntry(directory), -1);
  directory[0].rtu = 4;
  directory[3].rtu = 9;
  EXPECT_EQ(LastPhoneEntry(directory), 3);
  directory[255].rtu = 1;
  EXPECT_EQ(LastPhoneEntry(directory), 255);

  EXPECT_TRUE(PhoneListLimited(Rtu(0x30E, 2)));
  EXPECT_FALSE(PhoneListLimited(Rtu(0x30F, 2)));
  EXPECT_TRUE(UsesOldPhoneForm(Rtu(0x25B, 2), 2));
  EXPECT_FALSE(UsesOldPhoneForm(Rtu(0x25B, 9), 9));
  EXPECT_FALSE(UsesOldPhoneForm(Rtu(0x25C, 2), 2));
}

TEST(PhoneDirectory, OldAndNewLayouts) {
  const PhoneDirectoryEntry entry = Phone(17, "0123", "99");
  EXPECT_EQ(OldPhoneData(entry), Concat({{17}, Text("0123"), {0xFF}, Text("99"), {0xFF}}));
  EXPECT_EQ(OldPhoneData(entry).size() + 8, 4u + 2u + 11u);
  EXPECT_EQ(NewPhoneData(5, entry), Concat({{0x04, 5, 17}, Text("0123"), {0x00}, Text("99"), {0x00}}));
  EXPECT_EQ(NewPhoneData(5, entry).size() + 8, 4u + 2u + 13u);
  EXPECT_EQ(NewPhoneData(0, Phone(3, "", "")), (Bytes{0x04, 0, 3, 0, 0}));
}

TEST(Tmr, ConfiguredByAPortOrADirectoryEntry) {
  TmrPortConfig ports[kPortCount] = {};
  TmrDirectoryEntry directory[kTmrDirectorySize] = {};
  for (TmrPortConfig& p : ports) p.port = kSideRecordUnused;
  EXPECT_FALSE(TmrConfigured(ports, directory));
  directory[29].rtu = 8;
  EXPECT_TRUE(TmrConfigured(ports, directory));
  EXPECT_FALSE(AnyTmrPort(ports));
  EXPECT_TRUE(SupportsTmr(Rtu(0x300, 2, 0x4)));
  EXPECT_FALSE(SupportsTmr(Rtu(0x300, 2, 0xFFFB)));
}

TEST(Tmr, AtMostTwoPortsInOneRequest) {
  TmrPortConfig ports[kPortCount] = {};
  for (TmrPortConfig& p : ports) p.port = kSideRecordUnused;
  ports[1] = {1, 300, 0x10005};
  ports[4] = {4, 60, 30};
  bool tooMany = true;
  auto chosen = TmrPortsToSend(ports, tooMany);
  EXPECT_FALSE(tooMany);
  ASSERT_EQ(chosen.size(), 2u);
  const Bytes expected{0x05, 2, 1, 0x01, 0x2C, 0x00, 0x05, 0, 0, 0, 0, 4, 0x00, 0x3C, 0x00, 0x1E, 0, 0, 0, 0};
  EXPECT_EQ(TmrPortData(chosen), expected);
  EXPECT_EQ(expected.size() + 8, 9u * 2 + 10);

  ports[9] = {9, 1, 1};
  chosen = TmrPortsToSend(ports, tooMany);
  EXPECT_TRUE(tooMany);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1]->port, 4);
}

TEST(Tmr, DirectoryEntry) {
  const TmrDirectoryEntry entry{12, 7, {}, 0x12345};
  EXPECT_EQ(TmrDirectoryData(entry), (Bytes{0x05, 12, 7, 0x23, 0x45}));  // length byte 13
}

TEST(Ethernet, WhichRtusTakeIt) {
  EXPECT_TRUE(SendsEthernet(Rtu(0x39F, 2)));
  EXPECT_FALSE(SendsEthernet(Rtu(0x39E, 2)));
  EXPECT_TRUE(SendsEthernet(Rtu(0x100, 1)));
  EXPECT_TRUE(SendsEthernet(Rtu(0x100, 6)));
  EXPECT_TRUE(SendsEthernet(Rtu(0x100, 9)));
  EXPECT_FALSE(SendsEthernet(Rtu(0x500, 3)));
  EXPECT_FALSE(SendsEthernet(Rtu(0x500, 0)));
}

TEST(Ethernet, AddressTextsReadLeniently) {
  using A = std::array<std::uint8_t, 4>;
  EXPECT_EQ(EthernetAddressBytes("10.1.2.3"), (A{10, 1, 2, 3}));
  EXPECT_EQ(EthernetAddressBytes(""), (A{0, 0, 0, 0}));
  EXPECT_EQ(EthernetAddressBytes("192.168"), (A{192, 168, 0, 0}));
  EXPECT_EQ(EthernetAddressBytes("300.1..4"), (A{44, 1, 0, 4}));
  EXPECT_EQ(EthernetAddressBytes("1x.2"), (A{1, 0, 0, 0}));
  EXPECT_EQ(EthernetAddressBytes("99999999999999999999.7")[1], 7);
}

TEST(Ethernet, RecordLayout) {
  EthernetPortConfig configs[kPortCount] = {};
  for (EthernetPortConfig& c : configs) c.port = kSideRecordUnused;
  EXPECT_TRUE(EthernetData(configs).empty());
  configs[2] = Ethernet(2, "10.1.2.3", "10.1.2.254", "255.255.255.0", 1);
  const auto requests = EthernetData(configs);
  ASSERT_EQ(requests.size(), 1u);
  const Bytes expected{0x0A, 1, 2, 10, 1, 2, 3, 10, 1, 2, 254, 255, 255, 255, 0, 1};
  EXPECT_EQ(requests[0], expected);
  EXPECT_EQ(expected.size() + 8, 14u + 10u);
}

TEST(Ethernet, TenRecordsGoAsEightAndTwo) {
  EthernetPortConfig configs[kPortCount] = {};
  for (int i = 0; i < kPortCount; ++i)
    configs[i] = Ethernet(i < 10 ? static_cast<std::uint8_t>(i) : kSideRecordUnused, "1.2.3.4", "", "", 0);
  const auto requests = EthernetData(configs);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0][1], 8);
  EXPECT_EQ(requests[0].size(), 2u + 14u * 8);
  EXPECT_EQ(requests[1][1], 2);
  EXPECT_EQ(requests[1][2], 8);  // the ninth record's port byte
}

TEST(Pager, SupportAndForms) {
  EXPECT_TRUE(SupportsPaging(Rtu(0x41D, 3)));
  EXPECT_FALSE(SupportsPaging(Rtu(0x41C, 3)));
  EXPECT_TRUE(SupportsPaging(Rtu(0x100, 0, 0x400)));
  EXPECT_FALSE(SupportsPaging(Rtu(0x500, 2, 0x3FF)));

  EXPECT_TRUE(UsesNewPagerForm(Rtu(0x38B, 4)));
  EXPECT_FALSE(UsesNewPagerForm(Rtu(0x38A, 0)));
  EXPECT_TRUE(UsesNewPagerForm(Rtu(0x41C, 6)));
  EXPECT_FALSE(UsesNewPagerForm(Rtu(0x41B, 6)));
  EXPECT_TRUE(UsesNewPagerForm(Rtu(0x42F, 3)));
  EXPECT_FALSE(UsesNewPagerForm(Rtu(0x42E, 3)));
  EXPECT_TRUE(UsesNewPagerForm(Rtu(0x100, 9)));
  EXPECT_FALSE(UsesNewPagerForm(Rtu(0x999, 5)));
}

PagerConfig SamplePager() {
  PagerConfig pager{};
  pager.pagerType = 6;
  std::memcpy(pager.numbers[0], "123456789012345", 15);  // a field without its NUL
  CopyField(pager.numbers[11], "42");
  CopyField(pager.sequences[0][0].group, "1,3,12");
  CopyField(pager.sequences[0][1].group, "#r5");
  CopyField(pager.sequences[4][2].group, "13");
  for (auto& sequence : pager.sequences)
    for (PagerCall& call : sequence) call.waitMinutes = 1;
  pager.sequences[0][0].waitMinutes = 30;
  CopyField(pager.password, "pw");
  return pager;
}

Bytes Sequences(std::uint16_t first, std::uint16_t second, std::uint16_t last) {
  Bytes bytes;
  for (int step = 0; step < 15; ++step) {
    const std::uint16_t mask = step == 0 ? first : step == 1 ? second : step == 14 ? last : 0;
    bytes.push_back(static_cast<std::uint8_t>(mask >> 8));
    bytes.push_back(static_cast<std::uint8_t>(mask));
    bytes.push_back(step == 0 ? 30 : 1);
  }
  return bytes;
}

TEST(Pager, NewForm) {
  PagerConfig pager = SamplePager();
  Bytes numbers = Concat({Text("12345678901234"), {0}});
  for (int i = 1; i < 11; ++i) numbers.push_back(0);
  numbers = Concat({numbers, Text("42"), {0}});
  const Bytes expected =
      Concat({{0x02, 6}, numbers, Sequences(0x0805, 0x8004, 0xFFFF), Text("pw"), {0}});
  EXPECT_EQ(PagerData(pager, true), expected);
  EXPECT_STREQ(pager.sequences[0][1].group, "#R5");  // upper case in the site
}

TEST(Pager, OldFormSendsNumbersAsValues) {
  PagerConfig pager = SamplePager();
  Bytes numbers;
  auto putLong = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) numbers.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  putLong(static_cast<std::uint32_t>(123456789012345ULL));
  for (int i = 1; i < 11; ++i) putLong(0);
  putLong(42);
  const Bytes expected =
      Concat({{0x01, 6}, numbers, Sequences(0x0805, 0x8004, 0xFFFF), Text("pw"), {0}});
  EXPECT_EQ(PagerData(pager, false), expected);
}

}  // namespace
