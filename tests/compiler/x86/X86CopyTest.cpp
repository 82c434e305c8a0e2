// Copies and multi-copies run in the emulated RTU: every pairing of the
// type matrix with its conversion, constants, bits both ways, and the
// refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "ParameterBuilders.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;

// The list is laid into the cell's params in order, and the copy codes used here read it as
// destination, source, destination, source. It has to fit the cell's param array; the longest list
// in these tests is the six entries of a three-pair multi-copy.
FUNCTYPE CopyCell(std::uint8_t code, const std::vector<PARAMETER>& params) {
  FUNCTYPE cell = Output(code);
  for (std::size_t i = 0; i < params.size(); ++i) cell.param[i] = params[i];
  return cell;
}

// Sources live at register 1 (integer), 10 (float), 20 (long); results at
// 30 (integer), 40 (float), 50 (long).
const PARAMETER kIntSrc = Param(kParamRegister, 1);
// Numbers count 16-bit registers from the start of the local area, so this float fills registers
// 10 and 11, bytes 20 to 23. The gaps between the six places keep a two-word result from
// overwriting a source or another result.
const PARAMETER kFloatSrc = Param(kParamFloatRegister, 10);
const PARAMETER kLongSrc = Param(kParamLongRegister, 20);
const PARAMETER kIntDst = Param(kParamRegister, 30);
const PARAMETER kFloatDst = Param(kParamFloatRegister, 40);
const PARAMETER kLongDst = Param(kParamLongRegister, 50);

// Reads the bits as a float without converting the value, going through memcpy because a pointer
// cast would break the aliasing rules. It only makes a failure message readable; the comparison
// itself is on bits.
float AsFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// One destination and source pair with its result for each code size. Two results are needed
// because an integer widened to a long differs: 0xFFFE becomes 0xFFFFFFFE in 16-bit code and
// 0x0000FFFE in 32-bit code.
struct CopyCase {
  const char* name;
  PARAMETER dest;
  PARAMETER src;
  std::uint32_t expected16;  // result bits (a word, a float's bits or a long)
  std::uint32_t expected32;
};

// Inverse of AsFloat. It lets float results share the table's integer columns and be compared
// exactly: 3.25f becomes 0x40500000.
std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

class X86Copies : public ::testing::TestWithParam<X86Target> {
 protected:
  // GoogleTest builds a new fixture for each test and target, so the folder is shared only by the
  // compiles within one test.
  testsupport::TempFolder folder;
};

TEST_P(X86Copies, TheTypeMatrix) {
  // The sources loaded below are 0xFFFE (-2 when signed), 3.25 and 0x12345678, which is 305419896.
  // That long needs 29 bits and a float holds 24, so both the copy and the literal land on the
  // nearest multiple of 32, 305419904.
  const CopyCase cases[] = {
      {"int <- int", kIntDst, kIntSrc, 0xFFFE, 0xFFFE},
      {"int <- constant", kIntDst, Param(kParamIntConst, 1234), 1234, 1234},
      {"int <- float", kIntDst, kFloatSrc, 3, 3},
      {"int <- long", kIntDst, kLongSrc, 0x5678, 0x5678},
      {"float <- int (signed)", kFloatDst, kIntSrc, FloatBits(-2.0f), FloatBits(-2.0f)},
      {"float <- float", kFloatDst, kFloatSrc, FloatBits(3.25f), FloatBits(3.25f)},
      {"float <- long", kFloatDst, kLongSrc, FloatBits(305419896.0f), FloatBits(305419896.0f)},
      {"float <- int constant", kFloatDst, Param(kParamIntConst, 7), FloatBits(7.0f), FloatBits(7.0f)},
      {"float <- float constant", kFloatDst, FloatConst(-0.5f), FloatBits(-0.5f), FloatBits(-0.5f)},
      {"long <- int: sign in 16-bit, zero in 32-bit", kLongDst, kIntSrc, 0xFFFFFFFE, 0x0000FFFE},
      {"long <- float", kLongDst, kFloatSrc, 3, 3},
      {"long <- long", kLongDst, kLongSrc, 0x12345678, 0x12345678},
      {"long <- constant", kLongDst, Param(kParamIntConst, 99), 99, 99},
  };
  const X86Target target = GetParam();
  for (const CopyCase& c : cases) {
    const X86Program program = CompileLadder(folder, {{RungRow({}, CopyCell(53, {c.dest, c.src}))}}, target);
    ASSERT_TRUE(program.Compiled()) << c.name << ::testing::PrintToString(program.lines);
    // A new machine for each case, so a result left by the previous copy cannot satisfy this one.
    auto machine = LoadMachine(target, program.file.bytes, program.file.dataStart);
    // Offsets are in bytes, twice the register number: register 1 is at 2, the float at 20 and the
    // long at 40.
    machine->SetWord(kLocal, 2, 0xFFFE);
    machine->SetFloat(kLocal, 20, 3.25f);
    machine->SetDword(kLocal, 40, 0x12345678);
    ASSERT_TRUE(machine->RunScan()) << c.name << machine->Fault() << ::testing::PrintToString(machine->Violations());
    const std::uint32_t expected = target.bits32 ? c.expected32 : c.expected16;
    const int offset = 2 * c.dest.value;
    // An integer result is one word. Floats and longs are put together from two, low word first:
    // 0x12345678 is read as 0x5678 at byte 100 and 0x1234 at byte 102.
    if (c.dest.kind == kParamRegister)
      EXPECT_EQ(machine->Word(kLocal, offset), expected) << c.name;
    else
      EXPECT_EQ(machine->Word(kLocal, offset) | (std::uint32_t{machine->Word(kLocal, offset + 2)} << 16), expected)
          << c.name << " " << AsFloat(expected);
  }
}

// The last word of an area is read as a word in both code sizes: nothing
// past the area is touched, and a widened integer keeps its extension
// (sign in 16-bit code, zero in 32-bit code).
TEST_P(X86Copies, TheLastWordOfAnAreaIsReadAlone) {
  const X86Target target = GetParam();
  // Register 2047 lies at byte 4094, so a four-byte read from there would run two bytes past the
  // area.
  const PARAMETER lastRegister = Param(kParamRegister, 2047);
  // A timer takes four bytes and the copy reads its second word; for timer 63 that is byte 254,
  // the end of the timer area.
  const PARAMETER lastTimer = Param(kParamTimer, 63);
  const X86Program program = CompileLadder(
      folder,
      {{RungRow({}, CopyCell(53, {kIntDst, lastRegister})), RungRow({}, CopyCell(53, {kLongDst, lastRegister})),
        RungRow({}, CopyCell(53, {Param(kParamRegister, 31), lastTimer})),
        RungRow({}, CopyCell(53, {kFloatDst, lastRegister}))}},
      target);
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  auto machine = LoadMachine(target, program.file.bytes, program.file.dataStart);
  machine->SetWord(kLocal, 2 * 2047, 0xBEEF);
  machine->SetWord(kTimers, 4 * 63 + 2, 0x1234);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  EXPECT_EQ(machine->Word(kLocal, 60), 0xBEEF);
  EXPECT_EQ(machine->Dword(kLocal, 100), target.bits32 ? 0x0000BEEFu : 0xFFFFBEEFu);
  EXPECT_EQ(machine->Word(kLocal, 62), 0x1234);
  // Unlike the widening to a long, the conversion to float is signed in both code sizes: 0xBEEF
  // gives 48879 - 65536 = -16657.
  EXPECT_EQ(machine->Float(kLocal, 80), static_cast<float>(static_cast<std::int16_t>(0xBEEF)));
}

TEST_P(X86Copies, BitsFollowTheirSourceAndConstantsSetOrClear) {
  const X86Program program = CompileLadder(
      folder,
      {{RungRow({}, CopyCell(53, {Param(kParamRegisterBit, 2, 5), Param(kParamRegisterBit, 1, 3)})),
        RungRow({}, CopyCell(53, {Param(kParamRegisterBit, 2, 0), Param(kParamIntConst, 1)})),
        RungRow({}, CopyCell(53, {Param(kParamRegisterBit, 2, 9), Param(kParamIntConst, 0)}))}},
      GetParam());
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  auto machine = LoadMachine(GetParam(), program.file.bytes, program.file.dataStart);
  // Bit 9 starts set so that the copy of constant 0 has something to clear.
  machine->SetWord(kLocal, 4, 0x0200);
  // Only bit 3 of the source may matter: 0x0008 has it alone and 0xFFF7 has all the others. The
  // destination is not reset between scans, so bit 5 has to be cleared by the copy itself, taking
  // 0x0021 back to 0x0001.
  for (std::uint16_t source : {0x0008, 0xFFF7, 0x0008, 0x0000}) {
    machine->SetWord(kLocal, 2, source);
    ASSERT_TRUE(machine->RunScan()) << machine->Fault();
    EXPECT_EQ(machine->Word(kLocal, 4), (source & 8) ? 0x0021 : 0x0001) << std::hex << source;
  }
}

TEST_P(X86Copies, MultiCopyRunsEveryPair) {
  const X86Program program = CompileLadder(
      folder, {{RungRow({}, CopyCell(62, {kIntDst, kIntSrc, kFloatDst, kIntSrc, kLongDst, Param(kParamIntConst, 5)}))}},
      GetParam());
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  auto machine = LoadMachine(GetParam(), program.file.bytes, program.file.dataStart);
  machine->SetWord(kLocal, 2, 40);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->Word(kLocal, 60), 40);
  EXPECT_EQ(machine->Word(kLocal, 80) | (std::uint32_t{machine->Word(kLocal, 82)} << 16), FloatBits(40.0f));
  EXPECT_EQ(machine->Word(kLocal, 100), 5);
  EXPECT_EQ(machine->Word(kLocal, 102), 0);
}

TEST_P(X86Copies, Refusals) {
  // The bad pair comes third, after two valid ones, so checking just the first pair would not
  // catch it.
  const RefusedCase refusals[] = {
      {"multi-copy third pair into a digital input",
       CopyCell(62, {kIntDst, kIntSrc, kFloatDst, kIntSrc, Param(kParamDigitalInWord, 0), kIntSrc}),
       "  Error: Output is not writable"},
      {"bit from a float", CopyCell(53, {Param(kParamRegisterBit, 2, 0), kFloatSrc}),
       "  Copy: destParam type checking error"},
      {"integer from a bit", CopyCell(53, {kIntDst, Param(kParamRegisterBit, 2, 0)}),
       "  Copy: destParam type checking error"},
  };
  ExpectEachRefused(CellCompile(GetParam()), refusals);
}

// Suffixes come from the code size alone and GoogleTest needs them unique, so BothModels may hold
// only one target of each size.
INSTANTIATE_TEST_SUITE_P(Models, X86Copies, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

TEST(X86CopyChecks, FloatToIntegerIn16BitCodeNeedsNewerFirmware) {
  ExpectRefused(CellCompile(X86Target{}), {"a float into an integer on 1.27b", CopyCell(53, {kIntDst, kFloatSrc}),
                                           "  Float-to-Integer func requires firmware 1.28a or later", 0x127B});
}

}  // namespace
