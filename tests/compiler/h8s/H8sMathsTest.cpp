// Hitachi maths outputs: their exact code, their results run in the test
// machine in integer, long and float form, the refusals through a whole
// compile, and what a zero divisor does.
#include <gtest/gtest.h>

#include <cmath>

#include "H8sOperands.h"
#include "RefusedCell.h"

namespace h8stest {
namespace {

using compilertest::RungRow;

// Function codes of the cells under test. BodyOf calls a generator directly, while RunAndCheck
// compiles a whole ladder, where the code has to lead to the right generator. A wrong number here
// would therefore show in the machine results even when the byte sequences match.
constexpr std::uint8_t kInc = 54, kDec = 55, kAdd = 56, kSub = 57, kMul = 58, kDiv = 59, kSqrt = 60, kMulDiv = 61,
                       kExp = 144, kLog = 145, kSin = 146, kCos = 147, kTan = 148, kMod = 155, kBcdToBin = 176,
                       kBinToBcd = 177;

// Operands: words at registers 1-4, longs and floats at 10, 12, 14.
const PARAMETER kW1 = RegisterWord(1), kW2 = RegisterWord(2), kW3 = RegisterWord(3), kW4 = RegisterWord(4);
// A long or a float fills two consecutive 16-bit registers, hence the step of two. kL1 and kF1
// name the same storage at registers 10 and 11, so a case may use one of them but not both as
// separate operands.
const PARAMETER kL1 = LongRegister(10), kL2 = LongRegister(12), kL3 = LongRegister(14);
const PARAMETER kF1 = FloatRegister(10), kF2 = FloatRegister(12), kF3 = FloatRegister(14);

// ---- the code of each form ----

const std::string kRegisterArea = "01 00 6F 62 00 20 ";  // ER2 = the register area
// Two bytes, high byte first, as the instruction stream holds a 16-bit displacement: Hex2(20)
// gives "00 14". There is no space at the end, so the helpers below add their own.
std::string Hex2(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X %02X", (value >> 8) & 0xFF, value & 0xFF);
  return text;
}
// Leaves register n in R0. A register lies at byte offset 2n of the register area, so LoadWord(3)
// ends in "00 06". The area's address is fetched into ER2 again on each access.
std::string LoadWord(int n) { return kRegisterArea + "6F 20 " + Hex2(2 * n) + " "; }
// Differs from LoadWord in the bit that turns the move round: 6F 20 reads into R0, 6F A0 writes
// R0.
std::string StoreWord(int n) { return kRegisterArea + "6F A0 " + Hex2(2 * n) + " "; }
// The low word comes from register n into R0 and the high word from register n + 1 into E0.
// LoadLong(10) thus reads offsets 00 14 and 00 16 and leaves the whole value in ER0. Floats travel
// the same way.
std::string LoadLong(int n) { return kRegisterArea + "6F 20 " + Hex2(2 * n) + " 6F 28 " + Hex2(2 * n + 2) + " "; }
std::string StoreLong(int n) { return kRegisterArea + "6F A0 " + Hex2(2 * n) + " 6F A8 " + Hex2(2 * n + 2) + " "; }
// A service call puts its number in R5 and pushes it, fetches the address at offset 0x40 of the
// entry table into ER4 and calls it. The last pop takes the number off again, which keeps the
// stack level.
std::string Service(int s) { return "79 05 " + Hex2(s) + " 6D F5 01 00 6F 62 00 18 01 00 6F 24 00 40 5D 40 6D 75 "; }
// Calls an entry of its own, with no service number on the stack. The argument is a byte offset
// into the same table: 108 becomes 00 6C.
std::string Routine(int entry) { return "01 00 6F 62 00 18 01 00 6F 24 " + Hex2(entry) + " 5D 40 "; }

// Compiles one cell at row 0 with the given generator and returns its code as hex text. The
// trailing space matches the helper strings above, which all end in one; without it no comparison
// would hold.
std::string BodyOf(const FUNCTYPE& cell, bool (LadderHitachiCompiler::*generator)(int)) {
  const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& c) {
    c.PlaceCell(0, LadderCompilerBase::kOutputColumn, cell);
    return (c.*generator)(0);
  });
  // EXPECT and not ASSERT, because an ASSERT returns without a value and this function returns a
  // string.
  EXPECT_TRUE(fragment.built) << testing::PrintToString(fragment.lines);
  return HexBytes(fragment.Body()) + " ";
}

// The order of loading is part of what is pinned. For words and longs the right operand is loaded
// first and moved to R5, ER5 or ER1, since the left one must end in R0 or ER0. Float add and
// divide do the reverse: the left operand goes to ER1 and the right one stays in ER0.
TEST(H8sMaths, EachFormEmitsItsSequence) {
  using C = LadderHitachiCompiler;
  // Word divide sign-extends R0 into ER0 (17 F0) before the signed division. That leaves the
  // quotient in R0 and the remainder in E0, so modulus needs just one more move, 0D 80.
  // Multiply/divide builds its 32-bit product in ER5, because loading the divisor overwrites R0.
  const struct {
    const char* name;
    FUNCTYPE cell;
    // A member pointer, so the row picks the generator itself and no dispatch on the cell's code
    // takes part.
    bool (C::*generator)(int);
    // BCD to binary shifts one digit at a time into E0 and keeps ten times the sum so far: ((1 x
    // 10 + 2) x 10 + 3) x 10 + 4 = 1234. Binary to BCD divides by ten for the ones and tens, then
    // splits the remaining 0 to 99 with a byte division into hundreds and thousands.
    std::string bytes;
  } cases[] = {
      {"increment word", Cell(kInc, {kW1}), &C::compile_increment, LoadWord(1) + "0B 50 " + StoreWord(1)},
      {"decrement word", Cell(kDec, {kW1}), &C::compile_decrement, LoadWord(1) + "1B 50 " + StoreWord(1)},
      {"increment long", Cell(kInc, {kL1}), &C::compile_increment, LoadLong(10) + "0B 70 " + StoreLong(10)},
      {"decrement long", Cell(kDec, {kL1}), &C::compile_decrement, LoadLong(10) + "1B 70 " + StoreLong(10)},
      {"add words", Cell(kAdd, {kW1, kW2, kW3}), &C::compile_add, LoadWord(3) + "0D 05 " + LoadWord(2) + "09 50 " + StoreWord(1)},
      {"subtract words", Cell(kSub, {kW1, kW2, kW3}), &C::compile_subtract, LoadWord(3) + "0D 05 " + LoadWord(2) + "19 50 " + StoreWord(1)},
      {"multiply words", Cell(kMul, {kW1, kW2, kW3}), &C::compile_multiply, LoadWord(3) + "0D 05 " + LoadWord(2) + "01 C0 52 50 " + StoreWord(1)},
      {"divide words", Cell(kDiv, {kW1, kW2, kW3}), &C::compile_divide, LoadWord(3) + "0D 05 " + LoadWord(2) + "17 F0 01 D0 53 50 " + StoreWord(1)},
      {"modulus of words", Cell(kMod, {kW1, kW2, kW3}), &C::compile_modulus, LoadWord(3) + "0D 05 " + LoadWord(2) + "17 F0 01 D0 53 50 0D 80 " + StoreWord(1)},
      {"add longs", Cell(kAdd, {kL1, kL2, kL3}), &C::compile_add, LoadLong(14) + "0F 85 " + LoadLong(12) + "0A D0 " + StoreLong(10)},
      {"subtract a word from a long", Cell(kSub, {kL1, kL2, kW3}), &C::compile_subtract, LoadWord(3) + "17 F0 0F 85 " + LoadLong(12) + "1A D0 " + StoreLong(10)},
      {"multiply longs", Cell(kMul, {kL1, kL2, kL3}), &C::compile_multiply, LoadLong(14) + "0F 81 " + LoadLong(12) + Routine(108) + StoreLong(10)},
      {"divide a word by a long", Cell(kDiv, {kL1, kW2, kL3}), &C::compile_divide, LoadLong(14) + "0F 81 " + LoadWord(2) + "17 F0 " + Routine(112) + StoreLong(10)},
      {"modulus of longs", Cell(kMod, {kL1, kL2, kL3}), &C::compile_modulus, LoadLong(14) + "0F 81 " + LoadLong(12) + Routine(116) + StoreLong(10)},
      {"add floats", Cell(kAdd, {kF1, kF2, kF3}), &C::compile_add, LoadLong(12) + "0F 81 " + LoadLong(14) + Service(1) + StoreLong(10)},
      {"divide floats into a word", Cell(kDiv, {kW1, kF2, kF3}), &C::compile_divide, LoadLong(12) + "0F 81 " + LoadLong(14) + Service(4) + Service(5) + StoreWord(1)},
      {"multiply/divide", Cell(kMulDiv, {kW1, kW2, kW3, kW4}), &C::compile_muldiv,
       LoadWord(3) + "0D 05 " + LoadWord(2) + "01 C0 52 05 " + LoadWord(4) + "01 D0 53 05 0D 50 " + StoreWord(1)},
      {"square root", Cell(kSqrt, {kF1, kF2}), &C::compile_sqrt, LoadLong(12) + Service(9) + StoreLong(10)},
      {"exponential", Cell(kExp, {kF1, kF2, kF3}), &C::compile_exp, LoadLong(14) + "0F 81 " + LoadLong(12) + Service(8) + StoreLong(10)},
      {"logarithm", Cell(kLog, {kF1, kF2}), &C::compile_log10, LoadLong(12) + Service(13) + StoreLong(10)},
      {"sine", Cell(kSin, {kF1, kF2}), &C::compile_sin, LoadLong(12) + Service(11) + StoreLong(10)},
      {"cosine", Cell(kCos, {kF1, kF2}), &C::compile_trig_function, LoadLong(12) + Service(10) + StoreLong(10)},
      {"tangent", Cell(kTan, {kF1, kF2}), &C::compile_tan, LoadLong(12) + Service(12) + StoreLong(10)},
      {"BCD to binary", Cell(kBcdToBin, {kW1, kW2}), &C::compile_bcd_to_bin,
       LoadWord(2) + "79 05 00 0A 19 88 10 70 10 70 0D 81 52 51 19 88 10 70 10 70 09 81 52 51 19 88 10 70 10 70 09 81 52 51 "
                     "19 88 10 70 10 70 09 81 0D 10 " + StoreWord(1)},
      {"binary to BCD", Cell(kBinToBcd, {kW1, kW2}), &C::compile_bin_to_bcd,
       LoadWord(2) + "19 88 79 05 00 0A 53 50 0D 81 19 88 53 50 10 58 10 58 64 81 51 D0 10 48 10 48 14 80 18 88 64 10 " + StoreWord(1)},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(BodyOf(c.cell, c.generator), c.bytes) << c.name;
}

// ---- results in the machine ----

struct RunCase {
  const char* name;
  // Selects the generator through the whole compile, and marks increment and decrement for
  // RunAndCheck.
  std::uint8_t code;
  // The destination comes first. Constants may stand among the operands; they take no entry in
  // inputs.
  std::vector<PARAMETER> params;
  // Increment and decrement have no params[1], so their single input is the starting value of
  // params[0]. A double holds any 32-bit integer or float exactly.
  std::vector<double> inputs;  // the values of params[1..] that are registers, in order
  double expected;             // params[0] after one scan
};

// Compiles the cell on a rung, sets the operand registers, runs one scan and compares the
// destination. Each case gets a fresh plant, so no register value carries over from the case
// before.
void RunAndCheck(const RunCase& c) {
  OutputPlant plant(Cell(c.code, c.params));
  ASSERT_TRUE(plant.machine) << c.name << "\n" << plant.Lines();
  // Counts inputs apart from parameters, because constants are skipped. With {kW1, kW2,
  // FloatConstant(0.75f)} the single input 41 belongs to kW2.
  std::size_t next = 0;
  // Starts at 1, since params[0] is the destination.
  for (std::size_t i = 1; i < c.params.size(); ++i) {
    const int kind = c.params[i].kind;
    if (kind == kParamRegister || kind == kParamLongRegister || kind == kParamFloatRegister)
      SetOperand(*plant.machine, c.params[i], c.inputs.at(next++));
  }
  // These two change their operand in place, so the destination itself needs a value before the
  // scan. The loop above did nothing for them.
  if (c.code == kInc || c.code == kDec) SetOperand(*plant.machine, c.params[0], c.inputs.at(0));
  ASSERT_TRUE(plant.machine->RunScan()) << c.name << ": " << plant.machine->Fault();
  const double got = OperandValue(*plant.machine, c.params[0]);
  // Floats may differ by 1e-4, scaled by the expected value once that exceeds 1: about 0.1 for
  // 1024, but 0.0001 for 0.125. Integer results must match exactly.
  if (c.params[0].kind == kParamFloatRegister)
    EXPECT_NEAR(got, c.expected, 1e-4 * std::max(1.0, std::fabs(c.expected))) << c.name;
  else
    EXPECT_EQ(got, c.expected) << c.name;
  // Runs last, so a failed compile or a stopped scan is reported by itself first.
  ExpectCodeDisassemblesAlike(plant.program);
}

TEST(H8sMaths, ResultsInTheMachine) {
  // Integer results keep the low word: 140000 / 2 = 70000, less 65536, is 4464. Signed division
  // cuts towards zero, so -100 / 7 is -14 with remainder -2, and -300 x 300 / 7 is -12857. Float
  // results going to a word are cut as well: 41 + 0.75 gives 41. Words are read back signed, hence
  // the int16 casts on 0x9999.
  const RunCase cases[] = {
      {"increment word", kInc, {kW1}, {41}, 42},
      {"increment wraps", kInc, {kW1}, {32767}, -32768},
      {"decrement long across the word", kDec, {kL1}, {0x10000}, 0xFFFF},
      {"increment long", kInc, {kL1}, {-1}, 0},
      {"add words", kAdd, {kW1, kW2, kW3}, {1200, -34}, 1166},
      {"subtract words", kSub, {kW1, kW2, kW3}, {5, 7}, -2},
      {"multiply words keeps the low word", kMul, {kW1, kW2, kW3}, {300, 300}, static_cast<std::int16_t>(90000 & 0xFFFF)},
      {"multiply words, signed", kMul, {kW1, kW2, kW3}, {-12, 11}, -132},
      {"divide words, signed", kDiv, {kW1, kW2, kW3}, {-100, 7}, -14},
      {"modulus of words", kMod, {kW1, kW2, kW3}, {100, 7}, 2},
      {"modulus of a negative word", kMod, {kW1, kW2, kW3}, {-100, 7}, -2},
      {"add two words into a long", kAdd, {kL1, kW2, kW3}, {30000, 30000}, 60000},
      {"subtract words into a long", kSub, {kL1, kW2, kW3}, {-30000, 30000}, -60000},
      {"add longs", kAdd, {kL1, kL2, kL3}, {0x12345678, 0x01010101}, 0x13355779},
      {"subtract a word from a long", kSub, {kL1, kL2, kW3}, {100000, -5}, 100005},
      {"multiply longs", kMul, {kL1, kL2, kL3}, {100000, -3}, -300000},
      {"divide longs", kDiv, {kL1, kL2, kL3}, {1000000, 7}, 142857},
      {"modulus of longs", kMod, {kL1, kL2, kL3}, {1000000, 7}, 1},
      {"a long quotient into a word keeps the low word", kDiv, {kW1, kL2, kW3}, {140000, 2}, 4464},
      {"add floats", kAdd, {kF1, kF2, kF3}, {1.5, 2.25}, 3.75},
      {"subtract floats", kSub, {kF1, kF2, kF3}, {1.5, 2.25}, -0.75},
      {"multiply floats", kMul, {kF1, kF2, kF3}, {1.5, -4}, -6},
      {"divide floats", kDiv, {kF1, kF2, kF3}, {1, 8}, 0.125},
      {"a word plus a float constant into a word", kAdd, {kW1, kW2, FloatConstant(0.75f)}, {41}, 41},
      {"a word plus a float constant into a float", kAdd, {kF1, kW2, FloatConstant(0.75f)}, {-41}, -40.25},
      {"float divide into a long", kDiv, {kL1, kF2, kF3}, {1e6, 4}, 250000},
      {"multiply/divide with a product beyond 16 bits", kMulDiv, {kW1, kW2, kW3, kW4}, {30000, 1000, 2000}, 15000},
      {"multiply/divide, signed", kMulDiv, {kW1, kW2, kW3, kW4}, {-300, 300, 7}, -12857},
      {"square root", kSqrt, {kF1, kF2}, {2.25}, 1.5},
      {"square root of a word into a word", kSqrt, {kW1, kW2}, {10000}, 100},
      {"exponential", kExp, {kF1, kF2, kF3}, {2, 10}, 1024},
      {"logarithm", kLog, {kF1, kF2}, {1000}, 3},
      {"sine", kSin, {kF1, kF2}, {0.5}, std::sin(0.5)},
      {"cosine", kCos, {kF1, kF2}, {0.5}, std::cos(0.5)},
      {"tangent", kTan, {kF1, kF2}, {0.5}, std::tan(0.5)},
      {"BCD to binary", kBcdToBin, {kW1, kW2}, {0x1234}, 1234},
      {"BCD to binary of 9999", kBcdToBin, {kW1, kW2}, {static_cast<std::int16_t>(0x9999)}, 9999},
      {"binary to BCD", kBinToBcd, {kW1, kW2}, {1234}, 0x1234},
      {"binary to BCD of 9999", kBinToBcd, {kW1, kW2}, {9999}, static_cast<std::int16_t>(0x9999)},
      {"binary to BCD of 7", kBinToBcd, {kW1, kW2}, {7}, 7},
  };
  for (const RunCase& c : cases) RunAndCheck(c);
}

// The rungs run top down, so the BCD form and its way back already use the count of the same scan.
// Registers keep their values between scans, which lets the counter reach 12.
TEST(H8sMaths, ResultsStayOverSeveralScans) {
  // A counter that counts on every scan and its BCD form.
  OutputPlant plant({{RungRow({}, Cell(kInc, {kW1})), RungRow({}, Cell(kBinToBcd, {kW2, kW1})),
                      RungRow({}, Cell(kBcdToBin, {kW3, kW2}))}});
  ASSERT_TRUE(plant.machine) << plant.Lines();
  // Twelve scans take the BCD value past its first carry into the tens digit.
  for (int scan = 1; scan <= 12; ++scan) {
    ASSERT_TRUE(plant.machine->RunScan()) << plant.machine->Fault();
    EXPECT_EQ(plant.machine->Word(plant.machine->Register(1)), scan);
    // At scan 12 this is 1 x 16 + 2 = 18, which is 0x12.
    EXPECT_EQ(plant.machine->Word(plant.machine->Register(2)), (scan / 10) * 16 + scan % 10);
    EXPECT_EQ(plant.machine->Word(plant.machine->Register(3)), scan);
  }
}

TEST(H8sMaths, AZeroDivisorNeitherStopsTheScanNorWritesElsewhere) {
  // The CPU's divide instructions have no trap: the scan goes on, only the
  // destination takes an undefined value, and the next rung still runs.
  const std::vector<std::pair<const char*, FUNCTYPE>> cells = {
      {"divide", Cell(kDiv, {kW1, kW2, kW3})},
      {"modulus", Cell(kMod, {kW1, kW2, kW3})},
      {"multiply/divide", Cell(kMulDiv, {kW1, kW2, kW3, kW4})},
  };
  // The second rung counts in register 8, which none of the three cells uses, so its value proves
  // how often the scan got past the division.
  for (const auto& [name, cell] : cells) {
    OutputPlant plant({{RungRow({}, cell), RungRow({}, Cell(kInc, {RegisterWord(8)}))}});
    ASSERT_TRUE(plant.machine) << plant.Lines();
    H8sMachine& m = *plant.machine;
    // A dividend other than zero, so that it can be told from a cleared register afterwards.
    m.SetWord(m.Register(2), 1234);
    m.SetWord(m.Register(3), 0);  // the divisor of divide and modulus, a factor of multiply/divide
    m.SetWord(m.Register(4), 0);  // the divisor of multiply/divide
    ASSERT_TRUE(m.RunScans(3)) << name << ": " << m.Fault();
    // The source registers must be untouched. Register 1 is left unchecked, because its value
    // after a zero divisor is undefined.
    EXPECT_EQ(m.Word(m.Register(2)), 1234) << name;
    EXPECT_EQ(m.Word(m.Register(3)), 0) << name;
    EXPECT_EQ(m.Word(m.Register(4)), 0) << name;
    EXPECT_EQ(m.Word(m.Register(8)), 3) << name << ": the rung after it runs on every scan";
  }
}

TEST(H8sMaths, ALinkRegisterNumberedByARegisterKeepsTheOtherOperand) {
  // Its address is computed in R1, while ER1 holds the other operand of a
  // float operation or a long divide.
  PARAMETER link = Param(kParamLinkRegister, kIndirectIndex | 5, 0, 3);  // code 3 of the link in register 5
  // The link word holds 7, register 12 the float 1.5 and register 14 the long 2. This gives 1.5 +
  // 7 = 8.5, 1.5 - 7 = -5.5 and 7 / 2 = 3. If the address calculation destroyed the other operand,
  // these numbers would not come out.
  const struct {
    const char* name;
    FUNCTYPE cell;
    double expected;
  } cases[] = {
      {"float add", Cell(kAdd, {kF1, kF2, link}), 8.5},
      {"float subtract", Cell(kSub, {kF1, kF2, link}), -5.5},
      {"long divide", Cell(kDiv, {kL1, link, kL3}), 3},
  };
  for (const auto& c : cases) {
    OutputPlant plant(c.cell);
    ASSERT_TRUE(plant.machine) << c.name << "\n" << plant.Lines();
    H8sMachine& m = *plant.machine;
    // The index register holds 2, so the operand is code 3 of link 2.
    m.SetWord(m.Register(5), 2);
    // A link takes 48 bytes and a code is a word, which puts code 3 of link 2 at offset 96 + 6.
    m.SetWord(H8sMachine::kLinks + 2 * 48 + 2 * 3, 7);
    m.SetFloat(m.Register(12), 1.5f);
    m.SetValue32(m.Register(14), 2);
    ASSERT_TRUE(m.RunScan()) << c.name << ": " << m.Fault();
    const double got = OperandValue(m, c.cell.param[0]);
    // The tolerance also serves the long divide: at 3 it is 0.0003, far below the step between two
    // integers.
    EXPECT_NEAR(got, c.expected, 1e-4 * std::max(1.0, std::fabs(c.expected))) << c.name;
  }
}

// ---- refusals ----

TEST(H8sMaths, RefusalsThroughACompile) {
  // A bit of a register can be written, so these rows are refused for its type and not for being
  // an output.
  const PARAMETER bit = RegisterBit(5, 3);
  // Inputs cannot be written. This one and inputWord reach the writability check, which answers
  // before the type of the destination is judged.
  const PARAMETER input = InputBit(0, 1);
  const PARAMETER inputWord = Param(kParamDigitalInWord, 0);
  // Leading spaces belong to the expected text. In "add with an empty operand" the third parameter
  // is simply left out of the cell.
  const compilertest::RefusedCase cases[] = {
      {"increment of a float", Cell(kInc, {kF1}), "  Maths Func: parameter type checking error"},
      {"decrement of an input word", Cell(kDec, {inputWord}), "  Error: Output is not writable"},
      {"add with a bit", Cell(kAdd, {kW1, bit, kW3}), "  Error: Bit Type not allowed in Maths Functions"},
      {"add with an empty operand", Cell(kAdd, {kF1, kW2}), "Variable type is not supported by Hitachi compiler"},
      {"subtract into an input bit", Cell(kSub, {input, kW2, kW3}), "  Error: Output is not writable"},
      {"modulus with a bit", Cell(kMod, {kW1, kW2, bit}), "  Error: Bit Type not allowed in Maths Functions"},
      {"modulus of a float", Cell(kMod, {kW1, kF2, kW3}), "  Error: Float Type not allowed in Modulus Function"},
      {"multiply/divide with a long", Cell(kMulDiv, {kW1, kW2, kL3, kW4}), "  Maths Func: parameter type checking error"},
      {"multiply/divide into a float", Cell(kMulDiv, {kF1, kW2, kW3, kW4}), "  Maths Func: parameter type checking error"},
      {"square root of a bit", Cell(kSqrt, {kF1, bit}), "  Maths Func: parameter type checking error"},
      {"exponential of a word", Cell(kExp, {kF1, kW2, kF3}), "  Exponent Func requires float parameters"},
      {"logarithm into a word", Cell(kLog, {kW1, kF2}), "  Logarithm Func requires float parameters"},
      {"sine of a long", Cell(kSin, {kF1, kL2}), "  Trigonometry Funcs require float parameters"},
      {"cosine of a word", Cell(kCos, {kF1, kW2}), "  Trigonometry Funcs require float parameters"},
      {"tangent into a word", Cell(kTan, {kW1, kF2}), "  Trigonometry Funcs require float parameters"},
      {"BCD into a float", Cell(kBcdToBin, {kF1, kW2}), "  BCD-Bin Func: can only accept integer parameters"},
      {"binary to BCD into a long", Cell(kBinToBcd, {kL1, kW2}), "  Bin-BCD Func: can only accept integer parameters"},
  };
  // Goes through a whole compile, so the message must survive the dispatch and not just the
  // generator.
  compilertest::ExpectEachRefused(CellCompile(), cases);
}

}  // namespace
}  // namespace h8stest
