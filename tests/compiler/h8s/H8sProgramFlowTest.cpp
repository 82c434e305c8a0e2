// Hitachi program flow: function blocks called from main and from other
// blocks, run scan by scan in the test machine, a program mixing maths,
// logic, shifts, jumps and blocks, the exact call and return code, and the
// refusals of calls, starts, returns and jumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "H8sOperands.h"
#include "RefusedCell.h"
#include "compiler/OutputDispatch.h"

namespace h8stest {
namespace {

using compilertest::Bar;
using compilertest::BlockCall;
using compilertest::BlockStart;
using compilertest::Page;
using compilertest::RefusedInputLine;
using compilertest::RefusedOutput;
using compilertest::RefusedOutputLine;
using compilertest::Row;
using compilertest::RungRow;
using compilertest::WithText;

// Type of a formal parameter in a BlockStart list. A block's start, its formals and its returns
// are built by the helpers below, and the tests append the resulting pages after main, which is
// the first page.
constexpr int kInteger = 2;
// Second argument of BlockStart: a block that gives a result and can therefore stand as a
// condition. Blocks with 0 there are called as outputs.
constexpr int kTrueFalse = 1;

// Counts from 0, so Formal(0) is the %1 of the block comments.
PARAMETER Formal(int n) { return Param(kParamFormal, n); }
// 0 is a plain return, 1 returns true and 2 returns false. The value has to fit the block's kind,
// otherwise the compile is refused.
FUNCTYPE Return(int value) { return Cell(71, {IntConstant(value)}); }
FUNCTYPE BitContact(int reg, int bit) { return Cell(18, {RegisterBit(reg, bit)}); }
FUNCTYPE BitCoil(int reg, int bit) { return Cell(49, {RegisterBit(reg, bit)}); }
// The destination comes first, as in the cell's own parameter list.
FUNCTYPE Add(const PARAMETER& to, const PARAMETER& a, const PARAMETER& b) { return Cell(56, {to, a, b}); }

// SCALE(%1, %2): %1 = %2 x 3.
Page Scale() {
  // The last rung returns without a condition. A block needs this: a following block cannot start
  // while the last one is still open.
  return {Row{BlockStart("SCALE", 0, {kInteger, kInteger})}, RungRow({}, Cell(58, {Formal(0), Formal(1), IntConstant(3)})),
          RungRow({}, Return(0))};
}
// BIG(%1) true/false: %1 > 100.
Page Big() {
  // The second return is reached just when the first rung's condition fails, so 100 itself gives
  // false and 101 gives true.
  return {Row{BlockStart("BIG", kTrueFalse, {kInteger})}, RungRow({Cell(24, {Formal(0), IntConstant(100)})}, Return(1)),
          RungRow({}, Return(2))};
}
// OUTER(%1, %2): register 9 = SCALE of %2, then %1 = %2 + 1000, reading
// its own parameters after the call.
Page Outer() {
  // Passes its own %2 on as an actual parameter, so the nested call must fetch it from OUTER's
  // parameters while it is building those of SCALE.
  return {Row{BlockStart("OUTER", 0, {kInteger, kInteger})}, RungRow({}, BlockCall("SCALE", {RegisterWord(9), Formal(1)})),
          RungRow({}, Add(Formal(0), Formal(1), IntConstant(1000))), RungRow({}, Return(0))};
}

// Returns the word unsigned. Comparisons with negative values need a cast to int16, as in the BIG
// checks.
std::uint16_t WordOf(const H8sMachine& m, int reg) { return m.Word(m.Register(reg)); }

// Two calls of the same block in one scan must not share anything: SCALE gets different
// destinations, and BIG drives two coils in the same register.
TEST(H8sFunctionBlocks, ABlockWithAResultCalledTwiceAndABlockWithParameters) {
  OutputPlant plant({{RungRow({}, BlockCall("SCALE", {RegisterWord(1), RegisterWord(2)})),
                      RungRow({}, BlockCall("SCALE", {RegisterWord(3), IntConstant(7)})),
                      RungRow({BlockCall("BIG", {RegisterWord(4)})}, BitCoil(5, 0)),
                      RungRow({BlockCall("BIG", {RegisterWord(6)})}, BitCoil(5, 1))},
                     Scale(), Big()});
  // (Not disassembled: the constant 7 is data within the code.)
  ASSERT_TRUE(plant.machine) << plant.Lines();
  H8sMachine& m = *plant.machine;
  // Values for registers 2, 4 and 6. The second scan gives BIG true and then false, the third
  // false and then true, so a result left over from the other call or from the scan before would
  // show. 101 and 100 lie on both sides of the limit.
  const struct {
    std::uint16_t r2, r4, r6;
  } scans[] = {{5, 0, 0}, {40, 101, 100}, {-2 & 0xFFFF, 100, 500}, {1000, 7, 7}};
  for (const auto& s : scans) {
    m.SetWord(m.Register(2), s.r2);
    m.SetWord(m.Register(4), s.r4);
    m.SetWord(m.Register(6), s.r6);
    // RunScan also checks that the stack and ER3-ER6 are as the firmware left them.
    ASSERT_TRUE(m.RunScan()) << m.Fault();
    // The product wraps to a word: -2 is stored as 65534, and three times that keeps 65530, which
    // is -6.
    EXPECT_EQ(WordOf(m, 1), static_cast<std::uint16_t>(3 * s.r2)) << s.r2;
    // The constant 7 as an actual parameter, 7 x 3, the same on every scan.
    EXPECT_EQ(WordOf(m, 3), 21);
    EXPECT_EQ(WordOf(m, 5) & 1, static_cast<std::int16_t>(s.r4) > 100 ? 1 : 0) << s.r4;
    // Bit 1 of register 5 belongs to the second BIG call; the first one drives bit 0.
    EXPECT_EQ((WordOf(m, 5) >> 1) & 1, static_cast<std::int16_t>(s.r6) > 100 ? 1 : 0) << s.r6;
    EXPECT_EQ(WordOf(m, 2), s.r2) << "an actual parameter read only";
  }
}

TEST(H8sFunctionBlocks, ABlockReadsItsOwnParametersAfterCallingAnother) {
  OutputPlant plant({{RungRow({}, BlockCall("OUTER", {RegisterWord(7), RegisterWord(8)}))}, Scale(), Outer()});
  ASSERT_TRUE(plant.machine) << plant.Lines();
  H8sMachine& m = *plant.machine;
  // For 250 the nested SCALE gives 750 and OUTER gives 1250, both far from wrapping, so the
  // comparisons need no cast.
  for (std::uint16_t value : {0, 11, 250}) {
    m.SetWord(m.Register(8), value);
    ASSERT_TRUE(m.RunScan()) << m.Fault();
    EXPECT_EQ(WordOf(m, 9), 3 * value) << "the nested call's result";
    EXPECT_EQ(WordOf(m, 7), value + 1000) << "OUTER's own %1 and %2 after the call";
    EXPECT_EQ(WordOf(m, 8), value);
  }
}

// Registers 21 to 25 hold the results of one rung each, so a failure points to its rung. All of
// them start at zero and keep their values between scans.
TEST(H8sFunctionBlocks, AMixedProgramScanByScan) {
  // Register 20 counts scans; on odd counts the JUMP skips the add.
  const Page main = {
      RungRow({}, Cell(54, {RegisterWord(20)})),
      RungRow({BitContact(20, 0)}, WithText(Cell(64, {}), "ODD")),
      RungRow({}, Add(RegisterWord(21), RegisterWord(21), IntConstant(10))),
      RungRow({WithText(Bar(), "ODD:")}, Cell(127, {RegisterWord(22), RegisterWord(20), IntConstant(0x00FF)})),
      RungRow({}, Cell(162, {RegisterWord(23), RegisterWord(20), IntConstant(2)})),
      RungRow({}, BlockCall("SCALE", {RegisterWord(24), RegisterWord(20)})),
      RungRow({BlockCall("BIG", {RegisterWord(24)})}, BitCoil(25, 0)),
  };
  OutputPlant plant({main, Scale(), Big()});
  ASSERT_TRUE(plant.machine) << plant.Lines();
  ExpectCodeDisassemblesAlike(plant.program);
  H8sMachine& m = *plant.machine;
  // Forty scans take BIG over its limit: scan 33 gives 99 and stays false, scan 34 gives 102 and
  // turns true.
  for (int scan = 1; scan <= 40; ++scan) {
    ASSERT_TRUE(m.RunScan()) << scan << ": " << m.Fault();
    EXPECT_EQ(WordOf(m, 20), scan);
    // The add runs on even counts alone, so after scan 5 it has run twice and register 21 holds
    // 20.
    EXPECT_EQ(WordOf(m, 21), 10 * (scan / 2)) << scan;
    // This rung carries the ODD label, so it runs on every count, whether the jump was taken or
    // not.
    EXPECT_EQ(WordOf(m, 22), scan ^ 0xFF) << scan;
    // A shift by two places: scan 40 gives 160.
    EXPECT_EQ(WordOf(m, 23), (scan << 2) & 0xFFFF) << scan;
    EXPECT_EQ(WordOf(m, 24), 3 * scan) << scan;
    EXPECT_EQ(WordOf(m, 25) & 1, 3 * scan > 100 ? 1 : 0) << scan;
  }
}

TEST(H8sFunctionBlocks, CallAndReturnCode) {
  // A call without parameters drops nothing (ADD.L #0,ER7).
  const std::vector<std::uint8_t> call = {0x55, 0x00, 0x01, 0x00, 0x6D, 0x74, 0x7A, 0x14};
  // JSR @ER4, then the caller adds the size of its parameters to ER7. The block itself removes
  // none of them.
  const std::vector<std::uint8_t> drop = {0x5D, 0x40, 0x7A, 0x17, 0x00, 0x00, 0x00, 0x00};
  // Two parameters take 0x20 bytes, so one takes 16.
  const std::vector<std::uint8_t> dropTwo = {0x5D, 0x40, 0x7A, 0x17, 0x00, 0x00, 0x00, 0x20};
  // Saves ER4 on the stack, then copies ER7 into it. Both return sequences pop ER4 before RTS,
  // otherwise RTS would take the saved value as its return address.
  const std::vector<std::uint8_t> start = {0x01, 0x00, 0x6D, 0xF4, 0x0F, 0xF4};
  // The result goes back in R0: 1 for true, and below a cleared R0 for false.
  const std::vector<std::uint8_t> returnTrue = {0x79, 0x00, 0x00, 0x01, 0x01, 0x00, 0x6D, 0x74, 0x54, 0x70};
  const std::vector<std::uint8_t> returnFalse = {0x19, 0x00, 0x01, 0x00, 0x6D, 0x74, 0x54, 0x70};
  OutputPlant plant({{RungRow({}, BlockCall("NOTHING", {})), RungRow({}, BlockCall("SCALE", {RegisterWord(1), RegisterWord(2)})),
                      RungRow({BlockCall("BIG", {RegisterWord(4)})}, BitCoil(5, 0))},
                     {Row{BlockStart("NOTHING", 0, {})}, RungRow({}, Return(0))}, Scale(), Big()});
  ASSERT_TRUE(plant.machine) << plant.Lines();
  const auto& b = plant.program.file.bytes;
  // Looks for the sequence anywhere in the file. It proves that the code is there, not where or
  // how often.
  const auto has = [&](const std::vector<std::uint8_t>& seq) { return std::search(b.begin(), b.end(), seq.begin(), seq.end()) != b.end(); };
  for (const auto* seq : {&call, &drop, &dropTwo, &start, &returnTrue, &returnFalse}) EXPECT_TRUE(has(*seq)) << HexBytes(*seq);
  // Runs the same program too, because matching pieces alone do not show that call and return fit
  // together.
  ASSERT_TRUE(plant.machine->RunScans(2)) << plant.machine->Fault();
}

TEST(H8sFunctionBlocks, EndInsideABlockEndsTheScan) {
  // STOP(%1): END when %1 is set, else register 3 counts; main counts in
  // register 4 after the call.
  const Page stop = {Row{BlockStart("STOP", 0, {1})}, RungRow({Cell(18, {Formal(0)})}, Cell(67, {})),
                     RungRow({}, Cell(54, {RegisterWord(3)})), RungRow({}, Return(0))};
  // STOP stands on the first rung of main, so register 4 shows whether the scan came back from the
  // block.
  OutputPlant plant({{RungRow({}, BlockCall("STOP", {RegisterBit(1, 0)})), RungRow({}, Cell(54, {RegisterWord(4)}))}, stop});
  ASSERT_TRUE(plant.machine) << plant.Lines();
  H8sMachine& m = *plant.machine;
  // RunScan checks that the firmware gets its stack and registers back.
  ASSERT_TRUE(m.RunScan()) << m.Fault();
  // Sets bit 0 of register 1, the actual parameter of STOP.
  m.SetWord(m.Register(1), 1);
  ASSERT_TRUE(m.RunScans(2)) << m.Fault();
  // The first scan counted once, and the two scans that met END added nothing.
  EXPECT_EQ(WordOf(m, 3), 1);
  EXPECT_EQ(WordOf(m, 4), 1) << "the scans that ended in the block ran no further rung";
}

std::vector<std::string> ErrorLines(const H8sProgram& program) {
  std::vector<std::string> errors;
  bool started = false;
  for (const std::string& line : program.lines) {
    // Stays true once set. The "Phase 2" line itself is dropped by the test on "Phase" below.
    started = started || line.rfind("Phase 2", 0) == 0;
    // The length test comes first, because the position size() - 3 would wrap round for a shorter
    // line.
    const bool fileName = line.size() > 3 && line.compare(line.size() - 3, 3, ".LL") == 0;
    if (started && line.rfind("Phase", 0) != 0 && !fileName) errors.push_back(line);
  }
  return errors;
}

TEST(H8sFunctionBlocks, Refusals) {
  std::vector<PARAMETER> twelve(11, RegisterWord(1));
  // The clock register stands last, so the eleven word parameters before it are accepted and the
  // refusal concerns this one.
  twelve.push_back(Param(kParamClockRegister, 0, 2));
  FUNCTYPE clockCall = Cell(70, twelve);
  SetCellName(clockCall, "TWELVE");
  // Twelve integer formals, so the number of parameters agrees and the clock register is the one
  // thing wrong.
  const Page twelveBlock = {Row{BlockStart("TWELVE", 0, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2})}, RungRow({}, Return(0))};
  const struct {
    const char* name;
    std::vector<Page> pages;
    // The complete error output in order, including the line that names the cell's place. Where a
    // case gives {2, 2}, the faulty cell lies on the second page, second row. The open block FIRST
    // is reported with two lines and no place.
    std::vector<std::string> errors;
  } cases[] = {
      {"an unknown block", {{RungRow({}, BlockCall("NOPE", {}))}},
       RefusedOutput("  Function Block NOPE not found", 70)},
      {"a clock register as the twelfth parameter", {{RungRow({}, clockCall)}, twelveBlock},
       {"  Time\\Date variable cannot be sent as", "                     function block parameter in ZN-31 code.",
        RefusedOutputLine(70)}},
      {"a float for an integer", {{RungRow({}, BlockCall("SCALE", {FloatRegister(10), RegisterWord(2)}))}, Scale()},
       RefusedOutput("  Type checking error in call to 'SCALE'", 70)},
      {"a third parameter", {{RungRow({}, BlockCall("SCALE", {RegisterWord(1), RegisterWord(2), RegisterWord(3)}))}, Scale()},
       RefusedOutput("  Type checking error in call to 'SCALE'", 70)},
      {"a true/false block as an output", {{RungRow({}, BlockCall("BIG", {RegisterWord(1)}))}, Big()},
       RefusedOutput("  Return type error in call to 'BIG'", 70)},
      {"a block without result as a condition",
       {{RungRow({BlockCall("SCALE", {RegisterWord(1), RegisterWord(2)})}, BitCoil(5, 0))}, Scale()},
       {"  Return type error in call to 'SCALE'", RefusedInputLine(70, {1, 1, 1})}},
      {"a true/false return from a block without result",
       {{RungRow({}, Cell(54, {RegisterWord(1)}))}, {Row{BlockStart("PLAIN", 0, {})}, RungRow({}, Return(1))}},
       RefusedOutput("  Return type error in function 'PLAIN'", 71, {2, 2})},
      {"a plain return from a true/false block",
       {{RungRow({}, Cell(54, {RegisterWord(1)}))}, {Row{BlockStart("ASK", kTrueFalse, {})}, RungRow({}, Return(0))}},
       RefusedOutput("  Return type error in function 'ASK'", 71, {2, 2})},
      {"a return in main", {{RungRow({}, Return(0))}},
       RefusedOutput("  Cannot Return from main loop", 71)},
      {"a block started before the last one returned unconditionally",
       {{RungRow({}, Cell(54, {RegisterWord(1)}))},
        {Row{BlockStart("FIRST", 0, {})}, RungRow({BitContact(1, 0)}, Return(0))},
        {Row{BlockStart("SECOND", 0, {})}, RungRow({}, Return(0))}},
       {"  Function Block unterminated", "  ERROR: Func Block before SECOND unterminated"}},
      {"a jump to a label in other letter case",
       {{RungRow({}, WithText(Cell(64, {}), "Later")), RungRow({WithText(Bar(), "LATER:")}, Cell(54, {RegisterWord(1)}))}},
       RefusedOutput("  Error: Label Later not found", 64)},
      {"CALL", {{RungRow({}, WithText(Cell(65, {}), "LATER")), RungRow({WithText(Bar(), "LATER:")}, Cell(54, {RegisterWord(1)}))}},
       RefusedOutput(kOutputNotSupported, 65)},
      {"RETURN", {{RungRow({}, Cell(66, {}))}}, RefusedOutput(kOutputNotSupported, 66)},
  };
  for (const auto& c : cases) {
    // A folder per case, so no file of an earlier compile can be picked up.
    testsupport::TempFolder folder;
    const H8sProgram program = CompileLadder(folder, c.pages);
    EXPECT_FALSE(program.Compiled()) << c.name;
    EXPECT_EQ(ErrorLines(program), c.errors) << c.name << testing::PrintToString(program.lines);
  }
}

// The counterpart of the unterminated block among the refusals: a conditional return does not
// close a block, but the rungs after it still belong to it and a later plain return does.
TEST(H8sFunctionBlocks, AConditionalReturnLeavesTheBlockOpen) {
  // FIRST returns conditionally, then unconditionally: SECOND may start.
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(
      folder, {{RungRow({}, BlockCall("FIRST", {}))},
               {Row{BlockStart("FIRST", 0, {})}, RungRow({BitContact(1, 0)}, Return(0)), RungRow({}, Cell(54, {RegisterWord(2)})),
                RungRow({}, Return(0))},
               {Row{BlockStart("SECOND", 0, {})}, RungRow({}, Return(0))}});
  ASSERT_TRUE(program.Compiled()) << testing::PrintToString(program.lines);
  auto machine = LoadMachine(program);
  // Bit 0 is set, so the conditional return is taken.
  machine->SetWord(machine->Register(1), 1);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->Word(machine->Register(2)), 0) << "returned before the increment";
  // With the bit clear the scan reaches the increment and leaves through the second return.
  machine->SetWord(machine->Register(1), 0);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault();
  EXPECT_EQ(machine->Word(machine->Register(2)), 1);
}

TEST(H8sFunctionBlocks, AFullJumpReferenceTableRefusesWithoutWritingPastIt) {
  std::vector<std::string> lines;
  // Built directly, without a whole compile, so that single generators can be called until the
  // table is full.
  LadderHitachiCompiler compiler({}, [&](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(compiler.BeginFragment(0, 0, 0));
  // 0 is the number of the first declared block.
  ASSERT_EQ(compiler.DeclareFunctionBlock(BlockStart("TARGET", 0, {}), false), 0);
  compiler.PlaceCell(0, LadderCompilerBase::kOutputColumn, WithText(Cell(64, {}), "TARGET"));
  compiler.PlaceCell(1, LadderCompilerBase::kOutputColumn, BlockCall("TARGET", {}));
  // Compiles the same jump cell again and again; each call takes one more place in the reference
  // table.
  for (int i = 0; i < LadderCompilerBase::kMaxUserJumps; ++i) ASSERT_TRUE(compiler.compile_jump(0)) << i;
  EXPECT_EQ(compiler.JumpRefCount(), LadderCompilerBase::kMaxUserJumps);
  EXPECT_FALSE(compiler.compile_jump(0));
  // Calls of blocks use the same table as jumps, so a call must be refused as well once it is
  // full.
  EXPECT_FALSE(compiler.compile_fb_call(1, LadderCompilerBase::kOutputColumn));
  // The count has not moved, so neither refusal stored anything past the end.
  EXPECT_EQ(compiler.JumpRefCount(), LadderCompilerBase::kMaxUserJumps);
  // One message for each of the two refusals, and none while the table was filling.
  EXPECT_EQ(lines, std::vector<std::string>(2, "  ERROR: Too many user jumps"));
}

TEST(H8sFunctionBlocks, AProgramWithMoreJumpsThanTheTableHoldsIsRefused) {
  std::vector<Row> rows;
  // One jump more than the table holds, all to the same existing label, so a missing label cannot
  // be the reason for the refusal.
  for (int i = 0; i < LadderCompilerBase::kMaxUserJumps + 1; ++i) rows.push_back(RungRow({}, WithText(Cell(64, {}), "TOP")));
  rows.push_back(RungRow({WithText(Bar(), "TOP:")}, Cell(54, {RegisterWord(1)})));
  std::vector<Page> pages;
  // Spreads the rows over pages of seven; std::min ends the last page where the rows end.
  for (std::size_t i = 0; i < rows.size(); i += 7)
    pages.emplace_back(rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(std::min(rows.size(), i + 7)));
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(folder, pages);
  EXPECT_FALSE(program.Compiled());
  // Looser than the test above: any line with this start will do.
  EXPECT_TRUE(program.Said("  ERROR: ")) << testing::PrintToString(program.lines);
}

}  // namespace
}  // namespace h8stest
