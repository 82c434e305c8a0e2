// Hitachi rungs compiled from ladder programs and run scan by scan: AND/OR
// networks, stacked and latched coils, edges, timers, compares, chunking
// and jumps, and the compile-time refusals of the rung compilation.
#include <gtest/gtest.h>

#include <filesystem>

#include "H8sOperands.h"
#include "RefusedCell.h"
#include "TargetPrograms.h"
#include "compiler/OutputDispatch.h"

namespace h8stest {
namespace {

using compilertest::Bar;
using compilertest::Empty;
using compilertest::LinkOnly;
using compilertest::Page;
using compilertest::Row;
using compilertest::RungRow;
using compilertest::WithText;

constexpr int kInputs = 0;   // input module: bit k is input k
constexpr int kOutputs = 1;  // output module

// In these programs linkDown ties the cell to the row below it, which is how the OR cases build
// parallel branches: In(0, true) above Row{In(2)} reads as A OR C.
FUNCTYPE In(int bit, bool linkDown = false) { return Cell(18, {InputBit(kInputs, bit)}, linkDown); }
FUNCTYPE NotIn(int bit) { return Cell(19, {InputBit(kInputs, bit)}); }
// Code 49 is the plain coil. The tests pass 50 for the negated coil, 51 to set and 52 to reset.
FUNCTYPE Out(int bit, std::uint8_t code = 49) { return Cell(code, {OutputBit(kOutputs, bit)}); }

// Cuts the rows into pages of seven, so eight rows give a page of seven and a page of one, and no
// rows give no pages. The expected page and row numbers in the refusal tests follow from this
// split.
std::vector<Page> Pages(const std::vector<Row>& rows) {
  std::vector<Page> pages;
  // The min keeps the end iterator inside the vector on a short last page: with 8 rows the second
  // pass takes rows 7 to 8, not 7 to 14.
  for (std::size_t i = 0; i < rows.size(); i += 7)
    pages.emplace_back(rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(std::min(rows.size(), i + 7)));
  return pages;
}

// Compiles a ladder program and, if that succeeds, loads it into a simulated machine that keeps
// its state between scans. SetInputs, Scan and Output dereference the machine without a check, so
// each test asserts Ready() first and prints Lines() when the compile failed.
class Plant {
 public:
  explicit Plant(const std::vector<Row>& rows) : program(CompileLadder(folder, Pages(rows))) {
    // A refused program leaves machine null, which is what Ready() reports.
    if (program.Compiled()) machine = LoadMachine(program);
  }
  bool Ready() const { return machine != nullptr; }
  std::string Lines() const {
    std::string all;
    for (const std::string& line : program.lines) all += line + "\n";
    return all;
  }
  // Replaces the whole input word, so an input whose bit is absent from the argument is switched
  // off.
  void SetInputs(std::uint16_t bits) { machine->SetWord(machine->ModuleWord(kInputs), bits); }
  bool Scan() { return machine->RunScan(); }
  bool Output(int bit) const { return (machine->Word(machine->ModuleWord(kOutputs)) >> bit) & 1; }

  // The declaration order matters: members are initialized in this order, and the constructor
  // hands folder to CompileLadder while it initializes program.
  testsupport::TempFolder folder;
  H8sProgram program;
  std::unique_ptr<H8sMachine> machine;
};

// One network with its outputs for the eight input combinations. The index into the expected
// vectors is the input word itself, so index 6 means B and C on with A off.
struct TruthCase {
  const char* name;
  std::vector<Row> rows;
  // output bit 0 (and 1) for inputs 0..7 (bits A = 0, B = 1, C = 2)
  std::vector<int> expected0;
  // Left empty when the network drives no second coil; the test then skips output bit 1.
  std::vector<int> expected1;
};

// The expected vectors can be checked by hand: (A OR C) AND B holds for 3 (A and B), 6 (B and C)
// and 7, but not for 5, where B is missing.
TEST(H8sRungs, TruthTablesOfNetworks) {
  const std::vector<TruthCase> cases = {
      {"A AND B", {RungRow({In(0), In(1)}, Out(0))}, {0, 0, 0, 1, 0, 0, 0, 1}, {}},
      {"(A OR C) AND B", {RungRow({In(0, true), In(1)}, Out(0)), Row{In(2)}}, {0, 0, 0, 1, 0, 0, 1, 1}, {}},
      {"A AND NOT B", {RungRow({In(0), NotIn(1)}, Out(0))}, {0, 1, 0, 0, 0, 1, 0, 0}, {}},
      {"A OR B OR C", {RungRow({In(0, true)}, Out(0)), Row{In(1, true)}, Row{In(2)}}, {0, 1, 1, 1, 1, 1, 1, 1}, {}},
      {"straight from the rail", {RungRow({}, Out(0))}, {1, 1, 1, 1, 1, 1, 1, 1}, {}},
      {"A OR the rail", {RungRow({In(0, true)}, Out(0)), Row{Bar()}}, {1, 1, 1, 1, 1, 1, 1, 1}, {}},
      {"two stacked coils",
       {RungRow({In(0), In(1), Bar(), Bar(), Bar(true)}, Out(0)), Row{Empty(), Empty(), Empty(), Empty(), Empty(), Out(1)}},
       {0, 0, 0, 1, 0, 0, 0, 1},
       {0, 0, 0, 1, 0, 0, 0, 1}},
      {"negated coil", {RungRow({In(0)}, Out(0, 50))}, {1, 0, 1, 0, 1, 0, 1, 0}, {}},
  };
  for (const TruthCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plant plant(c.rows);
    ASSERT_TRUE(plant.Ready()) << plant.Lines();
    ExpectCodeDisassemblesAlike(plant.program);
    // The eight combinations run on one machine without a reset, so a coil must also switch off
    // again: for A AND B, input 3 turns it on and input 4 must clear it.
    for (int inputs = 0; inputs < 8; ++inputs) {
      plant.SetInputs(static_cast<std::uint16_t>(inputs));
      ASSERT_TRUE(plant.Scan()) << plant.machine->Fault();
      EXPECT_EQ(plant.Output(0), c.expected0[inputs] != 0) << "inputs " << inputs;
      if (!c.expected1.empty()) {
        EXPECT_EQ(plant.Output(1), c.expected1[inputs] != 0) << "inputs " << inputs;
      }
    }
  }
}

// Both coils address the same output bit from separate rungs. With neither input on, the bit must
// keep its last value, which is why steps with input 0 follow both the set and the reset.
TEST(H8sRungs, SetAndResetCoilsHold) {
  Plant plant({RungRow({In(0)}, Out(0, 51)), RungRow({In(1)}, Out(0, 52))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  const struct {
    std::uint16_t inputs;
    bool output;
  } steps[] = {{0, false}, {1, true}, {0, true}, {2, false}, {0, false}, {1, true}};
  for (const auto& step : steps) {
    plant.SetInputs(step.inputs);
    ASSERT_TRUE(plant.Scan()) << plant.machine->Fault();
    EXPECT_EQ(plant.Output(0), step.output) << "inputs " << step.inputs;
  }
}

// Code 29 fires when the input rises and code 30 when it falls. The first two rungs watch the same
// input on purpose: with a shared memory word the first rung would store the new state and the
// second would see no change.
TEST(H8sRungs, EdgesFireOnceEachWithItsOwnMemory) {
  Plant plant({RungRow({Cell(29, {InputBit(kInputs, 0)})}, Out(0)), RungRow({Cell(29, {InputBit(kInputs, 0)})}, Out(1)),
               RungRow({Cell(30, {InputBit(kInputs, 0)})}, Out(2))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  ExpectCodeDisassemblesAlike(plant.program);
  plant.SetInputs(1);
  ASSERT_TRUE(plant.Scan());
  EXPECT_TRUE(plant.Output(0));
  EXPECT_TRUE(plant.Output(1)) << "the second edge has its own word";
  EXPECT_FALSE(plant.Output(2));
  // The input is unchanged since the previous scan, so the rising edges must be gone after exactly
  // one scan.
  ASSERT_TRUE(plant.Scan());
  EXPECT_FALSE(plant.Output(0));
  EXPECT_FALSE(plant.Output(1));
  plant.SetInputs(0);
  ASSERT_TRUE(plant.Scan());
  EXPECT_TRUE(plant.Output(2));
  ASSERT_TRUE(plant.Scan());
  EXPECT_FALSE(plant.Output(2));
}

// Code 156 is true for the scan in which its operand differs from the value seen before. For a bit
// operand, changes elsewhere in the same word must not count.
TEST(H8sRungs, ChangeDetectOfAWordAndOfABit) {
  Plant plant({RungRow({Cell(156, {RegisterWord(20)})}, Out(0)), RungRow({Cell(156, {RegisterBit(21, 3)})}, Out(1))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  H8sMachine& m = *plant.machine;
  // Two scans let the stored values settle before the outputs are checked; the result of the first
  // scan is deliberately not asserted.
  ASSERT_TRUE(plant.Scan());
  ASSERT_TRUE(plant.Scan());
  EXPECT_FALSE(plant.Output(0));
  // The change lies in the high byte alone, so a comparison of just the low byte would miss it.
  m.SetWord(m.Register(20), 0x0100);
  m.SetWord(m.Register(21), 0x0001);  // another bit than 3
  ASSERT_TRUE(plant.Scan());
  EXPECT_TRUE(plant.Output(0));
  EXPECT_FALSE(plant.Output(1));
  // 0x0009 keeps bit 0 from the previous value and adds bit 3, so the watched bit is the one that
  // changes. Register 20 stays as it was, so output 0 must drop.
  m.SetWord(m.Register(21), 0x0009);
  ASSERT_TRUE(plant.Scan());
  EXPECT_FALSE(plant.Output(0));
  EXPECT_TRUE(plant.Output(1));
}

// Builds a timer cell from a timer number and a preset in seconds. The number counts from zero
// here, while compiler messages count from one: timer 4 is reported as Timer 5.
FUNCTYPE Timer(std::uint8_t code, int number, int preset) {
  PARAMETER time = IntConstant(preset);
  time.sub2 = 1;  // seconds
  return Cell(code, {TimerOperand(number), time});
}

struct TimerStep {
  std::uint16_t inputs;
  int ticks;  // firmware ticks before the scan
  bool output;
};

// Plays the steps on one machine, so each step continues from the timer state the previous one
// left. Output 0 must match the expectation, and so must bit 14 of the timer's status word. It
// returns void because the fatal gtest assertions require that.
void RunTimerSteps(Plant& plant, int timer, const std::vector<TimerStep>& steps) {
  H8sMachine& m = *plant.machine;
  int index = 0;
  for (const TimerStep& step : steps) {
    // The ticks come before the new inputs are written, so they elapse under the state left by the
    // previous scan.
    for (int t = 0; t < step.ticks; ++t) m.TickTimers();
    plant.SetInputs(step.inputs);
    ASSERT_TRUE(plant.Scan()) << m.Fault();
    EXPECT_EQ(plant.Output(0), step.output) << "step " << index;
    EXPECT_EQ(((m.Word(m.TimerStatus(timer)) >> 14) & 1) != 0, step.output) << "bit 14 at step " << index;
    ++index;
  }
}

TEST(H8sRungs, OnDelayTimerSetsItsOutputAfterThePreset) {
  Plant plant({RungRow({In(0), Timer(33, 4, 3)}, Out(0))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  ExpectCodeDisassemblesAlike(plant.program);
  // The input comes on in the second step, and the output follows after 1 + 1 + 1 ticks, the
  // preset of 3. Further ticks leave it on, dropping the input clears it at once, and switching on
  // again starts a new delay.
  RunTimerSteps(plant, 4, {{0, 0, false}, {1, 0, false}, {1, 1, false}, {1, 1, false}, {1, 1, true}, {1, 5, true},
                           {0, 0, false}, {1, 0, false}});
  // The low byte of the status word must equal the 1 that Timer() puts in sub2.
  EXPECT_EQ(plant.machine->Word(plant.machine->TimerStatus(4)) & 0xFF, 1) << "time base";
}

TEST(H8sRungs, OffDelayTimerHoldsItsOutputForThePresetAfterTheInput) {
  Plant plant({RungRow({In(0), Timer(34, 5, 2)}, Out(0))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  // The three ticks while the input is on do not use up the preset. Counting starts when the input
  // drops: one tick later the output still holds, and the second tick ends it. The last two steps
  // show that the timer can be started again.
  RunTimerSteps(plant, 5, {{1, 0, true}, {1, 3, true}, {0, 0, true}, {0, 1, true}, {0, 1, false}, {0, 4, false},
                           {1, 0, true}, {0, 0, true}});
}

TEST(H8sRungs, PeriodicTimerWithoutInputPulsesEveryPreset) {
  Plant plant({RungRow({Timer(32, 6, 2)}, Out(0))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  // With a preset of 2 the output is on for a single scan after the second tick. The following
  // scan, with no tick in between, already clears it, and the next period takes two ticks again.
  RunTimerSteps(plant, 6, {{0, 0, false}, {0, 1, false}, {0, 1, true}, {0, 0, false}, {0, 1, false}, {0, 1, true}});
}

TEST(H8sRungs, PeriodicTimerWithInputStopsWhenTheInputDrops) {
  Plant plant({RungRow({In(0), Timer(32, 7, 2)}, Out(0))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  RunTimerSteps(plant, 7, {{1, 0, false}, {1, 2, true}, {0, 1, false}, {0, 5, false}});
  // A low output would not tell a stopped timer from one between pulses, so the test also looks at
  // bit 15 of the status word and at the count in the word after it. The count must be zero
  // although five ticks passed before the last scan.
  EXPECT_EQ(plant.machine->Word(plant.machine->TimerStatus(7)) & 0x8000, 0) << "stopped";
  EXPECT_EQ(plant.machine->Word(plant.machine->TimerStatus(7) + 2), 0) << "count reset";
}

// The two uses have different timer codes, 33 and 34, so the check goes by timer number and not by
// kind of timer.
TEST(H8sRungs, ATimerUsedTwiceIsRefused) {
  testsupport::TempFolder folder;
  const H8sProgram program =
      CompileLadder(folder, Pages({RungRow({In(0), Timer(33, 4, 3)}, Out(0)), RungRow({In(1), Timer(34, 4, 3)}, Out(1))}));
  EXPECT_FALSE(program.Compiled());
  EXPECT_TRUE(program.Said("  ERROR: Timer 5 used 2 times"));
  // Each use by its cell, so that the user can find both.
  EXPECT_TRUE(program.Said("    Page 1 Row 1 Col 2")) << testing::PrintToString(program.lines);
  EXPECT_TRUE(program.Said("    Page 1 Row 2 Col 2")) << testing::PrintToString(program.lines);
}

// The timer stands in column 1 with nothing before it to start it. The periodic timer, code 32, is
// accepted in that position.
TEST(H8sRungs, DelayTimersNeedAnInputCondition) {
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(folder, Pages({RungRow({Timer(33, 4, 3)}, Out(0))}));
  EXPECT_FALSE(program.Compiled());
  EXPECT_TRUE(program.Said("  ERROR: Page 1 Row 1 No Input Condition (Col 1, On-Delay)"));
}

// The left value goes into register 10; the right side is the constant 1 in each case.
struct CompareCase {
  std::uint8_t code;
  std::uint16_t left;
  bool expected;
};

// 0xFFFF shows the difference: unsigned it is 65535 and greater than 1, while as a signed word it
// would be -1 and less than 1. Codes 24 and 20 would then swap their results.
TEST(H8sRungs, IntegerComparesAreUnsigned) {
  const CompareCase cases[] = {{24, 0xFFFF, true}, {20, 0xFFFF, false}, {22, 1, true},  {35, 1, false},
                               {21, 1, true},      {23, 0, false},      {24, 1, false}, {20, 0, true}};
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int{c.code} << " left " << c.left);
    Plant plant({RungRow({Cell(c.code, {RegisterWord(10), IntConstant(1)})}, Out(0))});
    ASSERT_TRUE(plant.Ready()) << plant.Lines();
    plant.machine->SetWord(plant.machine->Register(10), c.left);
    ASSERT_TRUE(plant.Scan()) << plant.machine->Fault();
    EXPECT_EQ(plant.Output(0), c.expected);
  }
}

// The operands occupy two words each, so the registers are 30 and 32 rather than neighbours.
TEST(H8sRungs, LongComparesUseBothWords) {
  Plant plant({RungRow({Cell(24, {LongRegister(30), LongRegister(32)})}, Out(0)),
               RungRow({Cell(22, {LongRegister(30), LongConstant(0x00020001)})}, Out(1))});
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  ExpectCodeDisassemblesAlike(plant.program);
  H8sMachine& m = *plant.machine;
  // 0x00020001 is greater than 0x0001FFFF through its high word, although its low word, 1, is less
  // than 0xFFFF. Comparing low words alone would give the wrong answer.
  m.SetValue32(m.Register(30), 0x00020001);
  m.SetValue32(m.Register(32), 0x0001FFFF);
  ASSERT_TRUE(plant.Scan()) << m.Fault();
  EXPECT_TRUE(plant.Output(0));
  EXPECT_TRUE(plant.Output(1));
  // Now the high words are equal and the low words decide: 1 is not greater than 2, so output 0
  // must drop.
  m.SetValue32(m.Register(32), 0x00020002);
  ASSERT_TRUE(plant.Scan());
  EXPECT_FALSE(plant.Output(0));
}

// The integer constant has to be compared as a float. With code 24, a register holding 5.5 must
// beat 5; cut to an integer it would be 5 and the result false.
TEST(H8sRungs, FloatRegisterAgainstIntegerConstantFive) {
  const struct {
    std::uint8_t code;
    float value;
    bool expected;
  } cases[] = {{24, 5.5f, true}, {24, 4.5f, false}, {22, 5.0f, true}, {35, 5.0f, false}, {20, -1.0f, true},
               {21, 5.0f, true}, {23, 4.99f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int{c.code} << " value " << c.value);
    Plant plant({RungRow({Cell(c.code, {FloatRegister(40), IntConstant(5)})}, Out(0))});
    ASSERT_TRUE(plant.Ready()) << plant.Lines();
    plant.machine->SetFloat(plant.machine->Register(40), c.value);
    ASSERT_TRUE(plant.Scan()) << plant.machine->Fault();
    EXPECT_EQ(plant.Output(0), c.expected);
    // The plant is new for each case and has run one scan, so a count of 1 means that the rung
    // makes exactly one float compare call per scan.
    EXPECT_EQ(plant.machine->ServiceCalls(LadderHitachiCompiler::kServiceFloatCompare), 1);
  }
}

// A program with refused cells on several rows and pages: one compile names
// every one of them by page, row, column and element, between rungs that
// compile, and then fails without writing a compiled file.
TEST(H8sRungs, EveryRefusedCellIsNamedInOneCompile) {
  using compilertest::ShownCell;
  const std::uint8_t txMac = CodeByte(LadderFuncCode::TxMac);
  const std::uint8_t rxNec = CodeByte(LadderFuncCode::RxNec);
  const std::uint8_t pid = CodeByte(LadderFuncCode::Pid);
  // Eight rows make two pages, so the last rung, with the Pid cell, is reported as page 2 row 1.
  // Rows 1, 5 and 7 are valid and stand between refused ones to show that compiling goes on after
  // a refusal.
  const std::vector<Row> rows = {
      RungRow({In(0)}, Out(0)),
      RungRow({In(1)}, Cell(txMac, {IntConstant(3), IntConstant(2), RegisterWord(1)})),
      RungRow({Cell(22, {RegisterWord(1), FloatConstant(2.5f)})}, Out(1)),
      RungRow({Timer(33, 4, 3)}, Out(2)),
      RungRow({In(2)}, Out(3)),
      RungRow({}, Cell(rxNec, {IntConstant(3), IntConstant(2), RegisterWord(1)})),
      RungRow({In(3)}, Out(4)),
      RungRow({}, Cell(pid, {IntConstant(1)})),
  };
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(folder, Pages(rows));
  EXPECT_FALSE(program.Compiled());
  // Keeps the lines that belong to a refusal, in the order printed. The whole list is then
  // compared, so a missing, repeated or misplaced message fails the test.
  std::vector<std::string> refusals;
  for (const std::string& line : program.lines)
    if (line.find("ERROR") != std::string::npos || line.find("not supported") != std::string::npos ||
        line.find("compare") != std::string::npos)
      refusals.push_back(line);
  // Apart from the timer error, each refusal takes two lines, first the reason and then the cell.
  // The timer error of row 4 precedes that of row 2; the rest follow in row order.
  std::vector<std::string> expected = {
      // The timers' pass comes first.
      "  ERROR: Page 1 Row 4 No Input Condition (Col 1, On-Delay)",
      kOutputNotSupported,
      "  ERROR: Page 1 Row 2 Cannot compile output block (Col 6, --[TX-MAC]-- MAC 800)",
      "  Cannot compare parameters of different types",
      "  ERROR: Page 1 Row 3 Cannot Compile Input (Col 1, ---[=]--- Equal To)",
      kOutputNotSupported,
      compilertest::RefusedOutputLine(rxNec, {1, 6}),
      kOutputNotSupported,
      compilertest::RefusedOutputLine(pid, ShownCell{2, 1}),
  };
  EXPECT_EQ(refusals, expected) << testing::PrintToString(program.lines);
  EXPECT_FALSE(std::filesystem::exists(compilertest::CompiledSitePath(folder.path()))) << "nothing is written";
}

// A word register against a float constant is refused, whereas a float register against an integer
// constant compiles, as FloatRegisterAgainstIntegerConstantFive shows.
TEST(H8sRungs, CompareTypesMustAgree) {
  compilertest::ExpectRefused(CellCompile(), {"a word against a float", Cell(22, {RegisterWord(1), FloatConstant(2.5f)}),
                                              "  Cannot compare parameters of different types"});
}

// The values overlap only in part: 0x01F0 and 0x00F1 share 0x00F0, the register lacks bit 0 of the
// mask, and it has bit 8 in addition. Codes 25 and 28 must hold for such a pair, 26 and 27 must
// not.
TEST(H8sRungs, LogicMasks) {
  const struct {
    std::uint8_t code;
    bool expected;
  } cases[] = {{25, true}, {26, false}, {27, false}, {28, true}};
  for (const auto& c : cases) {
    Plant plant({RungRow({Cell(c.code, {RegisterWord(10), IntConstant(0x00F1)})}, Out(0))});
    ASSERT_TRUE(plant.Ready()) << plant.Lines();
    plant.machine->SetWord(plant.machine->Register(10), 0x01F0);
    ASSERT_TRUE(plant.Scan());
    EXPECT_EQ(plant.Output(0), c.expected) << "code " << int{c.code};
  }
}

// Rungs of about 130 bytes each, enough of them to pass a chunk boundary.
std::vector<Row> Filler(int count) {
  // Input k drives output 8 + k, so the filler leaves outputs 0 to 7 to the rung under test. Rungs
  // that repeat an output also repeat its input and therefore agree on its value.
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) rows.push_back(RungRow({In(i % 8)}, Out(8 + i % 8)));
  return rows;
}

TEST(H8sRungs, CodePastSixtyThousandBytesContinuesInTheNextChunk) {
  std::vector<Row> rows = Filler(520);
  // This rung comes after the filler, so output 0 can follow its inputs only if execution gets
  // across the chunk boundary.
  rows.push_back(RungRow({In(0), In(1)}, Out(0)));
  Plant plant(rows);
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  const std::vector<std::uint8_t>& bytes = plant.program.file.bytes;
  // Guards the test itself: if rungs became shorter, the program could fit in one chunk and the
  // checks below would prove nothing.
  ASSERT_GT(plant.program.file.codeEnd, 60000u);
  ExpectCodeDisassemblesAlike(plant.program);
  // The chunk's last instruction: a BRA over zero padding onto a paragraph.
  bool found = false;
  // Looks for byte 0x40, the short BRA, with a displacement of at most 15, stepping by two because
  // H8S instructions start at even addresses. For example, a BRA at 60002 with displacement 12
  // lands on 60002 + 2 + 12 = 60016, a multiple of 16.
  for (std::size_t at = 60000; at + 2 < plant.program.file.codeEnd && !found; at += 2) {
    if (bytes[at] != 0x40 || bytes[at + 1] > 15) continue;
    const std::size_t target = at + 2 + bytes[at + 1];
    bool padding = target % 16 == 0;
    for (std::size_t p = at + 2; p < target && padding; ++p) padding = bytes[p] == 0;
    // The target byte must not be zero, so that the branch ends on code and not inside a longer
    // run of zeros.
    found = padding && bytes[target] != 0;
  }
  EXPECT_TRUE(found) << "no branch onto the next chunk";
  for (int inputs : {0, 3, 1}) {
    plant.SetInputs(static_cast<std::uint16_t>(inputs));
    ASSERT_TRUE(plant.Scan()) << plant.machine->Fault();
    EXPECT_EQ(plant.Output(0), inputs == 3);
    EXPECT_EQ(plant.Output(9), (inputs & 2) != 0) << "a filler rung";
  }
}

TEST(H8sRungs, JumpToALabelInALaterChunk) {
  // Input 7 takes the jump. The label text on the target cell carries a colon, the jump's own text
  // does not.
  std::vector<Row> rows = {RungRow({In(7)}, WithText(Cell(64, {}), "SKIP"))};
  const std::vector<Row> filler = Filler(520);
  rows.insert(rows.end(), filler.begin(), filler.end());
  rows.push_back(RungRow({WithText(In(1), "SKIP:")}, Out(0)));
  Plant plant(rows);
  ASSERT_TRUE(plant.Ready()) << plant.Lines();
  ExpectCodeDisassemblesAlike(plant.program);
  plant.SetInputs(0x0002);
  ASSERT_TRUE(plant.Scan()) << plant.machine->Fault();
  EXPECT_TRUE(plant.Output(0));
  EXPECT_TRUE(plant.Output(9)) << "the filler ran";
  // Input 1 is now off, so the filler would clear output 9 if it ran. That the output stays on
  // proves the jump, while output 0 dropping proves that execution resumed at the label.
  plant.SetInputs(0x0080);
  ASSERT_TRUE(plant.Scan()) << plant.machine->Fault();
  EXPECT_FALSE(plant.Output(0)) << "the rung after the label ran";
  EXPECT_TRUE(plant.Output(9)) << "the filler was skipped and kept its value";
}

// The label exists as SKIP but the jump asks for skip, so label names are matched with regard to
// case.
TEST(H8sRungs, JumpToAnUnknownLabelIsRefused) {
  testsupport::TempFolder folder;
  const H8sProgram program = CompileLadder(folder, Pages({RungRow({In(0)}, WithText(Cell(64, {}), "skip")),
                                                          RungRow({WithText(In(1), "SKIP:")}, Out(0))}));
  EXPECT_FALSE(program.Compiled());
  EXPECT_TRUE(program.Said("  Error: Label skip not found"));
}

TEST(H8sRungs, TheThousandAndFirstCompilerJumpIsRefused) {
  std::vector<std::string> lines;
  LadderHitachiCompiler compiler({}, [&](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(compiler.BeginFragment(0, 0, 0));
  compiler.PlaceCell(0, 0, In(0));
  bool condition = false;
  // Each compile of the contact records one more jump to its false exit, so compiling the same
  // cell repeatedly fills the table without a large program.
  for (int i = 0; i < LadderCompilerBase::kMaxCompilerJumps; ++i) ASSERT_TRUE(compiler.compile_input_cell(0, 0, &condition));
  EXPECT_EQ(compiler.CompilerJumpCount(), 1000);
  EXPECT_FALSE(compiler.compile_input_cell(0, 0, &condition));
  // A parallel branch's own jump is refused in the network code's words.
  EXPECT_FALSE(compiler.compile_branch(0, 0));
  EXPECT_EQ(lines, (std::vector<std::string>{"  Error: Too many compiler jumps.", "  ERROR: Too many compiler jumps."}));
}

TEST(H8sRungs, AFalseExitBeyondItsReachIsRefusedNotWrapped) {
  // BRA d:16 reaches 32767 bytes past its end; one byte more is refused.
  for (const int gap : {32767, 32768}) {
    std::vector<std::string> lines;
    LadderHitachiCompiler compiler({}, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(compiler.BeginFragment(0, 0, 0));
    compiler.PlaceCell(0, 0, In(0));
    bool condition = false;
    ASSERT_TRUE(compiler.compile_input_cell(0, 0, &condition));
    // The pointer leads to the branch's two displacement bytes and is used again after the code
    // has grown, so the code buffer must not move in between.
    const std::uint8_t* patch = compiler.CompilerJumpAt(0).patch;
    for (int i = 0; i < gap; ++i) ASSERT_TRUE(compiler.Put({0x00}));
    compiler.SetLatestJumpTarget();
    // Measured from the emitted code and not taken from gap: the displacement counts from the end
    // of its own two bytes, hence the 2.
    const std::ptrdiff_t distance = compiler.Code().data() + compiler.Code().size() - patch - 2;
    if (distance <= 32767) {
      EXPECT_TRUE(compiler.ResolveCompilerJumps()) << gap;
      // The displacement is stored high byte first, so 32767 appears as 0x7F, 0xFF.
      EXPECT_EQ((patch[0] << 8) | patch[1], distance);
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_FALSE(compiler.ResolveCompilerJumps()) << gap;
      EXPECT_TRUE(compiler.EmitFailed());
      EXPECT_EQ(lines, std::vector<std::string>{LadderCompilerBase::kJumpTooFar});
      EXPECT_EQ(patch[0] | patch[1], 0) << "nothing wrapped into the displacement";
    }
  }
}

TEST(H8sRungs, ChangeDetectIsRefusedInAFunctionBlock) {
  std::vector<std::string> lines;
  LadderHitachiCompiler compiler({}, [&](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(compiler.BeginFragment(0, 0, 0));
  compiler.PlaceCell(0, 0, Cell(156, {RegisterBit(3, 1)}));
  // The compiler must be told that it is inside a function block before the cell is compiled; in
  // ordinary rungs the same code 156 is accepted.
  ASSERT_EQ(compiler.DeclareFunctionBlock(compilertest::FunctionBlockStart("FB"), true), 0);
  bool condition = false;
  EXPECT_FALSE(compiler.compile_input_cell(0, 0, &condition));
  EXPECT_EQ(lines, std::vector<std::string>{"  Change Detect not allowed in a Function Block"});
}

TEST(H8sRungs, AHorizontalBarIsNoCondition) {
  LadderHitachiCompiler compiler({}, nullptr);
  ASSERT_TRUE(compiler.BeginFragment(0, 0, 0));
  compiler.PlaceCell(0, 0, Bar());
  // Starts as true so that the check below proves the call itself wrote false. The bar compiles
  // successfully but adds neither code nor a jump.
  bool condition = true;
  EXPECT_TRUE(compiler.compile_input_cell(0, 0, &condition));
  EXPECT_FALSE(condition);
  EXPECT_EQ(compiler.CodeSize(), 0u);
  EXPECT_EQ(compiler.CompilerJumpCount(), 0);
}

}  // namespace
}  // namespace h8stest
