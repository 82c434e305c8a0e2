// Hitachi request records run in the interpreter: each firmware entry's stub
// sees the record (its address in ER0) or the floats on the stack; the
// string copy leaves its text in the registers; each refusal comes out of a
// whole compile with its exact text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "H8sPrograms.h"
#include "ParameterBuilders.h"
#include "ladder/ElementCodes.h"

namespace h8stest {
namespace {

using compilertest::Page;
using compilertest::RungRow;
using Bytes = std::vector<std::uint8_t>;
using E = LadderFuncCode;

// Cells take a byte, while the element codes are an enum. The tests build cells with it, compile
// them in a one-rung program, put a stub in place of the firmware entry and compare what the stub
// saw with the expected bytes.
std::uint8_t CodeOf(E code) { return static_cast<std::uint8_t>(code); }

// Keeps the folder, the compile result and the machine together for a whole test. The machine
// stays null when the compile was refused, so a test has to check Compiled() before using it.
struct RecordRun {
  testsupport::TempFolder folder;
  H8sProgram program;
  std::unique_ptr<H8sMachine> machine;
};

// One always-true rung with `output`, loaded when it compiles.
std::unique_ptr<RecordRun> CompileOutput(const FUNCTYPE& output) {
  auto run = std::make_unique<RecordRun>();
  run->program = CompileLadder(run->folder, {Page{RungRow({}, output)}});
  if (run->program.Compiled()) run->machine = LoadMachine(run->program);
  return run;
}

// What an entry's stub saw: the record at ER0 and where it lay.
struct EntrySeen {
  int calls = 0;
  std::uint32_t er0 = 0;
  Bytes record;
};

// Sets entry `entry` to copy `length` bytes from ER0.
void WatchEntry(H8sMachine& machine, int entry, std::size_t length, EntrySeen* seen) {
  // Replaces the firmware routine, so install it before RunScan. The record is copied while the
  // call is running, after the generated code has filled in its run-time fields.
  machine.SetEntry(entry, [seen, length](H8sMachine& m) {
    ++seen->calls;
    seen->er0 = m.Er(0);
    // With several calls the record of the last one remains, while calls counts them all.
    seen->record.clear();
    for (std::size_t i = 0; i < length; ++i) seen->record.push_back(m.Byte(m.Er(0) + static_cast<std::uint32_t>(i)));
  });
}

FUNCTYPE WithName(FUNCTYPE cell, const std::string& name) {
  SetCellName(cell, name);
  return cell;
}

// A register of another RTU: the number of that RTU goes into the last field of the parameter.
PARAMETER NetRegister(int n, int rtu) { return Param(kParamNetRegister, n, 0, static_cast<std::uint8_t>(rtu)); }

struct RecordCase {
  const char* name;
  FUNCTYPE cell;
  // Byte offset into the entry table, the number that also appears in the code: 40 is fetched with
  // displacement 00 28.
  int entry;
  Bytes record;      // as the data segment holds it, padding included
  // With the default 0 the check in the loop holds for any header, so rows without a bit claim
  // nothing about it.
  int featureB = 0;  // the header bit the element sets
  // Sets registers between loading and the scan, for fields that the code fills in at run time.
  std::function<void(H8sMachine&)> given = nullptr;
};

TEST(H8sRecords, EachRecordReachesItsEntryWithItsAddressInEr0) {
  // A register reference is 0x1000 plus its number, so register 5 is 10 05. In some fields the top
  // bit is set as well, which makes register 3 read 90 03. A float in Tx data stands as two
  // references, 10 0A and 10 0B, and raises the count by two. In the event log, byte 5 joins the
  // priority and the user type: 2 x 32 + 3 = 0x43.
  const std::vector<RecordCase> cases = {
      {"capture image of local register 5", Cell(CodeOf(E::CaptureImage), {RegisterWord(5)}), 40, {0x28, 0x01, 0x10, 0x05}, 0x4000},
      {"configure image: constants as their values", Cell(CodeOf(E::ConfigImage), {IntConstant(7), RegisterWord(1), IntConstant(0), IntConstant(3)}),
       40, {0x28, 0x02, 0x00, 0x07, 0x10, 0x01, 0x00, 0x00, 0x00, 0x03}, 0x4000},
      {"image statistics, six references", Cell(CodeOf(E::ImageStats), {IntConstant(1), RegisterWord(2), RegisterWord(3), RegisterWord(4), RegisterWord(5), RegisterWord(6)}),
       40, {0x28, 0x03, 0x00, 0x01, 0x10, 0x02, 0x10, 0x03, 0x10, 0x04, 0x10, 0x05, 0x10, 0x06}, 0x4000},
      {"image statistics, seven references", Cell(CodeOf(E::ImageStats7), {IntConstant(1), RegisterWord(2), RegisterWord(3), RegisterWord(4), RegisterWord(5), RegisterWord(6), RegisterWord(7)}),
       40, {0x28, 0x03, 0x00, 0x01, 0x10, 0x02, 0x10, 0x03, 0x10, 0x04, 0x10, 0x05, 0x10, 0x06, 0x10, 0x07}, 0x4000},
      {"rx image", Cell(CodeOf(E::RxImage), {IntConstant(4), IntConstant(2), RegisterWord(9)}), 40, {0x28, 0x04, 0x00, 0x04, 0x00, 0x02, 0x10, 0x09}, 0x4000},
      {"tx image", Cell(CodeOf(E::TxImage), {IntConstant(4), RegisterWord(9)}), 40, {0x28, 0x05, 0x00, 0x04, 0x10, 0x09}, 0x4000},
      {"tx data: a float counts two words", Cell(CodeOf(E::TxData), {IntConstant(3), RegisterWord(0), FloatRegister(10)}),
       0, {0x03, 0x03, 0x10, 0x00, 0x10, 0x0A, 0x10, 0x0B}},
      {"rx data, network form with the RTU in front", Cell(CodeOf(E::RxData), {IntConstant(2), NetRegister(4, 7)}),
       12, {0x02, 0x01, 0x07, 0x10, 0x04, 0x00}},
      {"tx data, destination from a register", Cell(CodeOf(E::TxData), {RegisterWord(20), RegisterWord(1)}),
       0, {0x21, 0x01, 0x10, 0x01}, 0, [](H8sMachine& m) { m.SetWord(m.Register(20), 0x0021); }},
      {"tx images carry this scan's values", Cell(CodeOf(E::TxImages), {IntConstant(5), IntConstant(7), RegisterWord(3)}),
       16, {0x05, 0x02, 0x00, 0x07, 0x12, 0x34}, 0x0200, [](H8sMachine& m) { m.SetWord(m.Register(3), 0x1234); }},
      {"rx update single: R, Q, N and G forms", Cell(CodeOf(E::RxUpdateSingle), {RegisterWord(2), IntConstant(5), RegisterWord(3), IntConstant(0), NetRegister(4, 2)}),
       20, {0x02, 0x10, 0x02, 0x00, 0x01, 0x90, 0x03, 0x00, 0x00, 0x00, 0x84, 0x00}, 0x0080},
      {"rx log period", Cell(CodeOf(E::RxLogPeriod), {IntConstant(9), RegisterWord(1), IntConstant(2), RegisterWord(3), IntConstant(4), RegisterWord(6), IntConstant(0)}),
       20, {0x03, 0x00, 0x09, 0x10, 0x01, 0x00, 0x02, 0x90, 0x03, 0x00, 0x04, 0x10, 0x06, 0x00, 0x00, 0x00}, 0x0080},
      {"tx update event logs", Cell(CodeOf(E::TxUpdateLogs), {IntConstant(3), RegisterWord(1), RegisterWord(2), RegisterWord(3)}),
       20, {0x04, 0x00, 0x03, 0x10, 0x01, 0x10, 0x02, 0x90, 0x03, 0x00}, 0x0200},
      {"rx images", Cell(CodeOf(E::RxImages), {IntConstant(3), RegisterWord(1), IntConstant(0), RegisterWord(8), IntConstant(11), IntConstant(12)}),
       20, {0x01, 0x10, 0x08, 0x00, 0x01, 0x10, 0x01, 0x00, 0x00, 0x02, 0x0B, 0x0C}, 0x0080},
      {"rx update", Cell(CodeOf(E::RxUpdate), {IntConstant(0), IntConstant(2), RegisterWord(1), IntConstant(0), RegisterWord(2), RegisterWord(3), IntConstant(0), NetRegister(1, 1), IntConstant(21)}),
       20, {0x00, 0x00, 0x00, 0x00, 0x01, 0x10, 0x01, 0x00, 0x00, 0x10, 0x02, 0x90, 0x03, 0x00, 0x00, 0x00, 0x41, 0x01, 0x15, 0x00}, 0x0080},
      {"pack event logs", Cell(CodeOf(E::PackLogs), {IntConstant(1), IntConstant(2), IntConstant(3), IntConstant(4), IntConstant(5), IntConstant(6), IntConstant(7), IntConstant(0x0102)}),
       96, {0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x01, 0x02, 0x00}, 0x0080},
      {"event log of a long register: type 12", Cell(CodeOf(E::EventLog2), {LongRegister(10), IntConstant(3), IntConstant(2)}),
       44, {0x10, 0x0A, 0x00, 0x12, 0x00, 0x43, 0x00, 0x00}},
      {"event log of bit 3: type 4", Cell(CodeOf(E::EventLog2), {RegisterBit(4, 3), IntConstant(0), IntConstant(0)}),
       44, {0x10, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}},
      {"event log of another RTU's float register", Cell(CodeOf(E::EventLog2), {Param(kParamNetFloatRegister, 6, 0, 9), IntConstant(1), IntConstant(7)}),
       44, {0x10, 0x06, 0x00, 0x11, 0x00, 0xE1, 0x09, 0x00}},
      {"event log priority and user type from registers", Cell(CodeOf(E::EventLog2), {RegisterWord(1), RegisterWord(20), RegisterWord(21)}),
       44, {0x10, 0x01, 0x00, 0x00, 0x00, 0x45, 0x00, 0x00}, 0,
       [](H8sMachine& m) {
         // The bits above the low five must be masked off. With priority 2 the byte becomes 2 x 32
         // + 5 = 0x45.
         m.SetWord(m.Register(20), 0x0025);  // user type: low five bits 5
         m.SetWord(m.Register(21), 0x000A);  // priority: low three bits 2
       }},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = CompileOutput(c.cell);
    ASSERT_TRUE(run->program.Compiled()) << testing::PrintToString(run->program.lines);
    // Tests the named bit alone; other features may set further bits in the same field.
    EXPECT_EQ(run->program.file.featureB & c.featureB, c.featureB);
    H8sMachine& m = *run->machine;
    EntrySeen seen;
    // The expected length decides how much is read, so padding at the end is compared too.
    WatchEntry(m, c.entry, c.record.size(), &seen);
    if (c.given) c.given(m);
    ASSERT_TRUE(m.RunScan()) << m.Fault();
    // One rung that is always true calls the entry once in a scan.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.record, c.record);
    const std::uint32_t data = H8sMachine::kLoadAddress + static_cast<std::uint32_t>(run->program.file.dataStart);
    // The record must lie in the data segment of the loaded program and not within the code.
    EXPECT_GE(seen.er0, data);
    // Records start at an even address, as the H8S moves words and longs at even addresses.
    EXPECT_EQ(seen.er0 % 2, 0u);
  }
}

TEST(H8sRecords, TwoImageRequestsGetConsecutiveRecords) {
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(folder, {Page{RungRow({}, Cell(CodeOf(E::CaptureImage), {RegisterWord(5)})),
                                                         RungRow({}, Cell(CodeOf(E::TxImage), {IntConstant(1), RegisterWord(6)}))}});
  ASSERT_TRUE(program.Compiled()) << testing::PrintToString(program.lines);
  auto machine = LoadMachine(program);
  std::vector<Bytes> records;
  std::vector<std::uint32_t> addresses;
  // Notes the calls in the order of the rungs. The first two bytes are enough to tell the two
  // requests apart.
  machine->SetEntry(40, [&](H8sMachine& m) {
    addresses.push_back(m.Er(0));
    records.push_back({m.Byte(m.Er(0)), m.Byte(m.Er(0) + 1)});
  });
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  ASSERT_EQ(addresses.size(), 2u);
  // The first record is 28 01 10 05, four bytes long, and the second follows it without a gap.
  EXPECT_EQ(addresses[1], addresses[0] + 4);
  EXPECT_EQ(records[0], (Bytes{0x28, 0x01}));
  EXPECT_EQ(records[1], (Bytes{0x28, 0x05}));
}

// 32 words: P2 to P33.
FUNCTYPE TxDataOf(const std::vector<PARAMETER>& list) {
  // The destination, constant 1, is P1, so the list begins at P2.
  std::vector<PARAMETER> params = {IntConstant(1)};
  params.insert(params.end(), list.begin(), list.end());
  return Cell(CodeOf(E::TxData), params);
}

TEST(H8sRecords, ThirtyTwoOwnRegistersFitButNotInTheNetworkForm) {
  std::vector<PARAMETER> own;
  for (int i = 0; i < 32; ++i) own.push_back(RegisterWord(i));
  auto accepted = CompileOutput(TxDataOf(own));
  ASSERT_TRUE(accepted->program.Compiled()) << testing::PrintToString(accepted->program.lines);
  EntrySeen seen;
  // Two bytes are enough here: the destination and the count of words.
  WatchEntry(*accepted->machine, 0, 2, &seen);
  ASSERT_TRUE(accepted->machine->RunScan()) << accepted->machine->Fault();
  EXPECT_EQ(seen.record, (Bytes{0x01, 32}));

  std::vector<PARAMETER> mixed = own;
  // Replaces the last register, so the count stays at 32. The refusal therefore comes from the
  // network form and not from one register too many.
  mixed[31] = NetRegister(3, 2);
  compilertest::ExpectRefused(CellCompile(), {"32 registers, one of another RTU", TxDataOf(mixed),
                                              "  Tx/Rx Data Function: too many parameters"});
}

TEST(H8sRecords, RunTimeFieldsAreWrittenWhereTheyLie) {
  // An RX-UPDAT whose RTU list holds three registers: each value in its own
  // byte (18, 19, 20); P1 named by an index register: its address at the
  // odd offset 1, high byte first.
  PARAMETER indexed = Param(kParamRegister, kIndirectIndex | 30);
  // Six constants and an unused place lie between the indexed P1 and the RTU list, so the bytes
  // under test are the ones written during the scan.
  auto run = CompileOutput(Cell(CodeOf(E::RxUpdate), {indexed, IntConstant(0), IntConstant(0), IntConstant(0), IntConstant(0), IntConstant(0),
                                                   IntConstant(0), IntConstant(0), RegisterWord(40), RegisterWord(41), RegisterWord(42)}));
  ASSERT_TRUE(run->program.Compiled()) << testing::PrintToString(run->program.lines);
  H8sMachine& m = *run->machine;
  // An index value counts from 1, while a direct reference counts from 0: 8 names register 7 of
  // the direct form, which is 0x1007.
  m.SetWord(m.Register(30), 8);  // register 8: address 0x1007 (registers count from 1)
  m.SetWord(m.Register(40), 0x0011);
  m.SetWord(m.Register(41), 0x0022);
  m.SetWord(m.Register(42), 0x0033);
  EntrySeen seen;
  WatchEntry(m, 20, 22, &seen);
  ASSERT_TRUE(m.RunScan()) << m.Fault();
  // ASSERT, because the lines below read fixed positions of the record.
  ASSERT_EQ(seen.record.size(), 22u);
  // The address sits at an odd offset, so a word move could not place it; its high byte must come
  // first.
  EXPECT_EQ(seen.record[1], 0x10);
  EXPECT_EQ(seen.record[2], 0x07);
  // The count of RTU numbers, directly before the list itself.
  EXPECT_EQ(seen.record[17], 3);
  // Each register gives its low byte, and the neighbours must not overwrite one another.
  EXPECT_EQ(Bytes(seen.record.begin() + 18, seen.record.begin() + 21), (Bytes{0x11, 0x22, 0x33}));
}

// ---- gas and steam: floats on the stack ----

std::uint32_t FloatBits(float f) {
  // Copies the bits instead of casting a pointer, which the language's aliasing rules do not
  // allow.
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

struct CalcRow {
  const char* name;
  FUNCTYPE cell;
  int entry;
  // The order is the one the entry finds them in, from the lowest address up.
  std::vector<int> stacked;  // registers whose floats lie on the stack, top first
  // -1 skips the check for calculations that pass no float there.
  int inEr1;                 // register whose float is in ER1, or -1
  int status;                // the Status register
  // Steam flow writes its result to the fifth parameter, the AGA-8 forms to the first.
  int result;                // the register that gets ER0's float
  int featureA;
  int featureC;
};

// The stub takes the part of the firmware: it notes ER0, ER1 and the stack, writes a status
// through the address in ER0 and returns a float in ER0. The test then looks for both in the
// registers the cell named.
TEST(H8sRecords, CalculationsPassTheirFloatsAndTheStatusAddress) {
  // A float takes two registers, so floats(100, 8) covers 100, 102 and so on up to 114.
  auto floats = [](int first, int count) {
    std::vector<PARAMETER> params;
    for (int i = 0; i < count; ++i) params.push_back(FloatRegister(first + 2 * i));
    return params;
  };
  // Takes the list by value, so the status can be put in without touching the caller's list. Its
  // place differs: last for AGA-8 gross and steam flow, second for AGA-8 detail.
  auto with = [](std::vector<PARAMETER> params, int at, PARAMETER p) {
    params.insert(params.begin() + at, p);
    return params;
  };
  // The same numbering as floats, but as plain numbers for the expected stack.
  auto registers = [](int first, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + 2 * i);
    return out;
  };
  // AGA-8 gross: P1 result (100), P2-P8 floats (102..114), P9 status.
  const std::vector<CalcRow> cases = {
      {"AGA-8 gross", Cell(CodeOf(E::Aga8), with(floats(100, 8), 8, RegisterWord(7))), 84, registers(104, 6), 102, 7, 100, 0x2000, 0},
      {"AGA-8 detail", Cell(CodeOf(E::Aga8Detail), with(floats(100, 24), 1, RegisterWord(7))), 120, registers(104, 22), 102, 7, 100, 0, 0x0002},
      {"steam flow", Cell(CodeOf(E::SteamFlow), with(floats(100, 6), 6, RegisterWord(7))), 88, registers(100, 4), -1, 7, 108, 0x8000, 0},
  };
  for (const CalcRow& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = CompileOutput(c.cell);
    ASSERT_TRUE(run->program.Compiled()) << testing::PrintToString(run->program.lines);
    EXPECT_EQ(run->program.file.featureA & c.featureA, c.featureA);
    EXPECT_EQ(run->program.file.featureC & c.featureC, c.featureC);
    H8sMachine& m = *run->machine;
    // The value names its register: 104 holds 104.5. A swapped or shifted stack slot thus shows
    // which register it came from.
    for (int r = 100; r < 150; r += 2) m.SetFloat(m.Register(r), static_cast<float>(r) + 0.5f);
    std::vector<std::uint32_t> stack;
    std::uint32_t er0 = 0, er1 = 0;
    m.SetEntry(c.entry, [&](H8sMachine& mm) {
      er0 = mm.Er(0);
      er1 = mm.Er(1);
      // The four bytes at ER7 are the return address that the call pushed; the floats begin above
      // it.
      for (std::size_t i = 0; i < c.stacked.size(); ++i) stack.push_back(mm.Long(mm.Er(7) + 4 + 4 * static_cast<std::uint32_t>(i)));
      mm.SetWord(mm.Er(0), 0x00AB);  // the status through its address
      // Comes after the status is written, because until then ER0 holds the status address.
      mm.Er(0) = FloatBits(-2.25f);
    });
    ASSERT_TRUE(m.RunScan()) << m.Fault();
    EXPECT_EQ(m.EntryCalls(c.entry), 1);
    // ER0 must carry the address of the status register and not its value.
    EXPECT_EQ(er0, m.Register(c.status));
    if (c.inEr1 >= 0) {
      EXPECT_EQ(er1, FloatBits(static_cast<float>(c.inEr1) + 0.5f));
    }
    // Must hold before the loop indexes both lists.
    ASSERT_EQ(stack.size(), c.stacked.size());
    for (std::size_t i = 0; i < stack.size(); ++i)
      EXPECT_EQ(stack[i], FloatBits(static_cast<float>(c.stacked[i]) + 0.5f)) << "stack slot " << i;
    EXPECT_EQ(m.Word(m.Register(c.status)), 0x00AB);
    // The negative fraction could not come from the values set above, so it must have come from
    // ER0.
    EXPECT_EQ(m.Float(m.Register(c.result)), -2.25f);
  }
}

// ---- string copy ----

struct StringCopyRow {
  const char* text;
  bool packed;
  // An 0xFF that is still there marks a byte the copy left alone.
  std::vector<std::uint16_t> words;  // registers 10 on, each 0xFFFF before
  // The text with its zero, rounded up to an even length: "ABC" takes 4, "ABCD" takes 5 and one of
  // padding, the empty text 1 and one of padding.
  std::uint32_t dataLength;          // text, zero and padding
};

// Unpacked text puts the first character in the high byte, so "AB" is 0x4142; packed text swaps
// the two and gives 0x4241. An even length leaves the zero alone in a last word, where the other
// byte must keep its 0xFF: 0x00FF unpacked, 0xFF00 packed.
TEST(H8sRecords, StringCopyFillsTheRegistersForOddAndEvenLengths) {
  const std::vector<StringCopyRow> cases = {
      {"ABC", false, {0x4142, 0x4300, 0xFFFF}, 4},
      {"ABCD", false, {0x4142, 0x4344, 0x00FF}, 6},
      {"ABC", true, {0x4241, 0x0043, 0xFFFF}, 4},
      {"ABCD", true, {0x4241, 0x4443, 0xFF00}, 6},
      {"", false, {0x00FF, 0xFFFF, 0xFFFF}, 2},
      {"", true, {0xFF00, 0xFFFF, 0xFFFF}, 2},
  };
  for (const StringCopyRow& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.packed ? " packed" : " bytes"));
    FUNCTYPE cell = Cell(CodeOf(E::StringCopy), {RegisterWord(10), IntConstant(c.packed ? 1 : 0)});
    SetCellName(cell, c.text);
    auto run = CompileOutput(cell);
    ASSERT_TRUE(run->program.Compiled()) << testing::PrintToString(run->program.lines);
    EXPECT_EQ(run->program.file.dataLength, c.dataLength);
    H8sMachine& m = *run->machine;
    // Registers start at zero, which would hide both a missing terminator and a write too far.
    for (int r = 10; r < 13; ++r) m.SetWord(m.Register(r), 0xFFFF);
    ASSERT_TRUE(m.RunScan()) << m.Fault();
    for (std::size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(m.Word(m.Register(10 + static_cast<int>(i))), c.words[i]) << "register " << 10 + i;
  }
}

// With an indexed destination the end of the area cannot be checked while compiling, so the
// generated code has to do it during the scan.
TEST(H8sRecords, StringCopyToAnIndexedRegisterStopsAtTheAreasEnd) {
  FUNCTYPE cell = Cell(CodeOf(E::StringCopy), {Param(kParamRegister, kIndirectIndex | 30), IntConstant(0)});
  SetCellName(cell, "ABCDEF");
  auto run = CompileOutput(cell);
  ASSERT_TRUE(run->program.Compiled()) << testing::PrintToString(run->program.lines);
  H8sMachine& m = *run->machine;
  // Six characters and the zero need four registers, 2045 to 2048, one more than there are.
  m.SetWord(m.Register(30), 2046);  // register 2045: the text would end past 2047
  ASSERT_TRUE(m.RunScan()) << m.Fault();
  // Nothing is copied at all, not even the part that would fit.
  EXPECT_EQ(m.Word(m.Register(2045)), 0);
  m.SetWord(m.Register(30), 6);  // register 5
  ASSERT_TRUE(m.RunScan()) << m.Fault();
  EXPECT_EQ(m.Word(m.Register(5)), 0x4142);
  // The text fills registers 5 to 7, and its zero is in the fourth register, 8.
  EXPECT_EQ(m.Word(m.Register(8)), 0x0000);
}

// ---- the code itself ----

// The output cell at row 0 of a fragment's grid, compiled by `generate`.
Fragment OutputFragment(const FUNCTYPE& cell, const std::function<bool(LadderHitachiCompiler&)>& generate,
                        const std::function<void(LadderHitachiCompiler&)>& setUp = nullptr) {
  // Puts the cell in place before the generator runs, since the generator is given a row number
  // and reads its cell from the grid. The optional setUp serves cells that need a function block
  // declared.
  return BuildFragment(
      [&](LadderHitachiCompiler& c) {
        c.PlaceCell(0, LadderCompilerBase::kOutputColumn, cell);
        return generate(c);
      },
      setUp);
}

TEST(H8sRecords, ImageCallPassesTheRecordAddressThroughEntry40) {
  const Fragment fragment = OutputFragment(Cell(CodeOf(E::CaptureImage), {RegisterWord(5)}),
                                           [](LadderHitachiCompiler& c) { return c.compile_capture_image(0); });
  ASSERT_TRUE(fragment.built);
  // Copies ER3, the base of the data, to ER0 and adds the record's offset, here 0 because it is
  // the first record. Then the address at offset 0x28 of the entry table goes to ER4 and is
  // called.
  EXPECT_EQ(fragment.Body(), (Bytes{0x0F, 0xB0, 0x7A, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x6F, 0x62, 0x00, 0x18,
                                    0x01, 0x00, 0x6F, 0x24, 0x00, 0x28, 0x5D, 0x40}));
}

// The bit number of a formal parameter is not known while compiling, so the code counts it from
// the mask it was given.
TEST(H8sRecords, EventLogOfAFormalBitCountsItsBitNumberFromTheMask) {
  const Fragment fragment = OutputFragment(
      Cell(CodeOf(E::EventLog2), {Param(kParamFormal, 0), IntConstant(0), IntConstant(0)}),
      [](LadderHitachiCompiler& c) { return c.compile_event_log(0); },
      [](LadderHitachiCompiler& c) { ASSERT_EQ(c.DeclareFunctionBlock(compilertest::BlockStart("FB", 0, {kTypeBit}), true), 0); });
  ASSERT_TRUE(fragment.built);
  // The loop adds one to R0 and shifts R1 right until a 1 falls out: mask 0x0001 gives 1 and
  // 0x0008 gives 4. That agrees with the direct form, where bit 3 has type 4.
  EXPECT_EQ(fragment.Body(),
            (Bytes{0x6F, 0x70, 0x00, 0x12, 0x6F, 0xB0, 0x00, 0x00,                    // its address into bytes 0-1
                   0x6F, 0x70, 0x00, 0x0E, 0x0D, 0x01, 0x65, 0x00, 0x0B, 0x50, 0x11,  // its mask; the count
                   0x11, 0x44, 0xFA, 0x6E, 0xB8, 0x00, 0x03,                          // into byte 3
                   0x6F, 0x70, 0x00, 0x16, 0x6E, 0xB8, 0x00, 0x06,                    // its RTU into byte 6
                   0x0F, 0xB0, 0x7A, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x6F, 0x62, 0x00, 0x18, 0x01,
                   0x00, 0x6F, 0x24, 0x00, 0x2C, 0x5D, 0x40}));
}

TEST(H8sRecords, TheDecoderReadsTheGeneratedCodeAsObjdumpDoes) {
  // An indexed destination with packed text. Together with the indexed, indirect and network
  // operands on the other rungs it brings in code that fixed operands do not need.
  FUNCTYPE text = Cell(CodeOf(E::StringCopy), {Param(kParamRegister, kIndirectIndex | 30), IntConstant(1)});
  SetCellName(text, "ABC");
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(
      folder, {Page{RungRow({}, text), RungRow({}, WithName(Cell(CodeOf(E::StringCopy), {RegisterWord(3), IntConstant(0)}), "XY")),
                    RungRow({}, Cell(CodeOf(E::EventLog2), {Param(kParamRegisterBit, 4 | kIndirectBit, 2), RegisterWord(20), RegisterWord(21)})),
                    RungRow({}, Cell(CodeOf(E::RxUpdateSingle), {Param(kParamRegister, kIndirectIndex | 30), IntConstant(1), Param(kParamRegister, kIndirectIndex | 31), IntConstant(0), IntConstant(0)})),
                    RungRow({}, Cell(CodeOf(E::RxData), {RegisterWord(2), Param(kParamNetLongRegister, kIndirectIndex | kIndirectRtu | 3, 0, 9)}))}});
  ASSERT_TRUE(program.Compiled()) << testing::PrintToString(program.lines);
  // Stops at the end of the code, because the records and texts behind it are data and would be
  // decoded as nonsense.
  const Listings listings = Disassemble(program.file.bytes, LadderHitachiCompiler::kEntryOffset, program.file.codeEnd);
  // Without this check two empty listings would count as equal.
  ASSERT_FALSE(listings.objdump.empty()) << "h8300-hms-objdump gave nothing";
  EXPECT_EQ(listings.decoder, listings.objdump);
}

TEST(H8sRecords, ARefusedDetailCalculationPushesNothingButKeepsItsFeatureBit) {
  std::vector<PARAMETER> params = {FloatRegister(0), RegisterWord(1)};
  // The integer stands in the middle of the floats, so inputs before it and after it are valid. A
  // generator that pushed while checking would already have put out code by then.
  for (int i = 2; i < 25; ++i) params.push_back(i == 13 ? RegisterWord(100) : FloatRegister(10 + 2 * i));
  int feature = 0;
  const Fragment fragment = OutputFragment(Cell(CodeOf(E::Aga8Detail), params), [&](LadderHitachiCompiler& c) {
    const bool compiled = c.compile_aga8_detail(0);
    // Read here, inside the callback, because the compiler object belongs to BuildFragment.
    feature = c.GatheredHeaderFields().featureFlagsC;
    return !compiled;  // the fragment is laid out only after the refusal
  });
  ASSERT_TRUE(fragment.built);
  // A push without the matching drop would shift the stack, so the types must all be checked
  // before the first byte is put out.
  EXPECT_TRUE(fragment.Body().empty());
  // The header bit is set in spite of the refusal.
  EXPECT_EQ(feature & 0x0002, 0x0002);
  EXPECT_EQ(fragment.lines, std::vector<std::string>{"  AGA-8 Calc: type checking error (float expected)"});
}

// ---- refusals ----

TEST(H8sRecords, EachRefusalComesOutOfAWholeCompile) {
  FUNCTYPE longText = Cell(CodeOf(E::StringCopy), {RegisterWord(2040), IntConstant(0)});
  // Eighteen characters and the zero take ten registers, 2040 to 2049, so the text runs past 2047.
  // The destination is fixed, and the compile itself can refuse it.
  SetCellName(longText, "0123456789ABCDEFGH");
  const compilertest::RefusedCase cases[] = {
      {"Tx data of a bit", TxDataOf({RegisterWord(1), RegisterBit(2, 0)}), "  Tx/Rx Data Function: Bit parameter type not allowed"},
      {"Tx data of a timer", TxDataOf({RegisterWord(1), TimerOperand(2)}), "  Tx/Rx Data Function: parameter type not allowed"},
      {"event log of a constant", Cell(CodeOf(E::EventLog2), {IntConstant(1), IntConstant(0), IntConstant(0)}), "  Event Log Error: parameter type not allowed"},
      {"Rx image, a constant index pointer", Cell(CodeOf(E::RxImage), {IntConstant(1), IntConstant(2), IntConstant(3)}), "  Rx Image: the last parameter must be a local register"},
      {"Tx image, a float index pointer", Cell(CodeOf(E::TxImage), {IntConstant(1), FloatRegister(3)}), "  Tx Image: the last parameter must be a local register"},
      {"AGA-8, a float status", Cell(CodeOf(E::Aga8), {FloatRegister(0), FloatRegister(2), FloatRegister(4), FloatRegister(6), FloatRegister(8), FloatRegister(10),
                            FloatRegister(12), FloatRegister(14), FloatRegister(16)}),
       "  AGA-8 Calc: integer type expected in Status"},
      {"AGA-8, an integer input", Cell(CodeOf(E::Aga8), {FloatRegister(0), FloatRegister(2), FloatRegister(4), RegisterWord(6), FloatRegister(8), FloatRegister(10),
                            FloatRegister(12), FloatRegister(14), RegisterWord(16)}),
       "  AGA-8 Calc: type checking error (float expected)"},
      {"AGA-8 detail, an integer input", [] {
         std::vector<PARAMETER> params = {FloatRegister(0), RegisterWord(1)};
         // The same parameters as in the fragment test above, now through a whole compile.
         for (int i = 2; i < 25; ++i) params.push_back(i == 13 ? RegisterWord(100) : FloatRegister(10 + 2 * i));
         return Cell(CodeOf(E::Aga8Detail), params);
       }(),
       "  AGA-8 Calc: type checking error (float expected)"},
      {"steam flow, a float status", Cell(CodeOf(E::SteamFlow), {FloatRegister(0), FloatRegister(2), FloatRegister(4), FloatRegister(6), FloatRegister(8), FloatRegister(10), FloatRegister(12)}),
       " Steam Flow: integer type expected in Status"},
      {"steam flow, an integer flow", Cell(CodeOf(E::SteamFlow), {FloatRegister(0), FloatRegister(2), FloatRegister(4), FloatRegister(6), RegisterWord(8), FloatRegister(10), RegisterWord(12)}),
       " Steam Flow: floating point type expected in Qv "},
      {"steam flow, an integer temperature", Cell(CodeOf(E::SteamFlow), {RegisterWord(0), FloatRegister(2), FloatRegister(4), FloatRegister(6), FloatRegister(8), FloatRegister(10), RegisterWord(12)}),
       " Steam Flow: floating point type expected in temp."},
      {"steam flow, an integer K", Cell(CodeOf(E::SteamFlow), {FloatRegister(0), FloatRegister(2), FloatRegister(4), FloatRegister(6), FloatRegister(8), RegisterWord(10), RegisterWord(12)}),
       "  Steam Flow: float type expected"},
      {"string copy into a float", Cell(CodeOf(E::StringCopy), {FloatRegister(0), IntConstant(0)}), "  Error: destination must be local register"},
      {"string copy past register 2047", longText, "  ERROR: Page 1 Row 1 Col 6 String Copy text runs past register 2047"},
      {"report printer", Cell(CodeOf(E::ReportPrinter), {IntConstant(1)}), "Output function not supported by Pico/ZN31/32/33 compiler"},
      {"Tx logs", Cell(CodeOf(E::TxLogs), {IntConstant(1), RegisterWord(1)}), "Output function not supported by Pico/ZN31/32/33 compiler"},
      {"set log pointer", Cell(CodeOf(E::SetLogPointer), {IntConstant(1), RegisterWord(1)}), "Output function not supported by Pico/ZN31/32/33 compiler"},
      {"clock sync", Cell(CodeOf(E::ClockSync), {IntConstant(1)}), "Output function not supported by Pico/ZN31/32/33 compiler"},
  };
  // The last four rows are elements the Hitachi compiler does not support at all, so their
  // parameters play no part in the message.
  compilertest::ExpectEachRefused(CellCompile(), cases);
}

}  // namespace
}  // namespace h8stest
