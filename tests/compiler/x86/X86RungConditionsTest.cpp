// Rung conditions and the coils that keep state, run in the emulated RTU over
// scans: every compare code for integers (unsigned), longs and floats, the
// four masks with constant and register masks, edge triggers with their own
// data words, set and reset coils, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "ParameterBuilders.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;
using Lines = std::vector<std::string>;

// The position in this array is the result bit, so the order must match the results in
// ExpectedCompareBits. The code for <> is out of sequence, which is why the codes are listed and
// not counted up from 20.
constexpr std::uint8_t kCompareCodes[] = {20, 21, 22, 23, 24, 35};  // < <= = >= > <>

// Starts from an ordinary contact and replaces its code and both operands, so the remaining fields
// keep the contact's values. Elements with one operand get an empty PARAMETER as the second.
FUNCTYPE Condition(std::uint8_t code, const PARAMETER& first, const PARAMETER& second) {
  FUNCTYPE cell = Contact(1);
  cell.code = code;
  cell.param[0] = first;
  cell.param[1] = second;
  return cell;
}

// Coil on bit `bit` of local register 2.
FUNCTYPE ResultCoil(int bit) {
  // Register 2 collects the results of the rungs, so no test may use it as an input. Scan reads it
  // back as the word at byte offset 4.
  FUNCTYPE coil = Coil(0);
  coil.param[0] = Param(kParamRegisterBit, 2, static_cast<std::uint8_t>(bit));
  return coil;
}

// One rung per compare code, its coil on the code's bit of register 2.
std::vector<Page> CompareRungs(const PARAMETER& first, const PARAMETER& second) {
  Page page;
  // Every compare runs in the same scan on the same operands, so one word shows the six answers
  // together and a wrong branch shows up as a single differing bit.
  for (int i = 0; i < 6; ++i) page.push_back(RungRow({Condition(kCompareCodes[i], first, second)}, ResultCoil(i)));
  return {page};
}

// T decides how the operands are ordered: unsigned for integers and longs, signed for floats. With
// a less than b the result is 1 + 2 + 32 = 0x23, with equal values 2 + 4 + 8 = 0x0E, and with a
// greater 8 + 16 + 32 = 0x38.
template <typename T>
int ExpectedCompareBits(T a, T b) {
  const bool results[] = {a < b, a <= b, a == b, a >= b, a > b, a != b};
  int bits = 0;
  for (int i = 0; i < 6; ++i) bits |= results[i] ? 1 << i : 0;
  return bits;
}

// Keeps the lines that look like refusals, in their original order, so a caller can ask for the
// first one. Searching for "rror" finds both "Error" and "error".
Lines Errors(const Lines& lines) {
  Lines errors;
  for (const std::string& line : lines)
    if (line.find("rror") != std::string::npos || line.find("Cannot") != std::string::npos ||
        line.find("Change Detect") != std::string::npos) errors.push_back(line);
  return errors;
}

// Runs each test once per memory model. The folder belongs to the fixture, so every test gets its
// own.
class X86Conditions : public ::testing::TestWithParam<X86Target> {
 protected:
  // The result can be null when the program does not compile or load, so callers assert it before
  // they touch the machine.
  std::unique_ptr<X86Machine> Load(const std::vector<Page>& pages) {
    return CompileAndLoad(folder, pages, GetParam());
  }
  // Runs one scan and returns the low six bits of register 2, as many as the largest set of rungs
  // uses. A failed scan is reported but the word is still returned. The machine is not reset
  // between scans, so edge states and held bits carry over.
  int Scan(X86Machine& machine) {
    EXPECT_TRUE(machine.RunScan()) << machine.Fault() << ::testing::PrintToString(machine.Violations());
    return machine.Word(kLocal, 4) & 0x3F;
  }
  testsupport::TempFolder folder;
};

TEST_P(X86Conditions, IntegerComparesAreUnsigned) {
  auto machine = Load(CompareRungs(Param(kParamRegister, 1), Param(kParamRegister, 3)));
  ASSERT_TRUE(machine);
  // Offsets are in bytes, so register 1 is at 2 and register 3 at 6. The pair 0xFFFF and 1
  // separates the two readings: unsigned it gives 0x38, while a signed compare would see -1 below
  // 1 and give 0x23. The pairs around 0x8000 do the same at the sign boundary.
  const std::uint16_t pairs[][2] = {{0xFFFF, 1}, {1, 0xFFFF}, {5, 5}, {0, 0x8000}, {0x8000, 0x7FFF}, {0, 0}};
  for (const auto& pair : pairs) {
    machine->SetWord(kLocal, 2, pair[0]);
    machine->SetWord(kLocal, 6, pair[1]);
    EXPECT_EQ(Scan(*machine), ExpectedCompareBits(pair[0], pair[1])) << pair[0] << " vs " << pair[1];
  }
}

TEST_P(X86Conditions, IntegerCompareWithAConstant) {
  auto machine = Load(CompareRungs(Param(kParamRegister, 1), Param(kParamIntConst, 1)));
  ASSERT_TRUE(machine);
  for (std::uint16_t value : {0xFFFF, 1, 0}) {
    machine->SetWord(kLocal, 2, value);
    // The type is named because the constant 1 is an int and would not let the compiler deduce one
    // T for both arguments.
    EXPECT_EQ(Scan(*machine), ExpectedCompareBits<std::uint16_t>(value, 1)) << value;
  }
}

TEST_P(X86Conditions, LongComparesLookAtBothWords) {
  auto machine = Load(CompareRungs(Param(kParamLongRegister, 10), Param(kParamLongRegister, 12)));
  ASSERT_TRUE(machine);
  // The first two pairs and the last have low words that order the other way from the whole
  // values, so comparing low words alone fails: 0x00020001 is above 0x00010002 although 1 is below
  // 2. The fourth pair differs only in the low word, and 0xFFFFFFFF against 1 shows that longs are
  // unsigned.
  const std::uint32_t pairs[][2] = {{0x00010000, 0x0000FFFF}, {0x0000FFFF, 0x00010000}, {0x12345678, 0x12345678},
                                    {0x12345678, 0x12345679}, {0xFFFFFFFF, 1},           {0x00020001, 0x00010002}};
  for (const auto& pair : pairs) {
    machine->SetDword(kLocal, 20, pair[0]);
    machine->SetDword(kLocal, 24, pair[1]);
    EXPECT_EQ(Scan(*machine), ExpectedCompareBits(pair[0], pair[1])) << std::hex << pair[0] << " vs " << pair[1];
  }
}

TEST_P(X86Conditions, LongCompareWithAnIntegerConstantTakesItAsALong) {
  auto machine = Load(CompareRungs(Param(kParamLongRegister, 10), Param(kParamIntConst, 7)));
  ASSERT_TRUE(machine);
  // 0x00010007 has the low word 7, so a compare that ignored the high word would call it equal to
  // the constant. The expected answer is greater, 0x38.
  for (std::uint32_t value : {7u, 6u, 0x00010007u}) {
    machine->SetDword(kLocal, 20, value);
    EXPECT_EQ(Scan(*machine), ExpectedCompareBits<std::uint32_t>(value, 7)) << std::hex << value;
  }
}

TEST_P(X86Conditions, FloatComparesAreSigned) {
  auto machine = Load(CompareRungs(Param(kParamFloatRegister, 20), Param(kParamFloatRegister, 22)));
  ASSERT_TRUE(machine);
  // Two negative numbers are the telling pair: as raw bits -4.0 is above -3.0, so an integer
  // compare would reverse the answer. The pair 0 and 1e-6 fails if the values are cut to integers
  // or compared with a tolerance.
  const float pairs[][2] = {{-1.5f, 2.0f}, {2.0f, -1.5f}, {3.25f, 3.25f}, {-4.0f, -3.0f}, {0.0f, 1e-6f}};
  for (const auto& pair : pairs) {
    machine->SetFloat(kLocal, 40, pair[0]);
    machine->SetFloat(kLocal, 44, pair[1]);
    EXPECT_EQ(Scan(*machine), ExpectedCompareBits(pair[0], pair[1])) << pair[0] << " vs " << pair[1];
  }
}

TEST_P(X86Conditions, FloatCompareWithConstants) {
  PARAMETER half = Param(kParamFloatConst, 0);
  half.SetFloatConstant(0.5f);
  // The constant is compiled into the code, so each one needs its own program. The integer 3 must
  // be converted to 3.0 and not have its bits taken as a float.
  for (const PARAMETER& constant : {half, Param(kParamIntConst, 3)}) {
    auto machine = Load(CompareRungs(Param(kParamFloatRegister, 20), constant));
    ASSERT_TRUE(machine);
    const float limit = constant.kind == kParamIntConst ? 3.0f : 0.5f;
    // The values include both limits, so each program meets a smaller, an equal and a larger
    // operand. -3.0 also shows that the sign is not ignored against 3.
    for (float value : {0.25f, 0.5f, 3.0f, 7.0f, -3.0f}) {
      machine->SetFloat(kLocal, 40, value);
      EXPECT_EQ(Scan(*machine), ExpectedCompareBits(value, limit)) << value << " vs " << limit;
    }
  }
}

// Rungs of OR, AND, NOR, NAND masks of register 1 against `mask`.
std::vector<Page> MaskRungs(const PARAMETER& mask) {
  // The codes run from 25 to 28, so rung i gets code 25 + i and bit i. ExpectedMaskBits returns
  // its bits in this order.
  Page page;
  for (int i = 0; i < 4; ++i)
    page.push_back(RungRow({Condition(static_cast<std::uint8_t>(25 + i), Param(kParamRegister, 1), mask)}, ResultCoil(i)));
  return {page};
}

// NOR and NAND are the opposites of OR and AND, so exactly two of the four bits are set for any
// input. A partly matching value such as 0x0113 with mask 0x00F0 gives 1 + 8 = 9. With a mask of 0
// no bit can match, yet the mask is fully covered, giving 2 + 4 = 6.
int ExpectedMaskBits(std::uint16_t value, std::uint16_t mask) {
  const bool any = (value & mask) != 0;
  const bool all = (value & mask) == mask;
  return (any ? 1 : 0) | (all ? 2 : 0) | (!any ? 4 : 0) | (!all ? 8 : 0);
}

TEST_P(X86Conditions, MasksWithAConstant) {
  auto machine = Load(MaskRungs(Param(kParamIntConst, 0x00F0)));
  ASSERT_TRUE(machine);
  // Pins the helper to a result worked out by hand, so a mistake in it cannot agree with the same
  // mistake in the generated code.
  EXPECT_EQ(ExpectedMaskBits(0x01F3, 0x00F0), 0b0011) << "AND true, NAND false";
  for (std::uint16_t value : {0x01F3, 0x0103, 0x0113, 0xFF0F, 0xFFFF}) {
    machine->SetWord(kLocal, 2, value);
    EXPECT_EQ(Scan(*machine), ExpectedMaskBits(value, 0x00F0)) << std::hex << value;
  }
}

TEST_P(X86Conditions, MasksWithARegisterUseItsValueAtRunTime) {
  auto machine = Load(MaskRungs(Param(kParamRegister, 10)));
  ASSERT_TRUE(machine);
  // The mask is in register 10, at byte offset 20, and changes between scans, so a mask fixed at
  // compile time would fail. A mask of 0 and a value of 0 cover the two ends, and 0x8000 covers
  // the top bit.
  const std::uint16_t pairs[][2] = {{0x01F3, 0x00F0}, {0x0103, 0x00F0}, {0x8001, 0x8000}, {0x1234, 0}, {0, 0xFFFF}};
  for (const auto& pair : pairs) {
    machine->SetWord(kLocal, 2, pair[0]);
    machine->SetWord(kLocal, 20, pair[1]);
    EXPECT_EQ(Scan(*machine), ExpectedMaskBits(pair[0], pair[1])) << std::hex << pair[0] << " mask " << pair[1];
  }
}

TEST_P(X86Conditions, EdgesFireOnceEachWithTheirOwnWord) {
  // The first and third rungs watch the same bit on purpose. If they shared a stored state, the
  // first would update it and the third would no longer see the change, giving 0b001 instead of
  // 0b101.
  const PARAMETER bit0 = Param(kParamRegisterBit, 1, 0);
  const PARAMETER bit3 = Param(kParamRegisterBit, 1, 3);
  auto machine = Load({{RungRow({Condition(29, bit0, PARAMETER{})}, ResultCoil(0)),
                        RungRow({Condition(30, bit3, PARAMETER{})}, ResultCoil(1)),
                        RungRow({Condition(29, bit0, PARAMETER{})}, ResultCoil(2))}});
  ASSERT_TRUE(machine);
  // register 1 per scan -> rising of bit 0 (twice: two elements), falling of bit 3
  const std::pair<std::uint16_t, int> scans[] = {{0x0000, 0b000}, {0x0001, 0b101}, {0x0001, 0b000}, {0x0009, 0b000},
                                                 {0x0008, 0b000}, {0x0000, 0b010}, {0x0001, 0b101}, {0xFFFE, 0b000},
                                                 {0x0000, 0b010}};
  // The scans depend on one another, since each compares with the state the previous one left. In
  // the step to 0xFFFE bit 0 falls while bit 3 rises, the wrong direction for both elements, so
  // nothing fires.
  for (std::size_t scan = 0; scan < std::size(scans); ++scan) {
    machine->SetWord(kLocal, 2, scans[scan].first);
    EXPECT_EQ(Scan(*machine), scans[scan].second) << "scan " << scan;
  }
}

TEST_P(X86Conditions, EachEdgeOwnsTwoZeroBytesOfData) {
  const PARAMETER bit = Param(kParamRegisterBit, 1, 0);
  const X86Program one = CompileLadder(folder, {{RungRow({Condition(29, bit, PARAMETER{})}, ResultCoil(0))}}, GetParam());
  const X86Program two = CompileLadder(folder,
                                       {{RungRow({Condition(29, bit, PARAMETER{})}, ResultCoil(0)),
                                         RungRow({Condition(30, bit, PARAMETER{})}, ResultCoil(1))}},
                                       GetParam());
  ASSERT_TRUE(one.Compiled() && two.Compiled());
  // Data runs from dataStart to the end of the file, so the difference between the two programs is
  // what the second edge adds: its own two bytes, even though both watch the same bit.
  const std::size_t oneData = one.file.bytes.size() - one.file.dataStart;
  const std::size_t twoData = two.file.bytes.size() - two.file.dataStart;
  EXPECT_EQ(twoData, oneData + 2);
  // Zero means the bit was off before the first scan. A bit that is already on at the start
  // therefore counts as a rising edge.
  for (std::size_t i = two.file.dataStart; i < two.file.bytes.size(); ++i) EXPECT_EQ(two.file.bytes[i], 0) << i;
}

TEST_P(X86Conditions, SetAndResetCoilsHoldTheBitBetweenScans) {
  // Both coils drive the same bit of register 2. Unlike an ordinary coil, which would write 0 when
  // its rung is false, these must leave the bit alone then.
  FUNCTYPE set = ResultCoil(0);
  set.code = 51;
  FUNCTYPE reset = ResultCoil(0);
  reset.code = 52;
  auto machine = Load({{RungRow({Condition(18, Param(kParamRegisterBit, 1, 0), PARAMETER{})}, set),
                        RungRow({Condition(18, Param(kParamRegisterBit, 1, 1), PARAMETER{})}, reset)}});
  ASSERT_TRUE(machine);
  // inputs: bit 0 sets, bit 1 resets (the later rung wins when both hold)
  const std::pair<std::uint16_t, int> scans[] = {{0, 0}, {1, 1}, {0, 1}, {0, 1}, {2, 0}, {0, 0}, {3, 0}, {1, 1}};
  for (std::size_t scan = 0; scan < std::size(scans); ++scan) {
    machine->SetWord(kLocal, 2, scans[scan].first);
    EXPECT_EQ(Scan(*machine), scans[scan].second) << "scan " << scan;
  }
}

TEST_P(X86Conditions, ChangeDetectionOfAWordAndOfABit) {
  // Both elements watch register 1, but the second compares only bit 4. Each needs its own stored
  // value, or the first would hide the change from the second.
  auto machine = Load({{RungRow({Condition(156, Param(kParamRegister, 1), PARAMETER{})}, ResultCoil(0)),
                        RungRow({Condition(156, Param(kParamRegisterBit, 1, 4), PARAMETER{})}, ResultCoil(1))}});
  ASSERT_TRUE(machine);
  // word: any bit changed; bit 4: only that bit. The first scan compares with 0.
  const std::pair<std::uint16_t, int> scans[] = {{0x0003, 0b01}, {0x0003, 0b00}, {0x0013, 0b11}, {0x8013, 0b01},
                                                 {0x8013, 0b00}, {0x0003, 0b11}, {0x0003, 0b00}};
  for (std::size_t scan = 0; scan < std::size(scans); ++scan) {
    machine->SetWord(kLocal, 2, scans[scan].first);
    EXPECT_EQ(Scan(*machine), scans[scan].second) << "scan " << scan;
  }
}

TEST_P(X86Conditions, ChangeDetectionIsRefusedInAFunctionBlock) {
  // The first page is an ordinary main page and the second opens with a block start, so the change
  // element belongs to the block. The same element compiles in the main program, which leaves its
  // place as the cause of the refusal.
  const X86Program program =
      CompileLadder(folder,
                    {{RungRow({}, ResultCoil(3))},
                     {Row{FunctionBlockStart("BLOCK")},
                      RungRow({Condition(156, Param(kParamRegister, 1), PARAMETER{})}, ResultCoil(0))}},
                    GetParam());
  EXPECT_FALSE(program.Compiled());
  const Lines errors = Errors(program.lines);
  ASSERT_FALSE(errors.empty()) << ::testing::PrintToString(program.lines);
  // The first collected line must be the specific one, so a general error may follow it but not
  // come before it.
  EXPECT_EQ(errors.front(), "  Change Detect not allowed in a Function Block") << ::testing::PrintToString(program.lines);
}

TEST_P(X86Conditions, RefusedOperands) {
  PARAMETER floatConstant = Param(kParamFloatConst, 0);
  floatConstant.SetFloatConstant(1.5f);
  // The types must agree, with one exception tested above: an integer constant may stand beside a
  // long or a float. An integer register against a float constant or a long register is refused.
  // The mask is checked on both sides, once with a float as the mask and once as the masked value.
  const RefusedCase refusals[] = {
      {"integer vs float", Condition(22, Param(kParamRegister, 1), floatConstant),
       "  Cannot compare parameters of different types"},
      {"integer vs long", Condition(20, Param(kParamRegister, 1), Param(kParamLongRegister, 4)),
       "  Cannot compare parameters of different types"},
      {"bit compared", Condition(24, Param(kParamRegisterBit, 1, 3), Param(kParamIntConst, 1)),
       "  Compare: parameter type checking error"},
      {"float mask", Condition(26, Param(kParamRegister, 1), Param(kParamFloatRegister, 4)),
       "  Logic Mask: parameter type checking error"},
      {"edge of a register", Condition(29, Param(kParamRegister, 1), PARAMETER{}),
       "  Edge Trigger: parameter type checking error"},
      {"change of a float", Condition(156, Param(kParamFloatRegister, 4), PARAMETER{}),
       "  Change Detect: can only use bit or integer parameter types"},
      {"mask of a float", Condition(25, Param(kParamFloatRegister, 4), Param(kParamIntConst, 1)),
       "  Logic Mask: parameter type checking error"},
  };
  ExpectEachRefused(CellCompile(GetParam()), refusals);
}

// The suffix names the memory model in the test's name. It must differ for each target, since
// GoogleTest does not accept duplicate names.
INSTANTIATE_TEST_SUITE_P(Models, X86Conditions, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

TEST(X86ConditionBytes, LongCompareIn16BitCodeComparesHighWordsFirst) {
  testsupport::TempFolder folder;
  const X86Program program = CompileLadder(
      folder, {{RungRow({Condition(24, Param(kParamLongRegister, 10), Param(kParamLongRegister, 12))}, ResultCoil(0))}},
      X86Target{});
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  // The high word of the first long is popped and compared with DX. The next POP fetches the low
  // word without changing the flags, so JNE can still use them to skip the low compare. JA then
  // reads whichever compare ran last and jumps over the three-byte JMP when the condition holds.
  // JA, not JG, makes it unsigned.
  const std::vector<std::uint8_t> tail = {0x89, 0xC1, 0x58, 0x39, 0xD0, 0x58, 0x75, 0x02, 0x39, 0xC8, 0x77, 0x03, 0xE9};
  const auto& b = program.file.bytes;
  // The pattern stops at the jump's opcode because its distance depends on the code that follows.
  EXPECT_NE(std::search(b.begin(), b.end(), tail.begin(), tail.end()), b.end());
}

TEST(X86ConditionBytes, AndMaskWithAConstantIn32BitCode) {
  testsupport::TempFolder folder;
  const X86Program program = CompileLadder(
      folder, {{RungRow({Condition(26, Param(kParamRegister, 1), Param(kParamIntConst, 0x00F0))}, ResultCoil(0))}},
      X86Target{true});
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  // AND keeps the masked bits and CMP checks that they are all there, so JE means the condition
  // holds and skips the five-byte JMP. Testing only for nonzero would make this the OR mask. The
  // 66 prefixes keep both operations, and so their constants, at 16 bits.
  const std::vector<std::uint8_t> tail = {0x66, 0x25, 0xF0, 0x00, 0x66, 0x3D, 0xF0, 0x00, 0x74, 0x05, 0xE9};
  const auto& b = program.file.bytes;
  EXPECT_NE(std::search(b.begin(), b.end(), tail.begin(), tail.end()), b.end());
}

}  // namespace
