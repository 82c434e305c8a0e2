// Clock sync and the event-log functions: the exact code and record of each
// in both code sizes, the firmware window they set, the old form's entry in
// the event-log table (and the ".LOG" a compile writes from it), and the
// refusals with their lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "HexText.h"
#include "RefusedCell.h"
#include "TargetPrograms.h"
#include "TempFolder.h"
#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using testsupport::Hex;

using namespace x86test;
using namespace compilertest;

constexpr std::uint8_t kEventLog = 113, kEventLog2 = 173, kClockSync = 133, kTxLogs = 134, kRxLogs = 135,
                       kLogStatus = 136, kClearLogIndex = 137, kSetLogIndex = 154;

PARAMETER Reg(int n) { return Param(kParamRegister, n); }
PARAMETER IntConst(int value, int sub1 = 0) { return Param(kParamIntConst, value, static_cast<std::uint8_t>(sub1)); }

FUNCTYPE Named(FUNCTYPE cell, const char* comment) {
  std::strncpy(cell.text, comment, sizeof cell.text - 1);
  return cell;
}


const PARAMETER kNetBit = Param(kParamNetRegisterBit, 7, 3, 12);

TEST(X86EventLogBytes, CodeRecordAndFirmwareOfEachFunction) {
  const PARAMETER statusBit = Param(kParamRegisterBit, 41, 5);
  const struct {
    const char* name;
    bool bits32;
    int firmware;
    FUNCTYPE cell;
    std::string code;
    std::string data;
    int minFirmware;
    std::string minFeature;
  } cases[] = {
      {"clock sync", false, kLatestFirmware, CellOf(kClockSync, {IntConst(5, 2)}), kPushRecord16 + " " + CallService16("5C"),
       "05 02", 0x129A, "Clock Sync func"},
      {"clock sync", true, kLatestFirmware, CellOf(kClockSync, {IntConst(5, 2)}), kPushRecord32 + " " + CallService32("5C"),
       "05 02", 0x129A, "Clock Sync func"},
      {"clock sync at 1.29f", false, 0x129F, CellOf(kClockSync, {IntConst(5, 2)}), kPushRecord16 + " " + CallService16("5C"),
       "05 02", 0x129A, "Clock Sync func"},
      // D = 0x1007, 0, T = bit 3 + 1, priority 2 << 5 + user type 4, R = 12.
      {"network register bit", false, kLatestFirmware,
       CellOf(kEventLog2, {kNetBit, IntConst(4), IntConst(2), IntConst(1)}), kPushRecord16 + " " + CallService16("2C"),
       "10 07 00 04 00 44 0C", 0x130A, "Event Logs"},
      {"network register bit", true, kLatestFirmware,
       CellOf(kEventLog2, {kNetBit, IntConst(4), IntConst(2), IntConst(1)}), kPushRecord32 + " " + CallService32("2C"),
       "10 07 00 04 00 44 0C", 0x130A, "Event Logs"},
      {"older code: priority in the user type's sub-field", false, kLatestFirmware,
       CellOf(kEventLog, {Param(kParamLongRegister, 6), IntConst(9, 7), IntConst(1)}), kPushRecord16 + " " + CallService16("2C"),
       "10 06 00 12 00 E9 00", 0x130A, "Event Logs"},
      // Priority R2 and user type R4 at run time: ((R2 & 7) rol 5) + R4 into byte 5.
      {"priority and user type from registers", false, kLatestFirmware,
       CellOf(kEventLog2, {Reg(9), Reg(4), Reg(2), IntConst(1)}),
       "C4 5E 0E 26 8B 87 04 00 24 07 B1 05 D3 C0 50 C4 5E 0E 26 8B 87 08 00 5A 01 D0 C4 5E F8 26 88 87 05 00 " +
           kPushRecord16 + " " + CallService16("2C"),
       "10 09 00 00 00 44 00", 0x130A, "Event Logs"},
      {"priority and user type from registers", true, kLatestFirmware,
       CellOf(kEventLog2, {Reg(9), Reg(4), Reg(2), IntConst(1)}),
       "8B 5D 10 0F B7 83 04 00 00 00 24 07 B1 05 D3 C0 50 8B 5D 10 0F B7 83 08 00 00 00 5A 66 01 D0 8B 5D F8 88 83 05 00 "
       "00 00 " + kPushRecord32 + " " + CallService32("2C"),
       "10 09 00 00 00 44 00", 0x130A, "Event Logs"},
      // An indexed register: its ID, high byte first, into bytes 0-1 at run time.
      {"indexed register", false, kLatestFirmware,
       CellOf(kEventLog2, {Param(kParamRegister, 0x8000 | 3), IntConst(4), IntConst(2), IntConst(1)}),
       "C4 5E 0E 26 8B 87 06 00 05 FF 0F 86 E0 C4 5E F8 26 89 87 00 00 " + kPushRecord16 + " " + CallService16("2C"),
       "10 03 00 00 00 44 00", 0x130A, "Event Logs"},
      {"indexed register", true, kLatestFirmware,
       CellOf(kEventLog2, {Param(kParamRegister, 0x8000 | 3), IntConst(4), IntConst(2), IntConst(1)}),
       "8B 5D 10 0F B7 83 06 00 00 00 05 FF 0F 00 00 86 E0 8B 5D F8 66 89 83 00 00 00 00 " + kPushRecord32 + " " +
           CallService32("2C"),
       "10 03 00 00 00 44 00", 0x130A, "Event Logs"},
      // A formal parameter: its register ID (high byte first), type and RTU from its reference at run time.
      {"formal parameter", false, kLatestFirmware,
       CellOf(kEventLog2, {Param(kParamFormal, 1), IntConst(4), IntConst(2), IntConst(1)}),
       "36 8B 84 1E 00 86 E0 C4 5E F8 26 89 87 00 00 B0 00 C4 5E F8 26 88 87 03 00 36 8B 84 20 00 C4 5E F8 26 88 87 "
       "06 00 " + kPushRecord16 + " " + CallService16("2C"),
       "00 01 00 00 00 44 00", 0x130A, "Event Logs"},
      {"formal parameter", true, kLatestFirmware,
       CellOf(kEventLog2, {Param(kParamFormal, 1), IntConst(4), IntConst(2), IntConst(1)}),
       "8B 86 28 00 00 00 86 E0 8B 5D F8 66 89 83 00 00 00 00 B0 00 8B 5D F8 88 83 03 00 00 00 8B 86 2C 00 00 00 8B "
       "5D F8 88 83 06 00 00 00 " + kPushRecord32 + " " + CallService32("2C"),
       "00 01 00 00 00 44 00", 0x130A, "Event Logs"},
      // Function 2, pointer 0x1028, RTU 9, filters (1 << 6) + 3 and (2 << 6) + 7, RTU filter 12, status 0x1029,
      // mask of bit 5.
      {"Tx logs", false, kLatestFirmware,
       CellOf(kTxLogs, {IntConst(9), Reg(40), statusBit, IntConst(3, 1), IntConst(7, 2), IntConst(12)}),
       kPushRecord16 + " " + CallService16("60"), "02 10 28 09 43 87 0C 10 29 00 20", 0x137B, "Tx Event Logs"},
      {"Tx logs", true, kLatestFirmware,
       CellOf(kTxLogs, {IntConst(9), Reg(40), statusBit, IntConst(3, 1), IntConst(7, 2), IntConst(12)}),
       kPushRecord32 + " " + CallService32("60"), "02 10 28 09 43 87 0C 10 29 00 20", 0x141C, "LogStatus func"},
      {"Rx logs, the RTU from a register", false, kLatestFirmware,
       CellOf(kRxLogs, {Reg(8), Reg(40), statusBit, IntConst(0), IntConst(0), IntConst(0)}),
       "C4 5E 0E 26 8B 87 10 00 C4 5E F8 26 88 87 03 00 " + kPushRecord16 + " " + CallService16("60"),
       "01 10 28 08 00 00 00 10 29 00 20", 0x137B, "Rx Event Logs"},
      {"log status", false, kLatestFirmware,
       CellOf(kLogStatus, {IntConst(9), Reg(40), Reg(41), IntConst(3, 3), IntConst(0), IntConst(0)}),
       kPushRecord16 + " " + CallService16("60"), "03 10 28 09 C3 00 00 10 29", 0x137B, "Event Log Stat"},
      {"clear log index", false, kLatestFirmware, CellOf(kClearLogIndex, {IntConst(9), Reg(40)}),
       kPushRecord16 + " " + CallService16("60"), "04 10 28 09", 0x137B, "Clr Log Index"},
      {"set log index names no feature", false, kLatestFirmware, CellOf(kSetLogIndex, {IntConst(9), Reg(40)}),
       kPushRecord16 + " " + CallService16("60"), "05 10 28 09", 0x137B, ""},
      {"set log index", true, kLatestFirmware, CellOf(kSetLogIndex, {IntConst(9), Reg(40)}),
       kPushRecord32 + " " + CallService32("60"), "05 10 28 09", 0x141C, "LogStatus func"},
      // The log pointer and status operands are not type-checked for the two pointer functions.
      {"clear log index of a float register", false, kLatestFirmware,
       CellOf(kClearLogIndex, {IntConst(9), Param(kParamFloatRegister, 40)}), kPushRecord16 + " " + CallService16("60"),
       "04 10 28 09", 0x137B, "Clr Log Index"},
  };
  for (const auto& c : cases) {
    const Generated g = Generate(X86Target{c.bits32, c.firmware}, {c.cell});
    const std::string where = std::string(c.name) + (c.bits32 ? " 32-bit" : " 16-bit");
    EXPECT_EQ(g.code, c.code) << where;
    EXPECT_EQ(g.data, c.data) << where;
    EXPECT_EQ(g.minFirmware, c.minFirmware) << where;
    EXPECT_EQ(g.minFeature, c.minFeature) << where;
    EXPECT_EQ(g.maxFirmware, 0xFFFF) << where;
  }
}

// The register address each kind of logged variable gets, through the
// record's first four bytes (D, 0, T) and its last (R).
TEST(X86EventLogBytes, LoggedVariableDescriptors) {
  const struct {
    PARAMETER p;
    std::string record;
  } cases[] = {
      {Param(kParamAnalogIn, 3, 2), "00 32 00 00 00 21 00"},
      {Param(kParamDigitalOutWord, 5), "08 05 00 00 00 21 00"},
      {Param(kParamDigitalInBit, 5, 7), "08 05 00 08 00 21 00"},
      {Param(kParamRegisterBit, 0x12, 0), "10 12 00 01 00 21 00"},
      {Param(kParamFloatRegister, 0x10), "10 10 00 11 00 21 00"},
      {Param(kParamTimer, 4), "20 04 00 00 00 21 00"},
      {Param(kParamModuleInfo, 2), "21 02 00 00 00 21 00"},
      {Param(21, 2, 4), "21 02 00 05 00 21 00"},
      {Param(kParamSystemRegister, 0, 0, 9), "24 09 00 00 00 21 00"},
      {Param(kParamSystemRegisterBit, 0, 1, 9), "24 09 00 02 00 21 00"},
      {Param(kParamPortRegister, 2, 0, 3), "28 43 00 00 00 21 00"},
      {Param(kParamPortStatusBit, 2, 6, 3), "28 43 00 07 00 21 00"},
      {Param(kParamLinkRegister, 2, 0, 7), "30 17 00 00 00 21 00"},
      {Param(kParamLinkRegisterBit, 2, 1, 8), "38 10 00 02 00 21 00"},
      {Param(kParamNetAnalog, 3, 2, 6), "00 32 00 00 00 21 06"},
      {Param(kParamNetDigitalWord, 5, 0, 6), "08 05 00 00 00 21 06"},
      {Param(kParamNetDigitalBit, 5, 2, 6), "08 05 00 03 00 21 06"},
      {Param(kParamNetRegister, 5, 0, 6), "10 05 00 00 00 21 06"},
      {Param(kParamNetFloatRegister, 5, 0, 6), "10 05 00 11 00 21 06"},
      {Param(kParamNetLongRegister, 5, 0, 6), "10 05 00 12 00 21 06"},
  };
  for (const auto& c : cases) {
    const Generated g =
        Generate(X86Target{false, kLatestFirmware}, {CellOf(kEventLog2, {c.p, IntConst(1), IntConst(1), IntConst(1)})});
    EXPECT_EQ(g.data, c.record) << "kind " << int(c.p.kind);
  }
}

// Below 1.30 the record travels inside the code and the entry goes into the
// event-log table under the log number minus 1.
TEST(X86EventLogBytes, OldFormOfAFloatRegister) {
  const FUNCTYPE cell = Named(CellOf(kEventLog, {Param(kParamFloatRegister, 20), IntConst(4, 2), IntConst(3)}), "FLOW");
  const Generated g = Generate(X86Target{false, 0x129F}, {cell});
  EXPECT_EQ(g.code,
            "C4 5E 0E 26 8B 87 28 00 26 8B 97 2A 00 E8 00 00 5B 2E 88 67 0D 2E 88 47 0E 0E E8 04 00 00 00 00 02 " +
                CallService16("2C"));
  EXPECT_EQ(g.data, "");
  EXPECT_EQ(g.minFirmware, 0x129B);
  EXPECT_EQ(g.minFeature, "EventLog: Float");
  EXPECT_EQ(g.maxFirmware, 0x129F);
  EXPECT_EQ(g.maxFeature, "Event Logs");
  EXPECT_EQ(Hex(g.eventLogTable.data() + 2 * 20, 20), "46 4C 4F 57 00 00 00 00 00 00 00 00 00 11 44 00 14 10 00 00");
  EXPECT_EQ(Hex(g.eventLogTable.data() + 1 * 20, 20), Hex(std::vector<std::uint8_t>(20, 0)));
}

TEST(X86EventLogBytes, OldFormLogNumbersOutsideTheTableLeaveItAlone) {
  for (int number : {0, 251}) {
    const Generated g =
        Generate(X86Target{false, 0x129F}, {CellOf(kEventLog2, {Reg(3), IntConst(4), IntConst(2), IntConst(number)})});
    EXPECT_NE(g.code, "") << number;
    EXPECT_EQ(g.eventLogTable, std::vector<std::uint8_t>(g.eventLogTable.size(), 0)) << number;
    EXPECT_EQ(g.minFirmware, 0x126D) << number;
    EXPECT_EQ(g.minFeature, "Event Logs") << number;
  }
}

// Function 3 of the update service: the RTU, the status register, start,
// period and count (bit 15 set on a register's ID: read the count there) and
// the two filters.
TEST(X86EventLogBytes, EventLogsOfAPeriod) {
  const FUNCTYPE constants =
      CellOf(152, {IntConst(7), IntConst(0), IntConst(100), IntConst(60), IntConst(20), Param(kParamIntConst, 3, 0, 1),
                   IntConst(5)});
  const FUNCTYPE registers = CellOf(152, {Reg(7), Reg(8), Reg(10), Reg(11), Reg(12), Reg(13), Reg(14)});
  const struct {
    const char* name;
    bool bits32;
    FUNCTYPE cell;
    std::string code;
    std::string data;
  } cases[] = {
      {"constants", false, constants, kPushRecord16 + " " + CallService16("14"),
       "03 00 07 00 01 00 64 00 3C 00 14 00 43 00 00"},
      {"constants", true, constants, kPushRecord32 + " " + CallService32("14"),
       "03 00 07 00 01 00 64 00 3C 00 14 00 43 00 00"},
      {"registers", false, registers, kPushRecord16 + " " + CallService16("14"),
       "03 10 07 10 08 90 0A 90 0B 90 0C 10 0D 10 0E"},
      // An indexed count (P3, record offset 7): its register's ID with bit 15 set,
      // high byte first, at run time.
      {"indexed count", false,
       CellOf(152, {IntConst(7), IntConst(0), IntConst(1), Param(kParamRegister, 0x8000 | 2), IntConst(1), IntConst(0),
                    IntConst(0)}),
       "C4 5E 0E 26 8B 87 04 00 05 FF 0F 0D 00 80 86 E0 C4 5E F8 26 89 87 07 00 " + kPushRecord16 + " " + CallService16("14"),
       "03 00 07 00 01 00 01 10 02 00 01 00 00 00 00"},
      {"indexed count", true,
       CellOf(152, {IntConst(7), IntConst(0), IntConst(1), Param(kParamRegister, 0x8000 | 2), IntConst(1), IntConst(0),
                    IntConst(0)}),
       "8B 5D 10 0F B7 83 04 00 00 00 05 FF 0F 00 00 0D 00 80 00 00 86 E0 8B 5D F8 66 89 83 07 00 00 00 " + kPushRecord32 +
           " " + CallService32("14"),
       "03 00 07 00 01 00 01 10 02 00 01 00 00 00 00"},
  };
  for (const auto& c : cases) {
    const Generated g = Generate(X86Target{c.bits32, kLatestFirmware}, {c.cell});
    const std::string where = std::string(c.name) + (c.bits32 ? " 32-bit" : " 16-bit");
    EXPECT_EQ(g.code, c.code) << where;
    EXPECT_EQ(g.data, c.data) << where;
    EXPECT_EQ(g.minFirmware, c.bits32 ? 0x140A : 0) << where;
    EXPECT_EQ(g.minFeature, c.bits32 ? "RxUpdate func" : "") << where;
    EXPECT_EQ(g.featureFlags2, c.bits32 ? 0 : 0x0080) << where;
  }
}

TEST(X86EventLogBytes, PackLogsCarriesItsRecordInTheCode) {
  const Generated g = Generate(X86Target{false, kLatestFirmware},
                               {CellOf(153, {IntConst(1), IntConst(2), IntConst(3), IntConst(300), IntConst(5),
                                             IntConst(6), IntConst(7), IntConst(0x1234)})});
  EXPECT_EQ(g.code, "0E E8 11 00 06 00 01 00 02 00 03 01 2C 00 05 00 06 00 07 12 34 " + CallService16("60"));
  EXPECT_EQ(g.data, "");
  EXPECT_EQ(g.featureFlags2, 0x0080);
}

TEST(X86EventLogCompile, Refusals) {
  const int kFlat32 = kFlat32RtuType;
  const RefusedCase refusals[] = {
      {"clock sync before 1.29a", CellOf(kClockSync, {IntConst(5)}),
       "  Clock Sync function requires firmware 1.29a or later", 0x127B},
      {"clock sync before 1.29a in 32-bit code", CellOf(kClockSync, {IntConst(5)}),
       "  Clock Sync function requires firmware 1.29a or later", 0x127B, kFlat32},
      {"log of a constant", CellOf(kEventLog2, {IntConst(5), IntConst(1), IntConst(1)}),
       "  Event Log Error: parameter type not allowed"},
      {"log of a long constant in 32-bit code", CellOf(kEventLog2, {LongConst(5), IntConst(1), IntConst(1)}),
       "  Event Log Error: parameter type not allowed", 0, kFlat32},
      {"old form, priority from a register", CellOf(kEventLog2, {Reg(3), IntConst(1), Reg(2)}),
       "  Event Log Error: Priority & UserType must be constants", 0x129F},
      {"old form, user type from a register", CellOf(kEventLog2, {Reg(3), Reg(1), IntConst(2)}),
       "  Event Log Error: Priority & UserType must be constants", 0x129F},
      {"old form in 32-bit code", CellOf(kEventLog2, {Reg(3), IntConst(1), IntConst(2)}),
       "  Event Log Error: this RTU type requires firmware 1.30 or later", 0x129F, kFlat32},
      {"log transfer before 1.30", CellOf(kLogStatus, {IntConst(1), Reg(40), Reg(41)}),
       "  Log Transfer Funcs require firmware 1.30 or later", 0x129F},
      {"log pointer a float register", CellOf(kTxLogs, {IntConst(1), Param(kParamFloatRegister, 40), Reg(41)}),
       "  Event Log: integer type required for log pointer"},
      {"pack logs in 32-bit code", CellOf(153, {IntConst(1)}),
       "ERROR: This function not yet supported by VK-51 compiler", 0, kFlat32},
      {"log pointer a bit in 32-bit code",
       CellOf(kLogStatus, {IntConst(1), Param(kParamRegisterBit, 40, 1), Reg(41)}),
       "  Event Log: integer type required for log pointer", 0, kFlat32},
  };
  ExpectEachRefused(CellCompile(X86Target{}), refusals);
}

// A whole compile: the driver numbers the logs once, the old form files
// them, and the ".LOG" holds the entries.
TEST(X86EventLogCompile, OldFormFillsTheLogIndexFile) {
  testsupport::TempFolder folder;
  X86Target target;
  target.firmware = 0x129F;
  const X86Program program = CompileLadder(
      folder,
      {{RungRow({}, Named(CellOf(kEventLog2, {Reg(3), IntConst(4), IntConst(2), IntConst(0)}), "PUMP")),
        RungRow({}, Named(CellOf(kEventLog2, {Param(kParamRegisterBit, 5, 2), IntConst(1), IntConst(7), IntConst(0)}),
                          "ALARM"))}},
      target);
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  std::string index;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().extension() == ".LOG") index = testsupport::ReadFileBytes(entry.path());
  ASSERT_EQ(index.size(), 4u + 2 * 20);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(index.data());
  EXPECT_EQ(Hex(bytes + 4, 20), "50 55 4D 50 00 00 00 00 00 00 00 00 00 00 44 00 03 10 00 00");
  EXPECT_EQ(Hex(bytes + 24, 20), "41 4C 41 52 4D 00 00 00 00 00 00 00 00 03 E1 00 05 10 00 00");
}

}  // namespace
