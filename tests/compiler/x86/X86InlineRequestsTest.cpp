// The older drivers' device requests in 16-bit x86 code: the record inside
// the code, stepped over by a near call that leaves its far address on the
// stack; refused in 32-bit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "HexText.h"
#include "RefusedCell.h"
#include "TargetPrograms.h"
#include "TempFolder.h"
#include "X86Cells.h"
#include "X86Programs.h"
#include "ladder/ElementCodes.h"

// Named, so that its helpers do not meet those of the files compiled with it.
namespace x86inlinerequests {
namespace {

using namespace x86test;
using namespace compilertest;
using E = LadderFuncCode;

PARAMETER Reg(int n) { return Param(kParamRegister, n); }
PARAMETER IntConst(int value) { return Param(kParamIntConst, value); }

FUNCTYPE Cell(E code, std::initializer_list<PARAMETER> params, const std::string& name = "") {
  FUNCTYPE cell = CellOf(CodeByte(code), params);
  if (!name.empty()) SetCellName(cell, name);
  return cell;
}

// push cs; call over the record (its length); the record; the service.
std::string InCode(const std::string& record) {
  const int length = static_cast<int>((record.size() + 1) / 3);
  char call[16];
  std::snprintf(call, sizeof call, "0E E8 %02X 00 ", length);
  return call + record + " " + CallService16("28");
}

FUNCTYPE MacReceive(std::initializer_list<int> cards) {
  FUNCTYPE cell = Cell(E::RxMac, {IntConst(3)});
  int i = 1;
  for (int card : cards) cell.param[i++] = IntConst(card);
  return cell;
}

TEST(X86InlineRequests, EachMemberPlacesItsRecordInTheCode) {
  const struct {
    const char* name;
    FUNCTYPE cell;
    std::string record;
  } cases[] = {
      {"TX_FUJI_NJ of 10 registers", Cell(E::TxFujiNj, {IntConst(4), Param(kParamIntConst, 0x0123, 0, 0x31), Reg(20), IntConst(10)}),
       "24 00 04 05 01 01 01 31 02 23 01 02 0A 00 00 10 14 14"},
      {"RX_FUJI_NJ of 10 registers", Cell(E::RxFujiNj, {IntConst(4), Param(kParamIntConst, 0x0123, 0, 0x31), Reg(20), IntConst(10)}),
       "24 00 04 05 01 00 01 31 02 23 01 02 0A 00 02 14 10"},
      {"TX_MICREX count from a register", Cell(E::TxMicrex, {Reg(4), Param(kParamIntConst, 7, 0, 2), Reg(20), Reg(9)}),
       "1D 10 04 05 01 01 01 02 02 07 00 02 09 10 00 10 14 12"},
      {"RX_MAC cards stored as 0", MacReceive({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "00 03 0A 00 05 05 05 05 05 05 05 05 05"},
      {"RX_MAC three cards", MacReceive({3, 10, 11}), "00 03 03 02 09 00"},
      {"TX_MAC analogue input", Cell(E::TxMac, {IntConst(3), IntConst(2), Param(kParamAnalogIn, 0x23, 5)}), "01 03 01 02 35"},
      {"TX_MAC digital input word", Cell(E::TxMac, {IntConst(3), IntConst(2), Param(kParamDigitalInWord, 0x15)}),
       "01 03 01 08 15"},
      {"TX_MAC local register", Cell(E::TxMac, {IntConst(3), IntConst(2), Reg(0x120)}), "01 03 01 11 20"},
      {"RX_GESNPX of 11 characters", Cell(E::RxGeSnpx, {IntConst(1), Reg(2), IntConst(3)}, "ABCDEFGHIJK"),
       "2F 01 00 01 10 02 00 03 41 42 43 44 45 46 47 48 00"},
      {"TX_GESNPX without a name", Cell(E::TxGeSnpx, {IntConst(1), Reg(2), IntConst(3)}), "2F 02 00 01 10 02 00 03 00"},
      {"RX_MONWS", Cell(E::RxMonws, {IntConst(5)}), "2D 00 05 00"},
      {"RX_YSI", Cell(E::RxYsi, {Reg(5)}), "2A 10 05 00"},
      {"RX_NEC: no register mark", Cell(E::RxNec, {Param(kParamIntConst, 4, 2, 3), Reg(6), IntConst(7)}),
       "16 00 03 02 00 06 00 07"},
      {"TX_NEC: registers marked", Cell(E::TxNec, {Param(kParamIntConst, 4, 2, 3), Reg(6), Param(kParamIntConst, 7, 9), Reg(8)}),
       "16 01 03 02 80 06 00 07 09 04 80 08"},
      {"TX_NEC constants", Cell(E::TxNec, {Param(kParamIntConst, 4, 2, 3), IntConst(6), IntConst(7), IntConst(8)}),
       "16 01 03 02 00 06 00 07 00 04 00 08"},
      {"TX_4C", Cell(E::Tx4c, {Param(kParamIntConst, 4, 2, 3)}), "02 04 03"},
      {"RX_ADS", Cell(E::RxAds, {Param(kParamIntConst, 2, 1, 3), Reg(0x102), Param(kParamIntConst, 9, 4, 5)}),
       "01 03 10 01 05 00 00 02 0B 04 05 09"},
      {"TX_OMRON", Cell(E::TxOmron, {Param(kParamIntConst, 7, 2), Reg(3), Param(kParamIntConst, 0x109, 4)}),
       "13 02 07 01 09 10 03 04"},
      {"RX_SHAFT", Cell(E::RxShaft, {Param(kParamIntConst, 0, 2, 3), IntConst(0x1234)}), "14 02 03 12 34"},
      {"RX_HART", Cell(E::RxHart, {Param(kParamIntConst, 1, 2, 3), Reg(4), Reg(5), IntConst(0), Reg(7)}),
       "17 01 02 03 10 04 10 05 00 00 10 07"},
      {"RX_MT2PC", Cell(E::RxMt2pc, {Param(kParamIntConst, 0x0102, 0, 3)}), "19 03 01 02"},
      {"RX_STIC", Cell(E::RxStic, {IntConst(4), IntConst(1), IntConst(2)}), "1B 00 04 02 01 01 01 02"},
      {"RX_MERCURY", Cell(E::RxMercury, {IntConst(4), IntConst(0x0102)}), "1C 00 04 01 02 01 02"},
      {"TX_TS5000", Cell(E::TxTs5000, {IntConst(4), Reg(1), IntConst(2), Reg(3)}),
       "1E 00 04 04 00 10 01 01 01 01 01 02 00 10 03 01"},
      {"RX_TS5000", Cell(E::RxTs5000, {IntConst(4), IntConst(1), IntConst(2), IntConst(3)}),
       "1E 00 04 04 01 01 01 00 01 02 01 03"},
      {"RX_DATATKR", Cell(E::RxDatataker, {IntConst(4), IntConst(9)}), "2E 00 04 01 01 09"},
      {"IDEC", Cell(E::RxIdec, {IntConst(1), Reg(2), IntConst(3), IntConst(4), Reg(6)}), "30 00 01 10 02 00 03 00 04 10 06"},
      {"RX_ALSTOM", Cell(E::RxAlstom, {IntConst(4), Reg(1), Reg(2), IntConst(3)}),
       "32 00 04 03 01 03 00 10 01 02 02 03 00"},
      {"RX_GERELAY", Cell(E::RxGeRelay, {IntConst(4), IntConst(1), IntConst(2)}), "33 00 04 02 02 01 00 02 00 00"},
  };
  for (const auto& c : cases) {
    const Generated g = Generate(false, {c.cell});
    EXPECT_EQ(g.code, InCode(c.record)) << c.name;
    EXPECT_EQ(g.data, "") << c.name;
    EXPECT_TRUE(g.lines.empty()) << c.name << ::testing::PrintToString(g.lines);
  }
}

TEST(X86InlineRequests, HeaderBits) {
  const struct {
    E code;
    int flags, flags2, flags3;
  } cases[] = {
      {E::Tx4c, 0x0001, 0, 0},     {E::RxAds, 0x0002, 0, 0},    {E::RxMac, 0x0020, 0, 0},
      {E::RxOmron, 0x1000, 0, 0},  {E::RxShaft, 0x4000, 0, 0},  {E::RxNec, 0, 0x0001, 0},
      {E::TxHart, 0, 0x0008, 0},   {E::RxMt2pc, 0, 0x0010, 0},  {E::RxStic, 0, 0x0100, 0},
      {E::RxMercury, 0, 0x0100, 0}, {E::TxMicrex, 0, 0x0100, 0}, {E::RxTs5000, 0, 0x0100, 0},
      {E::TxFujiNj, 0, 0x0100, 0}, {E::RxMonws, 0, 0x0100, 0},  {E::RxYsi, 0, 0x0100, 0},
      {E::TxGeSnpx, 0, 0, 0x0004}, {E::RxDatataker, 0, 0x0100, 0}, {E::RxIdec, 0, 0, 0x0008},
      {E::RxAlstom, 0, 0x0100, 0}, {E::RxGeRelay, 0, 0x0100, 0},
  };
  for (const auto& c : cases) {
    const Generated g = Generate(false, {Cell(c.code, {IntConst(1), IntConst(1), IntConst(1)})});
    EXPECT_EQ(g.featureFlags, c.flags) << int(CodeByte(c.code));
    EXPECT_EQ(g.featureFlags2, c.flags2) << int(CodeByte(c.code));
    EXPECT_EQ(g.featureFlags3, c.flags3) << int(CodeByte(c.code));
    EXPECT_EQ(g.minFirmware, 0) << int(CodeByte(c.code));
  }
}

// A MAC 800 point of a kind the request cannot name is refused: its record
// would be shorter than the call steps over.
TEST(X86InlineRequests, AMac800PointOfAnotherKindIsRefused) {
  const std::string reason =
      "  ERROR: Page 1 Row 1 Col 6 MAC800 Tx: the point must be an analogue input, a digital input word or a local "
      "register";
  const RefusedCase refusals[] = {
      {"an analogue output", Cell(E::TxMac, {IntConst(3), IntConst(2), Param(kParamAnalogOut, 3, 1)}), reason},
      {"a digital output word", Cell(E::TxMac, {IntConst(3), IntConst(2), Param(kParamDigitalOutWord, 2)}), reason},
      {"a timer", Cell(E::TxMac, {IntConst(3), IntConst(2), Param(kParamTimer, 1)}), reason},
  };
  ExpectEachRefused(CellCompile(X86Target{}), refusals);
}

const E kInlineCodes[] = {E::Tx4c,     E::Rx4c,     E::RxAds,    E::TxMac,       E::RxMac,     E::TxOmron,
                          E::RxOmron,  E::RxShaft,  E::TxNec,    E::RxNec,       E::TxHart,    E::RxHart,
                          E::RxMt2pc,  E::RxStic,   E::RxMercury, E::RxMicrex,   E::TxMicrex,  E::RxTs5000,
                          E::TxTs5000, E::RxFujiNj, E::TxFujiNj, E::RxMonws,     E::RxYsi,     E::RxGeSnpx,
                          E::TxGeSnpx, E::RxDatataker, E::RxIdec, E::RxAlstom,   E::RxGeRelay};

TEST(X86InlineRequests, RefusedIn32BitCode) {
  std::vector<RefusedCase> refusals;
  for (const E code : kInlineCodes)
    refusals.push_back({"code " + std::to_string(CodeByte(code)), Cell(code, {IntConst(3), IntConst(2), IntConst(1)}),
                        "ERROR: This function not yet supported by VK-51 compiler"});
  ExpectEachRefused(CellCompile(X86Target{true}), refusals);
}

// Every member in one 16-bit program: it runs, each request reaches the
// service with the record's far address, and the disassembly steps over
// the records.
TEST(X86InlineRequests, AWholeProgramWithEveryMemberRuns) {
  std::vector<Page> pages(1);
  for (const E code : kInlineCodes) {
    FUNCTYPE cell = Cell(code, {IntConst(3), IntConst(2), IntConst(1), IntConst(4), Reg(5)}, "NAME");
    if (code == E::TxMac) cell.param[2] = Reg(9);
    if (pages.back().size() == 7) pages.emplace_back();
    pages.back().push_back(RungRow({}, cell));
  }
  const FUNCTYPE fuji = Cell(E::TxFujiNj, {IntConst(4), Param(kParamIntConst, 0x0123, 0, 0x31), Reg(20), IntConst(10)});
  pages.back().push_back(RungRow({}, fuji));
  testsupport::TempFolder folder;
  const X86Program program = CompileLadder(folder, pages, X86Target{});
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  auto machine = LoadMachine(X86Target{}, program.file.bytes, program.file.dataStart);
  std::vector<std::uint8_t> last;
  machine->SetService(0x28, [&last](ServiceCall& call) {
    const std::uint32_t at = call.Arg(1) * 16 + call.Arg(0);
    last.clear();
    for (std::uint32_t i = 0; i < 18; ++i) last.push_back(call.machine.Byte(at + i));
  });
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->ServiceCalls(0x28), static_cast<int>(std::size(kInlineCodes)) + 1);
  EXPECT_EQ(testsupport::Hex(last), "24 00 04 05 01 01 01 31 02 23 01 02 0A 00 00 10 14 14");
  EXPECT_TRUE(machine->Violations().empty()) << ::testing::PrintToString(machine->Violations());
  const std::vector<std::uint8_t> code(program.file.bytes.begin(),
                                       program.file.bytes.begin() + static_cast<long>(program.file.codeEnd));
  for (const DisassembledLine& line : Disassemble(code, false, SkipRanges(program, X86Target{})))
    EXPECT_EQ(line.text.find("db "), std::string::npos) << line.offset << " " << line.text;
}

}  // namespace
}  // namespace x86inlinerequests
