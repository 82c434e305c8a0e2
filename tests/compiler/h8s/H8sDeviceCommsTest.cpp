// Comms with devices outside the RTU family and the pager message in H8S
// code: the records, the call of the firmware entry, the run-time fields
// run in the test machine, the header bits and whole programs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "H8sPrograms.h"
#include "HexText.h"
#include "ParameterBuilders.h"
#include "ladder/ElementCodes.h"

// Named, so that its helpers do not meet those of the files compiled with it.
namespace h8sdevicecomms {
namespace {

using namespace h8stest;
using namespace compilertest;
using E = LadderFuncCode;
using testsupport::Hex;

// A parameter slot left blank. It keeps the later parameters at their positions, and the records
// below show zeros for it.
const PARAMETER kEmpty{};
// "#Rn", local register n - 1 (ID 0x0FFF + n); bit b of local register n.
PARAMETER Reg(int n) { return Param(kParamRegister, n - 1); }
// Unlike `Reg`, this takes the register's index as it is: `RegBit(2, 2)` is bit 2 of register 2,
// while `Reg(2)` names register 1.
PARAMETER RegBit(int n, int bit) { return Param(kParamRegisterBit, n, static_cast<std::uint8_t>(bit)); }

// Builds the output cell of one comms request. The name carries text such as a message, a tag or a
// "#R" reference; an empty one leaves the cell as `Cell` made it.
FUNCTYPE Request(E code, std::vector<PARAMETER> params, const std::string& name = "") {
  FUNCTYPE cell = h8stest::Cell(CodeByte(code), std::move(params));
  if (!name.empty()) SetCellName(cell, name);
  return cell;
}

// What one compiled cell produced, copied out so that it stays usable after the compiler is gone.
// Code and data are kept as hex text, which makes a mismatch readable in the test output.
struct Made {
  bool ok = false;
  std::string code, data;
  int flagsA = 0, flagsB = 0, flagsC = 0, minFirmware = 0;
  std::string minFeature;
  std::vector<std::string> lines;
};

// Compiles a single output cell without a whole ladder around it. `siteFile` matters to the pager,
// whose message can start with the site file's name; when empty, no file is passed on.
Made Make(const FUNCTYPE& cell, const std::string& siteFile = "") {
  Made out;
  const Fragment fragment = BuildFragment(
      [&](LadderHitachiCompiler& c) {
        c.PlaceCell(0, LadderCompilerBase::kOutputColumn, cell);
        // The cell has to be placed first, as `compile_output` is given a row and finds the cell
        // there. The data and the header fields are read afterwards, since compiling the cell is
        // what fills them.
        out.ok = c.compile_output(0, false);
        out.data = Hex(std::vector<std::uint8_t>(c.Data().begin(), c.Data().end()));
        const CompiledLogicFile::HeaderFields header = c.GatheredHeaderFields();
        out.flagsA = header.featureFlagsA, out.flagsB = header.featureFlagsB, out.flagsC = header.featureFlagsC;
        out.minFirmware = header.minFirmware, out.minFeature = header.minFeature;
        return out.ok;
      },
      nullptr, siteFile.empty() ? std::vector<std::string>{} : std::vector<std::string>{siteFile});
  // Messages are taken over for failed compiles too, as the refusal tests compare them. The code
  // stays empty unless the fragment was built.
  out.lines = fragment.lines;
  if (fragment.built) out.code = Hex(fragment.Body());
  return out;
}

// ER0 = the record at m of the data segment, the system table and the
// call of its entry.
std::string Call(const char* m, const char* entry) {
  // Both arguments are spliced in as hex text in the blank-separated form that `Hex` produces. `m`
  // is two bytes, high byte first, such as "00 00", and fills the low half of a 32-bit offset;
  // `entry` is one byte, such as "28", the entry's place in the system table.
  return std::string("0F B0 7A 10 00 00 ") + m + " 01 00 6F 62 00 18 01 00 6F 24 00 " + entry + " 5D 40";
}

// Compares whole records, so a shifted or extra byte fails too. Words stand high byte first:
// station 300 appears as 01 2C. A register appears as its ID, so `Reg(21)` becomes 10 14. The
// register bit row turns index 0x120 and bit 4 into 11 20 05, the bit being counted from one. The
// text "HI" is stored with length 3, which includes its zero. The name ABCDEFGHIJK is cut to its
// first eight characters.
TEST(H8sDeviceCommsRecords, EachMemberLaysOutItsRecord) {
  const struct {
    const char* name;
    FUNCTYPE cell;
    const char* entry;
    std::string record;
  } cases[] = {
      {"TX_MBUS long address", Request(E::TxModbus, {IntConstant(3), Param(kParamAnalogIn, 0x23, 5), LongConstant(400001), IntConstant(1)}),
       "38", "18 03 02 35 01 00 01 01"},
      {"RX_MBUS", Request(E::RxModbus, {IntConstant(3), IntConstant(0x1234), IntConstant(40), IntConstant(10)}), "38",
       "02 03 12 34 01 00 28 0A"},
      {"TX_MBUS register bit", Request(E::TxModbus, {IntConstant(3), RegBit(0x120, 4), IntConstant(7), IntConstant(1)}),
       "38", "01 03 11 20 05 00 07 01"},
      {"TX_ASCII naming a register", Request(E::TxAscii, {IntConstant(5), IntConstant(80), Reg(21), Reg(22)}, "#R11"),
       "28", "2B 00 05 10 14 10 15 00 50 00 10 0A 20 00"},
      {"RX_ASCII text", Request(E::RxAscii, {Reg(6), IntConstant(2), IntConstant(0), FloatRegister(23)}, "HI"),
       "28", "2B 10 05 00 00 10 17 00 02 03 48 49 00 00"},
      {"RX_DNP3", Request(E::RxDnp3, {IntConstant(9), Reg(2), IntConstant(2), Reg(8)}), "28",
       "26 01 00 09 02 10 01 00 07 00"},
      {"ER_DNP3", Request(E::ErDnp3, {IntConstant(9), kEmpty, IntConstant(3), IntConstant(20)}), "28",
       "26 00 00 09 03 00 00 00 14 00"},
      {"TX_DNP3", Request(E::TxDnp3, {IntConstant(300), Reg(2), Param(kParamIntConst, 2, 40), IntConstant(5), IntConstant(6), Reg(9), IntConstant(0)}),
       "28", "26 02 01 2C 28 10 01 00 05 00 06 00 08 00 00 00"},
      {"TX_DNP3 time", Request(E::TxDnp3, {IntConstant(4), kEmpty, Param(kParamIntConst, 5, 50), kEmpty, kEmpty, kEmpty, IntConstant(0)}),
       "28", "26 02 00 04 32 00 00 00 00 00 00 00 00 00 00 00"},
      {"RX_GESNPX long name", Request(E::RxGeSnpx, {IntConstant(1), Reg(2), IntConstant(3)}, "ABCDEFGHIJK"),
       "28", "2F 01 00 01 10 01 00 03 41 42 43 44 45 46 47 48 00 00"},
      {"IDEC", Request(E::RxIdec, {IntConstant(1), Reg(2), IntConstant(3), IntConstant(4), Reg(6)}),
       "28", "30 00 01 10 01 00 03 00 04 10 05 00"},
      {"RX_USER", Request(E::RxUser, {IntConstant(2), Reg(31), Reg(32), Reg(33), IntConstant(2)}),
       "28", "39 00 02 06 01 00 02 1E 10 00 10 1F CC 02 1F 10 02 20 10 01 01 00"},
      {"TX_USER", Request(E::TxUser, {IntConstant(2), Reg(31), IntConstant(8), IntConstant(0), IntConstant(1), Reg(41), Reg(13)}),
       "28", "39 00 02 08 01 01 02 1E 10 02 08 00 02 00 00 02 00 00 01 01 00 10 0C CC 00 10 28 CC"},
      {"TX_DATRAN", Request(E::TxDatran, {IntConstant(4)}), "28", "3A 00 04 02 02 D0 00 00 10 80 CB 00"},
      {"RX_TRIO_E", Request(E::RxTrioE, {IntConstant(4), IntConstant(2), Reg(11), LongConstant(0x0A1B2C3D)}), "28",
       "46 00 04 03 03 3D 2C 1B 01 02 02 0A 10 00"},
      {"RX_SSRADIO", Request(E::RxSsRadio, {Reg(5), Reg(11)}), "28", "4B 10 04 01 02 0A 10 00"},
      {"RX_INLINE", Request(E::RxInline, {IntConstant(6), Param(kParamIntConst, 0, 3)}), "28", "11 06 03 00"},
      {"TX_OMRON", Request(E::TxOmron, {Param(kParamIntConst, 7, 2), Reg(3), Param(kParamIntConst, 9, 4)}), "28",
       "13 00 02 00 07 00 09 10 02 00 04 00"},
      {"HART", Request(E::TxHart, {Param(kParamIntConst, 1, 2, 3), Reg(5), Reg(6), IntConstant(0), Reg(8)}),
       "28", "17 01 02 03 10 04 10 05 00 00 10 07"},
  };
  for (const auto& c : cases) {
    // Each cell is compiled on its own, so no data of an earlier request lies in front of its
    // record.
    const Made made = Make(c.cell);
    ASSERT_TRUE(made.ok) << c.name << testing::PrintToString(made.lines);
    EXPECT_EQ(made.data, c.record) << c.name;
    // With nothing else in the data segment the record starts at offset 0. The code must be the
    // call and nothing more, so the register operands in these rows are passed to the firmware as
    // IDs, without instructions that load their values.
    EXPECT_EQ(made.code, Call("00 00", c.entry)) << c.name;
  }
}

// Each row gives the three flag words in full, so a bit set by mistake fails just like a missing
// one. Most requests carry a single parameter, which is enough to compile them; the pager also
// needs its acknowledge bit and a text. RX_USER differs from the others: it sets no flag but asks
// for a minimum firmware and names the feature that needs it.
TEST(H8sDeviceCommsRecords, FeatureBitsAndFirmware) {
  const struct {
    const char* name;
    FUNCTYPE cell;
    int a, b, c, minFirmware;
    const char* feature;
  } cases[] = {
      {"RX_ASCII", Request(E::RxAscii, {IntConstant(1)}), 0, 0, 0x0010, 0, ""},
      {"TX_DNP3", Request(E::TxDnp3, {IntConstant(1)}), 0, 0x2000, 0, 0, ""},
      {"TX_GESNPX", Request(E::TxGeSnpx, {IntConstant(1)}), 0, 0, 0x0004, 0, ""},
      {"IDEC", Request(E::RxIdec, {IntConstant(1)}), 0, 0, 0x0008, 0, ""},
      {"RX_USER", Request(E::RxUser, {IntConstant(1)}), 0, 0, 0, 0x141B, "User Comms"},
      {"TX_DATRAN", Request(E::TxDatran, {IntConstant(1)}), 0, 0, 0x0040, 0, ""},
      {"RX_TRIO_E", Request(E::RxTrioE, {IntConstant(1)}), 0, 0, 0x0100, 0, ""},
      {"RX_SSRADIO", Request(E::RxSsRadio, {IntConstant(1)}), 0, 0, 0x0400, 0, ""},
      {"RX_MBUS", Request(E::RxModbus, {IntConstant(1)}), 0, 0x0020, 0, 0, ""},
      {"RX_INLINE", Request(E::RxInline, {IntConstant(1)}), 0x0100, 0, 0, 0, ""},
      {"RX_OMRON", Request(E::RxOmron, {IntConstant(1)}), 0x1000, 0, 0, 0, ""},
      {"RX_HART", Request(E::RxHart, {IntConstant(1)}), 0, 0x0008, 0, 0, ""},
      {"pager", Request(E::Pager, {RegBit(2, 2)}, "CALL"), 0x0400, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const Made made = Make(c.cell);
    ASSERT_TRUE(made.ok) << c.name << testing::PrintToString(made.lines);
    EXPECT_EQ(made.flagsA, c.a) << c.name;
    EXPECT_EQ(made.flagsB, c.b) << c.name;
    EXPECT_EQ(made.flagsC, c.c) << c.name;
    EXPECT_EQ(made.minFirmware, c.minFirmware) << c.name;
    // `minFeature` is a `std::string`, so this compares the characters and not the pointers.
    EXPECT_EQ(made.minFeature, c.feature) << c.name;
  }
}

// The record the firmware entry sees at ER0, `length` bytes.
std::shared_ptr<std::vector<std::uint8_t>> WatchEntry(H8sMachine& machine, int entry, std::size_t length) {
  // The buffer is shared between the caller and the handler, which stays installed in the machine
  // after this function returns. Until the entry is called it is empty.
  auto seen = std::make_shared<std::vector<std::uint8_t>>();
  machine.SetEntry(entry, [seen, length](H8sMachine& m) {
    // Cleared on each call, so the buffer holds the record of the latest call. The bytes are
    // copied while the call is running, which catches the run-time fields as the firmware would
    // see them.
    seen->clear();
    for (std::uint32_t i = 0; i < length; ++i) seen->push_back(m.Byte(m.Er(0) + i));
  });
  return seen;
}

// Fields the program names by a register: stored before every call, a
// word high byte first at an odd offset too, a byte as its low byte.
TEST(H8sDeviceCommsRun, RunTimeFieldsReachTheFirmware) {
  testsupport::TempFolder folder;
  // Mixes both ways of using a register. `Reg(1)`, `Reg(2)` and `Reg(3)` deliver their contents,
  // while `Reg(9)` stays a reference and shows up in the record as its index, 00 08.
  const FUNCTYPE dnp3 = Request(E::TxDnp3, {Reg(1), kEmpty, Param(kParamIntConst, 1, 12), Reg(2),
                                            Reg(3), Reg(9), IntConstant(0)});
  const FUNCTYPE modbus = Request(E::RxModbus, {Reg(4), IntConstant(1), IntConstant(40), Reg(5)});
  const H8sProgram program = CompileLadder(folder, {{RungRow({}, dnp3), RungRow({}, modbus)}});
  ASSERT_TRUE(program.Compiled()) << testing::PrintToString(program.lines);
  auto machine = LoadMachine(program);
  // The lengths, 16 and 8, are those of the two records; the handler copies just that many bytes
  // and cannot tell where a record ends.
  const auto request = WatchEntry(*machine, 0x28, 16);
  const auto read = WatchEntry(*machine, 0x38, 8);
  // Traced through the DNP3 record: 0x0102 goes to offset 2, 0x1234 to offset 7 and 0x00F9 to
  // offset 9, so two of the words start at odd addresses and have to be stored byte by byte. In
  // the Modbus record 0x0007 becomes 07, and 0x0105 becomes 05 because the field is one byte wide
  // and the upper byte is dropped.
  const std::uint16_t values[] = {0x0102, 0x1234, 0x00F9, 0x0007, 0x0105};
  // `Reg(1)` to `Reg(5)` are registers 0 to 4, hence the loop from 0. The values are written after
  // loading and before the scan, so they cannot have been known to the compiler.
  for (int i = 0; i < 5; ++i) machine->SetWord(machine->Register(i), values[i]);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(Hex(*request), "26 02 01 02 0C 00 00 12 34 00 F9 00 08 00 00 00");
  EXPECT_EQ(Hex(*read), "02 07 00 01 01 00 28 05");
  // One call for each rung: the two requests must not share an entry or be sent twice in a pass.
  EXPECT_EQ(machine->EntryCalls(0x28), 1);
  EXPECT_EQ(machine->EntryCalls(0x38), 1);
}

// A frequency held in a long register reaches the Trio record as its low
// three bytes, low byte first (the register's number would name no
// frequency).
TEST(H8sDeviceCommsRun, TrioFrequencyFromALongRegister) {
  testsupport::TempFolder folder;
  const FUNCTYPE trio = Request(E::RxTrioE, {IntConstant(4), IntConstant(2), Reg(11), LongRegister(7)});
  const H8sProgram program = CompileLadder(folder, {{RungRow({}, trio)}});
  ASSERT_TRUE(program.Compiled()) << testing::PrintToString(program.lines);
  auto machine = LoadMachine(program);
  const auto seen = WatchEntry(*machine, 0x28, 14);
  // The index is taken from the operand itself, so the value lands where the program will read it
  // however `LongRegister` numbers its registers.
  machine->SetValue32(machine->Register(LongRegister(7).value), 0x0A1B2C3D);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  // 0x0A1B2C3D arrives as 3D 2C 1B, and the top byte 0A is dropped. The record equals the one that
  // the same frequency given as a constant produces at compile time.
  EXPECT_EQ(Hex(*seen), "46 00 04 03 03 3D 2C 1B 01 02 02 0A 10 00");
}

// The pager: the acknowledge bit set at every pass, the message text or the
// address of the register that holds it, the site's name first when asked.
TEST(H8sDeviceCommsPager, RecordsAndAcknowledgeBit) {
  // The acknowledge bit, bit 2 of register 2, opens the record as the ID 10 02 and the bit number
  // 02.
  const FUNCTYPE text = Request(E::Pager, {RegBit(2, 2)}, "PUMP FAIL");
  const Made made = Make(text);
  ASSERT_TRUE(made.ok) << testing::PrintToString(made.lines);
  // Five leading bytes, nine characters and the closing zero make 15, so one more zero brings the
  // record to an even 16.
  EXPECT_EQ(made.data, "10 02 02 00 00 50 55 4D 50 20 46 41 49 4C 00 00");

  // With the site option: "Site: ", the site file's name and a blank.
  FUNCTYPE site = text;
  // Changes a copy, as `text` is const. Of the value set here just the 05 arrives in the fourth
  // byte, and the fifth byte changes from 00 to 01.
  site.param[0].sub2 = 0x40 | 0x80 | 0x05;
  const Made withSite = Make(site, "/sites/PUMP1.SDB");
  ASSERT_TRUE(withSite.ok);
  // Five bytes in hex take 14 characters with their blanks. The text therefore starts at position
  // 15, behind one more blank.
  EXPECT_EQ(withSite.data.substr(0, 14), "10 02 02 05 01");
  // The folder is dropped from the path, while the extension stays part of the name.
  std::string expected = "Site: PUMP1.SDB PUMP FAIL";
  // The text's zero, and one more to an even length.
  EXPECT_EQ(withSite.data.substr(15), Hex(std::vector<std::uint8_t>(expected.begin(), expected.end())) + " 00 00");

  // A file name too long for the prefix is cut: the prefix with its blank
  // holds 102 characters.
  const std::string longName(120, 'S');
  const Made cut = Make(site, "/sites/" + longName);
  ASSERT_TRUE(cut.ok);
  // "Site: " takes 6 characters and the blank behind the name 1, which leaves 95 of the 102 for
  // the name. The message itself is not shortened.
  expected = "Site: " + longName.substr(0, 95) + " PUMP FAIL";
  std::vector<std::uint8_t> record = {0x10, 0x02, 0x02, 0x05, 0x01};
  record.insert(record.end(), expected.begin(), expected.end());
  record.push_back(0);
  // Built by the same rule as the record: 5 leading bytes, 111 characters and the zero make 117,
  // an odd number, so one more zero follows.
  if (record.size() % 2) record.push_back(0);
  EXPECT_EQ(cut.data, Hex(record));

  // A message held in a register: 12 bytes, no text behind them; the
  // register's address reaches the record at run time.
  const FUNCTYPE fromRegister = Request(E::Pager, {RegBit(2, 2)}, "#R21\nSECOND LINE");
  // Only the first line of the name matters here: "SECOND LINE" leaves no trace in the record. The
  // last four bytes are still zero at this stage, as they will hold the address.
  const Made reg = Make(fromRegister);
  ASSERT_TRUE(reg.ok);
  EXPECT_EQ(reg.data, "10 02 02 00 00 0A 00 00 00 00 00 00");

  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(folder, {{RungRow({}, fromRegister)}});
  ASSERT_TRUE(program.Compiled()) << testing::PrintToString(program.lines);
  auto machine = LoadMachine(program);
  // Watches the pager's own entry, 0x34, and reads the full 12 bytes, so the address at offsets 8
  // to 11 is included.
  const auto seen = WatchEntry(*machine, 0x34, 12);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  // "#R21" means register 20. Its address depends on where the machine keeps its registers, so the
  // expected bytes are worked out from it, high byte first, instead of being written down.
  const std::uint32_t address = machine->Register(20);
  EXPECT_EQ(Hex(*seen), "10 02 02 00 00 0A 00 00 " + Hex(std::vector<std::uint8_t>{
                                                          static_cast<std::uint8_t>(address >> 24),
                                                          static_cast<std::uint8_t>(address >> 16),
                                                          static_cast<std::uint8_t>(address >> 8),
                                                          static_cast<std::uint8_t>(address)}));
  // Masks bit 2, the one named by `RegBit(2, 2)`. Nothing in the test sets it beforehand, so the
  // program must have done so during the scan.
  EXPECT_EQ(machine->Word(machine->Register(2)) & 0x0004, 0x0004) << "the acknowledge bit";
}

// The acknowledge bit must be a bit the program can write and this compiler supports. An output
// bit meets the first condition, as the copy tests show, but not the second, and therefore gets a
// message of its own.
TEST(H8sDeviceCommsPager, Refusals) {
  const struct {
    const char* name;
    PARAMETER ack;
    const char* line;
  } cases[] = {
      {"a word", Reg(3), "  Pager Func: invalid acknowledge bit"},
      {"an input bit", InputBit(1, 2), "  Pager Func: invalid acknowledge bit"},
      {"an output bit", OutputBit(1, 2), "This ack bit type not supported by Pico/ZN31/32/33 compiler"},
  };
  for (const auto& c : cases) {
    const Made made = Make(Request(E::Pager, {c.ack}, "X"));
    EXPECT_FALSE(made.ok) << c.name;
    // Compares the complete list, so a refusal must produce exactly one message, with no follow-up
    // error behind it.
    EXPECT_EQ(made.lines, std::vector<std::string>{c.line}) << c.name;
  }
}

// Every member and the pager in one program, each request reaching its entry.
TEST(H8sDeviceCommsRun, AWholeProgramWithEveryMemberCompilesAndRuns) {
  const std::vector<FUNCTYPE> members = {
      Request(E::RxAscii, {IntConstant(5), IntConstant(2), IntConstant(0), FloatRegister(23)}, "HI"),
      Request(E::TxAscii, {Reg(6), IntConstant(80), Reg(21), Reg(22)}, "#R11"),
      Request(E::RxDnp3, {IntConstant(9), Reg(2), IntConstant(2), Reg(8)}),
      Request(E::TxDnp3, {Reg(1), kEmpty, Param(kParamIntConst, 5, 50), kEmpty, kEmpty, kEmpty, IntConstant(0)}),
      Request(E::ErDnp3, {IntConstant(9), kEmpty, IntConstant(3), IntConstant(20)}),
      Request(E::RxGeSnpx, {IntConstant(1), Reg(2), IntConstant(3)}, "NAME"),
      Request(E::TxGeSnpx, {IntConstant(1), Reg(2), IntConstant(3)}, "NAME"),
      Request(E::RxIdec, {IntConstant(1), Reg(2), IntConstant(3), IntConstant(4), Reg(6)}),
      Request(E::RxUser, {IntConstant(2), Reg(31), Reg(32), Reg(33), IntConstant(0)}),
      Request(E::TxUser, {IntConstant(2), Reg(31), IntConstant(8), IntConstant(0), IntConstant(1), Reg(41), Reg(13)}),
      Request(E::TxDatran, {IntConstant(4)}),
      Request(E::RxTrioE, {IntConstant(4), IntConstant(2), Reg(11), LongConstant(915000)}),
      Request(E::RxSsRadio, {Reg(5), Reg(11)}),
      Request(E::TxModbus, {IntConstant(3), RegBit(9, 1), LongConstant(400001), IntConstant(1)}),
      Request(E::RxModbus, {IntConstant(3), IntConstant(1), IntConstant(40), IntConstant(10)}),
      Request(E::RxInline, {IntConstant(6), IntConstant(0)}),
      Request(E::TxOmron, {IntConstant(7), Reg(3), IntConstant(9)}),
      Request(E::RxOmron, {IntConstant(7), Reg(3), IntConstant(9)}),
      Request(E::TxHart, {IntConstant(1), Reg(5), Reg(6), IntConstant(0), Reg(8)}),
      Request(E::RxHart, {IntConstant(1), Reg(5), Reg(6), IntConstant(0), Reg(8)}),
      Request(E::Pager, {RegBit(2, 2)}, "PUMP FAIL"),
  };
  // Starts with one page so that `back()` is valid for the first cell.
  std::vector<Page> pages(1);
  for (const FUNCTYPE& cell : members) {
    // A page takes seven rungs here. The next one is opened only when a further cell is waiting,
    // so the 21 requests fill three pages and no empty page is left at the end.
    if (pages.back().size() == 7) pages.emplace_back();
    pages.back().push_back(RungRow({}, cell));
  }
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(folder, pages);
  ASSERT_TRUE(program.Compiled()) << testing::PrintToString(program.lines);
  auto machine = LoadMachine(program);
  // The three entries get handlers that do nothing, so a request returns at once and the scan goes
  // on to the next rung.
  for (int entry : {0x28, 0x34, 0x38}) machine->SetEntry(entry, [](H8sMachine&) {});
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->EntryCalls(0x38), 2);
  EXPECT_EQ(machine->EntryCalls(0x34), 1);
  // Two Modbus requests go to 0x38 and the pager to 0x34, which leaves 18 of the 21 for 0x28. A
  // new member that uses one of the other two entries changes the 3 subtracted here.
  EXPECT_EQ(machine->EntryCalls(0x28), static_cast<int>(members.size()) - 3);
  // Repeats the comparison of the two disassemblies on the combined program, where the requests
  // stand behind one another and their records lie at different offsets.
  const Listings listings = Disassemble(program.file.bytes, LadderHitachiCompiler::kEntryOffset, program.file.codeEnd);
  EXPECT_EQ(listings.decoder, listings.objdump);
}

}  // namespace
}  // namespace h8sdevicecomms
