#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "config/tables/PortTables.h"
#include "siteview/DownloadPortBlocks.h"

void PrintTo(const MultiDataItem& item, std::ostream* out) {
  *out << std::hex << "0x" << item.address << "=0x" << item.value;
}

namespace {

using Ports = std::array<PortRecord, kPortCount>;

Ports UnusedPorts() {
  Ports ports{};
  for (PortRecord& p : ports) p.portType = kPortUnused;
  return ports;
}

// A firmware that has every driver and passes every version gate.
DownloadRtuFacts FullRtu() {
  DownloadRtuFacts rtu;
  rtu.firmware = 0x32F;
  rtu.rtuType = 2;
  rtu.cpuKind = 0x60;
  rtu.optionWords[0] = 0xFFFF;
  rtu.optionWords[1] = 0xFFFF;
  rtu.optionWords[2] = 0xFFFF;
  return rtu;
}

std::vector<std::string> WarnLines(const Ports& ports, const DownloadRtuFacts& rtu) {
  std::vector<std::string> lines;
  for (const PortCheck* check : FailedPortChecks(ports, rtu)) lines.push_back(check->warnLine);
  return lines;
}

struct CheckCase {
  const char* name;
  int portType;  // -1: RS232
  int protocol;
  int o1, o3;
  int firmware;
  int rtuType;
  int word, bit;  // option bit cleared; word 0: none
  const char* warnLine;  // nullptr: nothing fires
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class PortCheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(PortCheckTable, FiresOnlyWhenFirmwareLacksWhatAPortNeeds) {
  const CheckCase& c = GetParam();
  Ports ports = UnusedPorts();
  PortRecord& port = ports[5];
  port.portType = c.portType < 0 ? 0 : static_cast<std::uint8_t>(c.portType);
  port.protocol = static_cast<std::uint8_t>(c.protocol);
  port.protocolOptions[0] = static_cast<std::uint8_t>(c.o1);
  port.protocolOptions[2] = static_cast<std::uint8_t>(c.o3);
  DownloadRtuFacts rtu = FullRtu();
  rtu.firmware = c.firmware;
  rtu.rtuType = c.rtuType;
  if (c.word) rtu.optionWords[c.word - 1] &= static_cast<std::uint16_t>(~c.bit);
  const auto lines = WarnLines(ports, rtu);
  if (c.warnLine == nullptr) {
    EXPECT_TRUE(lines.empty()) << lines.front();
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.warnLine);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, PortCheckTable,
    testing::Values(
        CheckCase{"HotRadioOld", 6, 0, 0, 0, 0x27E, 2, 0, 0, ": Firmware does not support Hot Radio ports."},
        CheckCase{"HotRadioNew", 6, 0, 0, 0, 0x27F, 2, 0, 0, nullptr},
        CheckCase{"Vela1Protocol", -1, 4, 0, 0, 0x30F, 2, 2, 0x40, ": Vela 1 Comms driver not loaded in firmware."},
        CheckCase{"Vela1Options", -1, 0, 3, 5, 0x30F, 2, 2, 0x40, ": Vela 1 Comms driver not loaded in firmware."},
        CheckCase{"Vela1BeforeDriverBits", -1, 4, 0, 0, 0x30E, 2, 2, 0x40, nullptr},
        CheckCase{"Vela1Loaded", -1, 4, 0, 0, 0x30F, 2, 0, 0, nullptr},
        CheckCase{"Rdl", -1, 39, 0, 0, 0x32E, 2, 0, 0, ": RDL Comms requires firmware 1.32f or later."},
        CheckCase{"RdlNew", -1, 39, 0, 0, 0x32F, 2, 0, 0, nullptr},
        CheckCase{"ModbusParity", -1, 130, 0, 0, 0x32E, 2, 0, 0, ": Modbus Parity requires firmware 1.32f or later."},
        CheckCase{"Gprs", 20, 0, 1, 0, 0x32F, 2, 3, 0x80, ": GPRS requires GPRS driver."},
        CheckCase{"Gprs2", 22, 0, 1, 0, 0x32F, 2, 3, 0x2000, ": GPRS2 requires GPRS2 driver."},
        CheckCase{"MicrotranWord1", -1, 11, 0, 0, 0x32F, 2, 1, 0x40, nullptr},
        CheckCase{"Microtran", -1, 11, 0, 0, 0x32F, 2, 2, 0x100, nullptr},
        CheckCase{"GfMinitran", -1, 18, 0, 0, 0x32F, 2, 1, 0x880, ": G&F Minitran driver not loaded in firmware."},
        CheckCase{"Dv1000", -1, 34, 0, 0, 0x32F, 2, 2, 0x800, ": DV1000 driver not loaded in firmware."},
        CheckCase{"MtranHost", -1, 33, 0, 0, 0x32F, 2, 2, 0x400, ": MtranHost driver not loaded in firmware."},
        CheckCase{"Jza", -1, 41, 0, 0, 0x32F, 2, 2, 0x8000, ": JZA driver not loaded in firmware."},
        CheckCase{"Genisys", -1, 44, 0, 0, 0x32F, 2, 3, 0x1, ": Genisys driver not loaded in firmware."},
        CheckCase{"SnpX", -1, 47, 0, 0, 0x32F, 2, 3, 0x4, ": GE SNP-X driver not loaded in firmware."},
        CheckCase{"GpsNmea", -1, 76, 0, 0, 0x32F, 2, 3, 0x800, ": GPS_NMEA driver not loaded in firmware."},
        CheckCase{"Tt4030", -1, 79, 0, 0, 0x32F, 2, 3, 0x1000, ": TT4030 driver not loaded in firmware."},
        CheckCase{"UserDefined", -1, 57, 1, 0, 0x41C, 2, 3, 0x200, ": User Defined protocol driver not loaded in firmware."},
        CheckCase{"UserDefinedType6", -1, 57, 1, 0, 0x41C, 6, 3, 0x200, nullptr},
        CheckCase{"UserDefinedOld", -1, 57, 1, 0, 0x41B, 2, 3, 0x200, nullptr},
        CheckCase{"ModbusProtocol", -1, 66, 0, 0, 0x36B, 2, 2, 0x20, ": Modbus driver not loaded in firmware."},
        CheckCase{"ModbusSlaveOptions", -1, 0, 2, 1, 0x36B, 2, 2, 0x20, ": Modbus driver not loaded in firmware."},
        CheckCase{"ModbusType3", -1, 1, 0, 0, 0x36B, 3, 2, 0x20, nullptr},
        CheckCase{"ModbusOld", -1, 1, 0, 0, 0x36A, 2, 2, 0x20, nullptr}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(PortChecks, MicrotranNeedsBothDriverBitsMissing) {
  Ports ports = UnusedPorts();
  ports[0].portType = 0;
  ports[0].protocol = 11;
  DownloadRtuFacts rtu = FullRtu();
  rtu.optionWords[0] &= ~0x40;
  rtu.optionWords[1] &= ~0x100;
  EXPECT_EQ(WarnLines(ports, rtu), std::vector<std::string>{": Microtran driver not loaded in firmware."});
}

TEST(PortChecks, EachCheckFiresOnceInTableOrder) {
  Ports ports = UnusedPorts();
  ports[0].portType = kPortTypeMvHot;
  ports[1].portType = 0;
  ports[1].protocol = 39;
  ports[4].portType = kPortTypeMvHot;
  ports[7].portType = 0;
  ports[7].protocol = 39;
  DownloadRtuFacts rtu = FullRtu();
  rtu.firmware = 0x220;
  EXPECT_EQ(WarnLines(ports, rtu),
            (std::vector<std::string>{": Firmware does not support Hot Radio ports.",
                                      ": RDL Comms requires firmware 1.32f or later."}));
}

TEST(PortChecks, OldFirmwareWithoutDriverWordsFiresEveryDriverCheck) {
  Ports ports = UnusedPorts();
  const int protocols[] = {11, 12, 18, 34, 33, 41, 44, 47, 76, 79};
  for (int i = 0; i < 10; ++i) {
    ports[i].portType = 0;
    ports[i].protocol = static_cast<std::uint8_t>(protocols[i]);
  }
  DownloadRtuFacts rtu = FullRtu();
  rtu.firmware = 0x29A;
  rtu.optionWords[0] = 0;  // the old status reply's only word
  rtu.optionWords[1] = 0;
  rtu.optionWords[2] = 0;
  EXPECT_EQ(FailedPortChecks(ports, rtu).size(), 10u);
}

TEST(PortChecks, FskOnlyOnPort3OfAPico) {
  struct Case {
    int firstPortIndex;
    std::uint8_t type;
    std::uint8_t cpuKind;
    bool fires;
  } cases[] = {
      {2, kPortTypeY2Fsk, 0xC0, false}, {2, kPortTypeY2Ffsk, 0xC1, false},
      {1, kPortTypeY2Fsk, 0xC0, true},  {2, kPortTypeY2Fsk, 0x60, true},
  };
  for (const Case& c : cases) {
    Ports ports = UnusedPorts();
    ports[c.firstPortIndex].portType = c.type;
    DownloadRtuFacts rtu = FullRtu();
    rtu.cpuKind = c.cpuKind;
    EXPECT_EQ(!WarnLines(ports, rtu).empty(), c.fires) << c.firstPortIndex << " " << int(c.cpuKind);
  }
}

TEST(PortChecks, FskLooksOnlyAtTheLowestSuchPort) {
  Ports ports = UnusedPorts();
  ports[2].portType = kPortTypeY2Fsk;
  ports[4].portType = kPortTypeY2Fsk;
  DownloadRtuFacts rtu = FullRtu();
  rtu.cpuKind = 0xC0;
  EXPECT_TRUE(WarnLines(ports, rtu).empty());
}

TEST(PortChecks, FskWarningComesAfterTheModbusParityCheck) {
  Ports ports = UnusedPorts();
  ports[0].portType = kPortTypeY2Fsk;
  ports[1].portType = kPortTypeGprs;
  ports[3].portType = 0;
  ports[3].protocol = 129;
  DownloadRtuFacts rtu = FullRtu();
  rtu.firmware = 0x300;
  rtu.optionWords[2] = 0;
  const auto lines = WarnLines(ports, rtu);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], ": Modbus Parity requires firmware 1.32f or later.");
  EXPECT_EQ(lines[1], ": ZN-31 FSK/FFSK can only be configured on Port 3 of a Pico RTU (ZN-31 or TJ-31).");
  EXPECT_EQ(lines[2], ": GPRS requires GPRS driver.");
}

TEST(OptionBoards, FitTable) {
  EXPECT_TRUE(PortFitsOptionBoard(2, kPortUnused, 0));
  EXPECT_TRUE(PortFitsOptionBoard(3, kPortTypeRs485, 2));
  EXPECT_FALSE(PortFitsOptionBoard(3, kPortTypeRs485, 3));
  EXPECT_TRUE(PortFitsOptionBoard(2, kPortTypePline, 3));
  EXPECT_FALSE(PortFitsOptionBoard(2, kPortTypePline, 1));
  EXPECT_TRUE(PortFitsOptionBoard(2, kPortTypeEther, 0));
  EXPECT_TRUE(PortFitsOptionBoard(2, kPortTypeEther, 7));
  EXPECT_TRUE(PortFitsOptionBoard(3, kPortTypeEther, 4));
  EXPECT_FALSE(PortFitsOptionBoard(3, kPortTypeEther, 1));
  EXPECT_TRUE(PortFitsOptionBoard(3, kPortTypeImage, 6));
  EXPECT_FALSE(PortFitsOptionBoard(2, kPortTypeTmr, 1));
  EXPECT_FALSE(PortFitsOptionBoard(2, kPortTypeY2Fsk, 3));
  EXPECT_FALSE(PortFitsOptionBoard(2, 99, 1));
}

TEST(OptionBoards, ChecksOnlyCpuPortsOfACpuWithBoards) {
  Ports ports = UnusedPorts();
  ports[1] = {0x5E, 0, kPortTypeRadio};
  ports[2] = {0x9E, 0, kPortTypeEther};
  DownloadRtuFacts rtu = FullRtu();
  rtu.optionBoards = 0x13;  // port 2 board 1, port 3 board 3
  EXPECT_EQ(OptionBoardMisfits(ports, rtu), (std::vector<int>{2, 3}));
  rtu.optionBoards = 0x34;
  EXPECT_TRUE(OptionBoardMisfits(ports, rtu).empty());
  rtu.optionBoards.reset();
  rtu.optionBoards = std::nullopt;
  EXPECT_TRUE(OptionBoardMisfits(ports, rtu).empty());
  rtu.optionBoards = 0x13;
  ports[1].moduleCode = 0x1E;  // a port of another module
  EXPECT_EQ(OptionBoardMisfits(ports, rtu), (std::vector<int>{3}));
}

TEST(PortSecurity, NeedsTheSecurityBitOnlyWhenAPortHasALevel) {
  Ports ports = UnusedPorts();
  DownloadRtuFacts rtu = FullRtu();
  rtu.optionWords[1] = 0;
  EXPECT_FALSE(SecurityUnsupported(ports, rtu));
  ports[9].securityLevel = 3;
  EXPECT_TRUE(SecurityUnsupported(ports, rtu));
  rtu.optionWords[1] = 0x4;
  EXPECT_FALSE(SecurityUnsupported(ports, rtu));
}

TEST(PortItems, UnusedPortIsTwoItems) {
  PortRecord unused{};
  unused.portType = kPortUnused;
  unused.protocol = 7;
  EXPECT_EQ(PortItems(unused, 4), (MultiDataBatch{{0x2880, 0}, {0x2882, 0x00FF}}));
}

TEST(PortItems, UsedPortIsNineteenItems) {
  PortRecord port{};
  port.moduleCode = 94;
  port.slot = 2;
  port.portType = kPortTypeRs485;
  port.baudRate = 9600;
  port.preTxMs = 0x12345;
  port.postTxMs = 20;
  port.protocol = 38;
  for (int i = 0; i < 10; ++i) port.protocolOptions[i] = static_cast<std::uint8_t>(i + 1);
  port.securityLevel = 5;
  const MultiDataBatch items = PortItems(port, 15);
  ASSERT_EQ(items.size(), 19u);
  const std::uint16_t base = 0x2800 + 32 * 15;
  const MultiDataBatch expected{
      {base, 94},      {base + 1, 2},   {base + 2, 1},   {base + 3, 9600}, {base + 4, 0x2345},
      {base + 5, 20},  {base + 6, 0},   {base + 7, 38},  {base + 8, 1},    {base + 9, 2},
      {base + 10, 3},  {base + 11, 4},  {base + 12, 5},  {base + 13, 6},   {base + 14, 7},
      {base + 15, 8},  {base + 16, 9},  {base + 17, 10}, {base + 23, 5}};
  EXPECT_EQ(items, expected);
}

TEST(PortItems, SpeedAndTypeAsTheRtuTakesThem) {
  PortRecord port{};
  port.baudRate = 115200;
  port.portType = kPortTypeY2Fsk;
  MultiDataBatch items = PortItems(port, 0);
  EXPECT_EQ(items[2].value, 2);
  EXPECT_EQ(items[3].value, 65535);
  port.baudRate = 9600;
  port.portType = kPortTypeY2Ffsk;
  items = PortItems(port, 0);
  EXPECT_EQ(items[2].value, 13);
  EXPECT_EQ(items[3].value, 9600);
}

TEST(InactivityMonitors, NoneGivesTheBareBlock) {
  InactivityMonitorEntry monitors[kInactivityMonitorCount] = {};
  EXPECT_FALSE(AnyInactivityMonitor(monitors));
  EXPECT_EQ(InactivityMonitorData(monitors), (std::vector<std::uint8_t>{0x88, 0x00}));
}

TEST(InactivityMonitors, TwoHoursOnPort3) {
  InactivityMonitorEntry monitors[kInactivityMonitorCount] = {};
  monitors[2] = {3, 2, 2};
  const std::vector<std::uint8_t> expected{0x88, 0x08, 0x00, 0x03, 0x00, 0x00, 0x1C, 0x20,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(InactivityMonitorData(monitors), expected);
}

TEST(InactivityMonitors, UnitsAndEntryOrder) {
  InactivityMonitorEntry monitors[kInactivityMonitorCount] = {};
  monitors[0] = {5, 90, 0};
  monitors[3] = {16, 3, 1};
  const auto data = InactivityMonitorData(monitors);
  ASSERT_EQ(data.size(), 2u + 32u);  // length byte 16n + 10 with n = 2
  EXPECT_EQ(data[1], 16);
  EXPECT_EQ((std::vector<std::uint8_t>(data.begin() + 2, data.begin() + 8)),
            (std::vector<std::uint8_t>{0, 5, 0, 0, 0, 90}));
  EXPECT_EQ((std::vector<std::uint8_t>(data.begin() + 18, data.begin() + 24)),
            (std::vector<std::uint8_t>{0, 16, 0, 0, 0, 180}));
}

TEST(NetworkList, ClearingCoversEveryTargetIn8Requests) {
  const auto batches = NetworkListClearing();
  ASSERT_EQ(batches.size(), 8u);
  for (std::size_t b = 0; b < batches.size(); ++b) {
    ASSERT_EQ(batches[b].size(), 32u);  // length byte 137
    for (std::size_t i = 0; i < 32; ++i)
      EXPECT_EQ(batches[b][i], (MultiDataItem{static_cast<std::uint16_t>(0x3001 + 8 * (32 * b + i)), 0}));
  }
}

TEST(NetworkList, LinkWords) {
  NetworkLinkEntry links[kNetworkLinkCount] = {};
  links[7] = {12, 0, 9, 3, 0x12345, 0x201AE, 13 | kCtcssWakeUp, {192, 168, 1, 20}};
  EXPECT_TRUE(AnyNetworkLink(links));
  const auto batches = NetworkLinkBatches(links);
  ASSERT_EQ(batches.size(), 1u);
  const MultiDataBatch expected{{0x3060, 0},     {0x3061, 9},     {0x3062, 0x2345}, {0x3067, 0x01AE},
                                {0x3860, 3},     {0x3863, 0x018D}, {0x3865, 0xA8C0}, {0x3866, 0x1401}};
  EXPECT_EQ(batches[0], expected);
}

TEST(NetworkList, SixLinksGo32ThenSixteenItems) {
  NetworkLinkEntry links[kNetworkLinkCount] = {};
  for (int i = 0; i < 6; ++i) links[10 * i].targetRtu = static_cast<std::uint8_t>(i + 1);
  const auto batches = NetworkLinkBatches(links);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].size(), 32u);
  EXPECT_EQ(batches[1].size(), 16u);
  EXPECT_EQ(batches[1][0].address, 0x3000 + 8 * 5);
}

TEST(NetworkList, NoLinksNoBatchesAndToneOutsideTableIsNoTone) {
  NetworkLinkEntry links[kNetworkLinkCount] = {};
  EXPECT_FALSE(AnyNetworkLink(links));
  EXPECT_TRUE(NetworkLinkBatches(links).empty());
  links[0].targetRtu = 250;
  links[0].ctcss = 45;
  EXPECT_EQ(NetworkLinkBatches(links)[0][5], (MultiDataItem{0x3800 + 8 * 250 + 3, 0x00B0}));
}

}  // namespace
