// Hitachi word logic and shifts: their code, their results in the test
// machine (the shifts are logical shifts run in a count loop), and the
// refusals of operands that are not words.
#include <gtest/gtest.h>

#include "H8sOperands.h"
#include "RefusedCell.h"
#include "compiler/OutputDispatch.h"

namespace h8stest {
namespace {

constexpr std::uint8_t kInvert = 122, kAnd = 123, kOr = 124, kNand = 125, kNor = 126, kXor = 127, kRol = 162, kRor = 163;

// Parameter 1 takes the result, 2 is the operand, and 3 the second operand or the shift count; the
// inversion uses 1 and 2 alone.
const PARAMETER kP1 = RegisterWord(1), kP2 = RegisterWord(2), kP3 = RegisterWord(3);

TEST(H8sLogic, EachFormEmitsItsSequence) {
  // Loads and stores of registers 1-3 through the register area.
  const std::string area = "01 00 6F 62 00 20 ";
  // A register's byte offset is twice its number, so registers 1, 2 and 3 stand at 02, 04 and 06.
  // ER2 is loaded again before each access.
  const std::string load2 = area + "6F 20 00 04 ", load3 = area + "6F 20 00 06 ", store1 = area + "6F A0 00 02";
  // Each code through the output dispatch, as a compile reaches it.
  const struct {
    std::uint8_t code;
    // Parameter 3 is loaded first and moved to R5, because loading parameter 2 overwrites R0. In
    // the shifts, OR.W R5,R5 sets Z for a zero count and BRA +4 goes straight to the BNE, leaving
    // the flags alone, so a count of 0 shifts nothing. BNE -6 returns to the shift until DEC.W
    // brings R5 to 0.
    std::string bytes;
  } cases[] = {
      {kInvert, load2 + "17 10 " + store1},
      {kAnd, load3 + "0D 05 " + load2 + "66 50 " + store1},
      {kOr, load3 + "0D 05 " + load2 + "64 50 " + store1},
      {kNand, load3 + "0D 05 " + load2 + "66 50 17 10 " + store1},
      {kNor, load3 + "0D 05 " + load2 + "64 50 17 10 " + store1},
      {kXor, load3 + "0D 05 " + load2 + "65 50 " + store1},
      {kRol, load3 + "0D 05 " + load2 + "64 55 40 04 10 10 1B 55 46 FA " + store1},
      {kRor, load3 + "0D 05 " + load2 + "64 55 40 04 11 10 1B 55 46 FA " + store1},
  };
  for (const auto& c : cases) {
    const Fragment fragment = BuildFragment([&](LadderHitachiCompiler& compiler) {
      // The cell has to be in place before Generate, which is given its position and not the cell.
      compiler.PlaceCell(0, LadderCompilerBase::kOutputColumn, Cell(c.code, {kP1, kP2, kP3}));
      return compiler.Generate(GeneratorOf(c.code), {0, LadderCompilerBase::kOutputColumn});
    });
    ASSERT_TRUE(fragment.built) << int(c.code) << testing::PrintToString(fragment.lines);
    EXPECT_EQ(HexBytes(fragment.Body()), c.bytes) << int(c.code);
  }
}

// Bits shifted out are gone: 0x1234 by 4 gives 0x2340, where a rotation would give 0x2341. The
// count is neither masked nor signed, so 16 clears the word and 0xFFFF runs the loop 65535 times.
TEST(H8sLogic, ResultsInTheMachine) {
  const struct {
    const char* name;
    std::uint8_t code;
    std::uint16_t p2, p3, expected;
  } cases[] = {
      {"invert", kInvert, 0x0F0F, 0, 0xF0F0},
      {"and", kAnd, 0x0FF0, 0x3C3C, 0x0C30},
      {"or", kOr, 0x0FF0, 0x3C3C, 0x3FFC},
      {"xor", kXor, 0x0FF0, 0x3C3C, 0x33CC},
      {"nand of ones", kNand, 0xFFFF, 0xFFFF, 0x0000},
      {"nand", kNand, 0x0FF0, 0x3C3C, 0xF3CF},
      {"nor of zeros", kNor, 0, 0, 0xFFFF},
      {"nor", kNor, 0x0FF0, 0x3C3C, 0xC003},
      {"rol by 1: the top bit is lost", kRol, 0x8001, 1, 0x0002},
      {"ror by 1: the low bit is lost", kRor, 0x8001, 1, 0x4000},
      {"rol by 0 leaves the value", kRol, 0x8001, 0, 0x8001},
      {"ror by 0 leaves the value", kRor, 0x8001, 0, 0x8001},
      {"rol by 4", kRol, 0x1234, 4, 0x2340},
      {"ror by 15", kRor, 0x8000, 15, 0x0001},
      {"rol by 16 gives 0", kRol, 0xFFFF, 16, 0},
      {"ror by a negative count (65535 times) gives 0", kRor, 0xFFFF, 0xFFFF, 0},
  };
  for (const auto& c : cases) {
    OutputPlant plant(Cell(c.code, {kP1, kP2, kP3}));
    // The machine is dereferenced next, so a failed compile has to stop the test here and show its
    // messages.
    ASSERT_TRUE(plant.machine) << c.name << "\n" << plant.Lines();
    H8sMachine& m = *plant.machine;
    m.SetWord(m.Register(2), c.p2);
    m.SetWord(m.Register(3), c.p3);
    // The second scan must give the same result as the first, which needs both operands unchanged;
    // they are checked below.
    ASSERT_TRUE(m.RunScans(2)) << c.name << ": " << m.Fault();
    EXPECT_EQ(m.Word(m.Register(1)), c.expected) << c.name;
    EXPECT_EQ(m.Word(m.Register(2)), c.p2) << c.name;
    EXPECT_EQ(m.Word(m.Register(3)), c.p3) << c.name;
    ExpectCodeDisassemblesAlike(plant.program);
  }
}

TEST(H8sLogic, AConstantOperandIsAWord) {
  // The constant keeps the low byte: 0x1234 and 0x00FF give 0x0034.
  OutputPlant plant(Cell(kAnd, {kP1, kP2, IntConstant(0x00FF)}));
  ASSERT_TRUE(plant.machine) << plant.Lines();
  plant.machine->SetWord(plant.machine->Register(2), 0x1234);
  ASSERT_TRUE(plant.machine->RunScan()) << plant.machine->Fault();
  EXPECT_EQ(plant.machine->Word(plant.machine->Register(1)), 0x0034);
}

TEST(H8sLogic, OperandsThatAreNotWordsAreRefused) {
  const char* const logic = "  Logic Func: parameter type checking error";
  const char* const shift = "  Bit Shift Func: parameter type checking error";
  // Wrong types are tried as result, operand and count. Two rows fail for their place instead: an
  // input word and a constant are refused as the result, though a constant word is accepted as an
  // operand above.
  const compilertest::RefusedCase cases[] = {
      {"invert of a float", Cell(kInvert, {kP1, FloatRegister(10)}), logic},
      {"and into a long", Cell(kAnd, {LongRegister(10), kP2, kP3}), logic},
      {"or with a long", Cell(kOr, {kP1, kP2, LongRegister(10)}), logic},
      {"nand into an input word", Cell(kNand, {Param(kParamDigitalInWord, 0), kP2, kP3}), logic},
      {"xor with a float constant", Cell(kXor, {kP1, kP2, FloatConstant(1.5f)}), logic},
      {"rol of a float", Cell(kRol, {kP1, FloatRegister(10), kP3}), shift},
      {"ror by a long count", Cell(kRor, {kP1, kP2, LongRegister(10)}), shift},
      {"ror into a constant", Cell(kRor, {IntConstant(4), kP2, kP3}), shift},
  };
  compilertest::ExpectEachRefused(CellCompile(), cases);
}

}  // namespace
}  // namespace h8stest
