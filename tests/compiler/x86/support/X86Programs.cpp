/*
 * Produces x86 code for the tests in two ways and hands it on as bytes, as hex text or as a loaded
 * machine. CompileLadder runs a whole compile through files in a folder, while BuildFragment
 * drives the emitters directly and wraps a caller's body in a prologue and an epilogue.
 * GeneratedBytes and Generate are such bodies: they place cells and compile them through
 * compile_output. In both ways the compiler's messages arrive through a callback and are kept with
 * the result, so a failed build can be explained by its lines.
 */
#include "X86Programs.h"

#include <gtest/gtest.h>

#include "HexText.h"
#include "TargetPrograms.h"
#include "compiler/CompiledLogicFile.h"

namespace x86test {

std::vector<X86Target> BothModels() { return {X86Target{false, kLatestFirmware}, X86Target{true, kLatestFirmware}}; }

std::string ModelName(const X86Target& target) { return target.bits32 ? "32-bit" : "16-bit"; }

X86Program CompileLadder(const testsupport::TempFolder& folder, const std::vector<compilertest::Page>& pages,
                         const X86Target& target, const std::function<void(LadderX86Compiler&)>& setUp) {
  X86Program program;
  // The callback writes into `program` by reference, so `program` is declared before the compiler
  // and outlives it.
  LadderX86Compiler compiler(compilertest::WriteSiteWithLadder(folder.path(), pages),
                             [&](const std::string& line) { program.lines.push_back(line); });
  if (setUp) setUp(compiler);
  program.result = compiler.Compile(target.rtuType(), target.firmware, target.codeBase());
  program.dataInCode = compiler.DataInCode();
  // The compiled file is read only after result 0; after a failure `file` stays empty and the
  // lines tell why.
  if (program.result == 0) program.file = compilertest::ReadCompiledFile(compilertest::CompiledSitePath(folder.path()));
  return program;
}

compilertest::CaseCompile CellCompile(const X86Target& target) {
  return [target](const std::vector<compilertest::Page>& pages, int firmware, int rtuType) {
    // A zero firmware or RTU type keeps the target's own. A given type also resets bits32, and the
    // code base follows from that: type 1 on a 32-bit target compiles as 16-bit code at 0x4100.
    X86Target site = target;
    if (firmware != 0) site.firmware = firmware;
    if (rtuType != 0) {
      site.type = rtuType;
      site.bits32 = rtuType == kFlat32RtuType;
    }
    const testsupport::TempFolder folder;
    const X86Program program = CompileLadder(folder, pages, site);
    return compilertest::CompileRun{program.result, program.lines};
  };
}

Fragment BuildFragment(const X86Target& target, const std::function<bool(LadderX86Compiler&)>& body,
                       const std::vector<std::string>& fileNames) {
  Fragment fragment;
  LadderX86Compiler compiler(fileNames, [&](const std::string& line) { fragment.lines.push_back(line); });
  // Every early return leaves `built` false but keeps the lines gathered so far, so callers check
  // `built` before they use the bytes.
  if (!compiler.BeginFragment(target.rtuType(), target.firmware, target.codeBase())) return fragment;
  std::uint8_t* slot = nullptr;
  compiler.emit_prologue(&slot);
  // The code size is taken after the prologue and again before the epilogue, so Body() yields the
  // body's bytes alone.
  fragment.bodyStart = compiler.CodeSize();
  if (!body(compiler)) return fragment;
  fragment.bodyEnd = compiler.CodeSize();
  compiler.emit_epilogue();
  using CompiledLogicFile::DataPointerForm;
  compilertest::FragmentFile laid = compilertest::LayOutFragment(
      compiler, slot, target.bits32 ? DataPointerForm::LittleEndianOffset : DataPointerForm::Paragraphs);
  fragment.file = std::move(laid.bytes);
  fragment.dataStart = laid.dataStart;
  fragment.data.assign(compiler.Data().begin(), compiler.Data().end());
  fragment.dataInCode = compiler.DataInCode();
  fragment.built = true;
  return fragment;
}

std::vector<std::uint8_t> GeneratedBytes(bool bits32, const FUNCTYPE& cell) {
  X86Target target;
  target.bits32 = bits32;
  const Fragment fragment = BuildFragment(target, [&](LadderX86Compiler& c) {
    c.PlaceCell(0, LadderCompilerBase::kOutputColumn, cell);
    return c.compile_output(0, false);
  });
  EXPECT_TRUE(fragment.built) << ::testing::PrintToString(fragment.lines);
  // An unfinished fragment can have bodyStart set and bodyEnd still 0, a reversed range for
  // Body(), hence the return before it.
  if (!fragment.built) return {};
  return fragment.Body();
}

Generated Generate(const X86Target& target, const std::vector<FUNCTYPE>& cells,
                   const std::vector<std::string>& fileNames) {
  Generated out;
  const Fragment fragment = BuildFragment(target, [&](LadderX86Compiler& c) {
    bool ok = true;
    for (const FUNCTYPE& cell : cells) {
      c.PlaceCell(0, LadderCompilerBase::kOutputColumn, cell);
      // Once a cell fails, `ok` short-circuits: later cells are still placed but no longer
      // compiled. Each cell takes the same place in row 0, so the previous one must be compiled
      // before it is replaced.
      ok = ok && c.compile_output(0, false);
    }
    // These values are copied inside the body because the compiler lives only as long as
    // BuildFragment runs.
    out.dataOffset = c.DataOffset();
    const CompiledLogicFile::HeaderFields header = c.GatheredHeaderFields();
    out.minFirmware = header.minFirmware;
    out.minFeature = header.minFeature;
    out.maxFirmware = header.maxFirmware;
    out.maxFeature = header.maxFeature;
    out.featureFlags = header.featureFlagsA;
    out.featureFlags2 = header.featureFlagsB;
    out.featureFlags3 = header.featureFlagsC;
    out.eventLogTable.assign(c.EventLogTable().begin(), c.EventLogTable().end());
    return ok;
  }, fileNames);
  EXPECT_TRUE(fragment.built) << ::testing::PrintToString(fragment.lines);
  out.lines = fragment.lines;
  if (!fragment.built) return out;
  out.code = testsupport::Hex(fragment.Body());
  out.data = testsupport::Hex(fragment.data);
  return out;
}

std::unique_ptr<X86Machine> LoadMachine(const X86Target& target, const std::vector<std::uint8_t>& file,
                                        std::size_t dataStart) {
  auto machine = std::make_unique<X86Machine>(target.bits32);
  // A failed load marks the test as failed but still returns the machine, so callers get a
  // non-null pointer here.
  if (!machine->Load(file, target.codeBase(), dataStart)) ADD_FAILURE() << "the program does not fit the machine";
  return machine;
}

std::unique_ptr<X86Machine> CompileAndLoad(const testsupport::TempFolder& folder,
                                           const std::vector<compilertest::Page>& pages, const X86Target& target) {
  const X86Program program = CompileLadder(folder, pages, target);
  EXPECT_TRUE(program.Compiled()) << ::testing::PrintToString(program.lines);
  if (!program.Compiled()) return nullptr;
  return LoadMachine(target, program.file.bytes, program.file.dataStart);
}

std::vector<SkipRange> SkipRanges(const X86Program& program, const X86Target& target) {
  std::vector<SkipRange> ranges;
  for (const LadderX86Compiler::CodeDataRange& range : program.dataInCode) {
    // Paragraphs are 16 bytes and are counted from the code base. With base 0x4100, paragraph
    // 0x4102 and offset 5 give 2 * 16 + 5 = 37.
    const int chunkStart = (range.paragraph - target.codeBase()) * 16;
    ranges.push_back({static_cast<std::uint32_t>(chunkStart + range.offset), static_cast<std::uint32_t>(range.length)});
  }
  return ranges;
}

}  // namespace x86test
