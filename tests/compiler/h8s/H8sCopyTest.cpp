// Hitachi copies run in the interpreter: the single copy's type matrix,
// bit copies, and the block copy with its range checks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "H8sPrograms.h"
#include "RefusedCell.h"

namespace h8stest {
namespace {

using compilertest::Page;
using compilertest::RungRow;

// Keeps together all that one compiled rung needs. `machine` stays null when the compile fails, so
// tests check it before use. Members are destroyed in reverse order, so the temporary folder goes
// last, after the machine and the program.
struct Run {
  testsupport::TempFolder folder;
  H8sProgram program;
  std::unique_ptr<H8sMachine> machine;
  // Joins the compiler's messages into one text, used to explain a failed assertion.
  std::string Lines() const {
    std::string all;
    for (const std::string& line : program.lines) all += line + "\n";
    return all;
  }
};

// Compiles one always-true rung with `output` and, when it compiles, loads it.
std::unique_ptr<Run> Compile(const FUNCTYPE& output) {
  auto run = std::make_unique<Run>();
  run->program = CompileLadder(run->folder, {Page{RungRow({}, output)}});
  if (run->program.Compiled()) run->machine = LoadMachine(run->program);
  return run;
}

// One row of the matrix: `given` presets the machine's memory after loading and may be null,
// `expect` inspects it after a single scan.
struct CopyCase {
  const char* name;
  PARAMETER dest;
  PARAMETER source;
  std::function<void(H8sMachine&)> given;
  std::function<void(H8sMachine&)> expect;
};

// Parameters go destination first, then source. Long and float values take two registers each, so
// the rows use 30, 32, 40 and 42 for them to keep operands from overlapping. Values are picked so
// that a wrong conversion shows: the long 0x00051234 must lose its upper word and leave 0x1234,
// and the word 0xFFFF must become -1.0 as a float, not 65535.0.
TEST(H8sCopy, TypeMatrix) {
  const std::vector<CopyCase> cases = {
      {"int <- int", RegisterWord(11), RegisterWord(10), [](H8sMachine& m) { m.SetWord(m.Register(10), 0x1234); },
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(11)), 0x1234); }},
      {"int <- long keeps the low word", RegisterWord(11), LongRegister(30),
       [](H8sMachine& m) { m.SetValue32(m.Register(30), 0x00051234); },
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(11)), 0x1234); }},
      {"int <- float truncates", RegisterWord(11), FloatRegister(40), [](H8sMachine& m) { m.SetFloat(m.Register(40), 7.9f); },
       [](H8sMachine& m) {
         // 7.9 becomes 7, where rounding would give 8. The negative row below tells truncation
         // from rounding down: -7.9 gives -7, which is 0xFFF9, while rounding down would give -8,
         // or 0xFFF8.
         EXPECT_EQ(m.Word(m.Register(11)), 7);
         // The count shows that the conversion went through the firmware service, and exactly
         // once.
         EXPECT_EQ(m.ServiceCalls(LadderHitachiCompiler::kServiceFloatToLong), 1);
       }},
      {"int <- negative float", RegisterWord(11), FloatRegister(40), [](H8sMachine& m) { m.SetFloat(m.Register(40), -7.9f); },
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(11)), 0xFFF9); }},
      {"float <- int is signed", FloatRegister(42), RegisterWord(10), [](H8sMachine& m) { m.SetWord(m.Register(10), 0xFFFF); },
       [](H8sMachine& m) { EXPECT_EQ(m.Float(m.Register(42)), -1.0f); }},
      {"float <- float", FloatRegister(42), FloatRegister(40), [](H8sMachine& m) { m.SetFloat(m.Register(40), 2.5f); },
       [](H8sMachine& m) {
         EXPECT_EQ(m.Float(m.Register(42)), 2.5f);
         // A copy between equal types needs no conversion, so the int-to-float service must not be
         // called. A detour through a long would also turn 2.5 into 2.
         EXPECT_EQ(m.ServiceCalls(LadderHitachiCompiler::kServiceLongToFloat), 0);
       }},
      {"float <- long", FloatRegister(42), LongRegister(30), [](H8sMachine& m) { m.SetValue32(m.Register(30), 100000); },
       [](H8sMachine& m) { EXPECT_EQ(m.Float(m.Register(42)), 100000.0f); }},
      {"long <- int sign-extends", LongRegister(32), RegisterWord(10), [](H8sMachine& m) { m.SetWord(m.Register(10), 0xFFFF); },
       [](H8sMachine& m) { EXPECT_EQ(m.Value32(m.Register(32)), 0xFFFFFFFFu); }},
      {"long <- float", LongRegister(32), FloatRegister(40), [](H8sMachine& m) { m.SetFloat(m.Register(40), -3.7f); },
       [](H8sMachine& m) { EXPECT_EQ(static_cast<std::int32_t>(m.Value32(m.Register(32))), -3); }},
      {"long <- long", LongRegister(32), LongRegister(30), [](H8sMachine& m) { m.SetValue32(m.Register(30), 0x89ABCDEF); },
       [](H8sMachine& m) { EXPECT_EQ(m.Value32(m.Register(32)), 0x89ABCDEFu); }},
      {"int <- constant", RegisterWord(11), IntConstant(42), nullptr,
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(11)), 42); }},
      {"float <- integer constant", FloatRegister(42), IntConstant(5), nullptr,
       [](H8sMachine& m) { EXPECT_EQ(m.Float(m.Register(42)), 5.0f); }},
      {"long <- long constant", LongRegister(32), LongConstant(-70000), nullptr,
       [](H8sMachine& m) { EXPECT_EQ(static_cast<std::int32_t>(m.Value32(m.Register(32))), -70000); }},
      {"bit <- 1", OutputBit(1, 4), IntConstant(1), nullptr,
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.ModuleWord(1)), 0x0010); }},
      {"bit <- 0", RegisterBit(12, 15), IntConstant(0), [](H8sMachine& m) { m.SetWord(m.Register(12), 0xFFFF); },
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(12)), 0x7FFF); }},
      {"bit <- bit set", RegisterBit(12, 2), RegisterBit(13, 9), [](H8sMachine& m) { m.SetWord(m.Register(13), 0x0200); },
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(12)), 0x0004); }},
      {"bit <- bit clear", RegisterBit(12, 2), RegisterBit(13, 9), [](H8sMachine& m) {
         // The destination starts with all bits set and the source has all set but bit 9. So
         // 0xFFFB, with just bit 2 cleared, appears only if the right source bit is read and the
         // neighbours in the destination are kept.
         m.SetWord(m.Register(12), 0xFFFF);
         m.SetWord(m.Register(13), 0xFDFF);
       },
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(12)), 0xFFFB); }},
  };
  for (const CopyCase& c : cases) {
    // Names the case in failures raised inside the `given` and `expect` functions, which do not
    // know it themselves. An ASSERT that fails in this loop ends the test, so the later cases are
    // then not run.
    SCOPED_TRACE(c.name);
    auto run = Compile(Cell(53, {c.dest, c.source}));
    ASSERT_TRUE(run->machine) << run->Lines();
    // Both listings cover the range from the entry offset to the end of the code. Comparing them
    // catches an instruction that the test's decoder and objdump read differently, which a correct
    // result in memory could hide.
    const Listings listings = Disassemble(run->program.file.bytes, LadderHitachiCompiler::kEntryOffset, run->program.file.codeEnd);
    EXPECT_EQ(listings.decoder, listings.objdump);
    // Presets go in after loading and before the scan. Calling an empty `std::function` would
    // throw, so rows without a preset are skipped here.
    if (c.given) c.given(*run->machine);
    ASSERT_TRUE(run->machine->RunScan()) << run->machine->Fault();
    c.expect(*run->machine);
  }
}

// The parameters form destination and source pairs, each converted by its own types: a constant to
// a word, a constant to a float, and a word to a long.
TEST(H8sCopy, MultiCopyCopiesEachPair) {
  auto run = Compile(Cell(62, {RegisterWord(20), IntConstant(7), FloatRegister(40), IntConstant(3), LongRegister(30),
                               RegisterWord(10)}));
  ASSERT_TRUE(run->machine) << run->Lines();
  H8sMachine& m = *run->machine;
  // 0x8000 is the most negative word, so the long must read 0xFFFF8000; a copy that forgot the
  // sign would leave 0x00008000.
  m.SetWord(m.Register(10), 0x8000);
  ASSERT_TRUE(m.RunScan()) << m.Fault();
  EXPECT_EQ(m.Word(m.Register(20)), 7);
  EXPECT_EQ(m.Float(m.Register(40)), 3.0f);
  EXPECT_EQ(m.Value32(m.Register(30)), 0xFFFF8000u);
}

TEST(H8sCopy, RefusedCopies) {
  const compilertest::RefusedCase refusals[] = {
      {"into an input bit", Cell(53, {InputBit(0, 1), IntConstant(1)}), "  Error: Output is not writable"},
      {"a float into an output bit", Cell(53, {OutputBit(1, 1), FloatRegister(40)}),
       "  Copy: parameter type checking error"},
  };
  compilertest::ExpectEachRefused(CellCompile(), refusals);
  // The counterpart to the refusals: the same cell code with a writable word compiles, so it is
  // the operands that were refused and not the cell as such.
  auto accepted = Compile(Cell(53, {RegisterWord(3), IntConstant(1)}));
  EXPECT_TRUE(accepted->program.Compiled()) << accepted->Lines();
}

// Builds on a register operand and replaces its kind, so the index and the remaining fields keep
// the form `RegisterWord` gives them.
PARAMETER Network(std::uint8_t kind, int value) {
  PARAMETER p = RegisterWord(value);
  p.kind = kind;
  p.sub2 = 3;  // RTU 3
  return p;
}

// Pairs of rows sit on both sides of each limit. Registers end at 2047: from 2040, eight words
// reach 2047 and pass, nine would reach 2048. Network data ends at 63, so 64 words fit from 0 but
// not from 1. Timers are accepted up to 62, hence 63 from 0 pass and four from 60 do not. Floats
// take two registers, so two from 2044 end at 2047 while two from 2046 run past it.
TEST(H8sCopy, BlockCopyRanges) {
  const struct {
    const char* name;
    PARAMETER dest;
    PARAMETER source;
    int count;
    const char* message;  // null: accepted
  } cases[] = {
      {"64 network words from 0", Network(kParamNetDigitalWord, 0), RegisterWord(10), 64, nullptr},
      {"64 network words from 1", Network(kParamNetDigitalWord, 1), RegisterWord(10), 64, "  Block Copy error: accesses out-of-range data"},
      {"64 network registers from 0", Network(kParamNetRegister, 0), RegisterWord(10), 64, nullptr},
      {"64 network registers from 1", Network(kParamNetRegister, 1), RegisterWord(10), 64, "  Block Copy error: accesses out-of-range data"},
      {"timers 0 to 62", TimerOperand(0), RegisterWord(10), 63, nullptr},
      {"timers up to 63", TimerOperand(0), RegisterWord(10), 64, "  Block Copy error: accesses out-of-range data"},
      {"timers 60 to 63", TimerOperand(60), RegisterWord(10), 4, "  Block Copy error: accesses out-of-range data"},
      {"registers to the last", RegisterWord(2040), RegisterWord(10), 8, nullptr},
      {"registers past the last", RegisterWord(2040), RegisterWord(10), 9, "  Block Copy error: accesses out-of-range data"},
      {"float registers", FloatRegister(2044), FloatRegister(10), 2, nullptr},
      {"float registers past the last", FloatRegister(2046), FloatRegister(10), 2, "  Block Copy error: accesses out-of-range data"},
      {"source past its range", RegisterWord(10), Network(kParamNetRegister, 60), 5, "  Block Copy error: accesses out-of-range data"},
      {"a negative count", RegisterWord(10), RegisterWord(20), -1, "  Block Copy error: accesses out-of-range data"},
      {"bit destination", RegisterBit(10, 1), RegisterWord(20), 1, "  Block Copy: parameter type checking error"},
      {"timer source", RegisterWord(10), TimerOperand(2), 1, "  Block Copy: invalid source"},
      {"system register destination", PARAMETER{17, 0, 2, 0}, RegisterWord(20), 1, "  Block Copy: invalid destination"},
      {"indirect destination", RegisterWord(kIndirectIndex | 4), RegisterWord(20), 1,
       "  Block Copy error: Indirect addressing not allowed"},
      {"indirect network source", RegisterWord(10), Network(kParamNetRegister, kIndirectIndex | 4), 1,
       "  Block Copy error: Indirect addressing not allowed"},
      {"input destination", InputBit(0, 0), RegisterWord(20), 1, "  Error: Output is not writable"},
  };
  for (const auto& c : cases) {
    // The count comes third, as a constant, which lets the compiler judge the whole range itself.
    // A count held in a register is known only at run time and is covered by the next test.
    const FUNCTYPE cell = Cell(63, {c.dest, c.source, IntConstant(c.count)});
    if (c.message) {
      // A row with a message must be refused with that text. The rest of the loop body is skipped,
      // since there is no program to look at.
      compilertest::ExpectRefused(CellCompile(), {c.name, cell, c.message});
      continue;
    }
    // Accepted rows are compiled and not run, so they vouch for the range check alone; the copied
    // data is the business of the next test.
    auto run = Compile(cell);
    EXPECT_TRUE(run->program.Compiled()) << c.name << run->Lines();
  }
}

// Checks what a block copy writes and, just as much, where it stops: most rows also read the first
// place behind the block, which must still be zero.
TEST(H8sCopy, BlockCopyRuns) {
  struct RunCase {
    const char* name;
    FUNCTYPE cell;
    std::function<void(H8sMachine&)> given;
    std::function<void(H8sMachine&)> expect;
  };
  const std::vector<RunCase> cases = {
      {"registers", Cell(63, {RegisterWord(50), RegisterWord(10), IntConstant(4)}),
       [](H8sMachine& m) {
         // Sets five source words although four are copied. The fifth, 0x104, would turn up in
         // register 54 if the copy ran one too far.
         for (int i = 0; i < 5; ++i) m.SetWord(m.Register(10 + i), static_cast<std::uint16_t>(0x100 + i));
       },
       [](H8sMachine& m) {
         for (int i = 0; i < 4; ++i) EXPECT_EQ(m.Word(m.Register(50 + i)), 0x100 + i);
         EXPECT_EQ(m.Word(m.Register(54)), 0);
       }},
      {"a constant fills", Cell(63, {RegisterWord(100), IntConstant(0x1234), IntConstant(5)}), nullptr,
       [](H8sMachine& m) {
         // A constant source does not advance: the same value lands in all five registers from 100
         // to 104.
         for (int i = 0; i < 5; ++i) EXPECT_EQ(m.Word(m.Register(100 + i)), 0x1234);
         EXPECT_EQ(m.Word(m.Register(105)), 0);
       }},
      {"a long constant keeps its word order", Cell(63, {LongRegister(200), LongConstant(0x12345678), IntConstant(3)}),
       nullptr,
       [](H8sMachine& m) {
         // Three longs at a stride of two registers fill 200 to 205, so 206 is the first place
         // that must stay untouched. The full 32-bit comparison would show swapped words as
         // 0x56781234.
         for (int i = 0; i < 3; ++i) EXPECT_EQ(m.Value32(m.Register(200 + 2 * i)), 0x12345678u);
         EXPECT_EQ(m.Value32(m.Register(206)), 0u);
       }},
      {"floats", Cell(63, {FloatRegister(300), FloatRegister(10), IntConstant(2)}),
       [](H8sMachine& m) {
         // The second float sits at register 12, not 11, because each one takes two registers; the
         // same step applies on the destination side with 300 and 302.
         m.SetFloat(m.Register(10), 1.25f);
         m.SetFloat(m.Register(12), -8.5f);
       },
       [](H8sMachine& m) {
         EXPECT_EQ(m.Float(m.Register(300)), 1.25f);
         EXPECT_EQ(m.Float(m.Register(302)), -8.5f);
       }},
      {"a count of 0 copies nothing", Cell(63, {RegisterWord(100), IntConstant(9), IntConstant(0)}), nullptr,
       [](H8sMachine& m) { EXPECT_EQ(m.Word(m.Register(100)), 0); }},
      {"timer counts only", Cell(63, {TimerOperand(2), IntConstant(7), IntConstant(3)}), nullptr,
       [](H8sMachine& m) {
         for (int t = 2; t < 5; ++t) {
           // The count is the second word of a timer's entry, two bytes behind its status word.
           // The copy must step from entry to entry and leave the status words at 0, which a plain
           // run of consecutive words would not do.
           EXPECT_EQ(m.Word(m.TimerStatus(t) + 2), 7) << "timer " << t;
           EXPECT_EQ(m.Word(m.TimerStatus(t)), 0) << "timer " << t;
         }
         // Three timers from 2 are 2, 3 and 4, so timer 5 lies behind the block.
         EXPECT_EQ(m.Word(m.TimerStatus(5) + 2), 0);
       }},
      {"a register count is cut to the range", Cell(63, {RegisterWord(2040), IntConstant(0x5555), RegisterWord(9)}),
       [](H8sMachine& m) { m.SetWord(m.Register(9), 100); },
       [](H8sMachine& m) {
         // The register asks for 100 words from 2040, but only eight fit. Register 2047 must be
         // written and the word behind it left alone, because this limit has to be applied by the
         // generated code at run time.
         EXPECT_EQ(m.Word(m.Register(2047)), 0x5555);
         EXPECT_EQ(m.Word(m.Register(2048)), 0) << "past the register file";
       }},
      {"a negative register count is cut too", Cell(63, {RegisterWord(2046), IntConstant(0x5555), RegisterWord(9)}),
       [](H8sMachine& m) { m.SetWord(m.Register(9), 0xFFFF); },
       [](H8sMachine& m) {
         // 0xFFFF is -1 as a signed word. The copy does not treat it as nothing to do: it fills up
         // to the last register and stops there, whereas a constant count of -1 is refused at
         // compile time.
         EXPECT_EQ(m.Word(m.Register(2047)), 0x5555);
         EXPECT_EQ(m.Word(m.Register(2048)), 0);
       }},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a machine of its own, so the zeros expected behind a block cannot be spoiled
    // by an earlier case.
    auto run = Compile(c.cell);
    ASSERT_TRUE(run->machine) << run->Lines();
    const Listings listings = Disassemble(run->program.file.bytes, LadderHitachiCompiler::kEntryOffset, run->program.file.codeEnd);
    EXPECT_EQ(listings.decoder, listings.objdump);
    if (c.given) c.given(*run->machine);
    // A false result means the scan did not finish normally; the machine's fault text then says
    // why, before any memory is compared.
    ASSERT_TRUE(run->machine->RunScan()) << run->machine->Fault();
    c.expect(*run->machine);
  }
}

}  // namespace
}  // namespace h8stest
