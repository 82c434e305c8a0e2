/*
 * Checks the port part of a configuration download: the warnings raised before sending, the option
 * board questions, and the exact frames for ports, inactivity monitors and network links. The
 * fixture tests edit the shared site and context, queue replies and prompt answers where needed,
 * call a Send function, then read back requests, messages and log lines. Answers must be queued
 * before the call that asks for them. The plain tests call the item builders and fit rules
 * directly, without an exchange.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BlockTestSupport.h"
#include "config/tables/PortTables.h"
#include "siteview/DownloadPortBlocks.h"

namespace Korvane32 {
// Sits in the namespace of MultiDataItem because GoogleTest finds PrintTo by argument-dependent
// lookup; failed item comparisons then show address and value in hex.
void PrintTo(const MultiDataItem& item, std::ostream* out) {
  *out << std::hex << "0x" << item.address << "=0x" << item.value;
}
}  // namespace Korvane32

using namespace Korvane32;
using namespace blocktest;
using platform::IDABORT;
using platform::IDNO;
using platform::IDYES;

namespace {

using Items = std::vector<MultiDataItem>;

// Clears the port table before every test, so a test sets up only the ports it cares about and the
// others raise no warnings of their own.
class PortBlockTest : public BlockTest {
 protected:
  PortBlockTest() { ClearPorts(); }
  // Reduces the failed checks to their log lines, in the order FailedPortChecks returns them,
  // without prompting or sending.
  std::vector<std::string> WarnLines() {
    std::vector<std::string> lines;
    for (const PortCheck* check : FailedPortChecks(site.ports, context)) lines.push_back(check->warnLine);
    return lines;
  }
};

// ---- Port checks.

struct CheckCase {
  // One row describes a single port and the firmware it meets. o1 and o3 are the first and third
  // protocol option bytes, and word counts option words from 1, so that 0 can mean that no bits
  // are cleared.
  const char* name;
  int portType;
  int protocol;
  int o1, o3;
  int firmware;
  int rtuType;
  int word, bits;        // option bits cleared; word 0: none
  const char* warnLine;  // nullptr: nothing fires
};
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class PortCheckTable : public PortBlockTest, public testing::WithParamInterface<CheckCase> {};

// The port under test is the sixth one, and the rest stay cleared, so whatever fires comes from
// this row alone.
TEST_P(PortCheckTable, FiresOnlyWhenTheFirmwareLacksWhatAPortNeeds) {
  const CheckCase& c = GetParam();
  PortRecord& port = site.ports[5];
  port.portType = static_cast<std::uint8_t>(c.portType);
  port.protocol = static_cast<std::uint8_t>(c.protocol);
  port.protocolOptions[0] = static_cast<std::uint8_t>(c.o1);
  port.protocolOptions[2] = static_cast<std::uint8_t>(c.o3);
  context.firmware = c.firmware;
  context.rtuType = c.rtuType;
  // Clears only the named bits and leaves the fixture's others set: word 2 with bits 0x40 ands
  // optionWords[1] with 0xFFBF. The cast is needed because ~ works on int and would give a
  // negative number.
  if (c.word) context.optionWords[c.word - 1] &= static_cast<std::uint16_t>(~c.bits);
  const auto lines = WarnLines();
  if (c.warnLine == nullptr) {
    // The streamed lines.front() is evaluated only when the expectation fails, that is, when the
    // list has an element, so an empty list is not dereferenced.
    EXPECT_TRUE(lines.empty()) << lines.front();
  } else {
    EXPECT_EQ(lines, std::vector<std::string>{c.warnLine});
  }
}

// Rows come in pairs around a limit where the firmware version decides: 0x32E fires the RDL check
// and 0x32F does not, while Vela 1 works the other way, its driver bit being looked at only from
// 0x30F on. Some protocols are covered by either of two bits, so the Microtran rows that clear
// just one expect silence. Each row name becomes part of the test name and must stay unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Checks, PortCheckTable,
    testing::Values(
        CheckCase{"HotRadioOld", 6, 0, 0, 0, 0x27E, 2, 0, 0, ": Firmware does not support Hot Radio ports."},
        CheckCase{"HotRadioNew", 6, 0, 0, 0, 0x27F, 2, 0, 0, nullptr},
        CheckCase{"Vela1Protocol", 0, 4, 0, 0, 0x30F, 2, 2, 0x40, ": Vela 1 Comms driver not loaded in firmware."},
        CheckCase{"Vela1Options", 0, 0, 3, 5, 0x30F, 2, 2, 0x40, ": Vela 1 Comms driver not loaded in firmware."},
        CheckCase{"Vela1BeforeDriverBits", 0, 4, 0, 0, 0x30E, 2, 2, 0x40, nullptr},
        CheckCase{"Vela1Loaded", 0, 4, 0, 0, 0x30F, 2, 0, 0, nullptr},
        CheckCase{"Rdl", 0, 39, 0, 0, 0x32E, 2, 0, 0, ": RDL Comms requires firmware 1.32f or later."},
        CheckCase{"RdlNew", 0, 39, 0, 0, 0x32F, 2, 0, 0, nullptr},
        CheckCase{"ModbusParity", 0, 130, 0, 0, 0x32E, 2, 0, 0, ": Modbus Parity requires firmware 1.32f or later."},
        CheckCase{"Gprs", 20, 0, 1, 0, 0x32F, 2, 3, 0x80, ": GPRS requires GPRS driver."},
        CheckCase{"Gprs2", 22, 0, 1, 0, 0x32F, 2, 3, 0x2000, ": GPRS2 requires GPRS2 driver."},
        CheckCase{"MicrotranWord1Only", 0, 11, 0, 0, 0x32F, 2, 1, 0x40, nullptr},
        CheckCase{"MicrotranWord2Only", 0, 11, 0, 0, 0x32F, 2, 2, 0x100, nullptr},
        CheckCase{"Minitran", 0, 12, 0, 0, 0x32F, 2, 1, 0x80, nullptr},
        CheckCase{"GfMinitran", 0, 18, 0, 0, 0x32F, 2, 1, 0x880, ": G&F Minitran driver not loaded in firmware."},
        CheckCase{"Dv1000", 0, 34, 0, 0, 0x32F, 2, 2, 0x800, ": DV1000 driver not loaded in firmware."},
        CheckCase{"MtranHost", 0, 33, 0, 0, 0x32F, 2, 2, 0x400, ": MtranHost driver not loaded in firmware."},
        CheckCase{"Jza", 0, 41, 0, 0, 0x32F, 2, 2, 0x8000, ": JZA driver not loaded in firmware."},
        CheckCase{"Genisys", 0, 44, 0, 0, 0x32F, 2, 3, 0x1, ": Genisys driver not loaded in firmware."},
        CheckCase{"SnpX", 0, 47, 0, 0, 0x32F, 2, 3, 0x4, ": GE SNP-X driver not loaded in firmware."},
        CheckCase{"GpsNmea", 0, 76, 0, 0, 0x32F, 2, 3, 0x800, ": GPS_NMEA driver not loaded in firmware."},
        CheckCase{"Tt4030", 0, 79, 0, 0, 0x32F, 2, 3, 0x1000, ": TT4030 driver not loaded in firmware."},
        CheckCase{"UserDefined", 0, 57, 1, 0, 0x41C, 2, 3, 0x200, ": User Defined protocol driver not loaded in firmware."},
        CheckCase{"UserDefinedType6", 0, 57, 1, 0, 0x41C, 6, 3, 0x200, nullptr},
        CheckCase{"UserDefinedOld", 0, 57, 1, 0, 0x41B, 2, 3, 0x200, nullptr},
        CheckCase{"ModbusProtocol", 0, 66, 0, 0, 0x36B, 2, 2, 0x20, ": Modbus driver not loaded in firmware."},
        CheckCase{"ModbusSlaveOptions", 0, 0, 2, 1, 0x36B, 2, 2, 0x20, ": Modbus driver not loaded in firmware."},
        CheckCase{"ModbusType3", 0, 1, 0, 0, 0x36B, 3, 2, 0x20, nullptr},
        CheckCase{"ModbusOld", 0, 1, 0, 0, 0x36A, 2, 2, 0x20, nullptr}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Completes the two Microtran rows of the table, which can clear bits in only one option word
// each. Here the bits in words 1 and 2 are both gone, and exactly one warning results.
TEST_F(PortBlockTest, MicrotranWarnsWhenBothDriverBitsAreMissing) {
  site.ports[0] = {30, 0, 0, 9600, 0, 0, 11};
  context.optionWords[0] &= ~0x40;
  context.optionWords[1] &= ~0x100;
  EXPECT_EQ(WarnLines(), std::vector<std::string>{": Microtran driver not loaded in firmware."});
}

// Firmware 0x29A lies below the versions from which the Vela 1, Modbus and user-defined driver
// checks apply. The checks for these ten protocols have no such lower limit, so zeroed option
// words make one warning for each port.
TEST_F(PortBlockTest, OldFirmwareWithoutDriverWordsFiresEveryDriverCheck) {
  const int protocols[] = {11, 12, 18, 34, 33, 41, 44, 47, 76, 79};
  for (int i = 0; i < 10; ++i) site.ports[i] = {30, 0, 0, 9600, 0, 0, static_cast<std::uint8_t>(protocols[i])};
  context.firmware = 0x29A;
  context.optionWords = {0, 0, 0};  // the old status reply's word and two zeros
  EXPECT_EQ(WarnLines().size(), 10u);
}

// portIndex counts from 0, so index 2 is port 3. Kinds 0xC0 and 0xC1 both pass there, while 0x60
// fires even on the right port.
TEST_F(PortBlockTest, FskOnlyOnPort3OfAPico) {
  struct Case {
    int portIndex;
    std::uint8_t type;
    std::uint8_t cpuKind;
    bool fires;
  } cases[] = {
      {2, kPortTypeY2Fsk, 0xC0, false}, {2, kPortTypeY2Ffsk, 0xC1, false},
      {1, kPortTypeY2Fsk, 0xC0, true},  {2, kPortTypeY2Fsk, 0x60, true},
  };
  for (const Case& c : cases) {
    // The table must be cleared for each row: the FSK port left at index 1 by the third row would
    // otherwise make the fourth fire whatever its CPU kind.
    ClearPorts();
    site.ports[c.portIndex].portType = c.type;
    context.cpuKind = c.cpuKind;
    EXPECT_EQ(!WarnLines().empty(), c.fires) << c.portIndex << " " << int(c.cpuKind);
  }
}

// Port 5 is also FSK, which would fire alone, but the lower port 3 is the one examined and it
// passes. A change that looks at all such ports would break this test.
TEST_F(PortBlockTest, FskLooksOnlyAtTheLowestSuchPort) {
  site.ports[2].portType = kPortTypeY2Fsk;
  site.ports[4].portType = kPortTypeY2Fsk;
  context.cpuKind = 0xC0;
  EXPECT_TRUE(WarnLines().empty());
}

// The order expected is that of the checks, not of the ports: parity comes from ports 4 and 5, yet
// precedes FSK on port 1 and GPRS on port 2. The two parity ports share one message.
TEST_F(PortBlockTest, WarningsShowOnceEachInCheckOrderAndTheListIsStillSent) {
  site.ports[0].portType = kPortTypeY2Fsk;
  site.ports[1].portType = kPortTypeGprs;
  site.ports[3] = {30, 0, 0, 9600, 0, 0, 129};
  site.ports[4] = {30, 0, 0, 9600, 0, 0, 130};
  context.firmware = 0x300;
  context.optionWords[2] = 0;
  EXPECT_TRUE(SendPortList(context));
  const std::vector<std::string> expected{
      "Modbus Parity requires firmware 1.32f or later.\n"
      "Ports configured with Mbus Parity protocol will not work.",
      "ZN-31 FSK/FFSK can only be configured on Port 3 of a Pico RTU (ZN-31 or TJ-31).\n"
      "Other ports configured as ZN-31 FSK/FFSK will not work.",
      "GPRS requires GPRS driver.\nPorts configured as GPRS will not work."};
  // The box shows the log line without its leading colon, plus a second line on what will not
  // work.
  EXPECT_EQ(prompter.Messages(), expected);
  for (const auto& question : prompter.Questions()) {
    EXPECT_EQ(question.caption, "Download Configuration");
    EXPECT_EQ(question.icon, platform::Icon::Stop);
    EXPECT_EQ(question.buttons, platform::Buttons::Ok);
    // Tested as a bit, since the type value also carries the button and icon flags.
    EXPECT_TRUE(question.type & platform::MB_TASKMODAL);
  }
  EXPECT_EQ(log.Messages("WARN"),
            (std::vector<std::string>{
                ": Modbus Parity requires firmware 1.32f or later.",
                ": ZN-31 FSK/FFSK can only be configured on Port 3 of a Pico RTU (ZN-31 or TJ-31).",
                ": GPRS requires GPRS driver."}));
  EXPECT_EQ(log.Messages("DEBUG"),
            (std::vector<std::string>{"Send Port Configuration.", "Send Port Configuration."}));
  // One request for each of the 16 ports: these warnings only inform and do not hold back the
  // list.
  EXPECT_EQ(x.requests.size(), 16u);
}

// ---- Option boards.

TEST(OptionBoards, FitTable) {
  // The first argument is the port number, 2 or 3, not an index, and the last is the board code.
  // An unused port fits with no board at all, whereas a type outside the table, such as 99, does
  // not fit. Ethernet depends on the port as well: board 0 will do on port 2, and port 3 accepts 4
  // but not 1.
  EXPECT_TRUE(PortFitsOptionBoard(2, kPortUnused, 0));
  EXPECT_TRUE(PortFitsOptionBoard(3, kPortTypeRs485, 2));
  EXPECT_FALSE(PortFitsOptionBoard(3, kPortTypeRs485, 3));
  EXPECT_TRUE(PortFitsOptionBoard(2, kPortTypePline, 3));
  EXPECT_FALSE(PortFitsOptionBoard(2, kPortTypePline, 1));
  EXPECT_TRUE(PortFitsOptionBoard(2, kPortTypeEther, 0));
  EXPECT_TRUE(PortFitsOptionBoard(3, kPortTypeEther, 4));
  EXPECT_FALSE(PortFitsOptionBoard(3, kPortTypeEther, 1));
  EXPECT_TRUE(PortFitsOptionBoard(3, kPortTypeImage, 6));
  EXPECT_FALSE(PortFitsOptionBoard(2, kPortTypeTmr, 1));
  EXPECT_FALSE(PortFitsOptionBoard(2, kPortTypeY2Fsk, 3));
  EXPECT_FALSE(PortFitsOptionBoard(2, 99, 1));
}

// Both ports misfit at first, radio on board 1 and Ethernet on board 3, but nothing is reported
// until the boards are known. The result holds port numbers, so indexes 1 and 2 come back as 2 and
// 3.
TEST_F(PortBlockTest, OptionBoardsAreCheckedOnlyOnCpuPortsOfACpuWithBoards) {
  site.ports[1] = {0x5E, 0, kPortTypeRadio};
  site.ports[2] = {0x9E, 0, kPortTypeEther};
  context.port2Board = 1;
  context.port3Board = 3;
  EXPECT_TRUE(OptionBoardMisfits(site.ports, context).empty());  // boards unknown
  context.optionBoardsKnown = true;
  EXPECT_EQ(OptionBoardMisfits(site.ports, context), (std::vector<int>{2, 3}));
  // The type and the board stay mismatched; changing the module code alone takes port 2 out of the
  // check.
  site.ports[1].moduleCode = 0x1E;  // port 2 of another module
  EXPECT_EQ(OptionBoardMisfits(site.ports, context), (std::vector<int>{3}));
  context.port3Board = 4;
  EXPECT_TRUE(OptionBoardMisfits(site.ports, context).empty());
}

TEST_F(PortBlockTest, OptionBoardsComeFromStatusByte30OfALongEnoughReply) {
  std::uint8_t reply[256] = {};
  // The high half of the byte is port 2's board and the low half port 3's, so 0x35 gives 3 and 5.
  reply[30] = 0x35;
  const struct {
    std::uint8_t cpuKind;
    std::uint8_t lengthByte;
    bool known;
  } cases[] = {{0x40, 32, true}, {0x61, 40, true}, {0x80, 32, true}, {0x60, 31, false},
               {0x20, 40, false}, {0xC0, 40, false}, {0xE0, 40, false}};
  // The context is reused, so the rows that end as unknown also prove that boards stored by an
  // earlier row are reset to 0. Length byte 32 is the shortest accepted, and kinds 0x20, 0xC0 and
  // 0xE0 are refused even at 40.
  for (const auto& c : cases) {
    context.cpuKind = c.cpuKind;
    reply[2] = c.lengthByte;
    TakeOptionBoards(context, reply);
    EXPECT_EQ(context.optionBoardsKnown, c.known) << int(c.cpuKind) << " " << int(c.lengthByte);
    EXPECT_EQ(context.port2Board, c.known ? 3 : 0);
    EXPECT_EQ(context.port3Board, c.known ? 5 : 0);
  }
}

// A radio port does not fit board 1, so the question comes up before the first port is sent. No
// makes SendPortList return false with the RTU untouched, and the refusal is logged.
TEST_F(PortBlockTest, NoToPort2StopsBeforeAnythingIsSent) {
  site.ports[1] = {0x5E, 0, kPortTypeRadio};
  context.optionBoardsKnown = true;
  context.port2Board = 1;
  prompter.Answer(IDNO);
  EXPECT_FALSE(SendPortList(context));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  const auto question = prompter.Questions()[0];
  EXPECT_EQ(question.text, "Port 2 type is incompatible with CPU option board.\nContinue with download anyway?");
  EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
  EXPECT_EQ(question.icon, platform::Icon::Exclamation);
  EXPECT_EQ(question.defaultButton, 1);
  EXPECT_EQ(log.Messages("WARN"),
            std::vector<std::string>{": Port 2 type is incompatible with CPU option board."});
  EXPECT_TRUE(x.requests.empty());
}

// Each misfit is asked about in turn, port 2 first. Yes leaves no log line, and here neither does
// the No to port 3, unlike the No to port 2 in the test above.
TEST_F(PortBlockTest, YesGoesOnAndNoToPort3StopsWithoutALogLine) {
  site.ports[1] = {0x5E, 0, kPortTypeRadio};
  site.ports[2] = {0x9E, 0, kPortTypeImage};
  context.optionBoardsKnown = true;
  context.port2Board = 1;
  context.port3Board = 1;
  prompter.Answer(IDYES).Answer(IDNO);
  EXPECT_FALSE(SendPortList(context));
  EXPECT_EQ(prompter.Messages().back(),
            "Port 3 type is incompatible with CPU option board.\nContinue with download anyway?");
  EXPECT_TRUE(log.Messages("WARN").empty());
  EXPECT_TRUE(x.requests.empty());

  prompter.Answer(IDYES).Answer(IDYES);
  EXPECT_TRUE(SendPortList(context));
  // The refused first call sent nothing, so all 16 requests belong to the second.
  EXPECT_EQ(x.requests.size(), 16u);
}

// 0xFFFB clears only bit 0x04 of the second option word. That alone is silent; the warning also
// needs a port with a security level, and a level on a port otherwise left cleared is enough. The
// list is sent in both cases.
TEST_F(PortBlockTest, SecurityWarnsWhenAPortHasALevelTheFirmwareCannotGive) {
  context.optionWords[1] = 0xFFFB;
  EXPECT_TRUE(SendPortList(context));
  EXPECT_TRUE(prompter.Messages().empty());
  site.ports[9].securityLevel = 3;
  EXPECT_TRUE(SendPortList(context));
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"RTU Firmware does not support Security.\nSecurity will not be enabled in the RTU."});
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{": RTU Firmware does not support Security."});
}

// ---- Port list.

TEST_F(PortBlockTest, UnusedPortIsTwoItemsWithLength17) {
  site.ports[4].protocol = 7;
  ASSERT_TRUE(SendPortList(context));
  ASSERT_EQ(x.requests.size(), 16u);
  // Port 5 starts at 0x2800 + 32 * 4 = 0x2880. Only a zero there and 0xFF in the type word at
  // 0x2882 go out; the protocol 7 set above is dropped. The length byte is 4 for each item plus 9,
  // here 2 * 4 + 9 = 17.
  EXPECT_EQ(x.requests[4], ExpectedFrame(20, {2, 0x28, 0x80, 0x00, 0x00, 0x28, 0x82, 0x00, 0xFF}));
  EXPECT_EQ(x.requests[4][1], 17);
}

TEST_F(PortBlockTest, UsedPortIsNineteenItemsWithLength85) {
  PortRecord& port = site.ports[15];
  port = {94, 2, kPortTypeRs485, 9600, 0x12345, 20, 38};
  for (int i = 0; i < 10; ++i) port.protocolOptions[i] = static_cast<std::uint8_t>(i + 1);
  port.securityLevel = 5;
  // Each port owns 32 words, so port 16 starts at 0x29E0. Offsets 18 to 22 are skipped, which puts
  // the security level at 23, and 0x12345 is cut to its low 16 bits. Nineteen items give 19 * 4 +
  // 9 = 85.
  const std::uint16_t base = 0x2800 + 32 * 15;
  const Items expected{{base, 94},      {base + 1, 2},   {base + 2, 1},   {base + 3, 9600},
                       {base + 4, 0x2345}, {base + 5, 20}, {base + 6, 0},   {base + 7, 38},
                       {base + 8, 1},   {base + 9, 2},   {base + 10, 3},  {base + 11, 4},
                       {base + 12, 5},  {base + 13, 6},  {base + 14, 7},  {base + 15, 8},
                       {base + 16, 9},  {base + 17, 10}, {base + 23, 5}};
  EXPECT_EQ(PortItems(port, 15), expected);
  ASSERT_TRUE(SendPortList(context));
  EXPECT_EQ(x.requests[15], FrameBytes(BuildSetMultiData(kRoute, kSource, expected)));
  EXPECT_EQ(x.requests[15][1], 85);
}

TEST(PortItems, SpeedAndTypeAsTheRtuTakesThem) {
  PortRecord port{};
  port.baudRate = 115200;
  port.portType = kPortTypeY2Fsk;
  Items items = PortItems(port, 0);
  EXPECT_EQ(items[2].value, 2);
  // The speed travels in one 16-bit word, so 115200 is capped at 65535; plain truncation would
  // give 49664.
  EXPECT_EQ(items[3].value, 65535);
  port.baudRate = 9600;
  port.portType = kPortTypeY2Ffsk;
  items = PortItems(port, 0);
  EXPECT_EQ(items[2].value, 13);
  EXPECT_EQ(items[3].value, 9600);
}

TEST_F(PortBlockTest, AbortOnAPortStopsTheList) {
  // The first port is answered and the second meets silence. Abort then ends the list after two
  // requests, without trying the other fourteen.
  x.Queue({0, downloadtest::kSilence});
  prompter.Answer(IDABORT);
  EXPECT_FALSE(SendPortList(context));
  EXPECT_EQ(x.requests.size(), 2u);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Comms failure sending port list."});
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{": Comms failure sending port list."});
}

// ---- Inactivity monitors.

TEST_F(PortBlockTest, NoMonitorStillSendsTheBareBlock) {
  // The block goes out even with nothing configured, carrying a count of 0, but without the debug
  // line.
  ASSERT_TRUE(SendInactivityMonitors(context));
  EXPECT_EQ(x.requests, std::vector<Bytes>{ExpectedFrame(22, {0x88, 0x00})});
  EXPECT_EQ(x.requests[0][1], 10);
  EXPECT_TRUE(log.Messages("DEBUG").empty());
}

TEST_F(PortBlockTest, TwoHourMonitorOnPort3) {
  // Unit 2 means hours, so 2 hours are sent as 7200 seconds, 0x1C20, in four bytes after the port
  // number. The count byte 8 is in words: an entry fills 16 bytes, padded with zeros.
  site.inactivityMonitors[2] = {3, 2, 2};
  ASSERT_TRUE(SendInactivityMonitors(context));
  EXPECT_EQ(x.requests, std::vector<Bytes>{ExpectedFrame(
                            22, {0x88, 0x08, 0x00, 0x03, 0x00, 0x00, 0x1C, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
  EXPECT_EQ(log.Messages("DEBUG"), std::vector<std::string>{"Send inactivity monitor configuration."});
}

TEST(InactivityMonitors, UnitsAndEntryOrder) {
  InactivityMonitorEntry monitors[kInactivityMonitorCount] = {};
  monitors[0] = {5, 90, 0};
  // Unit 0 is seconds and unit 1 minutes, so 3 minutes become 180. The unused slots between are
  // skipped: this entry follows the first directly, at frame byte 24. Two entries make 16 words,
  // and the length is 16 * 2 + 10 = 42.
  monitors[3] = {16, 3, 1};
  const Bytes frame = FrameBytes(BuildInactivityMonitorRequest(kRoute, kSource, monitors));
  EXPECT_EQ(frame[1], 16 * 2 + 10);
  EXPECT_EQ(frame[7], 16);
  EXPECT_EQ(Bytes(frame.begin() + 8, frame.begin() + 14), (Bytes{0, 5, 0, 0, 0, 90}));
  EXPECT_EQ(Bytes(frame.begin() + 24, frame.begin() + 30), (Bytes{0, 16, 0, 0, 0, 180}));
}

// ---- Network list.

TEST_F(PortBlockTest, NetworkListIsClearedForEveryTargetEvenWithoutLinks) {
  ASSERT_TRUE(SendNetworkList(context));
  ASSERT_EQ(x.requests.size(), 8u);
  for (std::size_t r = 0; r < 8; ++r) {
    Items items;
    // Zeroes the second word of every target's 8-word record: 8 requests of 32 items cover targets
    // 0 to 255, from 0x3001 up to 0x37F9.
    for (int i = 0; i < 32; ++i) items.push_back({static_cast<std::uint16_t>(0x3001 + 8 * (32 * r + i)), 0});
    EXPECT_EQ(x.requests[r], FrameBytes(BuildSetMultiData(kRoute, kSource, items)));
    EXPECT_EQ(x.requests[r][1], 137);
  }
  EXPECT_TRUE(log.Messages("DEBUG").empty());
}

TEST(NetworkList, LinkWords) {
  NetworkLinkEntry links[kNetworkLinkCount] = {};
  // Addresses follow the target RTU, 12, and not the slot, 7: 0x3000 + 8 * 12 = 0x3060, with a
  // second group at 0x3800 + 8 * 12 = 0x3860. Wide values keep their low 16 bits. The IP bytes are
  // swapped within each word, so 192, 168 becomes 0xA8C0 and 1, 20 becomes 0x1401.
  links[7] = {12, 0, 9, 3, 0x12345, 0x201AE, 13 | kCtcssWakeUp, {192, 168, 1, 20}};
  const Items expected{{0x3060, 0}, {0x3061, 9},      {0x3062, 0x2345}, {0x3067, 0x01AE},
                       {0x3860, 3}, {0x3863, 0x018D}, {0x3865, 0xA8C0}, {0x3866, 0x1401}};
  EXPECT_EQ(NetworkLinkItems(links), expected);
}

TEST(NetworkList, ToneOutsideTheTableIsSentAsNoTone) {
  NetworkLinkEntry links[kNetworkLinkCount] = {};
  links[0].targetRtu = 250;
  links[0].ctcss = 45;
  // Index 5 is the tone word in the item order shown above; 45 itself is not passed on.
  EXPECT_EQ(NetworkLinkItems(links)[5], (MultiDataItem{0x3800 + 8 * 250 + 3, 0x00B0}));
}

// Six links of 8 items make 48, split into 32 and 16. They follow the 8 clearing requests, hence
// indexes 8 and 9. The links sit ten slots apart, so gaps in the table must not end the search.
TEST_F(PortBlockTest, SixLinksGoAs32ThenSixteenItems) {
  for (int i = 0; i < 6; ++i) {
    site.networkLinks[10 * i].targetRtu = static_cast<std::uint8_t>(i + 1);
    site.networkLinks[10 * i].direct = 1;
  }
  ASSERT_TRUE(SendNetworkList(context));
  ASSERT_EQ(x.requests.size(), 10u);
  EXPECT_EQ(x.requests[8][1], 32 * 4 + 9);
  EXPECT_EQ(x.requests[8][6], 32);
  EXPECT_EQ(x.requests[9][1], 32 * 2 + 9);
  EXPECT_EQ(x.requests[9][6], 16);
  EXPECT_EQ(log.Messages("DEBUG"), std::vector<std::string>{"Send net link configuration."});
}

// With the very first clearing request unanswered and aborted, the link for target 4 must not be
// sent either.
TEST_F(PortBlockTest, AbortWhileClearingStopsTheNetworkList) {
  x.Queue({downloadtest::kSilence});
  prompter.Answer(IDABORT);
  site.networkLinks[0].targetRtu = 4;
  EXPECT_FALSE(SendNetworkList(context));
  EXPECT_EQ(x.requests.size(), 1u);
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{": Comms failure sending network list."});
}

}  // namespace
