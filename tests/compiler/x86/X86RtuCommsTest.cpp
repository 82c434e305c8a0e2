// Data exchange with other RTUs: the exact code and record of each request
// in both code sizes, the firmware and header bits they set, and the
// refusals with their lines through a real compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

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
using Lines = std::vector<std::string>;

// Codes the tests put into a cell to choose the request. The first-generation pair, 102 for
// transmit and 103 for receive, has no constant here and is written as a number in the tests that
// use it.
constexpr std::uint8_t kTxData = 96, kRxData = 97, kTxImages = 100, kRxUpdate = 101, kRxImages = 150, kRxUpdateSingle = 151,
                       kTxUpdateLogs = 161;

// In a record a register appears as its ID, 0x1000 plus the number, high byte first: Reg(10) reads
// "10 0A".
PARAMETER Reg(int n) { return Param(kParamRegister, n); }
PARAMETER IntConst(int value) { return Param(kParamIntConst, value); }
// A filter: its value and comparison (1 ">=", 2 "<=", 3 "=").
PARAMETER Compare(int value, int comparison) {
  // The comparison travels in the fourth field, which network operands use for their RTU. In the
  // record it fills the top two bits of the filter byte above the value: Compare(4, 1) gives 0x44
  // and Compare(2, 3) gives 0xC2.
  return Param(kParamIntConst, value, 0, static_cast<std::uint8_t>(comparison));
}
const PARAMETER kEmpty{};

// The push of the record's address and the call of a service.
std::string Request16(const char* service) { return kPushRecord16 + " " + CallService16(service); }
// The strings are joined with single spaces, and the tests compare text exactly. A prefix put
// before a request must therefore end with its own space, and this result has none at its end.
std::string Request32(const char* service) { return kPushRecord32 + " " + CallService32(service); }

// One request in one code size. The same cell usually appears twice, because the code differs
// between 16 and 32 bits while the record stays the same.
struct Case {
  const char* name;
  bool bits32;
  FUNCTYPE cell;
  // Expected instructions as hex text, including the stores that patch the record before the
  // service is called.
  std::string code;
  // Expected record as it stands in the data after compiling. A field that is filled at run time
  // still shows the number or ID the compiler left there.
  std::string data;
};

// Generates code for the single cell and compares both halves. The checks do not stop the test, so
// a wrong record is still reported when the code is wrong too, and the loop goes on to the next
// case.
void Expect(const Case& c) {
  const Generated g = Generate(c.bits32, {c.cell});
  const std::string where = std::string(c.name) + (c.bits32 ? " 32-bit" : " 16-bit");
  EXPECT_EQ(g.code, c.code) << where;
  EXPECT_EQ(g.data, c.data) << where;
}

// Masks, flags, count and filters from constants or local registers, and
// the RTU list, which skips empty entries.
TEST(X86RtuCommsBytes, UpdateRequestRecords) {
  // After the leading 00 come two-byte fields in operand order, high byte first, so the count 100
  // reads "00 64" at offset 11. The RTU list closes the record with its length and one byte per
  // RTU: "02 03 07".
  const FUNCTYPE constants = CellOf(kRxUpdate, {IntConst(1), IntConst(0), IntConst(1), IntConst(0), IntConst(0),
                                                IntConst(100), IntConst(0), IntConst(0), IntConst(3), IntConst(7)});
  const std::string constantsRecord = "00 00 01 00 00 00 01 00 00 00 00 00 64 00 00 00 00 02 03 07";
  // The constant 5 in the second place is recorded as 00 01, so a nonzero flag becomes 1. The
  // count from register 5 gets bit 15 on top of its ID, 0x9005, which tells it from a constant
  // count. The empty operand between RTUs 3 and 8 leaves no byte, and the list length is 2.
  const FUNCTYPE registers =
      CellOf(kRxUpdate, {Reg(1), IntConst(5), IntConst(0), Reg(3), Reg(4), Reg(5), Compare(4, 1), Reg(7), IntConst(3),
                         kEmpty, IntConst(8)});
  const std::string registersRecord = "00 10 01 00 01 00 00 10 03 10 04 90 05 00 44 10 07 02 03 08";
  // The record order differs from the operand order here: the fourth operand, 12, moves to the
  // front as "00 0C", followed by the first three. The RTU list starts at the fifth operand.
  const FUNCTYPE images = CellOf(kRxImages, {IntConst(1), Reg(10), IntConst(0), IntConst(12), IntConst(4), IntConst(5)});
  const FUNCTYPE imagesLocal = CellOf(kRxImages, {IntConst(0), IntConst(0), Reg(11), Reg(12), IntConst(4)});
  // A constant 0 in the second place is recorded as 00 01, while a register there, as in the next
  // cell, is recorded by its ID. The filter is Compare(2, 3), giving C2 in the low byte of its
  // field.
  const FUNCTYPE single = CellOf(kRxUpdateSingle, {Reg(12), IntConst(0), IntConst(50), Compare(2, 3), Reg(4)});
  const FUNCTYPE singleStatus = CellOf(kRxUpdateSingle, {IntConst(6), Reg(9), Reg(20), IntConst(0), IntConst(0)});
  const FUNCTYPE logs = CellOf(kTxUpdateLogs, {IntConst(6), Reg(40), Reg(41), IntConst(100)});
  // The count field tells a constant from a register by bit 15: the constant 100 is "00 64", and
  // register 42 is 0x1000 + 0x2A with bit 15 set, "90 2A".
  const FUNCTYPE logsLocalCount = CellOf(kTxUpdateLogs, {IntConst(6), Reg(40), Reg(41), Reg(42)});
  // These requests share service 14, so the first record byte has to tell them apart: 00 for code
  // 101, 01 for 150, 02 for 151 and 04 for 161.
  const Case cases[] = {
      {"RX_UPDAT constants", false, constants, Request16("14"), constantsRecord},
      {"RX_UPDAT constants", true, constants, Request32("14"), constantsRecord},
      {"RX_UPDAT registers", false, registers, Request16("14"), registersRecord},
      {"RX_UPDAT registers", true, registers, Request32("14"), registersRecord},
      {"RX_IMAGES", false, images, Request16("14"), "01 00 0C 00 01 10 0A 00 00 02 04 05"},
      {"RX_IMAGES local RTU", true, imagesLocal, Request32("14"), "01 10 0C 00 00 00 00 10 0B 01 04"},
      {"RX_UPD_S", false, single, Request16("14"), "02 10 0C 00 01 00 32 00 C2 10 04"},
      {"RX_UPD_S status register", true, singleStatus, Request32("14"), "02 00 06 10 09 90 14 00 00 00 00"},
      {"TXUPD_LOGS", false, logs, Request16("14"), "04 00 06 10 28 10 29 00 64"},
      {"TXUPD_LOGS local count", true, logsLocalCount, Request32("14"), "04 00 06 10 28 10 29 90 2A"},
  };
  for (const Case& c : cases) Expect(c);
}

// Fields named by a register at run time: RTU numbers are loaded into their
// byte, indexed fields store their register ID high byte first, a count
// with bit 15 set.
TEST(X86RtuCommsBytes, UpdateRequestRunTimeFields) {
  // Bit 15 of the number marks an indexed operand: register 2 does not supply the value itself but
  // holds the number of the register to use.
  const PARAMETER indexed = Param(kParamRegister, 0x8000 | 2);
  // Register 9 lies at byte offset 0x12, and the RTU byte is the last of the record, at offset
  // 0x13. The compiled byte there is 09, the register's number, so the store must run before the
  // request or the service would see RTU 9.
  const FUNCTYPE rtuFromRegister =
      CellOf(kRxUpdate, {IntConst(1), IntConst(0), IntConst(0), IntConst(0), IntConst(0), IntConst(1), IntConst(0),
                         IntConst(0), IntConst(3), Reg(9)});
  // The code adds 0x0FFF to the value of register 2, sets bit 15, swaps the bytes and stores the
  // word at offset 0x0B, the count field. A value of 3 becomes 0x1002, then 0x9002, and lands as
  // "90 02". Swapping before setting the bit would put it in the wrong byte.
  const FUNCTYPE indexedCount =
      CellOf(kRxUpdate, {IntConst(1), IntConst(0), IntConst(0), IntConst(0), IntConst(0), indexed, IntConst(0),
                         IntConst(0), IntConst(3)});
  // Both sizes do the same steps, but the 32-bit code reads the register with zero extension and
  // needs the 66 prefix to keep the OR and the store to 16 bits. Without it the store would
  // overwrite the two bytes after the field.
  const Case cases[] = {
      {"RTU from a register", false, rtuFromRegister,
       "C4 5E 0E 26 8B 87 12 00 C4 5E F8 26 88 87 13 00 " + Request16("14"),
       "00 00 01 00 00 00 00 00 00 00 00 00 01 00 00 00 00 02 03 09"},
      {"RTU from a register", true, rtuFromRegister,
       "8B 5D 10 0F B7 83 12 00 00 00 8B 5D F8 88 83 13 00 00 00 " + Request32("14"),
       "00 00 01 00 00 00 00 00 00 00 00 00 01 00 00 00 00 02 03 09"},
      {"indexed count", false, indexedCount,
       "C4 5E 0E 26 8B 87 04 00 05 FF 0F 0D 00 80 86 E0 C4 5E F8 26 89 87 0B 00 " + Request16("14"),
       "00 00 01 00 00 00 00 00 00 00 00 10 02 00 00 00 00 01 03"},
      {"indexed count", true, indexedCount,
       "8B 5D 10 0F B7 83 04 00 00 00 05 FF 0F 00 00 66 0D 00 80 86 E0 8B 5D F8 66 89 83 0B 00 00 00 " +
           Request32("14"),
       "00 00 01 00 00 00 00 00 00 00 00 10 02 00 00 00 00 01 03"},
  };
  for (const Case& c : cases) Expect(c);
}

// A list of n operands after the RTU number (parameter 0).
FUNCTYPE List(std::uint8_t code, PARAMETER rtu, std::initializer_list<PARAMETER> operands) {
  FUNCTYPE cell = CellOf(code, {rtu});
  // Operand 0 is already the RTU, so the list starts at 1. Empty operands are copied like the
  // others, which lets a test place a gap at a chosen position.
  int i = 1;
  for (const PARAMETER& p : operands) cell.param[i++] = p;
  return cell;
}
// Builds a transmit list whose size in entries is easy to count: a float takes two, so n floats
// take 2n, and the optional network register adds one and switches the list to the network form.
FUNCTYPE Floats(int n, bool withNetwork) {
  FUNCTYPE cell = CellOf(kTxData, {IntConst(5)});
  // Even register numbers keep the two-register floats from overlapping.
  for (int i = 1; i <= n; ++i) cell.param[i] = Param(kParamFloatRegister, 2 * i);
  // The network register comes last, so the floats before it are recorded in the network form only
  // if the whole list is examined before the first entry is written.
  if (withNetwork) cell.param[n + 1] = Param(kParamNetRegister, 7, 0, 4);
  return cell;
}

// Register lists: 2-byte entries and the plain services, 3-byte entries
// (the RTU of each register first) and the network services as soon as one
// operand lives in another RTU; a float or long takes its register and the
// next.
TEST(X86RtuCommsBytes, RegisterLists) {
  const FUNCTYPE local = List(kRxData, IntConst(5), {Reg(10), Reg(11)});
  // The form shows only in the entry size and the service, 0C instead of 04. The second byte
  // counts entries in both forms, so it stays 2 although the list is longer.
  const FUNCTYPE network =
      List(kRxData, IntConst(5), {Param(kParamNetRegister, 10, 0, 4), Param(kParamNetRegister, 11, 0, 4)});
  // An analog point packs its number and channel as 3 * 16 + 2 = 0x32. The list ends at the first
  // empty operand: the Reg(1) behind it is not recorded, and the count 6 is 1 + 1 + 2 + 2.
  const FUNCTYPE kinds = List(kTxData, IntConst(6),
                              {Param(kParamAnalogIn, 3, 2), Param(kParamDigitalOutWord, 5),
                               Param(kParamFloatRegister, 20), Param(kParamLongRegister, 30), kEmpty, Reg(1)});
  // A single network operand puts the others in the network form as well. The local float at the
  // end gets RTU 00 in front of both its entries, "00 10 08 00 10 09". The analog point 0x12 with
  // channel 1 packs to 0x121.
  const FUNCTYPE mixed = List(kTxData, IntConst(6),
                              {Param(kParamNetAnalog, 0x12, 1, 9), Param(kParamNetDigitalWord, 2, 0, 9),
                               Param(kParamNetFloatRegister, 4, 0, 9), Param(kParamFloatRegister, 8)});
  // The plain transmit service is the first pointer of the service table, so its call has no
  // displacement and is spelled out here: load the table, call through it, then pop the record's
  // address, two words in 16-bit code and one in 32-bit code.
  const Case cases[] = {
      {"RX_DATA local", false, local, Request16("04"), "05 02 10 0A 10 0B"},
      {"RX_DATA local", true, local, Request32("04"), "05 02 10 0A 10 0B"},
      {"RX_DATA network", false, network, Request16("0C"), "05 02 04 10 0A 04 10 0B"},
      {"RX_DATA network", true, network, Request32("0C"), "05 02 04 10 0A 04 10 0B"},
      {"TX_DATA kinds", false, kinds, kPushRecord16 + " C4 5E 06 26 FF 1F 59 59", "06 06 00 32 08 05 10 14 10 15 10 1E 10 1F"},
      {"TX_DATA kinds", true, kinds, kPushRecord32 + " 8B 5D 08 FF 13 59", "06 06 00 32 08 05 10 14 10 15 10 1E 10 1F"},
      {"TX_DATA network kinds", false, mixed, Request16("08"),
       "06 06 09 01 21 09 08 02 09 10 04 09 10 05 00 10 08 00 10 09"},
      {"TX_DATA RTU from a register", false, List(kTxData, Reg(3), {Reg(10)}),
       "C4 5E 0E 26 8B 87 06 00 C4 5E F8 26 88 87 00 00 " + kPushRecord16 + " C4 5E 06 26 FF 1F 59 59", "03 01 10 0A"},
  };
  for (const Case& c : cases) Expect(c);
}

// Registers named at run time store their IDs (and, in the network form,
// their RTU) into the entries; a float's second entry gets the next ID.
TEST(X86RtuCommsBytes, RegisterListRunTimeEntries) {
  // The fixed register in front moves the float's entries to offsets 4 and 6, so the test also
  // shows that the offsets count the entries already written.
  const FUNCTYPE indexedFloat = List(kRxData, IntConst(5), {Reg(1), Param(kParamFloatRegister, 0x8000 | 2)});
  // Bit 13 (0x2000) says that the RTU field, 4, names a register holding the RTU. The register
  // number 10 stays fixed, so only the RTU bytes are stored at run time.
  const FUNCTYPE netFloat = List(kRxData, IntConst(5), {Param(kParamNetFloatRegister, 0x2000 | 10, 0, 4)});
  // The ID is stored high byte first, so the next ID needs a swap back, an increment and another
  // swap. Incrementing the swapped word would raise the high byte of the ID: 0x1002 would become
  // 0x1102 instead of 0x1003. The RTU is loaded once and stored at offsets 2 and 5, three bytes
  // apart.
  const Case cases[] = {
      {"indexed float", false, indexedFloat,
       "C4 5E 0E 26 8B 87 04 00 05 FF 0F 86 E0 C4 5E F8 26 89 87 04 00 86 E0 40 86 E0 C4 5E F8 26 89 87 06 00 " +
           Request16("04"),
       "05 03 10 01 10 02 10 03"},
      {"indexed float", true, indexedFloat,
       "8B 5D 10 0F B7 83 04 00 00 00 05 FF 0F 00 00 86 E0 8B 5D F8 66 89 83 04 00 00 00 86 E0 66 40 86 E0 8B 5D F8 66 "
       "89 83 06 00 00 00 " +
           Request32("04"),
       "05 03 10 01 10 02 10 03"},
      // The RTU from register 4 into both entries of a network float.
      {"RTU of a network float from a register", false, netFloat,
       "C4 5E 0E 26 8B 87 08 00 C4 5E F8 26 88 87 02 00 C4 5E F8 26 88 87 05 00 " + Request16("0C"),
       "05 02 04 10 0A 04 10 0B"},
      {"RTU of a network float from a register", true, netFloat,
       "8B 5D 10 0F B7 83 08 00 00 00 8B 5D F8 88 83 02 00 00 00 8B 5D F8 88 83 05 00 00 00 " + Request32("0C"),
       "05 02 04 10 0A 04 10 0B"},
  };
  for (const Case& c : cases) Expect(c);
}

// How many entries a list may have: 32, or 25 in the network form; a
// formal parameter passes the count but has no place in the record.
TEST(X86RtuCommsBytes, RegisterListLimits) {
  const char* const tooMany = "  Tx/Rx Data Function: too many parameters";
  // The counts sit on both sides of the limits: 16 floats are exactly 32 entries, 12 floats and a
  // network register are 25, and 13 floats with one are 27, which would fit a plain list but not a
  // network one.
  const struct {
    const char* name;
    FUNCTYPE cell;
    const char* refusal;  // nullptr: compiles
  } cases[] = {
      {"16 floats", Floats(16, false), nullptr},
      {"16 floats and a network register", Floats(16, true), tooMany},
      {"13 floats and a network register", Floats(13, true), tooMany},
      {"12 floats and a network register", Floats(12, true), nullptr},
      {"formal parameter", List(kTxData, IntConst(5), {Reg(1), Param(kParamFormal, 1)}),
       "  Tx/Rx Data Function: parameter type not allowed"},
  };
  for (const auto& c : cases) {
    // A default target gives 16-bit code. A new one is made for each case so that nothing carries
    // over.
    X86Target target;
    bool ok = false;
    Lines lines;
    const Fragment fragment = BuildFragment(target, [&](LadderX86Compiler& compiler) {
      compiler.PlaceCell(0, LadderCompilerBase::kOutputColumn, c.cell);
      // The outcome is kept in ok because the fragment is wanted in either case: its lines hold
      // the reason for a refusal. The lambda therefore returns true whether or not the cell
      // compiles.
      ok = compiler.compile_output(0, false);
      return true;
    });
    EXPECT_EQ(ok, c.refusal == nullptr) << c.name;
    if (c.refusal) {
      // Searches the lines for the exact text, so other lines around the refusal do not matter.
      EXPECT_NE(std::find(fragment.lines.begin(), fragment.lines.end(), c.refusal),
                fragment.lines.end())
          << c.name << ::testing::PrintToString(fragment.lines);
    }
  }
}

// TXUPD_LOGS: a destination from a register stores its register ID high
// byte first, as the compile-time bytes read; a formal parameter's count
// gets bit 15 set like a local register's.
TEST(X86RtuCommsBytes, TxUpdateLogsRunTimeFields) {
  // Register 3 has a fixed ID, so the code loads the constant 0x1003, swaps it and stores it at
  // offset 1, just behind the kind byte. The stored bytes equal the compiled ones, "10 03".
  const FUNCTYPE localTarget = CellOf(kTxUpdateLogs, {Reg(3), Reg(40), Reg(41), IntConst(100)});
  // The count is read from the caller's parameters rather than from a register, so it is known
  // only at run time. Bit 15 is set before the swap, and the word goes to offset 7, replacing the
  // compiled 00 01.
  const FUNCTYPE formalCount = CellOf(kTxUpdateLogs, {IntConst(6), Reg(40), Reg(41), Param(kParamFormal, 1)});
  const Case cases[] = {
      {"local destination", false, localTarget, "B8 03 10 86 E0 C4 5E F8 26 89 87 01 00 " + Request16("14"),
       "04 10 03 10 28 10 29 00 64"},
      {"local destination", true, localTarget,
       "B8 03 10 00 00 86 E0 8B 5D F8 66 89 83 01 00 00 00 " + Request32("14"), "04 10 03 10 28 10 29 00 64"},
      {"formal count", false, formalCount,
       "36 8B 84 1E 00 0D 00 80 86 E0 C4 5E F8 26 89 87 07 00 " + Request16("14"), "04 00 06 10 28 10 29 00 01"},
      {"formal count", true, formalCount,
       "8B 86 28 00 00 00 66 0D 00 80 86 E0 8B 5D F8 66 89 83 07 00 00 00 " + Request32("14"),
       "04 00 06 10 28 10 29 00 01"},
  };
  for (const Case& c : cases) Expect(c);
}

TEST(X86RtuCommsBytes, TxImagesSendsValues) {
  // Unlike the register lists, this one sends the register's value, not its ID: register 5 is read
  // at offset 0x0A, swapped and stored at offset 4 without adding 0x0FFF. The empty operand is
  // skipped without ending the list, so the count is 3 and the final 1 follows directly.
  const FUNCTYPE cell = CellOf(kTxImages, {IntConst(9), IntConst(0x1234), Reg(5), kEmpty, IntConst(1)});
  const Case cases[] = {
      {"TX_IMAGES", false, cell, "C4 5E 0E 26 8B 87 0A 00 86 E0 C4 5E F8 26 89 87 04 00 " + Request16("10"),
       "09 03 12 34 00 05 00 01"},
      {"TX_IMAGES", true, cell,
       "8B 5D 10 0F B7 83 0A 00 00 00 86 E0 8B 5D F8 66 89 83 04 00 00 00 " + Request32("10"), "09 03 12 34 00 05 00 01"},
  };
  for (const Case& c : cases) Expect(c);
}

// The first-generation exchange carries its record inside the code: RTU,
// NDT, point count and two bytes per point; empty points are skipped.
TEST(X86RtuCommsBytes, FirstGenerationRecordInTheCode) {
  const FUNCTYPE points = CellOf(102, {IntConst(4), IntConst(2), Param(kParamAnalogIn, 3, 2), kEmpty,
                                       Param(kParamDigitalOutWord, 0x15), Reg(0x120), Param(kParamNetRegister, 7, 0, 6)});
  const Generated tx = Generate(false, {points});
  // PUSH CS and a near call over the record leave its far address on the stack as the argument.
  // The distance must equal the record's length: 3 header bytes and 4 points of 2 bytes are 11,
  // the "0B 00" after E8. A wrong length would resume execution inside the record or beyond the
  // next instruction.
  EXPECT_EQ(tx.code, "0E E8 0B 00 04 02 04 00 32 08 15 00 20 06 07 " + CallService16("18"));
  // Nothing may reach the data segment, since the record already stands in the code.
  EXPECT_EQ(tx.data, "");
  EXPECT_EQ(tx.featureFlags2, 0x0040);
  // Only the code changes for receiving, so the record must come out the same and just the service
  // differs, 1C instead of 18.
  FUNCTYPE rx = points;
  rx.code = 103;
  EXPECT_EQ(Generate(false, {rx}).code, "0E E8 0B 00 04 02 04 00 32 08 15 00 20 06 07 " + CallService16("1C"));
}

TEST(X86RtuCommsBytes, FirmwareAndHeaderBits) {
  // The two sizes report their needs differently: most 16-bit requests set a header bit and ask
  // for no firmware, while the 32-bit ones ask for a firmware and leave the bits at 0. TXUPD_LOGS
  // in 16-bit code does both.
  const struct {
    const char* name;
    bool bits32;
    FUNCTYPE cell;
    int minFirmware;
    const char* minFeature;
    int featureFlags2;
  } cases[] = {
      {"RX_UPDAT", false, CellOf(kRxUpdate, {IntConst(1)}), 0, "", 0x0080},
      {"RX_UPDAT", true, CellOf(kRxUpdate, {IntConst(1)}), 0x140A, "RxUpdate func", 0},
      {"RX_IMAGES", true, CellOf(kRxImages, {IntConst(1), IntConst(0), IntConst(0), IntConst(4)}), 0x140A,
       "RxUpdate func", 0},
      {"RX_UPD_S", false, CellOf(kRxUpdateSingle, {IntConst(4)}), 0, "", 0x0080},
      {"TX_IMAGES", false, CellOf(kTxImages, {IntConst(4)}), 0, "", 0x0200},
      {"TX_IMAGES", true, CellOf(kTxImages, {IntConst(4)}), 0x140B, "TxUpdate func", 0},
      {"TXUPD_LOGS", false, CellOf(kTxUpdateLogs, {IntConst(4), Reg(1), Reg(2), IntConst(1)}), 0x132A,
       "TxUpd Logs func", 0x0200},
      // The transmit firmware is already past 1.32a: it keeps naming the feature.
      {"TXUPD_LOGS", true, CellOf(kTxUpdateLogs, {IntConst(4), Reg(1), Reg(2), IntConst(1)}), 0x140B,
       "TxUpdate func", 0},
  };
  for (const auto& c : cases) {
    const Generated g = Generate(c.bits32, {c.cell});
    const std::string where = std::string(c.name) + (c.bits32 ? " 32-bit" : " 16-bit");
    EXPECT_EQ(g.minFirmware, c.minFirmware) << where;
    EXPECT_EQ(g.minFeature, c.minFeature) << where;
    EXPECT_EQ(g.featureFlags2, c.featureFlags2) << where;
  }
}

// Every member through a whole compile, one rung each (the first-generation
// exchange in 16-bit code only).
TEST(X86RtuCommsCompile, WholeProgramsCompile) {
  // The rungs of one size go into a single program, so their records have to share one data
  // segment, which the single-cell tests do not show.
  for (bool bits32 : {false, true}) {
    std::vector<Row> rows = {
        RungRow({}, List(kTxData, IntConst(5), {Reg(1), Param(kParamFloatRegister, 4)})),
        RungRow({}, List(kRxData, IntConst(5), {Param(kParamNetRegister, 2, 0, 6)})),
        RungRow({}, CellOf(kTxImages, {IntConst(9), IntConst(3)})),
        RungRow({}, CellOf(kRxUpdate, {IntConst(1), IntConst(0), IntConst(0), Reg(3), Reg(4), IntConst(10),
                                       IntConst(0), IntConst(0), IntConst(3)})),
        RungRow({}, CellOf(kRxImages, {IntConst(1), Reg(10), Reg(11), IntConst(4), IntConst(4)})),
        RungRow({}, CellOf(kRxUpdateSingle, {IntConst(4), Reg(9), IntConst(10), IntConst(0), IntConst(0)})),
        RungRow({}, CellOf(kTxUpdateLogs, {IntConst(4), Reg(40), Reg(41), IntConst(10)})),
    };
    // In 32-bit code this cell is refused, which would fail the whole program and hide the result
    // of the other rungs.
    if (!bits32) rows.push_back(RungRow({}, CellOf(102, {IntConst(4), IntConst(2), Reg(1)})));
    testsupport::TempFolder folder;
    X86Target target;
    target.bits32 = bits32;
    const X86Program program = CompileLadder(folder, {rows}, target);
    EXPECT_TRUE(program.Compiled()) << bits32 << ::testing::PrintToString(program.lines);
  }
}

TEST(X86RtuCommsCompile, Refusals) {
  // The two optional fields after the expected line are a firmware and an RTU type. Firmware
  // 0x131F lies just below the 0x132A that TXUPD_LOGS needs, and kFlat32RtuType selects 32-bit
  // code. The first case shows that operands behind a gap are still checked, although they are not
  // recorded.
  const RefusedCase refusals[] = {
      {"bit register after a gap", List(kTxData, IntConst(5), {Reg(1), kEmpty, Param(kParamRegisterBit, 4, 2)}),
       "  Tx/Rx Data Function: Bit parameter type not allowed"},
      {"digital input bit", List(kRxData, IntConst(5), {Param(kParamDigitalInBit, 1, 3)}),
       "  Tx/Rx Data Function: Bit parameter type not allowed", 0, kFlat32RtuType},
      {"timer in a list", List(kRxData, IntConst(5), {Reg(1), Param(kParamTimer, 3)}),
       "  Tx/Rx Data Function: parameter type not allowed"},
      {"too many", Floats(16, true), "  Tx/Rx Data Function: too many parameters", 0, kFlat32RtuType},
      {"first generation in 32-bit code", CellOf(102, {IntConst(4), IntConst(2), Reg(1)}),
       "ERROR: This function not yet supported by VK-51 compiler", 0, kFlat32RtuType},
      // A point the first generation has no address for: refused without a line of its own.
      {"first generation float point", CellOf(103, {IntConst(4), IntConst(2), Param(kParamFloatRegister, 1)}), ""},
      {"TXUPD_LOGS before 1.32a", CellOf(kTxUpdateLogs, {IntConst(4), Reg(1), Reg(2), IntConst(1)}),
       "  Tx Update Logs function requires firmware 1.32a or later", 0x131F},
      {"TXUPD_LOGS before 1.32a in 32-bit code", CellOf(kTxUpdateLogs, {IntConst(4), Reg(1), Reg(2), IntConst(1)}),
       "  Tx Update Logs function requires firmware 1.32a or later", 0x131F, kFlat32RtuType},
  };
  ExpectEachRefused(CellCompile(X86Target{}), refusals);
}

}  // namespace
