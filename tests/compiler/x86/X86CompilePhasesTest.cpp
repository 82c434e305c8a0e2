// The x86 compile phases over whole ladder programs: chunking with its far
// jump, false-exit threading, refusals with their lines, the continuity
// check's counted errors, and labels linked in both models.
#include <gtest/gtest.h>

#include <algorithm>

#include "ParameterBuilders.h"
#include "RefusedCell.h"
#include "TargetPrograms.h"
#include "TempFolder.h"
#include "X86Cells.h"
#include "X86Programs.h"

namespace {

using namespace x86test;
using namespace compilertest;
using Lines = std::vector<std::string>;

// A contact on a bit of register 1, which the tests drive through the word at byte 2. The code and
// the first operand of an ordinary contact are replaced and its other fields are kept.
FUNCTYPE RegisterContact(int bit) {
  FUNCTYPE cell = Contact(1);
  cell.code = 18;
  cell.param[0] = Param(kParamRegisterBit, 1, static_cast<std::uint8_t>(bit));
  return cell;
}

// A coil on a bit of register 2, which the tests read from the word at byte 4. Keeping inputs and
// outputs in separate registers lets one scan's result be compared as a whole word.
FUNCTYPE RegisterCoil(int bit) {
  FUNCTYPE coil = Coil(0);
  coil.param[0] = Param(kParamRegisterBit, 2, static_cast<std::uint8_t>(bit));
  return coil;
}

// Keeps the error lines in the order they were reported. The search is case-sensitive and knows
// two spellings, so a line that says only "error" in small letters is not collected.
Lines Errors(const Lines& lines) {
  Lines errors;
  for (const std::string& line : lines)
    if (line.find("ERROR") != std::string::npos || line.find("Error") != std::string::npos) errors.push_back(line);
  return errors;
}

// Pads the code after its first coil so that the buffer holds `padTo` bytes
// at the next block boundary.
class PaddedCompiler : public LadderX86Compiler {
 public:
  using LadderX86Compiler::LadderX86Compiler;
  // The size to reach, counted from the start of the current buffer, not the number of bytes to
  // add; 0 adds nothing.
  std::size_t padTo = 0;
  // Stands in for the normal coil generator: it emits the real coil first and then fills with
  // one-byte no-operations. The padding is therefore run through by the program and does not
  // change what the rung does.
  bool PaddedCoil(int row) {
    if (!compile_coil(row)) return false;
    while (padTo && CodeSize() < padTo) Put({x86::Nop()});
    // Only the first coil pads. Without the reset, a later coil in a fresh, smaller buffer would
    // be filled up to the same size again.
    padTo = 0;
    return true;
  }
  // The changed table is built once, on the first call, from the base class's table with only the
  // normal coil's entry replaced, so other elements are generated as usual.
  const GeneratorTable& Generators() const override {
    // The x86 table with the padding coil.
    static const GeneratorTable kTable = LadderX86Compiler::Generators().With(
        generator::Of(GeneratorKind::Coil, CoilForm::Normal, generator::Row<&PaddedCompiler::PaddedCoil>));
    return kTable;
  }
};

class X86Phases : public ::testing::TestWithParam<X86Target> {
 protected:
  testsupport::TempFolder folder;
};

// Two independent rungs are compiled with padding after the first coil, so the second rung begins
// in a new chunk. The bytes at the seam are checked first, then the program is run to prove that
// control crosses it.
TEST_P(X86Phases, AFullBufferStartsANewChunkAndTheProgramRunsAcrossIt) {
  const X86Target target = GetParam();
  const std::string site = (folder / "big.sdb").string();
  const std::string ladder = (folder / "big.LL").string();
  testsupport::WriteFileBytes(site, "[SYSTEM PARAMETERS]\r\n");
  WriteProgram(ladder, {{RungRow({RegisterContact(0)}, RegisterCoil(0)), RungRow({RegisterContact(1)}, RegisterCoil(1))}});
  Lines lines;
  PaddedCompiler compiler({site, ladder}, [&](const std::string& line) { lines.push_back(line); });
  // One byte past 60000, and not on a paragraph boundary: 15 more bytes reach 60016 = 16 * 3751.
  // The seam is thus long enough to show both the jump and the fill after it.
  compiler.padTo = 60001;
  ASSERT_EQ(compiler.Compile(target.rtuType(), target.firmware, target.codeBase()), 0) << ::testing::PrintToString(lines);
  const CompiledFile file = ReadCompiledFile((folder / "big.LLO").string());
  const std::vector<std::uint8_t>& b = file.bytes;
  ASSERT_GT(b.size(), 60016u);
  // Flat code needs no jump, so all 15 bytes up to the boundary are no-operations that execution
  // runs through. Segmented code has a 5-byte far jump, and the 10 bytes after it are never
  // reached and stay zero.
  if (target.bits32) {
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 60001, b.begin() + 60016), std::vector<std::uint8_t>(15, 0x90));
  } else {
    // jmp far s:0000, s the paragraph after the padded chunk (60016 / 16).
    const int s = target.codeBase() + 60016 / 16;
    // The far jump is its opcode, then the offset, then the segment, each with the low byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 60001, b.begin() + 60006),
              (std::vector<std::uint8_t>{0xEA, 0x00, 0x00, static_cast<std::uint8_t>(s & 0xFF),
                                         static_cast<std::uint8_t>(s >> 8)}));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 60006, b.begin() + 60016), std::vector<std::uint8_t>(10, 0x00));
  }
  auto machine = LoadMachine(target, b, file.dataStart);
  // The same machine is kept for all four scans, so the descending values also make each coil go
  // from on to off. Bit 1 belongs to the rung behind the seam: with input 2, only the code in the
  // second chunk sets a bit.
  for (int inputs : {3, 2, 1, 0}) {
    machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(inputs));
    ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
    EXPECT_EQ(machine->Word(kLocal, 4) & 3, inputs);
  }
}

TEST_P(X86Phases, AFalseExitBeyondTheSegmentIsRefusedIn16BitCode) {
  // The coil's false exit lands past 70,000 bytes of its chunk: 32-bit code
  // reaches it; 16-bit code cannot leave its 64 KiB segment.
  const X86Target target = GetParam();
  const std::string site = (folder / "far.sdb").string();
  const std::string ladder = (folder / "far.LL").string();
  testsupport::WriteFileBytes(site, "[SYSTEM PARAMETERS]\r\n");
  WriteProgram(ladder, {{RungRow({RegisterContact(0)}, RegisterCoil(0))}});
  Lines lines;
  // The callback writes into `lines` by reference, so the vector is declared before the compiler
  // and outlives it.
  PaddedCompiler compiler({site, ladder}, [&](const std::string& line) { lines.push_back(line); });
  // The contact's false exit has to pass over the padding, and 70,000 bytes is more than the
  // 65,536 of one segment.
  compiler.padTo = 70000;
  const int result = compiler.Compile(target.rtuType(), target.firmware, target.codeBase());
  const bool refused = std::find(lines.begin(), lines.end(), LadderCompilerBase::kJumpTooFar) != lines.end();
  if (target.bits32) {
    EXPECT_EQ(result, 0) << ::testing::PrintToString(lines);
    EXPECT_FALSE(refused);
  } else {
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(refused) << ::testing::PrintToString(lines);
  }
}

// Each contact in series leaves through a near jump when it is false. The test finds those jumps
// in the disassembly and checks where they land: in 16-bit code the first goes directly to the
// coil's else branch, in 32-bit code it goes by way of the second contact's jump.
TEST_P(X86Phases, SeriesFalseExitsAreThreadedIn16BitCodeOnly) {
  const X86Program program =
      CompileLadder(folder, {{RungRow({RegisterContact(0), RegisterContact(1)}, RegisterCoil(0))}}, GetParam());
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  const std::vector<std::uint8_t> code(program.file.bytes.begin(), program.file.bytes.begin() + program.file.codeEnd);
  std::vector<DisassembledLine> jumps;
  std::uint32_t elseBranch = 0;
  // Data placed inside the code is skipped, since decoding it would lose step with the real
  // instructions and produce false jumps.
  for (const DisassembledLine& line : Disassemble(code, GetParam().bits32, SkipRanges(program, GetParam()))) {
    // rfind with position 0 tests for a prefix, so an E9 later in an instruction's bytes does not
    // count.
    if (line.hex.rfind("E9", 0) == 0) jumps.push_back(line);
    // A short jump is two bytes long, so the else branch starts right behind it: a jump at offset
    // 130 gives 132. When several match, the last one is kept.
    if (line.hex.rfind("EB", 0) == 0 && line.offset > 200 - 80) elseBranch = line.offset + 2;  // the coil's jmp over
    EXPECT_EQ(line.text.find("db "), std::string::npos) << line.offset << " " << line.text;
  }
  ASSERT_GE(jumps.size(), 2u);
  // Reads the destination out of the disassembled text, from its first "0x" on, as a hexadecimal
  // number.
  const auto target = [](const DisassembledLine& jump) {
    return static_cast<std::uint32_t>(std::stoul(jump.text.substr(jump.text.find("0x")), nullptr, 16));
  };
  // Both models end in the same place when the first contact is false; they differ only in the
  // number of jumps taken.
  if (GetParam().bits32)
    EXPECT_EQ(target(jumps[0]), jumps[1].offset) << "the second contact's false exit";
  else
    EXPECT_EQ(target(jumps[0]), elseBranch) << "straight to the coil's else branch";
  EXPECT_EQ(target(jumps[1]), elseBranch);
}

// The first rung jumps to the label on the third when its contact is true, passing over the second
// rung's coil. The label's own text ends in a colon, which the jump's text leaves out.
TEST_P(X86Phases, LabelsAreLinkedAndAJumpSkipsRungs) {
  const std::vector<Page> pages = {{
      RungRow({RegisterContact(0)}, WithText(Output(64), "SKIP")),
      RungRow({}, RegisterCoil(1)),
      RungRow({WithText(Bar(), "SKIP:")}, RegisterCoil(2)),
  }};
  const X86Program program = CompileLadder(folder, pages, GetParam());
  ASSERT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  // The size reported covers the whole file, data and padding included, not just the code.
  EXPECT_NE(std::find(program.lines.begin(), program.lines.end(),
                      "Code Size : " + std::to_string(program.file.bytes.size()) + " bytes"),
            program.lines.end());
  auto machine = LoadMachine(GetParam(), program.file.bytes, program.file.dataStart);
  for (int jump : {1, 0, 1}) {
    machine->SetWord(kLocal, 2, static_cast<std::uint16_t>(jump));
    // A skipped coil does not write its bit, so the output word is cleared before each scan.
    // Otherwise the third pass would still see bit 1 from the second and read 0x6 where 0x4 is
    // expected.
    machine->SetWord(kLocal, 4, 0);
    ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
    // Bit 2 comes from the rung after the label and is always set; bit 1 comes from the skipped
    // rung and adds 0x2 only when no jump is taken.
    EXPECT_EQ(machine->Word(kLocal, 4), jump ? 0x4 : 0x6) << jump;
  }
}

// The label exists but differs from the jump's text in case alone, so the error must name the text
// as the jump spells it, followed by the line of the jump's own cell on page 1, row 1.
TEST_P(X86Phases, LabelsAreCaseSensitive) {
  const X86Program program = CompileLadder(
      folder, {{RungRow({RegisterContact(0)}, WithText(Output(64), "skip")), RungRow({WithText(Bar(), "SKIP:")}, RegisterCoil(2))}},
      GetParam());
  EXPECT_FALSE(program.Compiled());
  EXPECT_EQ(Errors(program.lines), RefusedOutput("  Error: Label skip not found", 64));
}

INSTANTIATE_TEST_SUITE_P(Models, X86Phases, ::testing::ValuesIn(BothModels()),
                         [](const auto& info) { return info.param.bits32 ? std::string("Flat32") : std::string("Real16"); });

// Refused cells on two pages, around rungs that compile: one compile names
// each one, with the RTU type of the site, and the compiled file of the last
// good compile stays as it was.
TEST(X86PhaseChecks, EveryRefusedCellIsNamedInOneCompileAndTheOldFileStays) {
  testsupport::TempFolder folder;
  const std::string previous = "the compiled file of the last good compile";
  // Written before the compile, so that a failed compile that opened or truncated the output would
  // be noticed.
  testsupport::WriteFileBytes(CompiledSitePath(folder.path()), previous);
  const X86Program program = CompileLadder(folder,
                                           {{RungRow({RegisterContact(0)}, Output(112)), RungRow({RegisterContact(1)}, RegisterCoil(2)),
                                             RungRow({RegisterContact(2)}, CellOf(176, {Param(kParamRegister, 30), Param(kParamRegister, 1)}))},
                                            {RungRow({RegisterContact(3)}, RegisterCoil(4)), RungRow({}, Output(130))}},
                                           X86Target{true});
  EXPECT_FALSE(program.Compiled());
  const std::string vk51 = "ERROR: This function not yet supported by VK-51 compiler";
  // Each refused cell gives two lines, the reason and its place, in ladder order. Rows count every
  // rung of the page, including those that compile: the second cell is reported on row 3, not 2,
  // and the count starts again on page 2.
  EXPECT_EQ(Errors(program.lines), (Lines{vk51, "  ERROR: Page 1 Row 1 Cannot compile output block (Col 6, P.I.D.)", vk51,
                                          "  ERROR: Page 1 Row 3 Cannot compile output block (Col 6, BCD-Bin)", vk51,
                                          "  ERROR: Page 2 Row 2 Cannot compile output block (Col 6, AGA-8 Gas Compressibility (Gross calc.))"}));
  EXPECT_EQ(testsupport::ReadFileBytes(CompiledSitePath(folder.path())), previous);
}

TEST(X86PhaseChecks, PidIsRefusedIn32BitCode) {
  ExpectRefused(CellCompile(X86Target{true}),
                {"a plain PID block", Output(112), "ERROR: This function not yet supported by VK-51 compiler"});
}

// The gaps in the first row cut every connection between its elements: column 1 has nothing after
// it, column 3 nothing on either side, and the coil in column 6 nothing before it. The second row
// holds a link joined to nothing. The empty third row adds no error, which leaves five in all.
TEST(X86PhaseChecks, ContinuityErrorsAreCountedWithTheirPlaces) {
  testsupport::TempFolder folder;
  const X86Program program = CompileLadder(
      folder, {{Row{Contact(1), Empty(), Contact(2), Empty(), Empty(), Coil(3)}, Row{LinkOnly()}, Row{}}}, X86Target{});
  EXPECT_FALSE(program.Compiled());
  EXPECT_EQ(Errors(program.lines), (Lines{"  ERROR: Page 1 Row 1 Col 1 No Output", "  ERROR: Page 1 Row 1 Col 3 No Input",
                                          "  ERROR: Page 1 Row 1 Col 3 No Output", "  ERROR: Page 1 Row 1 Col 6 No Input",
                                          "  ERROR: Page 1 Row 2 Col 1 Unconnected"}));
}

TEST(X86PhaseChecks, NumberingEventLogsKeepsTheProgramAsItWasInItsBackup) {
  // No index file yet: every event log is numbered afresh, once.
  testsupport::TempFolder folder;
  const std::vector<Page> unnumbered = {{RungRow({Contact(1)}, EventLog(0)), RungRow({Contact(2)}, EventLog(0, 173))}};
  const std::vector<std::uint8_t> original = ProgramBytes(unnumbered);
  // The result is not asserted, because this test is about the files that the compile leaves
  // behind.
  CompileLadder(folder, unnumbered, X86Target{false, 0x1309});
  const std::string backup = testsupport::ReadFileBytes(folder / "plant.BAK");
  EXPECT_EQ(backup, std::string(original.begin(), original.end()));
  // The logs are numbered from 1 in ladder order, whatever their element code. The expected ladder
  // is built from scratch, so a change to any other byte fails the comparison too.
  const std::vector<std::uint8_t> numbered =
      ProgramBytes({{RungRow({Contact(1)}, EventLog(1)), RungRow({Contact(2)}, EventLog(2, 173))}});
  EXPECT_EQ(testsupport::ReadFileBytes(folder / "plant.LL"), std::string(numbered.begin(), numbered.end()));
}

TEST(X86PhaseChecks, TheSeventeenthLibraryIsRefusedAndRepeatsAreIgnored) {
  // The two counts lie on either side of the limit: 16 different libraries compile and the next
  // one is refused.
  for (int distinct : {16, 17}) {
    testsupport::TempFolder folder;
    std::vector<Page> pages(1);
    for (int i = 0; i < distinct; ++i) {
      // A page is filled with at most 7 rows here, so 17 includes spread over pages of 7, 7 and 3,
      // and the limit is tested across pages.
      if (pages.back().size() == 7) pages.emplace_back();
      pages.back().push_back(Row{Include("lib" + std::to_string(i) + ".LL")});
    }
    // Names the first library once more. If repeats were counted, the run with 16 libraries would
    // reach 17 and be refused.
    pages.back().push_back(Row{Include("lib0.LL")});
    const X86Program program = CompileLadder(folder, pages, X86Target{});
    if (distinct == 16) {
      EXPECT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
    } else {
      EXPECT_FALSE(program.Compiled());
      EXPECT_EQ(Errors(program.lines), Lines{"  ERROR: Too many library files included"});
    }
  }
}

TEST(X86PhaseChecks, TheThousandAndFirstPendingJumpIsRefused) {
  for (bool bits32 : {false, true}) {
    const Fragment fragment = BuildFragment(X86Target{bits32}, [](LadderX86Compiler& c) {
      for (int i = 0; i < 1000; ++i)
        if (!c.emit_condition(x86::kNe)) return true;
      // The next jump must be refused without being recorded, so the count stays at 1000.
      return !c.emit_condition(x86::kNe) && c.CompilerJumpCount() == 1000;
    });
    EXPECT_TRUE(fragment.built);
    EXPECT_EQ(fragment.lines, Lines{"  Error: Too many compiler jumps."}) << "an element's false exit";
  }
}

// Constants are placed among the instructions in three ways: a word that is loaded, a long passed
// as an argument, and the same long loaded in two halves. The recorded ranges must let the
// disassembler step over them, and a scan must still read the right values.
TEST(X86PhaseChecks, ConstantsInCodeAreSkippedByTheDisassemblerAndReadAtRunTime) {
  PARAMETER constant = Param(kParamIntConst, 0xFEFE);  // would decode as an instruction if not skipped
  PARAMETER wide = Param(kParamLongConst, 0);
  wide.SetLongConstant(0x0F0F0F0F);
  PARAMETER target = Param(kParamRegister, 10);
  PARAMETER longTarget = Param(kParamLongRegister, 12);
  const X86Target real{false};
  const Fragment fragment = BuildFragment(real, [&](LadderX86Compiler& c) {
    c.emit_load_area(&constant);
    c.emit_load_ax(0);
    if (!c.store_operand(&target) || !c.emit_push_fb_argument(&wide)) return false;
    // The argument pushed just before is not used by any call here, so its 14 bytes are taken off
    // the stack by hand to restore the stack pointer.
    c.Put({x86::AddRegImm8(x86::SP, 0x0E)});  // drop the ParamRef
    c.emit_load_area(&wide);
    // The long is read in two halves, the low word at offset 0 into AX and the high word at offset
    // 2 into DX.
    c.emit_load_ax(0);
    c.emit_load_dx(2);
    return c.store_operand(&longTarget);
  });
  ASSERT_TRUE(fragment.built);
  ASSERT_EQ(fragment.dataInCode.size(), 4u);  // the header and three constants
  std::vector<SkipRange> skip;
  // Ranges are recorded as paragraph and offset, while the disassembler counts from the start of
  // the code. A range one paragraph above the code base at offset 5 thus becomes 1 * 16 + 5 = 21.
  for (const auto& range : fragment.dataInCode)
    skip.push_back({static_cast<std::uint32_t>((range.paragraph - real.codeBase()) * 16 + range.offset),
                    static_cast<std::uint32_t>(range.length)});
  // Only the bytes up to the end of the body are decoded; what the file holds after that is left
  // out.
  const std::vector<std::uint8_t> code(fragment.file.begin(), fragment.file.begin() + fragment.bodyEnd);
  for (const DisassembledLine& line : Disassemble(code, false, skip)) {
    EXPECT_EQ(line.text.find("db "), std::string::npos) << line.offset;
    for (const auto& range : fragment.dataInCode) {
      const std::uint32_t begin = static_cast<std::uint32_t>(range.offset);
      EXPECT_FALSE(line.offset >= begin && line.offset < begin + range.length) << "decoded data at " << line.offset << " " << line.text << " range " << begin;
    }
  }
  auto machine = LoadMachine(real, fragment.file, fragment.dataStart);
  ASSERT_TRUE(machine->RunScan()) << machine->Fault() << ::testing::PrintToString(machine->Violations());
  // Registers 10 and 12 are read back at bytes 20 and 24, two bytes to a register.
  EXPECT_EQ(machine->Word(kLocal, 20), 0xFEFE);
  EXPECT_EQ(machine->Dword(kLocal, 24), 0x0F0F0F0Fu);
}

}  // namespace
