// Comms with devices outside the RTU family in x86 code: the record each
// request hands to the firmware, its run-time fields run in the test
// machine, the firmware and header bits, and whole programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HexText.h"
#include "TargetPrograms.h"
#include "TempFolder.h"
#include "X86Cells.h"
#include "X86Programs.h"
#include "ladder/ElementCodes.h"

// Named, so that its helpers do not meet those of the files compiled with it.
namespace x86devicecomms {
namespace {

using namespace x86test;
using namespace compilertest;
using E = LadderFuncCode;

PARAMETER Reg(int n) { return Param(kParamRegister, n); }
PARAMETER IntConst(int value) { return Param(kParamIntConst, value); }
// Marks a field the cell leaves out; in the records below such fields go as zeros.
const PARAMETER kEmpty{};

// Builds an output cell from its function code and fields in order. The name carries the text some
// requests need, such as an ASCII message or the address N7:0, and is set only when one is given.
FUNCTYPE Cell(E code, std::initializer_list<PARAMETER> params, const std::string& name = "") {
  FUNCTYPE cell = CellOf(CodeByte(code), params);
  if (!name.empty()) SetCellName(cell, name);
  return cell;
}

// Expected code, as hex text, for handing a finished record to a service: push its address, then
// call. Cases with run-time fields put their stores in front of this, since the firmware reads the
// record during the call.
std::string Request16(const char* service) { return kPushRecord16 + " " + CallService16(service); }
std::string Request32(const char* service) { return kPushRecord32 + " " + CallService32(service); }

// The record is written as hex bytes with single spaces between them, the form Generate returns
// its data in, so the two compare as plain strings.
struct RecordCase {
  const char* name;
  FUNCTYPE cell;
  std::string record;
};

// The record of every member, with constants and local registers; the
// record is the same in both code sizes and the code only pushes it and
// calls the service.
TEST(X86DeviceCommsRecords, EachMemberLaysOutItsRecord) {
  // Two characters over the limit of 31. The record then gives the length as 0x20, which is 31
  // plus the closing zero; the short text AB\nC gives 05 for its four characters in the same way.
  const std::string longText(33, 'A');
  // A local register n appears as the ID 0x1000 + n, and its byte order depends on the field.
  // Register 20 in TX_ASCII is 14 10, low byte first, while register 1 in RX_DNP3 is 10 01, high
  // byte first. A row added here must follow the order its own field uses.
  const RecordCase cases[] = {
      // "#R11" is local register 10 (ID 0x100A).
      {"TX_ASCII naming a register", Cell(E::TxAscii, {IntConst(5), IntConst(80), Reg(20), Reg(21)}, "#R11"),
       "2B 00 05 05 01 01 02 14 10 02 15 10 02 50 00 00 10 0A C9"},
      {"RX_ASCII text cut to 31 characters", Cell(E::RxAscii, {Reg(3), Reg(4), IntConst(0), Reg(22)}, longText),
       "2B 10 03 05 01 00 02 00 00 02 16 10 00 10 04 02 20 " + testsupport::Hex(std::vector<std::uint8_t>(31, 'A')) +
           " 00"},
      {"RX_ASCII text", Cell(E::RxAscii, {IntConst(5), IntConst(2), IntConst(0), Reg(22)}, "AB\nC"),
       "2B 00 05 05 01 00 02 00 00 02 16 10 02 02 00 05 41 42 0A 43 00"},
      {"RX_MBUS long address", Cell(E::RxModbus, {IntConst(3), IntConst(100), LongConst(400001), IntConst(10)}),
       "04 03 00 64 01 00 01 0A 04"},
      {"RX_MBUS", Cell(E::RxModbus, {IntConst(3), IntConst(0x1234), IntConst(40), IntConst(10)}),
       "02 03 12 34 01 00 28 0A"},
      {"TX_MBUS analogue point", Cell(E::TxModbus, {IntConst(3), Param(kParamAnalogIn, 0x23, 5), IntConst(7), IntConst(1)}),
       "01 03 02 35 01 00 07 01"},
      {"TX_MBUS register bit", Cell(E::TxModbus, {IntConst(3), Param(kParamRegisterBit, 0x120, 4), IntConst(7), IntConst(1)}),
       "01 03 11 20 05 00 07 01"},
      {"TX_MBUS point of no RTU kind: zeros", Cell(E::TxModbus, {IntConst(3), Param(kParamTimer, 4), IntConst(7), IntConst(1)}),
       "01 03 00 00 01 00 07 01"},
      {"RX_DNP3", Cell(E::RxDnp3, {IntConst(9), Reg(1), IntConst(2), Reg(7)}), "26 01 00 09 02 10 01 10 07"},
      {"ER_DNP3 without status", Cell(E::ErDnp3, {IntConst(9), kEmpty, IntConst(3), IntConst(20)}),
       "26 00 00 09 03 00 00 00 14"},
      {"TX_DNP3", Cell(E::TxDnp3, {IntConst(300), Reg(1), Param(kParamIntConst, 2, 40), IntConst(5), IntConst(6), Reg(8), IntConst(0)}),
       "26 02 01 2C 28 10 01 00 05 00 06 00 08 00 00"},
      // Time and the freeze requests have no object start or count: they go as 0.
      {"TX_DNP3 time", Cell(E::TxDnp3, {IntConst(4), kEmpty, Param(kParamIntConst, 5, 50), kEmpty, kEmpty, kEmpty, IntConst(0)}),
       "26 02 00 04 32 00 00 00 00 00 00 00 00 00 00"},
      {"RX_USER", Cell(E::RxUser, {IntConst(2), Reg(30), Reg(31), Reg(32), IntConst(1)}),
       "39 00 02 06 01 00 02 1E 10 00 10 1F CC 02 1F 10 02 20 10 01 01"},
      {"RX_USER constants", Cell(E::RxUser, {Reg(2), Reg(30), IntConst(8), IntConst(0), IntConst(0)}),
       "39 10 02 06 01 00 02 1E 10 02 08 00 02 00 00 02 00 00 01 00"},
      {"TX_USER", Cell(E::TxUser, {IntConst(2), Reg(30), Reg(31), IntConst(0), IntConst(0), Reg(40), IntConst(12)}),
       "39 00 02 08 01 01 02 1E 10 00 10 1F 02 02 1F 10 02 00 00 01 00 02 0C 00 00 10 28 CA"},
      {"RX_INLINE", Cell(E::RxInline, {IntConst(6), Param(kParamIntConst, 0, 3)}), "11 06 03"},
      {"TX_AB", Cell(E::TxAllenBradley, {Param(kParamIntConst, 4, 7, 2), IntConst(9)}, "N7:0"),
       "15 01 04 02 00 0A 4E 37 3A 30 00 07"},
      {"RX_MTRAN", Cell(E::RxMtran, {IntConst(3), Reg(5), IntConst(2), Reg(9)}),
       "1F 10 05 03 01 03 01 02 00 10 09 28"},
      {"TX_MTRAN", Cell(E::TxMtran, {Reg(3), IntConst(5), Reg(2), Reg(9)}),
       "1F 00 05 03 00 10 03 01 00 10 02 01 00 10 09 28"},
      {"TX_MTRAN constant", Cell(E::TxMtran, {IntConst(3), IntConst(5), IntConst(2), Reg(9)}),
       "1F 00 05 03 01 03 01 05 00 10 09 28"},
      {"RX_RDL", Cell(E::RxRdl, {IntConst(7), IntConst(1), IntConst(3), Reg(4), IntConst(10), Reg(6)}),
       "27 00 07 05 01 01 01 03 00 10 04 01 02 0A 00 00 10 06 02"},
      {"RX_GPS", Cell(E::RxGps, {IntConst(1), IntConst(1), Reg(2), Reg(3), Reg(4), Reg(5), Reg(6), IntConst(9)}),
       "31 00 01 01 10 02 10 03 10 04 10 05 10 06 00 09"},
      {"TX_BCLARC", Cell(E::TxBclArc, {IntConst(4), Reg(1), IntConst(2)}), "34 00 04 02 00 10 01 02 02 02 00"},
      {"TX_DATRAN", Cell(E::TxDatran, {IntConst(4)}), "3A 00 04 02 02 D0 00 00 10 80 CB"},
      {"RX_TSC", Cell(E::RxTsc, {IntConst(4), IntConst(2), Reg(10), Reg(11)}), "3D 00 04 03 01 02 02 0B 10 00 10 0A 6E"},
      {"TX_MIER", Cell(E::TxMier, {IntConst(4), IntConst(2), Reg(10)}), "3E 00 04 02 01 0C 02 0A 10"},
      {"RX_TANDBG", Cell(E::RxTandberg, {IntConst(4), IntConst(2), IntConst(3), Reg(10)}),
       "3F 00 04 03 01 02 01 03 02 0A 10"},
      {"TX_TANDBG", Cell(E::TxTandberg, {IntConst(4), IntConst(2), IntConst(3), Reg(10)}),
       "3F 00 04 03 01 66 01 03 00 10 0A 04"},
      {"COOPER", Cell(E::RxCooper, {IntConst(4), IntConst(101), Reg(10)}), "40 00 04 02 01 65 02 0A 10"},
      {"RX_TRIO_E long frequency", Cell(E::RxTrioE, {IntConst(4), IntConst(2), Reg(10), LongConst(0x0A1B2C3D)}),
       "46 00 04 03 03 3D 2C 1B 01 02 02 0A 10"},
      {"RX_TI500", Cell(E::RxTi500, {IntConst(4), IntConst(100), LongConst(0x12345678), Reg(10), IntConst(3)}),
       "48 00 04 04 01 64 04 78 56 34 12 02 03 00 02 0A 10"},
      {"TX_TI500", Cell(E::RxTi500, {IntConst(4), IntConst(101), IntConst(0x55), Reg(10), IntConst(3)}),
       "48 00 04 04 01 65 04 55 00 00 00 02 03 00 00 10 0A 06"},
      {"RX_PEEK", Cell(E::RxPeek, {IntConst(4), IntConst(99), IntConst(2), Reg(3), IntConst(9)}),
       "4A 00 04 04 01 63 02 02 00 00 10 03 02 02 09 00"},
      {"TX_PEEK", Cell(E::RxPeek, {IntConst(4), IntConst(100), IntConst(2), Reg(3), IntConst(9)}),
       "4A 00 04 04 01 64 02 02 00 00 10 03 02 00 10 09 02"},
      {"RX_SSRADIO", Cell(E::RxSsRadio, {Reg(4), Reg(10)}), "4B 10 04 01 02 0A 10"},
      {"TX_SR_SSPA", Cell(E::TxSspa, {IntConst(4), IntConst(2), Reg(10)}), "4D 00 04 02 01 66 00 10 0A 01"},
      {"RX_SM6615", Cell(E::RxSm6615, {IntConst(4), IntConst(2), Reg(10)}), "4E 00 04 02 01 02 02 0A 00"},
      {"TX_SM6615", Cell(E::TxSm6615, {IntConst(4), IntConst(2), Reg(10)}), "4E 00 04 02 01 66 00 10 0A 44"},
      {"TX_TT4030", Cell(E::TxTt4030, {IntConst(4), IntConst(2)}, "ON"), "4F 00 04 02 02 4F 4E"},
      {"TX_MGEN", Cell(E::TxGenisys, {IntConst(4), IntConst(1), Reg(2), IntConst(3)}), "51 00 04 01 10 02 00 03"},
      {"TX_MGEN recall", Cell(E::TxGenisys, {IntConst(4), IntConst(2)}), "51 00 04 02"},
      {"TX_MGEN other", Cell(E::TxGenisys, {IntConst(4), IntConst(3)}), "51 00 04"},
      {"RX_MGEN", Cell(E::RxGenisys, {IntConst(4), IntConst(1)}), "51 00 04 04"},
  };
  for (const RecordCase& c : cases) {
    for (bool bits32 : {false, true}) {
      // The compiler refuses this request in 32-bit code, which the last test checks, so there is
      // no record to compare.
      if (bits32 && c.cell.code == E::RxTi500) continue;
      const Generated g = Generate(bits32, {c.cell});
      // Service numbers are hex text here because they become part of the expected code string.
      // The two Modbus requests use 38 and the other cells in this table use 28.
      const std::string service = (c.cell.code == E::TxModbus || c.cell.code == E::RxModbus) ? "38" : "28";
      const std::string where = std::string(c.name) + (bits32 ? " 32-bit" : " 16-bit");
      EXPECT_EQ(g.data, c.record) << where;
      // An exact match, so it also shows that with constant fields the code stores nothing into
      // the record before the call.
      EXPECT_EQ(g.code, bits32 ? Request32(service.c_str()) : Request16(service.c_str())) << where;
      // The data offset must have advanced by exactly the record's length. Text for n bytes has 3n
      // - 1 characters, so adding one and dividing by three gives n: the 8 characters of 11 06 03
      // give 3.
      EXPECT_EQ(g.dataOffset, static_cast<int>((c.record.size() + 1) / 3)) << where;
    }
  }
}

// Fields named only at run time: the bytes stay zero in the file and the
// code stores them before the call.
TEST(X86DeviceCommsRecords, RunTimeFieldsAreStoredBeforeTheCall) {
  // Each case pairs the expected code with the record as it stands in the file. A constant
  // outstation of 300 fills record bytes 2 and 3 with 01 2C, high byte first; from register 3
  // those bytes stay 00 00 and the code must swap the register's bytes before storing them. Both
  // code sizes have cases because their instructions and addressing differ, while the record does
  // not.
  const struct {
    const char* name;
    bool bits32;
    FUNCTYPE cell;
    std::string code;
    std::string record;
  } cases[] = {
      {"TX_DNP3 outstation from a register", false,
       Cell(E::TxDnp3, {Reg(3), kEmpty, Param(kParamIntConst, 1, 12), IntConst(0), IntConst(4), Reg(5), IntConst(0)}),
       "C4 5E 0E 26 8B 87 06 00 86 E0 C4 5E F8 26 89 87 02 00 " + Request16("28"),
       "26 02 00 00 0C 00 00 00 00 00 04 00 05 00 00"},
      {"TX_DNP3 outstation from a register", true,
       Cell(E::TxDnp3, {Reg(3), kEmpty, Param(kParamIntConst, 1, 12), IntConst(0), IntConst(4), Reg(5), IntConst(0)}),
       "8B 5D 10 0F B7 83 06 00 00 00 86 E0 8B 5D F8 66 89 83 02 00 00 00 " + Request32("28"),
       "26 02 00 00 0C 00 00 00 00 00 04 00 05 00 00"},
      // The data register named at run time: its ID low byte first, as the item's word.
      {"RX_USER data register from an index", false,
       Cell(E::RxUser, {IntConst(2), Param(kParamRegister, 0x8000 | 2), Reg(31), Reg(32), IntConst(0)}),
       "C4 5E 0E 26 8B 87 04 00 05 FF 0F C4 5E F8 26 89 87 07 00 " + Request16("28"),
       "39 00 02 06 01 00 02 00 00 00 10 1F 02 02 1F 10 02 20 10 01 00"},
      {"RX_MBUS RTU and count from registers", false, Cell(E::RxModbus, {Reg(3), IntConst(1), IntConst(40), Reg(4)}),
       "C4 5E 0E 26 8B 87 06 00 C4 5E F8 26 88 87 01 00 C4 5E 0E 26 8B 87 08 00 C4 5E F8 26 88 87 07 00 " +
           Request16("38"),
       "02 00 00 01 01 00 28 00"},
      {"RX_TRIO_E frequency from a long register", false,
       Cell(E::RxTrioE, {IntConst(4), IntConst(2), Reg(10), Param(kParamLongRegister, 6)}),
       "C4 5E 0E 26 8B 87 0C 00 26 8B 97 0E 00 C4 5E F8 26 89 87 05 00 89 D0 C4 5E F8 26 88 87 07 00 " +
           Request16("28"),
       "46 00 04 03 03 00 00 00 01 02 02 0A 10"},
      {"RX_TRIO_E frequency from a long register", true,
       Cell(E::RxTrioE, {IntConst(4), IntConst(2), Reg(10), Param(kParamLongRegister, 6)}),
       "8B 5D 10 8B 83 0C 00 00 00 8B 5D F8 66 89 83 05 00 00 00 C1 E8 10 8B 5D F8 88 83 07 00 00 00 " +
           Request32("28"),
       "46 00 04 03 03 00 00 00 01 02 02 0A 10"},
  };
  for (const auto& c : cases) {
    const Generated g = Generate(c.bits32, {c.cell});
    const std::string where = std::string(c.name) + (c.bits32 ? " 32-bit" : " 16-bit");
    EXPECT_EQ(g.code, c.code) << where;
    // The record is checked as well as the code, so that a register's number or a stale value
    // cannot end up in bytes that should be filled at run time.
    EXPECT_EQ(g.data, c.record) << where;
  }
}

// The parameter is the code size, true for 32-bit. The tests keep their folder and machine as
// locals, so the fixture holds nothing.
class X86DeviceCommsRun : public ::testing::TestWithParam<bool> {};

// A user-defined transmit whose data-address register is named at run time:
// the firmware sees the register's ID high byte first in the last item's
// address, after two register items; the ID follows the index register.
TEST_P(X86DeviceCommsRun, UserTransmitCarriesTheRunTimeRegisterId) {
  const bool bits32 = GetParam();
  X86Target target;
  target.bits32 = bits32;
  // The flag 0x8000 makes this an index: register 2, at byte 4 of the local area, holds the number
  // of the register to use. The compiler cannot know the ID, so the code has to work it out on
  // each scan.
  const PARAMETER indexed = Param(kParamRegister, 0x8000 | 2);  // the register #R2 names
  const FUNCTYPE cell = Cell(E::TxUser, {IntConst(2), Reg(30), Reg(31), IntConst(0), IntConst(0), indexed, Reg(33)});
  testsupport::TempFolder folder;
  auto machine = CompileAndLoad(folder, {{RungRow({}, cell)}}, target);
  // No machine comes back when the program does not compile or load, so the test has to stop
  // before using it.
  ASSERT_TRUE(machine);
  std::vector<std::uint8_t> record;
  // Plays the firmware's part and copies the record while the call is running, which is the moment
  // the run-time fields must already be in place. The vector is captured by reference, so it has
  // to stay alive for as long as scans are run.
  machine->SetService(0x28, [&record](ServiceCall& call) {
    // In 32-bit code the one argument is the record's address. In 16-bit code it is a far pointer,
    // offset first and then segment, and the address is segment * 16 + offset: 0x1234 and 0x0010
    // give 0x12350.
    const std::uint32_t at = call.machine.Is32Bit() ? call.Arg(0) : call.Arg(1) * 16 + call.Arg(0);
    // Cleared on each call so that the second scan replaces the bytes of the first instead of
    // adding to them.
    record.clear();
    // The whole record is 29 bytes: 25 that are the same on each scan and a last item of 4 that
    // carries the ID.
    for (std::uint32_t i = 0; i < 29; ++i) record.push_back(call.machine.Byte(at + i));
  });
  // The second index is large enough to change the ID's high byte as well, so storing only the low
  // byte would be caught.
  for (const int index : {0x21, 0x140}) {
    machine->SetWord(kLocal, 4, static_cast<std::uint16_t>(index));
    ASSERT_TRUE(machine->RunScan()) << machine->Fault();
    ASSERT_EQ(record.size(), 29u);
    // The index counts registers from 1 and IDs count from 0, hence the - 1. Index 0x21 gives
    // 0x1020, bytes 10 20, and 0x140 gives 0x113F, bytes 11 3F.
    const int id = 0x1000 + index - 1;
    EXPECT_EQ(record[25], 0x00);
    EXPECT_EQ(record[26], id >> 8) << index;
    EXPECT_EQ(record[27], id & 0xFF) << index;
    // The byte after the ID is the one the constant TX_USER record ends with, so the run-time
    // stores must leave it alone.
    EXPECT_EQ(record[28], 0xCA);
    // The data item from register 33 and the fixed items before it.
    EXPECT_EQ(testsupport::Hex(std::vector<std::uint8_t>(record.begin(), record.begin() + 25)),
              "39 00 02 08 01 01 02 1E 10 00 10 1F 02 02 1F 10 02 00 00 01 00 00 10 21 02");
  }
  // Checked once after both scans, because a stray memory access need not change any of the bytes
  // compared above.
  EXPECT_TRUE(machine->Violations().empty()) << ::testing::PrintToString(machine->Violations());
}

// A long register's frequency reaches the Trio record as its low three
// bytes, low byte first, in both code sizes.
TEST_P(X86DeviceCommsRun, TrioFrequencyFromALongRegister) {
  X86Target target;
  target.bits32 = GetParam();
  const FUNCTYPE cell = Cell(E::RxTrioE, {IntConst(4), IntConst(2), Reg(10), Param(kParamLongRegister, 6)});
  testsupport::TempFolder folder;
  auto machine = CompileAndLoad(folder, {{RungRow({}, cell)}}, target);
  ASSERT_TRUE(machine);
  std::vector<std::uint8_t> record;
  machine->SetService(0x28, [&record](ServiceCall& call) {
    // Same argument layout as in the user transmit test: a flat address, or offset and then
    // segment.
    const std::uint32_t at = call.machine.Is32Bit() ? call.Arg(0) : call.Arg(1) * 16 + call.Arg(0);
    record.clear();
    // The Trio record is 13 bytes long, and the frequency takes bytes 5 to 7.
    for (std::uint32_t i = 0; i < 13; ++i) record.push_back(call.machine.Byte(at + i));
  });
  // Long register 6 starts at byte 12. The top byte, 0x0A, does not fit the three-byte field and
  // must not spill into byte 8, where the next item begins.
  machine->SetDword(kLocal, 12, 0x0A1B2C3D);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  // The same record as the constant-frequency case in the table above, so both ways of giving the
  // frequency must agree byte for byte.
  EXPECT_EQ(testsupport::Hex(record), "46 00 04 03 03 3D 2C 1B 01 02 02 0A 10");
}

INSTANTIATE_TEST_SUITE_P(Models, X86DeviceCommsRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Flat32" : "Real16"; });

// Checks what a request adds to the program's demands on its target: a least firmware with the
// feature named for it, and bits in three header words. The two code sizes often ask differently.
// RX_DNP3 sets 0x2000 in the second word in 16-bit code, but in 32-bit code it sets no bit and
// asks for firmware 0x140B under the name DNP3 func.
TEST(X86DeviceCommsGating, FirmwareAndHeaderBits) {
  const struct {
    const char* name;
    bool bits32;
    FUNCTYPE cell;
    // Zero means the request asks for no particular firmware, and an empty feature name means that
    // none is reported.
    int minFirmware;
    const char* minFeature;
    // Compared as whole words, so an extra bit fails a case just as a missing one does.
    int flags, flags2, flags3;
  } cases[] = {
      {"TX_USER", false, Cell(E::TxUser, {IntConst(1)}), 0x137C, "", 0, 0, 0x0200},
      {"TX_USER", true, Cell(E::TxUser, {IntConst(1)}), 0x141F, "User Comms", 0, 0, 0},
      {"RX_DNP3", false, Cell(E::RxDnp3, {IntConst(1)}), 0, "", 0, 0x2000, 0},
      {"RX_DNP3", true, Cell(E::RxDnp3, {IntConst(1)}), 0x140B, "DNP3 func", 0, 0, 0},
      {"TX_MBUS", false, Cell(E::TxModbus, {IntConst(1)}), 0, "", 0, 0x0020, 0},
      {"TX_MBUS", true, Cell(E::TxModbus, {IntConst(1)}), 0x140E, "Modbus func", 0, 0, 0},
      {"RX_ASCII", false, Cell(E::RxAscii, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"RX_ASCII", true, Cell(E::RxAscii, {IntConst(1)}), 0x140B, "HB-x driver", 0, 0, 0},
      {"RX_INLINE", false, Cell(E::RxInline, {IntConst(1)}), 0, "", 0x0100, 0, 0},
      {"RX_INLINE", true, Cell(E::RxInline, {IntConst(1)}), 0x140B, "RxInline func", 0, 0, 0},
      {"RX_MTRAN", false, Cell(E::RxMtran, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"RX_MTRAN", true, Cell(E::RxMtran, {IntConst(1)}), 0, "", 0x0040, 0, 0},
      {"RX_GPS", false, Cell(E::RxGps, {IntConst(1)}), 0x136D, "GPS Data func", 0, 0, 0},
      {"RX_GPS", true, Cell(E::RxGps, {IntConst(1)}), 0x140E, "GPS func", 0, 0, 0},
      {"RX_RDL", true, Cell(E::RxRdl, {IntConst(1)}), 0x140B, "HB-x driver", 0, 0, 0},
      {"TX_BCLARC", false, Cell(E::TxBclArc, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      // The drivers whose bit both code sizes set, and none on the 32-bit target.
      {"RX_TSC", true, Cell(E::RxTsc, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"TX_MIER", true, Cell(E::TxMier, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"TX_TANDBG", true, Cell(E::TxTandberg, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"COOPER", true, Cell(E::RxCooper, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"PEEK", true, Cell(E::RxPeek, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"RX_SR_SSPA", true, Cell(E::RxSspa, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"TX_SM6615", true, Cell(E::TxSm6615, {IntConst(1)}), 0, "", 0, 0x0100, 0},
      {"RX_AB", true, Cell(E::RxAllenBradley, {IntConst(1)}), 0, "", 0, 0x0002, 0},
      {"RX_TRIO_E", true, Cell(E::RxTrioE, {IntConst(1)}), 0, "", 0, 0, 0x0100},
      {"RX_SSRADIO", true, Cell(E::RxSsRadio, {IntConst(1)}), 0, "", 0, 0, 0x0400},
      {"TX_DATRAN", true, Cell(E::TxDatran, {IntConst(1)}), 0, "", 0, 0, 0},
      {"TX_TT4030", true, Cell(E::TxTt4030, {IntConst(1)}), 0, "", 0, 0, 0},
      {"RX_MGEN", true, Cell(E::RxGenisys, {IntConst(1)}), 0, "", 0, 0, 0},
      {"RX_TI500", false, Cell(E::RxTi500, {IntConst(1)}), 0, "", 0, 0x0100, 0},
  };
  for (const auto& c : cases) {
    // The cells give only their first field. The record is not looked at here, just the demands
    // gathered while the cell is compiled.
    const Generated g = Generate(c.bits32, {c.cell});
    const std::string where = std::string(c.name) + (c.bits32 ? " 32-bit" : " 16-bit");
    EXPECT_EQ(g.minFirmware, c.minFirmware) << where;
    EXPECT_EQ(g.minFeature, c.minFeature) << where;
    EXPECT_EQ(g.featureFlags, c.flags) << where;
    EXPECT_EQ(g.featureFlags2, c.flags2) << where;
    EXPECT_EQ(g.featureFlags3, c.flags3) << where;
  }
}

// The 16-bit user-defined comms ask for 1.37c through the header bit only
// while nothing else asked for that firmware; Modbus sets its bit only for
// targets that know it.
TEST(X86DeviceCommsGating, BitsThatDependOnTheFirmware) {
  const FUNCTYPE user = Cell(E::RxUser, {IntConst(1)});
  // The second cell finds 1.37c already asked for by the first. It must neither take back the bit
  // nor raise the firmware further.
  const Generated twice = Generate(false, {user, user});
  EXPECT_EQ(twice.minFirmware, 0x137C);
  EXPECT_EQ(twice.featureFlags3, 0x0200);
  // GPS asks only for 0x136D, which is below 0x137C, so the user request still has to raise the
  // firmware and set its bit. The feature name stays the one GPS gave.
  const Generated afterGps = Generate(false, {Cell(E::RxGps, {IntConst(1)}), user});
  EXPECT_EQ(afterGps.minFirmware, 0x137C);
  EXPECT_EQ(afterGps.minFeature, "GPS Data func") << "raised without naming a feature";
  EXPECT_EQ(afterGps.featureFlags3, 0x0200);
  // Starting values that the checks below would reject, so the test cannot pass if the function
  // given to BuildFragment is not run.
  int flags3 = -1, minFirmware = 0;
  BuildFragment(X86Target{}, [&](LadderX86Compiler& c) {
    // Has to come before the cell is compiled: with 1.37c already asked for by something else, the
    // user request finds nothing to raise and leaves its header bit clear.
    c.RaiseMinFirmware(0x137C, "");
    c.PlaceCell(0, LadderCompilerBase::kOutputColumn, user);
    // The same placed cell is compiled twice, as in the first case of this test, but here neither
    // time may set the bit. The header fields are read afterwards, once both have added what they
    // need.
    const bool ok = c.compile_output(0, false) && c.compile_output(0, false);
    flags3 = c.GatheredHeaderFields().featureFlagsC;
    minFirmware = c.GatheredHeaderFields().minFirmware;
    return ok;
  });
  EXPECT_EQ(flags3, 0);
  EXPECT_EQ(minFirmware, 0x137C);

  X86Target old;
  // The two firmware values sit on either side of the limit: 0x1309 must get no Modbus bit and
  // 0x130A must get 0x0020.
  old.firmware = 0x1309;
  EXPECT_EQ(Generate(old, {Cell(E::TxModbus, {IntConst(1)})}).featureFlags2, 0);
  old.firmware = 0x130A;
  EXPECT_EQ(Generate(old, {Cell(E::TxModbus, {IntConst(1)})}).featureFlags2, 0x0020);
}

// Every member through a whole compile in both code sizes, in one program.
TEST(X86DeviceCommsCompile, AWholeProgramWithEveryMemberCompiles) {
  // Several fields come from registers, and the two user requests use an indexed one, so the code
  // that fills records at run time is exercised next to plain constant records. The order of the
  // cells does not matter to the checks; only their number and the two Modbus requests do.
  const std::vector<FUNCTYPE> members = {
      Cell(E::TxAscii, {IntConst(5), IntConst(80), Reg(20), Reg(21)}, "HELLO"),
      Cell(E::RxAscii, {Reg(5), Reg(2), IntConst(0), Param(kParamFloatRegister, 4)}, "#R7"),
      Cell(E::TxModbus, {Reg(3), Param(kParamDigitalOutBit, 2, 3), LongConst(400001), Reg(4)}),
      Cell(E::RxModbus, {IntConst(3), IntConst(1), IntConst(40), IntConst(10)}),
      Cell(E::RxDnp3, {Reg(9), Reg(1), IntConst(2), Reg(7)}),
      Cell(E::TxDnp3, {Reg(9), kEmpty, Param(kParamIntConst, 5, 50), kEmpty, kEmpty, kEmpty, IntConst(0)}),
      Cell(E::ErDnp3, {IntConst(9), kEmpty, IntConst(3), IntConst(20)}),
      Cell(E::RxUser, {IntConst(2), Param(kParamRegister, 0x8000 | 4), Reg(31), Reg(32), IntConst(1)}),
      Cell(E::TxUser, {IntConst(2), Reg(30), Reg(31), IntConst(0), IntConst(0), Param(kParamRegister, 0x8000 | 4), Reg(8)}),
      Cell(E::RxInline, {IntConst(6), IntConst(0)}),
      Cell(E::TxAllenBradley, {IntConst(4), IntConst(9)}, "N7:0"),
      Cell(E::RxAllenBradley, {IntConst(4), IntConst(9)}, "N7:0"),
      Cell(E::RxMtran, {IntConst(3), Reg(5), IntConst(2), Reg(9)}),
      Cell(E::TxMtran, {IntConst(3), Reg(5), IntConst(2), Reg(9)}),
      Cell(E::RxRdl, {IntConst(7), IntConst(1), IntConst(3), Reg(4), IntConst(10), Reg(6)}),
      Cell(E::RxGps, {IntConst(1), IntConst(1), Reg(2), Reg(3), Reg(4), Reg(5), Reg(6), IntConst(9)}),
      Cell(E::TxBclArc, {IntConst(4), Reg(1), IntConst(2)}),
      Cell(E::TxDatran, {IntConst(4)}),
      Cell(E::RxTsc, {IntConst(4), IntConst(2), Reg(10), Reg(11)}),
      Cell(E::RxMier, {IntConst(4), IntConst(2), Reg(10)}),
      Cell(E::TxMier, {IntConst(4), IntConst(2), Reg(10)}),
      Cell(E::RxTandberg, {IntConst(4), IntConst(2), IntConst(3), Reg(10)}),
      Cell(E::TxTandberg, {IntConst(4), IntConst(2), IntConst(3), Reg(10)}),
      Cell(E::RxCooper, {IntConst(4), IntConst(101), Reg(10)}),
      Cell(E::RxTrioE, {IntConst(4), IntConst(2), Reg(10), Param(kParamLongRegister, 6)}),
      Cell(E::RxPeek, {IntConst(4), IntConst(100), IntConst(2), Reg(3), IntConst(9)}),
      Cell(E::RxSsRadio, {Reg(4), Reg(10)}),
      Cell(E::RxSspa, {IntConst(4), IntConst(2), Reg(10)}),
      Cell(E::TxSspa, {IntConst(4), IntConst(2), Reg(10)}),
      Cell(E::RxSm6615, {IntConst(4), IntConst(2), Reg(10)}),
      Cell(E::TxSm6615, {IntConst(4), IntConst(2), Reg(10)}),
      Cell(E::TxTt4030, {IntConst(4), IntConst(2)}, "ON"),
      Cell(E::TxGenisys, {IntConst(4), IntConst(1), Reg(2), IntConst(3)}),
      Cell(E::RxGenisys, {IntConst(4), IntConst(1)}),
  };
  for (bool bits32 : {false, true}) {
    std::vector<Row> rows;
    for (const FUNCTYPE& cell : members) rows.push_back(RungRow({}, cell));
    // Added for 16-bit code only, as the 32-bit compiler refuses it. That makes 35 rows in 16-bit
    // code and 34 in 32-bit code.
    if (!bits32) rows.push_back(RungRow({}, Cell(E::RxTi500, {IntConst(4), IntConst(101), IntConst(5), Reg(10), IntConst(3)})));
    std::vector<Page> pages;
    // Splits the rows into pages of at most seven. The end is clipped to the row count, so the 34
    // rows of 32-bit code give four full pages and one of six.
    for (std::size_t i = 0; i < rows.size(); i += 7)
      pages.push_back(Page(rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(std::min(i + 7, rows.size()))));
    X86Target target;
    target.bits32 = bits32;
    testsupport::TempFolder folder;
    auto machine = CompileAndLoad(folder, pages, target);
    ASSERT_TRUE(machine) << bits32;
    int requests = 0, modbus = 0;
    // Both handlers must be in place before the scan. They only count calls, as the record
    // contents are checked in the tests above.
    machine->SetService(0x28, [&requests](ServiceCall&) { ++requests; });
    machine->SetService(0x38, [&modbus](ServiceCall&) { ++modbus; });
    // Register 4, at byte 8, is the index for both user requests. It needs a usable register
    // number before the scan, because the code derives an ID from it.
    machine->SetWord(kLocal, 8, 0x30);
    ASSERT_TRUE(machine->RunScan()) << machine->Fault();
    EXPECT_EQ(modbus, 2);
    // One call for each row apart from the two Modbus ones, so 33 in 16-bit code and 32 in 32-bit
    // code. A request that was skipped or sent twice would change the count.
    EXPECT_EQ(requests, static_cast<int>(rows.size()) - 2);
    EXPECT_TRUE(machine->Violations().empty()) << ::testing::PrintToString(machine->Violations());
  }
}

// The TI500 request has no 32-bit form.
TEST(X86DeviceCommsCompile, Ti500IsRefusedIn32BitCode) {
  // The same cell compiles in the 16-bit run of the whole-program test, so it is the code size
  // that brings the refusal and not one of its fields.
  ExpectRefused(CellCompile(X86Target{true}),
                {"TI500 in 32-bit code", Cell(E::RxTi500, {IntConst(4), IntConst(101), IntConst(5), Reg(10), IntConst(3)}),
                 "ERROR: This function not yet supported by VK-51 compiler"});
}

}  // namespace
}  // namespace x86devicecomms
