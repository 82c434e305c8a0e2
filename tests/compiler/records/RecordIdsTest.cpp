// Register IDs in the records compiled code hands to the firmware: each row
// compiles a one-rung ladder, runs it in the test machine of every target
// that writes the record, and checks the bytes the firmware entry sees at
// its call, run-time fields included.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "H8sPrograms.h"
#include "HexText.h"
#include "ParameterBuilders.h"
#include "TempFolder.h"
#include "X86Programs.h"
#include "ladder/ElementCodes.h"

namespace {

using compilertest::Page;
using compilertest::RungRow;
using Bytes = std::vector<std::uint8_t>;
using E = LadderFuncCode;

enum Targets : unsigned { kX86Real16 = 1, kX86Flat32 = 2, kH8s = 4, kX86 = kX86Real16 | kX86Flat32, kAll = 7 };

// The index register of the rows: #R6 (0-based 5), holding 10 at run time.
constexpr int kIndexRegister = 5;
constexpr std::uint16_t kIndexValue = 10;

FUNCTYPE Cell(E code, const std::vector<PARAMETER>& params) {
  return h8stest::Cell(static_cast<std::uint8_t>(code), params);
}
PARAMETER Reg(int n) { return Param(kParamRegister, n - 1); }
PARAMETER Constant(int value) { return Param(kParamIntConst, value); }
// #R[R6+k] (k > 0), #R[R6-k] (k < 0) or #R[R6]: offsets are stored as k or k + 128.
PARAMETER Indexed(int offset, std::uint8_t kind = kParamRegister, std::uint8_t bit = 0) {
  const std::uint8_t stored = static_cast<std::uint8_t>(offset >= 0 ? offset : 128 - offset);
  return Param(kind, kIndirectIndex | kIndexRegister, bit, stored);
}
// System register bit #YDIAG.b (code 7).
PARAMETER DiagnosticBit(int bit) { return Param(kParamSystemRegisterBit, 0, static_cast<std::uint8_t>(bit - 1), 7); }
FUNCTYPE EventLogOf(const PARAMETER& logged) {
  return Cell(E::EventLog2, {logged, Constant(4), Constant(2), Constant(1)});
}

struct IdRow {
  const char* name;
  FUNCTYPE cell;
  unsigned targets;
  int entry;        // the x86 service and the H8S system-table entry (both by byte offset)
  std::size_t at;   // the first checked byte of the record
  std::string seen; // the bytes the firmware reads there at its call
};
// A failing case names its row.
void PrintTo(const IdRow& row, std::ostream* os) { *os << row.name; }

// The bytes from `at` of the record handed to the firmware, on each target.
std::string SeenOnX86(const IdRow& row, bool bits32) {
  x86test::X86Target target;
  target.bits32 = bits32;
  testsupport::TempFolder folder;
  auto machine = x86test::CompileAndLoad(folder, {Page{RungRow({}, row.cell)}}, target);
  if (!machine) return "not compiled";
  const std::size_t length = row.at + (row.seen.size() + 1) / 3;
  Bytes seen;
  machine->SetService(row.entry, [&](x86test::ServiceCall& call) {
    const std::uint32_t record = bits32 ? call.Arg(0) : call.Arg(1) * 16 + call.Arg(0);
    seen.clear();
    for (std::size_t i = row.at; i < length; ++i) seen.push_back(call.machine.Byte(record + static_cast<std::uint32_t>(i)));
  });
  machine->SetWord(x86test::kLocal, 2 * kIndexRegister, kIndexValue);
  if (!machine->RunScan()) return "fault: " + machine->Fault();
  EXPECT_TRUE(machine->Violations().empty()) << testing::PrintToString(machine->Violations());
  return machine->ServiceCalls(row.entry) == 1 ? testsupport::Hex(seen) : "not called once";
}

std::string SeenOnH8s(const IdRow& row) {
  testsupport::TempFolder folder;
  const h8stest::H8sProgram program = h8stest::CompileLadder(folder, {Page{RungRow({}, row.cell)}});
  if (!program.Compiled()) return "not compiled: " + testing::PrintToString(program.lines);
  auto machine = h8stest::LoadMachine(program);
  const std::size_t length = row.at + (row.seen.size() + 1) / 3;
  Bytes seen;
  machine->SetEntry(row.entry, [&](h8stest::H8sMachine& m) {
    seen.clear();
    for (std::size_t i = row.at; i < length; ++i) seen.push_back(m.Byte(m.Er(0) + static_cast<std::uint32_t>(i)));
  });
  machine->SetWord(machine->Register(kIndexRegister), kIndexValue);
  if (!machine->RunScan()) return "fault: " + machine->Fault();
  return machine->EntryCalls(row.entry) == 1 ? testsupport::Hex(seen) : "not called once";
}

// The rows, each a test case of its own.
std::vector<IdRow> Rows() {
  return {
      // #YSYS.SCAN1 and #YSYS.WARMST have registers of their own; other #YDIAG bits stay 2407.
      {"#YSYS.SCAN1 logged", EventLogOf(DiagnosticBit(8)), kAll, 0x2C, 0, "24 43 00 08"},
      {"#YSYS.WARMST logged", EventLogOf(DiagnosticBit(1)), kAll, 0x2C, 0, "24 44 00 01"},
      {"#YDIAG.2 logged", EventLogOf(DiagnosticBit(2)), kAll, 0x2C, 0, "24 07 00 02"},
      // A constant with bit 15 set is a number, not an indexed register.
      {"Tx update logs, at most 40000 logs", Cell(E::TxUpdateLogs, {Constant(3), Reg(20), Reg(21), Constant(40000)}),
       kAll, 0x14, 0, "04 00 03 10 13 10 14 9C 40"},
      {"Rx logs of a period, count 40000",
       Cell(E::RxLogPeriod, {Constant(1), Constant(0), Constant(40000), Constant(0), Constant(0), Constant(0), Constant(0)}),
       kAll, 0x14, 5, "9C 40"},
      // R6 = 10: #R[R6] is #R10 (ID 1009), #R[R6+1] #R11 (100A), #R[R6-2] #R8 (1007).
      {"event log of #R[R6+1]", EventLogOf(Indexed(1)), kAll, 0x2C, 0, "10 0A 00 00"},
      {"event log of #R[R6-2]", EventLogOf(Indexed(-2)), kAll, 0x2C, 0, "10 07 00 00"},
      {"event log of #R[R6+1].3", EventLogOf(Indexed(1, kParamRegisterBit, 2)), kAll, 0x2C, 0, "10 0A 00 03"},
      {"Tx data of #R[R6+1]", Cell(E::TxData, {Constant(1), Indexed(1)}), kAll, 0x00, 0, "01 01 10 0A"},
      {"user receive into #R[R6+1]", Cell(E::RxUser, {Constant(2), Indexed(1), Reg(31), Reg(32), Constant(0)}), kAll,
       0x28, 6, "02 0A 10"},
      {"user transmit from #R[R6+1]",
       Cell(E::TxUser, {Constant(2), Reg(30), Reg(31), Constant(0), Constant(0), Indexed(1), Reg(33)}), kAll, 0x28,
       25, "00 10 0A CA"},
      {"capture image of #R[R6]", Cell(E::CaptureImage, {Indexed(0)}), kAll, 0x28, 0, "28 01 10 09"},
      {"configure image, channel in #R[R6+1]",
       Cell(E::ConfigImage, {Constant(7), Indexed(1), Constant(0), Constant(3)}), kAll, 0x28, 0,
       "28 02 00 07 10 0A 00 00 00 03"},
      {"Rx image, index pointer #R[R6]", Cell(E::RxImage, {Constant(1), Constant(0), Indexed(0)}), kH8s, 0x28, 0,
       "28 04 00 01 00 00 10 09"},
  };
}

// A row's case name: its name's letters and digits, each run of others one '_'.
std::string RowName(const testing::TestParamInfo<IdRow>& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) {
    const bool kept = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (kept)
      name += ch;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

class RecordIds : public ::testing::TestWithParam<IdRow> {};

TEST_P(RecordIds, TheFirmwareSeesTheRegisterTheLadderNames) {
  const IdRow& row = GetParam();
  if (row.targets & kX86Real16) {
    EXPECT_EQ(SeenOnX86(row, false), row.seen) << "16-bit x86";
  }
  if (row.targets & kX86Flat32) {
    EXPECT_EQ(SeenOnX86(row, true), row.seen) << "32-bit x86";
  }
  if (row.targets & kH8s) {
    EXPECT_EQ(SeenOnH8s(row), row.seen) << "H8S";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RecordIds, ::testing::ValuesIn(Rows()), RowName);

// An x86 image record that lies in the code cannot take a run-time ID: an
// indexed register there is refused, naming its cell.
TEST(RecordIds, AnIndexedRegisterInAnX86ImageRecordInTheCodeIsRefused) {
  compilertest::ExpectRefused(x86test::CellCompile(x86test::X86Target{}),
                              {"Rx image, index pointer #R[R6]", Cell(E::RxImage, {Constant(1), Constant(0), Indexed(0)}),
                               "  ERROR: Page 1 Row 1 Col 6 Indexed register not allowed in this function"});
}

}  // namespace
