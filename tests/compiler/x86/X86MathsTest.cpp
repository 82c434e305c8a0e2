// The maths functions run in the emulated RTU, in both models: integer,
// long and float arithmetic against a reference (divisions by 0 and -1
// included: nothing faults), the form chosen by the operand types,
// increment and decrement, multiply/divide with its overflow mark, the
// square root's two forms, the double-precision services, and the refusals
// with their firmware gating.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "RefusedCell.h"
#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;

constexpr std::uint8_t kAdd = 56, kSub = 57, kMul = 58, kDiv = 59, kMod = 155, kMulDiv = 61;
constexpr std::uint8_t kInc = 54, kDec = 55, kSqrt = 60, kExp = 144, kLog = 145, kSin = 146, kCos = 147, kTan = 148;
// The order is shared with the expected arrays of the two arithmetic tests below: sum, difference,
// product, quotient, remainder. Operation i writes result i, so a change of order here has to be
// made in both arrays too.
constexpr std::uint8_t kArithmetic[] = {kAdd, kSub, kMul, kDiv, kMod};

PARAMETER Reg(int n) { return Param(kParamRegister, n); }
PARAMETER FloatReg(int n) { return Param(kParamFloatRegister, n); }
PARAMETER LongReg(int n) { return Param(kParamLongRegister, n); }

class X86Maths : public ::testing::TestWithParam<X86Target> {
 protected:
  // Compiles the pages for the model under test and loads the result. The parameter is copied
  // first because the firmware is overwritten; the RTU type and code size stay those of the
  // instance.
  std::unique_ptr<X86Machine> Load(const std::vector<Page>& pages, int firmware = kLatestFirmware) {
    X86Target target = GetParam();
    target.firmware = firmware;
    return CompileAndLoad(folder, pages, target);
  }
  // Uses EXPECT, not ASSERT, so the checks after a failed scan still run. The fault text and the
  // list of violations are printed together, since either may explain the failure.
  void Scan(X86Machine& machine) {
    EXPECT_TRUE(machine.RunScan()) << machine.Fault() << ::testing::PrintToString(machine.Violations());
  }
  bool Bits32() const { return GetParam().bits32; }
  testsupport::TempFolder folder;
};

// One rung per operation: results in R30.. (integer) from R1 op R2.
std::vector<Page> ArithmeticRungs(const PARAMETER& a, const PARAMETER& b, int firstResult, bool wide) {
  Page page;
  for (int i = 0; i < 5; ++i) {
    // A long fills two 16-bit registers, so wide results step by 2. From base 30 the integer
    // results land in R30 to R34 (bytes 60 to 68) and the long ones in 30, 32, 34, 36, 38 (bytes
    // 60 to 76), without overlapping.
    const int result = firstResult + i * (wide ? 2 : 1);
    PARAMETER dest = wide ? LongReg(result) : Reg(result);
    // The empty condition list makes the rung unconditional, so all five operations run in the
    // same scan on the same operands. The destination comes first, then operand 1 and operand 2;
    // for subtraction, division and modulus that order matters.
    page.push_back(RungRow({}, CellOf(kArithmetic[i], {dest, a, b})));
  }
  return {page};
}

// One program is loaded and scanned again for each pair, only the two operands being rewritten.
// Register n lies at byte 2n of the local area: R1 at 2, R2 at 4, and the results from R30 at 60.
TEST_P(X86Maths, IntegerArithmeticNeverFaults) {
  auto machine = Load(ArithmeticRungs(Reg(1), Reg(2), 30, false));
  ASSERT_TRUE(machine);
  // The pairs cover each sign combination, a zero divisor, a divisor of -1, and results that leave
  // 16 bits: 300 x 300 is 90000 and keeps only its low word, 24464, while -32768 / -1 has no
  // signed 16-bit quotient.
  const std::int16_t pairs[][2] = {{100, 7},  {-100, 7},     {100, -7}, {-32768, -1}, {5, 0},
                                   {-7, 3},   {32767, 2},    {-32768, 1}, {300, 300}, {0, -1}};
  for (const auto& pair : pairs) {
    const int a = pair[0];
    const int b = pair[1];
    machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(a));
    machine->SetWord(kLocal, 4, static_cast<std::uint16_t>(b));
    Scan(*machine);
    int quotient = 0;
    int remainder = 0;
    if (Bits32()) {
      // 32-bit: a zero divisor is taken as 1 and a quotient beyond 16 bits
      // is marked 0x8000; the modulus takes the long form, whose widening
      // of an integer is a zero extension.
      quotient = b == 0 ? a : (a / b > 32767 ? -32768 : a / b);
      // The zero extension changes the remainder of negative operands: -7 becomes 65529, and 65529
      // % 3 is 0, where the 16-bit code gives -1. A divisor of -1 becomes 65535, so -32768 % -1 is
      // 32768 here and not 0.
      const int ua = a & 0xFFFF;
      const int ub = b & 0xFFFF;
      remainder = ub == 0 ? 0 : ua % ub;
    } else {
      // In 16-bit code a zero divisor gives 0 for both quotient and remainder, unlike the 32-bit
      // quotient, which then equals the dividend. For -32768 / -1 the negation is 32768, stored as
      // 0x8000, so both models agree on that pair.
      quotient = b == 0 ? 0 : b == -1 ? -a : a / b;
      remainder = b == 0 || b == -1 ? 0 : a % b;
    }
    // The reference is computed in int and then cut to 16 bits, which is the wrap-around expected
    // of the registers. Comparing unsigned words keeps sign extension out of the comparison.
    const std::uint16_t expected[] = {static_cast<std::uint16_t>(a + b), static_cast<std::uint16_t>(a - b),
                                      static_cast<std::uint16_t>(a * b), static_cast<std::uint16_t>(quotient),
                                      static_cast<std::uint16_t>(remainder)};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(machine->Word(kLocal, 60 + 2 * i), expected[i]) << "op " << int(kArithmetic[i]) << ": " << a << ", " << b;
  }
}

// Here both models share one reference: nothing has to be widened, so the zero extension of the
// integer test plays no part, and a zero divisor gives 0 for quotient and remainder in both.
TEST_P(X86Maths, LongArithmeticNeverFaults) {
  auto machine = Load(ArithmeticRungs(LongReg(10), LongReg(12), 30, true));
  ASSERT_TRUE(machine);
  const std::int32_t pairs[][2] = {{100000, 3}, {-100000, 7}, {INT_MAX, 1}, {INT_MIN, -1}, {5, 0}, {123456789, -1000}};
  for (const auto& pair : pairs) {
    // The reference works in 64 bits because the 32-bit one would itself overflow: INT_MIN / -1 is
    // 2147483648, which the later cast turns into 0x80000000, and 123456789 x -1000 also needs
    // more than 32 bits before it is cut.
    const std::int64_t a = pair[0];
    const std::int64_t b = pair[1];
    // Long register 10 starts at byte 20 and takes four bytes, so the second operand, long
    // register 12, follows directly at byte 24.
    machine->SetDword(kLocal, 20, static_cast<std::uint32_t>(a));
    machine->SetDword(kLocal, 24, static_cast<std::uint32_t>(b));
    Scan(*machine);
    const std::int64_t quotient = b == 0 ? 0 : b == -1 ? -a : a / b;
    const std::int64_t remainder = b == 0 || b == -1 ? 0 : a % b;
    const std::uint32_t expected[] = {static_cast<std::uint32_t>(a + b), static_cast<std::uint32_t>(a - b),
                                      static_cast<std::uint32_t>(a * b), static_cast<std::uint32_t>(quotient),
                                      static_cast<std::uint32_t>(remainder)};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(machine->Dword(kLocal, 60 + 4 * i), expected[i]) << "op " << int(kArithmetic[i]) << ": " << a << ", " << b;
  }
}

// All six rungs run in one scan on R1 = -3, F20 = 7.5 and F22 = 2.0. Each result is chosen so that
// another form, or swapped operands, would give another number: 7.5 / 2 is 3.75, but 2 / 7.5 is
// about 0.27.
TEST_P(X86Maths, TheOperandTypesChooseTheForm) {
  auto machine = Load({{
      RungRow({}, CellOf(kAdd, {LongReg(30), Reg(1), LongConst(100000)})),   // long form
      RungRow({}, CellOf(kAdd, {Reg(40), Reg(1), LongConst(100)})),          // integer form
      RungRow({}, CellOf(kAdd, {Reg(41), Reg(1), FloatConst(2.5f)})),        // float form
      RungRow({}, CellOf(kSub, {FloatReg(50), FloatReg(20), FloatReg(22)})),
      RungRow({}, CellOf(kDiv, {FloatReg(52), FloatReg(20), FloatReg(22)})),
      RungRow({}, CellOf(kMul, {FloatReg(54), FloatReg(20), Reg(1)})),
  }});
  ASSERT_TRUE(machine);
  machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(-3));
  machine->SetFloat(kLocal, 40, 7.5f);
  machine->SetFloat(kLocal, 44, 2.0f);
  Scan(*machine);
  // The long sum is 65533 + 100000 = 165533 in 32-bit code and 99997 in 16-bit code. The float
  // forms below keep the sign in both models: 7.5 x -3 is -22.5.
  const std::int32_t widened = Bits32() ? 0xFFFD : -3;  // 32-bit code widens an integer with zeros
  EXPECT_EQ(static_cast<std::int32_t>(machine->Dword(kLocal, 60)), widened + 100000);
  EXPECT_EQ(machine->Word(kLocal, 80), 97);
  // The exact sum is -0.5. Truncation toward zero stores 0, while rounding down would store -1.
  EXPECT_EQ(static_cast<std::int16_t>(machine->Word(kLocal, 82)), 0) << "-3 + 2.5 truncated";
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 100), 5.5f) << "operand 1 minus operand 2";
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 104), 3.75f) << "operand 1 divided by operand 2";
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 108), -22.5f);
}

// Each cell has a single parameter, which is both source and destination. Besides registers, the
// increment is tried on an analogue output, where a write must also raise the channel's change
// flag.
TEST_P(X86Maths, IncrementAndDecrementCarryThroughLongs) {
  auto machine = Load({{RungRow({}, CellOf(kInc, {Reg(1)})), RungRow({}, CellOf(kDec, {Reg(2)})),
                        RungRow({}, CellOf(kInc, {LongReg(10)})), RungRow({}, CellOf(kDec, {LongReg(12)})),
                        RungRow({}, CellOf(kInc, {Param(kParamAnalogOut, 0, 3)}))}});
  ASSERT_TRUE(machine);
  machine->SetWord(kLocal, 2, 0xFFFF);
  machine->SetWord(kLocal, 4, 0);
  // Both longs sit on the edge between their words. An increment without a carry would leave 0 in
  // place of 0x00010000, and a decrement without a borrow would leave 0x0001FFFF in place of
  // 0x0000FFFF.
  machine->SetDword(kLocal, 20, 0x0000FFFF);
  machine->SetDword(kLocal, 24, 0x00010000);
  Scan(*machine);
  EXPECT_EQ(machine->Word(kLocal, 2), 0);
  EXPECT_EQ(machine->Word(kLocal, 4), 0xFFFF);
  EXPECT_EQ(machine->Dword(kLocal, 20), 0x00010000u);
  EXPECT_EQ(machine->Dword(kLocal, 24), 0x0000FFFFu);
  // Module 0's output words start at byte 4 of the module area, so channel 3 is at byte 10. Its
  // change flag is bit 3 of the word at byte 2; the equality also proves that no other channel's
  // flag was set.
  EXPECT_EQ(machine->Word(kModules, 4 + 2 * 3), 1);
  EXPECT_EQ(machine->Word(kModules, 2), 1 << 3) << "the output's change flag";
}

// The product has to be held in 32 bits before the division: 300 x 200 is 60000, already beyond a
// signed word, yet 60000 / 3 = 20000 must come out exactly. Only a final quotient outside 16 bits
// is marked.
TEST_P(X86Maths, MultiplyDivideMarksOverflowWith0x8000) {
  struct Case {
    std::int16_t a, b, c;
    bool constantDivisor;
    std::int16_t expected16, expected32;
  };
  // With a zero divisor, 16-bit code gives 0 for a register and the mark for a constant, while
  // 32-bit code divides by 1 and gives 12. The mark equals the genuine result -32768, as in the
  // all -32768 row, so a reader of the register can't tell them apart. 32767 is the largest result
  // left unmarked, and -35 / -2 truncates to 17.
  const Case cases[] = {
      {300, 200, 3, false, 20000, 20000},     {-300, 200, 3, false, -20000, -20000},
      {300, 200, 3, true, 20000, 20000},      {-300, 200, 3, true, -20000, -20000},
      {30000, 30000, 1, false, -32768, -32768}, {300, 300, 1, true, -32768, -32768},
      {-32768, 2, 1, false, -32768, -32768},  {-32768, -32768, -32768, false, -32768, -32768},
      {3, 4, 0, false, 0, 12},                {3, 4, 0, true, -32768, 12},
      {-7, 5, -2, false, 17, 17},             {32767, 32767, 32767, true, 32767, 32767},
  };
  for (const Case& c : cases) {
    const PARAMETER divisor = c.constantDivisor ? Param(kParamIntConst, c.c) : Reg(3);
    // The program is compiled again for each case because a constant divisor is part of the cell.
    // With a register divisor the same value is read from R3, which is set below in either case.
    auto machine = Load({{RungRow({}, CellOf(kMulDiv, {Reg(30), Reg(1), Reg(2), divisor}))}});
    ASSERT_TRUE(machine);
    machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(c.a));
    machine->SetWord(kLocal, 4, static_cast<std::uint16_t>(c.b));
    machine->SetWord(kLocal, 6, static_cast<std::uint16_t>(c.c));
    Scan(*machine);
    EXPECT_EQ(static_cast<std::int16_t>(machine->Word(kLocal, 60)), Bits32() ? c.expected32 : c.expected16)
        << c.a << " x " << c.b << " / " << c.c << (c.constantDivisor ? " (constant)" : "");
  }
}

// The sources mix float registers, an integer register and constants. Integer constants are
// accepted by the exponential, although the refusals below show that a long register is not.
TEST_P(X86Maths, SquareRootExponentAndLogarithm) {
  auto machine = Load({{RungRow({}, CellOf(kSqrt, {FloatReg(30), FloatReg(20)})),
                        RungRow({}, CellOf(kSqrt, {FloatReg(32), Reg(1)})),
                        RungRow({}, CellOf(kExp, {FloatReg(34), Param(kParamIntConst, 2), Param(kParamIntConst, 10)})),
                        RungRow({}, CellOf(kExp, {FloatReg(36), FloatReg(20), FloatConst(0.5f)})),
                        RungRow({}, CellOf(kLog, {FloatReg(38), FloatConst(1000.0f)}))}});
  ASSERT_TRUE(machine);
  machine->SetFloat(kLocal, 40, 2.0f);
  machine->SetWord(kLocal, 2, 16);
  Scan(*machine);
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 60), std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 64), 4.0f) << "an integer source";
  // 2 to the power of 10 is 1024, while swapped operands would give 100, so the value fixes the
  // order in which the operands are passed.
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 68), 1024.0f) << "operand 1 to the power of operand 2 in the mock";
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 72), std::sqrt(2.0f));
  // The logarithm is to base 10: 1000 gives 3, where the natural logarithm would give about 6.9.
  EXPECT_NEAR(machine->Float(kLocal, 76), 3.0f, 1e-6);
}

TEST_P(X86Maths, Refusals) {
  // Each case holds a name, the cell, the expected line and, where the refusal depends on it, the
  // firmware to compile for. Firmware is written in hexadecimal, so 1.30b is 0x130B, just below
  // the 1.30c that the logarithm asks for.
  const RefusedCase refusals[] = {
      {"long multiply on 1.29a", CellOf(kMul, {LongReg(30), LongReg(10), Reg(1)}),
       "  Long Multiply func requires firmware 1.30f or later", 0x129A},
      {"modulus with a float", CellOf(kMod, {Reg(30), Reg(1), FloatReg(20)}),
       "  Error: Float Type not allowed in Modulus Function"},
      {"add with a bit", CellOf(kAdd, {Reg(30), Reg(1), Param(kParamRegisterBit, 2, 1)}),
       "  Error: Bit Type not allowed in Maths Functions"},
      {"add into an input", CellOf(kAdd, {Param(kParamDigitalInWord, 0), Reg(1), Reg(2)}),
       "  Error: Output is not writable"},
      {"increment of a float", CellOf(kInc, {FloatReg(20)}), "  Maths Func: parameter type checking error"},
      {"multiply/divide with a long", CellOf(kMulDiv, {Reg(30), LongReg(10), Reg(1), Reg(2)}),
       "  Maths Func: parameter type checking error"},
      {"square root of a bit", CellOf(kSqrt, {FloatReg(30), Param(kParamRegisterBit, 2, 1)}),
       "  Maths Func: parameter type checking error"},
      {"exponential on 1.28a", CellOf(kExp, {FloatReg(30), FloatReg(20), FloatReg(22)}),
       "  Exponential function requires firmware 1.29a or later", 0x128A},
      {"exponential of a long", CellOf(kExp, {FloatReg(30), LongReg(10), FloatReg(22)}),
       "  Exponent Func requires float parameters"},
      {"logarithm on 1.30b", CellOf(kLog, {FloatReg(30), FloatReg(20)}),
       "  Logarithm function requires firmware 1.30c or later", 0x130B},
      {"logarithm of an integer", CellOf(kLog, {FloatReg(30), Reg(1)}), "  Logarithm Func requires float parameters"},
  };
  ExpectEachRefused(CellCompile(GetParam()), refusals);
}

TEST_P(X86Maths, LongMultiplyOnNewFirmwareRaisesTheMinimum) {
  const X86Program program =
      CompileLadder(folder, {{RungRow({}, CellOf(kMul, {LongReg(30), LongReg(10), Reg(1)}))}}, GetParam());
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  // This is the accepted side of the long multiply refusal above: the program must record 1.30f or
  // later as its minimum. The check is a lower bound, so a higher requirement from elsewhere in
  // the program would still pass.
  EXPECT_GE(program.file.minFirmware, 0x130F);
}

INSTANTIATE_TEST_SUITE_P(Models, X86Maths, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

// ---- 16-bit only ----

TEST(X86Maths16, TrigonometricFunctions) {
  testsupport::TempFolder folder;
  const X86Program program = CompileLadder(
      folder,
      {{RungRow({}, CellOf(kSin, {FloatReg(30), FloatReg(20)})), RungRow({}, CellOf(kCos, {FloatReg(32), FloatReg(20)})),
        RungRow({}, CellOf(kTan, {FloatReg(34), FloatReg(20)}))}},
      X86Target{});
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  EXPECT_EQ(program.file.minFirmware, 0x129A);
  // One feature is recorded with the minimum, and it is that of the first rung: the cosine and
  // tangent after it do not replace the sine.
  EXPECT_EQ(program.file.minFeature, "Sine func");
  // The machine is built from the same default target as the compilation, so the code size
  // matches. The data start from the compiled file has to be passed along with the bytes.
  auto machine = LoadMachine(X86Target{}, program.file.bytes, program.file.dataStart);
  machine->SetFloat(kLocal, 40, 0.5f);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 60), std::sin(0.5f));
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 64), std::cos(0.5f));
  EXPECT_FLOAT_EQ(machine->Float(kLocal, 68), std::tan(0.5f));
}

TEST(X86Maths16, TrigonometricRefusals) {
  // The three functions share one line for a wrong operand type, whereas the firmware refusals
  // name the function.
  const std::string floats = "  Trigonometry Funcs require float parameters";
  const RefusedCase refusals[] = {
      {"sine on 1.28a", CellOf(kSin, {FloatReg(30), FloatReg(20)}), "  Sine function requires firmware 1.29a or later",
       0x128A},
      {"tangent on 1.28a", CellOf(kTan, {FloatReg(30), FloatReg(20)}),
       "  Tangent function requires firmware 1.29a or later", 0x128A},
      {"sine of an integer", CellOf(kSin, {FloatReg(30), Reg(1)}), floats},
      {"cosine of an integer", CellOf(kCos, {FloatReg(30), Reg(1)}), floats},
      {"tangent of an integer", CellOf(kTan, {FloatReg(30), Reg(1)}), floats},
  };
  ExpectEachRefused(CellCompile(X86Target{}), refusals);
}

TEST(X86Maths16, TheOldSquareRootPassesADescriptorOfRegisterIds) {
  testsupport::TempFolder folder;
  X86Target old;
  // Firmware 1.27b is old enough to get the earlier form of the square root, which hands the
  // firmware a descriptor and not a value. The program then carries an upper firmware limit,
  // checked below.
  old.firmware = 0x127B;
  // Analogue input module 1 channel 2 -> local register 9.
  const FUNCTYPE root = CellOf(kSqrt, {Reg(9), Param(kParamAnalogIn, 1, 2)});
  const X86Program program = CompileLadder(folder, {{RungRow({}, root)}}, old);
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  EXPECT_EQ(program.file.maxFirmware, 0x127B);
  EXPECT_EQ(program.file.maxFeature, "SquareRoot func");
  auto machine = LoadMachine(old, program.file.bytes, program.file.dataStart);
  std::vector<std::uint8_t> descriptor;
  // The handler takes the place of service 0x30 and only records what it is given. The arguments
  // are a real-mode far pointer, offset first, so the linear address is segment x 16 + offset.
  machine->SetService(0x30, [&](ServiceCall& call) {
    const std::uint32_t at = call.Arg(1) * 16 + call.Arg(0);
    // The bytes are appended, so a second call of the service in the scan would leave eight bytes
    // and fail the comparison below.
    for (std::uint32_t i = 0; i < 4; ++i) descriptor.push_back(call.machine.Byte(at + i));
  });
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  // Two IDs, source then destination, each with its high byte first: 0x0012 is analogue input
  // module 1 channel 2, and 0x1009 is local register 9.
  EXPECT_EQ(descriptor, (std::vector<std::uint8_t>{0x00, 0x12, 0x10, 0x09}));

  // RTU type 9 takes the new form on any firmware (a float destination:
  // storing into an integer would need the float-to-integer service of 1.28a).
  X86Target type9 = old;
  type9.type = 9;
  const X86Program newForm =
      CompileLadder(folder, {{RungRow({}, CellOf(kSqrt, {FloatReg(9), Param(kParamAnalogIn, 1, 2)}))}}, type9);
  ASSERT_TRUE(newForm.Compiled()) << ::testing::PrintToString(newForm.lines);
  // The new form needs 1.28a, and this is recorded even though the target's firmware is still
  // 1.27b: the RTU type alone selected the form. 0xFFFF below means that no upper limit was set.
  EXPECT_EQ(newForm.file.minFirmware, 0x128A);
  EXPECT_EQ(newForm.file.maxFirmware, 0xFFFF);

  // A long source has no old form: refused without a line of its own.
  ExpectRefused(CellCompile(old), {"a long source", CellOf(kSqrt, {Reg(9), LongReg(10)}), ""});
}

}  // namespace
