// Image capture, string copy and the pager message: the exact code and
// record of each in both code sizes, the header bits and firmware they set,
// the string copy run in the test machine, and the refusals with their lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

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

// Compiles single ladder cells for the X86 targets and compares the outcome in three ways. The
// byte tests put a cell through Generate and match its code, data record and header values against
// hex text. The run tests load the compiled program into a test machine, set words before RunScan
// and read words after it, so the order of those calls matters. The refusal tests expect a cell to
// be turned down with an exact message. Named supplies the text that string copies, pagers and
// reports take from a cell.
constexpr std::uint8_t kPager = 119, kCaptureImage = 164, kConfigureImage = 165, kImageStats = 166,
                       kRxImage = 167, kTxImage = 168, kStringCopy = 175, kImageStats7 = 188;

// The number is 0-based, and a register takes two bytes: Reg(30) is the word that the run tests
// read back at byte 60 of kLocal.
PARAMETER Reg(int n) { return Param(kParamRegister, n); }
PARAMETER IntConst(int value) { return Param(kParamIntConst, value); }

FUNCTYPE Named(FUNCTYPE cell, const char* name) {
  // strncpy fills the rest of a shorter name with zeros. It stops one byte short of the array, so
  // the last byte stays as the given cell had it. The cell is a by-value copy, so the caller's own
  // cell keeps its name.
  std::strncpy(cell.name, name, sizeof cell.name - 1);
  return cell;
}

// ---- image capture ----

TEST(X86ImageBytes, RecordsInTheDataSegmentInBothCodeSizes) {
  const struct {
    const char* name;
    FUNCTYPE cell;
    // Expected record as hex text. After the first two bytes each operand takes two, high byte
    // first, and a register adds 0x10 to its high byte: the constant 0x0203 gives 02 03, while
    // Reg(0x0123) gives 11 23.
    std::string data;
    int featureFlags2;
  } cases[] = {
      {"capture, slot 0 as a constant", CellOf(kCaptureImage, {IntConst(0)}), "28 01 00 00", 0x4000},
      {"capture, slot in R10", CellOf(kCaptureImage, {Reg(10)}), "28 01 10 0A", 0x4000},
      {"configure", CellOf(kConfigureImage, {Reg(1), IntConst(0x0203), Reg(0x0123), IntConst(7)}),
       "28 02 10 01 02 03 11 23 00 07", 0x4000},
      {"statistics, six IDs",
       CellOf(kImageStats, {Reg(1), Reg(2), Reg(3), Reg(4), Reg(5), Reg(6)}),
       "28 03 10 01 10 02 10 03 10 04 10 05 10 06", 0},
      {"statistics, seven IDs",
       CellOf(kImageStats7, {Reg(1), Reg(2), Reg(3), Reg(4), Reg(5), Reg(6), Reg(7)}),
       "28 03 10 01 10 02 10 03 10 04 10 05 10 06 10 07", 0},
  };
  // The same record is expected in both code sizes; only the instructions that push its address
  // and call the service differ.
  for (bool bits32 : {false, true}) {
    for (const auto& c : cases) {
      const Generated g = Generate(bits32, {c.cell});
      EXPECT_EQ(g.code, (bits32 ? kPushRecord32 + " " + CallService32("28") : kPushRecord16 + " " + CallService16("28"))) << c.name;
      EXPECT_EQ(g.data, c.data) << c.name;
      // The hex text of n bytes has n pairs and n - 1 spaces, 3n - 1 characters in all. The
      // four-byte capture record is 11 characters, so this also proves that nothing was added
      // behind the record.
      EXPECT_EQ(g.dataOffset * 3 - 1, static_cast<int>(c.data.size())) << c.name;
      EXPECT_EQ(g.featureFlags2, c.featureFlags2) << c.name;
      EXPECT_TRUE(g.lines.empty()) << c.name << ::testing::PrintToString(g.lines);
    }
  }
}

TEST(X86ImageBytes, ReceiveAndTransmitCarryTheirRecordInTheCode) {
  const Generated rx = Generate(false, {CellOf(kRxImage, {IntConst(4), Reg(2), Reg(3)})});
  // 0E pushes CS and E8 is a near call over the record, so the return address it pushes is the
  // offset of the record: together they form its far pointer. The distance must equal the record's
  // length, here 8 bytes and 6 for the transmit cell below.
  EXPECT_EQ(rx.code, "0E E8 08 00 28 04 00 04 10 02 10 03 " + CallService16("28"));
  // The record lies between the instructions, so the data segment must stay empty.
  EXPECT_EQ(rx.data, "");
  const Generated tx = Generate(false, {CellOf(kTxImage, {Reg(0x20), Reg(9)})});
  EXPECT_EQ(tx.code, "0E E8 06 00 28 05 10 20 10 09 " + CallService16("28"));
  EXPECT_EQ(tx.featureFlags2, 0);
}

TEST(X86ImageRefusals, IndexPointerMustBeALocalRegisterAndNo32BitCode) {
  const std::string vk51 = "ERROR: This function not yet supported by VK-51 compiler";
  // An index pointer that is no local register is refused without a line of
  // its own; the rows keep the records in the code out of 32-bit code.
  const RefusedCase refusals[] = {
      {"transmit, a constant index pointer", CellOf(kTxImage, {Reg(1), IntConst(3)}), ""},
      {"receive, a constant index pointer", CellOf(kRxImage, {IntConst(4), Reg(2), IntConst(3)}), ""},
      {"transmit in 32-bit code", CellOf(kTxImage, {Reg(1), Reg(3)}), vk51, 0, kFlat32RtuType},
      {"receive in 32-bit code", CellOf(kRxImage, {IntConst(4), Reg(2), Reg(3)}), vk51, 0, kFlat32RtuType},
  };
  ExpectEachRefused(CellCompile(X86Target{}), refusals);
}

// ---- string copy ----

class X86StringCopy : public ::testing::TestWithParam<X86Target> {
 protected:
  testsupport::TempFolder folder;
};

TEST_P(X86StringCopy, CopiesTheTextAndItsNulIntoRegisters) {
  // R30.. <- "ABC" as it is; R40.. <- "ABC" with swapped bytes; R50.. <- "ABCD" swapped (the NUL in a high byte).
  auto machine = CompileAndLoad(folder,
                                std::vector<Page>{{RungRow({}, Named(CellOf(kStringCopy, {Reg(30), IntConst(0)}), "ABC")),
                                       RungRow({}, Named(CellOf(kStringCopy, {Reg(40), IntConst(1)}), "ABC")),
                                       RungRow({}, Named(CellOf(kStringCopy, {Reg(50), IntConst(1)}), "ABCD"))}},
                                GetParam());
  ASSERT_TRUE(machine);
  // The words where the NULs land and the words behind them start as 0xFFFF, so a NUL that is not
  // written, or a byte written too far, shows in the checks after the scan.
  machine->SetWord(kLocal, 62, 0xFFFF);
  machine->SetWord(kLocal, 64, 0xFFFF);
  machine->SetWord(kLocal, 82, 0xFFFF);
  machine->SetWord(kLocal, 84, 0xFFFF);
  machine->SetWord(kLocal, 104, 0xFFFF);
  machine->SetWord(kLocal, 106, 0xFFFF);
  EXPECT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  // Without swapping the first character goes to the low byte: 'A' (0x41) and 'B' (0x42) make
  // 0x4241. With swapping it goes to the high byte, which gives 0x4142 at byte 80.
  EXPECT_EQ(machine->Word(kLocal, 60), 0x4241);
  EXPECT_EQ(machine->Word(kLocal, 62), 0x0043);
  EXPECT_EQ(machine->Word(kLocal, 64), 0xFFFF);  // nothing after the NUL
  EXPECT_EQ(machine->Word(kLocal, 80), 0x4142);
  EXPECT_EQ(machine->Word(kLocal, 82), 0x4300);
  EXPECT_EQ(machine->Word(kLocal, 84), 0xFFFF);
  EXPECT_EQ(machine->Word(kLocal, 100), 0x4142);
  EXPECT_EQ(machine->Word(kLocal, 102), 0x4344);
  EXPECT_EQ(machine->Word(kLocal, 104), 0x00FF);  // the NUL in the high byte, the low byte kept
  EXPECT_EQ(machine->Word(kLocal, 106), 0xFFFF);
}

TEST_P(X86StringCopy, DestinationMustBeALocalRegister) {
  const std::string reason = "  Error: destination must be local register";
  const RefusedCase refusals[] = {
      {"an analogue output", Named(CellOf(kStringCopy, {Param(kParamAnalogOut, 1, 2), IntConst(0)}), "ABC"), reason},
      {"a register bit", Named(CellOf(kStringCopy, {Param(kParamRegisterBit, 3, 1), IntConst(0)}), "ABC"), reason},
      {"a long register", Named(CellOf(kStringCopy, {Param(kParamLongRegister, 4), IntConst(0)}), "ABC"), reason},
  };
  ExpectEachRefused(CellCompile(GetParam()), refusals);
}

// The text and its NUL must end within register 2047 (0-based): a text that
// would run past it is refused with the cell's place; one that just fits
// runs without touching anything past the area.
TEST_P(X86StringCopy, ATextPastTheLastRegisterIsRefused) {
  struct Case {
    const char* name;
    int index;
    const char* text;
    int swap;
    bool fits;
  };
  // A text needs one byte more than its characters. Eight characters from 2044 fill 2044 to 2047
  // and leave the NUL for 2048, so they are refused; seven fit exactly. Swapping does not change
  // which registers are needed.
  const Case cases[] = {
      {"8 characters from 2044", 2044, "ABCDEFGH", 0, false},
      {"8 characters from 2044, swapped", 2044, "ABCDEFGH", 1, false},
      {"8 characters from 2043", 2043, "ABCDEFGH", 0, true},
      {"7 characters from 2044, swapped", 2044, "ABCDEFG", 1, true},
      {"1 character in 2047", 2047, "A", 1, true},
      {"2 characters from 2047", 2047, "AB", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FUNCTYPE cell = Named(CellOf(kStringCopy, {Reg(c.index), IntConst(c.swap)}), c.text);
    if (!c.fits) {
      ExpectRefused(CellCompile(GetParam()),
                    {c.name, cell, "  ERROR: Page 1 Row 1 Col 6 String Copy text runs past register 2047"});
      continue;
    }
    const X86Program program = CompileLadder(folder, {{RungRow({}, cell)}}, GetParam());
    ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
    // Each fitting case gets a machine of its own, so nothing left by an earlier case can
    // influence the scan.
    auto machine = LoadMachine(GetParam(), program.file.bytes, program.file.dataStart);
    EXPECT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  }
  // The two at the edge, by their bytes: the last register takes the NUL.
  auto machine = CompileAndLoad(
      folder, {{RungRow({}, Named(CellOf(kStringCopy, {Reg(2043), IntConst(0)}), "ABCDEFGH"))}}, GetParam());
  ASSERT_TRUE(machine);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  EXPECT_EQ(machine->Word(kLocal, 2 * 2043), 0x4241);
  EXPECT_EQ(machine->Word(kLocal, 2 * 2046), 0x4847);
  // Without swapping the NUL is stored in the low byte alone, so a zero word also rests on the
  // high byte having been zero before the scan.
  EXPECT_EQ(machine->Word(kLocal, 2 * 2047), 0x0000);
}

// A destination named by R1 (a 1-based number) takes the text only when the
// text ends within register 2047; otherwise no register is written.
TEST_P(X86StringCopy, AnIndirectDestinationTakesTheTextOnlyWhenItFits) {
  // Bit 0x8000 makes the destination indirect: register 1, the word at byte 2, holds the
  // destination's number at run time. The compiler can't know that number, so the range check has
  // to happen in the generated code.
  const FUNCTYPE cell = Named(CellOf(kStringCopy, {Param(kParamRegister, 0x8000 | 1), IntConst(0)}), "ABCDEFGH");
  const X86Program program = CompileLadder(folder, {{RungRow({}, cell)}}, GetParam());
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  // Eight characters put the NUL four registers after the first. Number 2044 starts at 2043 and
  // ends in 2047, which fits; 2045 would end in 2048. Number 11 is an ordinary case far from the
  // edge.
  for (const std::uint16_t number : {2044, 2045, 0, 11}) {
    SCOPED_TRACE(number);
    auto machine = LoadMachine(GetParam(), program.file.bytes, program.file.dataStart);
    machine->SetWord(kLocal, 2, number);
    // Marks the last ten registers, so that a refused copy can be shown to have left them alone.
    for (int r = 2038; r < 2048; ++r) machine->SetWord(kLocal, 2 * r, 0x5555);
    ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
    // Number 0 has no register before it and is taken as index 2047, from where the text can't
    // fit.
    const int first = number == 0 ? 2047 : number - 1;
    if (first + 4 <= 2047) {
      EXPECT_EQ(machine->Word(kLocal, 2 * first), 0x4241);
      // Only the low byte is compared, because the copy leaves the high byte as it was: for number
      // 2044 that byte still holds 0x55 from the fill.
      EXPECT_EQ(machine->Word(kLocal, 2 * (first + 4)) & 0xFF, 0) << "the NUL";
    } else {
      for (int r = 2038; r < 2048; ++r) EXPECT_EQ(machine->Word(kLocal, 2 * r), 0x5555) << r;
    }
  }
}

// Runs the parameterized tests once for each model. The suffix comes from bits32 alone, and gtest
// needs distinct names, so two models of the same code size would clash here.
INSTANTIATE_TEST_SUITE_P(Models, X86StringCopy, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

TEST(X86StringCopyBytes, CodeOfBothLoopsInBothCodeSizes) {
  const FUNCTYPE plain = Named(CellOf(kStringCopy, {Reg(3), IntConst(0)}), "AB");
  const FUNCTYPE swapped = Named(CellOf(kStringCopy, {Reg(3), IntConst(1)}), "AB");
  // Saves DS, SI and DI, points DS:SI at the text in the data segment and ES:DI at byte 6 of the
  // registers, which is register 3, and clears the direction flag so that the string instructions
  // count upwards. The saved registers are popped at the end of either loop.
  const std::string head16 = "1E 56 57 C4 5E F8 81 C3 00 00 8C C0 8E D8 89 DE C4 5E 0E 81 C3 06 00 89 DF FC ";
  // The plain loop is lodsb, stosb, a test of AL and a jump back. The test follows the store, so
  // the NUL is copied too.
  EXPECT_EQ(Generate(false, {plain}).code, head16 + "AC AA 08 C0 75 FA 5F 5E 1F");
  // The swapped loop handles two characters a round: it steps DI forward to store the first in the
  // high byte, then back by two to store the second in the low byte. The jump in the middle leaves
  // at once when the first of a pair is the NUL, so the low byte is not touched.
  EXPECT_EQ(Generate(false, {swapped}).code,
            head16 + "AC 47 AA 08 C0 74 09 AC 4F 4F AA 47 08 C0 75 F0 5F 5E 1F");
  // The flat code keeps the source in EAX and the destination in EBX. EDX is cleared first because
  // the loops load only DL but test all of EDX for the NUL.
  const std::string head32 = "8B 5D F8 81 C3 00 00 00 00 53 8B 5D 10 81 C3 06 00 00 00 58 31 D2 ";
  EXPECT_EQ(Generate(true, {plain}).code, head32 + "8A 10 88 13 40 43 09 D2 75 F6");
  EXPECT_EQ(Generate(true, {swapped}).code,
            head32 + "8A 10 40 43 88 13 43 09 D2 74 0D 8A 10 40 4B 4B 88 13 43 43 09 D2 75 E8");
  const Generated g = Generate(false, {plain});
  EXPECT_EQ(g.data, "41 42 00");
  // Two characters and the NUL: an odd length is not padded.
  EXPECT_EQ(g.dataOffset, 3);
}

// ---- pager ----

TEST(X86PagerBytes, RecordCodeAndGatingOfEachForm) {
  // Acknowledge R7 bit 2, sequence 3, time stamp on (sub2 0x83).
  const PARAMETER ackBit = Param(kParamRegisterBit, 7, 2, 0x83);
  const Generated g16 = Generate(false, {Named(CellOf(kPager, {ackBit}), "HI\nLO")});
  // The acknowledge bit is set before the service is called: register 7 is the word at byte 0x0E,
  // and bit 2 is the mask 4.
  EXPECT_EQ(g16.code, "C4 5E 0E 26 81 8F 0E 00 04 00 " + kPushRecord16 + " " + CallService16("34"));
  // The record holds the register (10 07), the bit (02), the sequence (03) and the time stamp
  // switch (01), followed by the message and its NUL. The switch is bit 0x80 of 0x83; the sequence
  // is what remains.
  EXPECT_EQ(g16.data, "10 07 02 03 01 48 49 0A 4C 4F 00");
  EXPECT_EQ(g16.featureFlags, 0x400);
  EXPECT_EQ(g16.minFirmware, 0);
  const Generated g32 = Generate(true, {Named(CellOf(kPager, {ackBit}), "HI\nLO")});
  EXPECT_EQ(g32.data, g16.data);
  // The two code sizes state their need differently. 16-bit code sets header flag 0x400 and asks
  // for no least firmware; 32-bit code leaves that flag clear and asks for firmware 0x141D, with a
  // text naming the feature that needs it.
  EXPECT_EQ(g32.featureFlags, 0);
  EXPECT_EQ(g32.minFirmware, 0x141D);
  EXPECT_EQ(g32.minFeature, "Paging func");
}

TEST(X86PagerBytes, OtherBitsAreSetOnlyWhenClearAndMarkTheirWord) {
  const Generated g = Generate(false, {Named(CellOf(kPager, {Param(kParamDigitalOutBit, 1, 4, 1)}), "X")});
  // Bit 4 is mask 0x10 in the word at byte 0x34, and the mark is bit 0 of the word before it, at
  // 0x32. A bit that is already set skips both writes, but the pager call after them is still
  // reached.
  EXPECT_EQ(g.data, "08 01 04 01 00 58 00");
  // test; jnz over the two ors (7 bytes each).
  EXPECT_EQ(g.code, "C4 5E 0A 26 F7 87 34 00 10 00 75 0E 26 81 8F 34 00 10 00 26 81 8F 32 00 01 00 " + kPushRecord16 + " " +
                        CallService16("34"));
}

TEST(X86PagerBytes, SitePrefixAndARegisterMessage) {
  const PARAMETER ackBit = Param(kParamRegisterBit, 7, 0, 0x40 | 1);
  // Bit 0x40 of the last argument puts a site prefix before the message. The name is the site
  // file's without folder and extension, so the text becomes "Site: PUMP1 UP" and a line feed.
  const Generated site = Generate(false, {Named(CellOf(kPager, {ackBit}), "UP\n")}, {"/some/folder/PUMP1.SDB"});
  EXPECT_EQ(site.data, "10 07 00 01 00 53 69 74 65 3A 20 50 55 4D 50 31 20 55 50 0A 00");

  // A first line naming #R6 (index 5): its address is stored into the record; a second
  // pager after it is addressed past the first record.
  const PARAMETER plain = Param(kParamRegisterBit, 7, 0, 1);
  // Bytes 7 to 10 of the first record are left zero for the address of register 5, which the code
  // stores before the push: offset at 7, segment at 9. That record is 17 bytes long, hence the
  // 0x11 in the second pager's push.
  const Generated g = Generate(false, {Named(CellOf(kPager, {plain}), "#R6\n"), Named(CellOf(kPager, {plain}), "Z")});
  EXPECT_EQ(g.data, "10 07 00 01 00 0A 00 00 00 00 00 23 52 36 0A 00 00 10 07 00 01 00 5A 00");
  EXPECT_NE(g.code.find("C4 5E 0E 81 C3 0A 00 8C C0 8B D3 C4 5E F8 26 89 97 07 00 26 89 87 09 00 " + kPushRecord16), std::string::npos) << g.code;
  EXPECT_NE(g.code.find("C4 5E F8 06 B8 11 00 50"), std::string::npos) << g.code;
  const Generated g32 = Generate(true, {Named(CellOf(kPager, {plain}), "#R6\n")});
  // A flat address is stored whole at byte 7, where 16-bit code needs two stores.
  EXPECT_NE(g32.code.find("8B 5D 10 81 C3 0A 00 00 00 8B D3 8B 5D F8 89 93 07 00 00 00 " + kPushRecord32), std::string::npos) << g32.code;
}

TEST(X86PagerRefusals, AcknowledgeMustBeAWritableBit) {
  const std::string reason = "  Pager Func: invalid acknowledge bit";
  const RefusedCase refusals[] = {
      {"a word", Named(CellOf(kPager, {Reg(3)}), "X"), reason},
      {"an input bit", Named(CellOf(kPager, {Param(kParamDigitalInBit, 0, 1)}), "X"), reason},
      {"a constant", Named(CellOf(kPager, {IntConst(1)}), "X"), reason},
  };
  for (const X86Target& target : BothModels()) {
    SCOPED_TRACE(ModelName(target));
    ExpectEachRefused(CellCompile(target), refusals);
  }
}

}  // namespace

// ---- report printer ----

namespace reporttest {

constexpr std::uint8_t kReport = 174;

// The site path and the report file share one temporary folder, which is how a bare report name is
// found. No test creates plant.sdb itself; only its path is used. The member Generate hides the
// free function of that name, so it calls it with a leading ::.
class X86Report : public ::testing::Test {
 protected:
  std::string Site() const { return (folder.path() / "plant.sdb").string(); }
  void Write(const std::string& contents) { testsupport::WriteFileBytes((folder.path() / "plant.RP1").string(), contents); }
  Generated Generate(const FUNCTYPE& cell) { return ::Generate(false, {cell}, {Site()}); }
  static FUNCTYPE Report(PARAMETER port, const char* name = "plant.RP1") { return Named(CellOf(kReport, {port}), name); }
  testsupport::TempFolder folder;
};

// The code that stores the record's far pointers for D = 0, text length T and formats length F.
std::string Pointers(int t, int f) {
  // The code takes the record's address, adds 14 to reach the text behind the record, then T for
  // the formats and F for the IDs, storing the offsets at bytes 2, 6 and 10. One segment serves
  // all three and goes to bytes 4, 8 and 12. T and F are printed low byte first, as the
  // instructions hold them.
  char text[200];
  std::snprintf(text, sizeof text,
                "C4 5E F8 89 D8 05 0E 00 26 89 87 02 00 05 %02X %02X 26 89 87 06 00 05 %02X %02X 26 89 87 0A 00 "
                "8C C0 26 89 87 04 00 26 89 87 08 00 26 89 87 0C 00",
                t & 0xFF, t >> 8, f & 0xFF, f >> 8);
  return text;
}

TEST_F(X86Report, TextFormatsAndIdsOfTheReportFile) {
  Write("TEXT:\r\nAB\r\nVARIABLES:\r\n#R1 %d\r\n#R2.3 %b OFF ON\r\nEND\r\n");
  const Generated g = Generate(Report(IntConst(2)));
  // T = "AB\n" + NUL = 4 (the first line dropped, CR LF read as LF); F = 3 + 3 + 4 + 1 + 3 = 14.
  EXPECT_EQ(g.code, Pointers(4, 14) + " " + kPushRecord16 + " " + CallService16("28"));
  // The second byte is the constant port 2, and the twelve zeros are the room for the three far
  // pointers. The IDs at the end are words with the low byte first: 00 10 for #R1, then 01 10 and
  // 04 00 for #R2.3.
  EXPECT_EQ(g.data,
            "23 02 00 00 00 00 00 00 00 00 00 00 00 00 "
            "41 42 0A 00 "
            "25 64 00 25 62 00 4F 46 46 00 00 4F 4E 00 "
            "00 10 01 10 04 00");
  EXPECT_EQ(g.dataOffset, 14 + 4 + 14 + 6);
  EXPECT_EQ(g.featureFlags2, 0x1000);
  EXPECT_TRUE(g.lines.empty()) << ::testing::PrintToString(g.lines);
}

TEST_F(X86Report, PortFromARegisterAndAFileWithoutVariables) {
  Write("TEXT:\nHELLO\n");
  const Generated g = Generate(Report(Reg(4)));
  // The port is known only at run time, so the code copies the low byte of register 4 (byte 8)
  // into byte 1 of the record, which the data holds as zero. T is 7, "HELLO" with line feed and
  // NUL; F is 0.
  EXPECT_EQ(g.code, Pointers(7, 0) + " C4 5E 0E 26 8B 87 08 00 C4 5E F8 26 88 87 01 00 " + kPushRecord16 + " " + CallService16("28"));
  EXPECT_EQ(g.data, "23 00 00 00 00 00 00 00 00 00 00 00 00 00 48 45 4C 4C 4F 0A 00");
}

TEST_F(X86Report, Refusals) {
  const std::string text30k = "T\n" + std::string(30000, 'x') + "VARIABLES\nEND\n";
  // The size rows sit on the limit itself: 29999 format characters and their NUL make 30000 bytes,
  // which is already refused.
  const struct {
    const char* name;
    std::string file;  // empty: no file
    const char* cellName;
    const char* message;
  } cases[] = {
      {"no file", "", "plant.RP1", "  Cannot open Report Printer file"},
      {"a name with a folder", "T\nVARIABLES\nEND\n", "../plant.RP1", "  Cannot open Report Printer file"},
      {"text of 30000 characters", text30k, "plant.RP1", "  ERROR: Report File Text size too big (30k limit)"},
      {"bad variable", "T\nVARIABLES\nNOPE %d\nEND\n", "plant.RP1", "  Invalid variable in Report File"},
      {"formats of 30000 bytes", "T\nVARIABLES\n#R1 " + std::string(29999, 'f') + "\nEND\n", "plant.RP1",
       "  ERROR: Report File formatting size too big (30k limit)"},
  };
  for (const auto& c : cases) {
    // Clears away the file of the previous row, so that each row meets only its own.
    std::filesystem::remove(folder.path() / "plant.RP1");
    if (!c.file.empty()) Write(c.file);
    X86Target target;
    Fragment fragment = BuildFragment(target, [&](LadderX86Compiler& compiler) {
      compiler.PlaceCell(0, LadderCompilerBase::kOutputColumn, Report(IntConst(1), c.cellName));
      const int before = compiler.DataOffset();
      EXPECT_FALSE(compiler.compile_output(0, false)) << c.name;
      // A refused report must not leave a part of its record in the data segment, or the offsets
      // of later cells would move.
      EXPECT_EQ(compiler.DataOffset(), before) << c.name;
      return true;
    }, {Site()});
    EXPECT_EQ(fragment.lines, (Lines{c.message})) << c.name;
  }
}

// A report file that is a folder (which opens but reads as nothing) or a
// FIFO (whose open would wait for a writer for ever) is not openable.
TEST_F(X86Report, AFolderOrAFifoIsNotOpenable) {
  for (const bool folderOfThatName : {true, false}) {
    const std::filesystem::path report = folder.path() / "plant.RP1";
    // The second round finds the folder of the first in place, and mkfifo fails on a name that
    // exists.
    std::filesystem::remove_all(report);
    if (folderOfThatName) std::filesystem::create_directory(report);
    else ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
    X86Target target;
    Fragment fragment = BuildFragment(target, [&](LadderX86Compiler& compiler) {
      compiler.PlaceCell(0, LadderCompilerBase::kOutputColumn, Report(IntConst(1)));
      EXPECT_FALSE(compiler.compile_output(0, false));
      return true;
    }, {Site()});
    EXPECT_EQ(fragment.lines, (Lines{"  Cannot open Report Printer file", "  It is not a regular file."}));
  }
}

// The report printer's row refuses 32-bit code before any report is read.
TEST_F(X86Report, RefusedIn32BitCode) {
  // No report file is written here, so a compiler that looked for it first would say that it can't
  // open it. The expected message therefore also proves the order of the two checks.
  ExpectRefused(CellCompile(X86Target{true}), {"a report in 32-bit code", Report(IntConst(1)),
                                               "ERROR: This function not yet supported by VK-51 compiler"});
}

}  // namespace reporttest
