/*
 * Turns ladder pages or direct emitter calls into Hitachi code, loads that code into the test
 * machine, and lists it through two independent disassemblers. Whole programs go through a site
 * written to a folder and a compiled file read back, while fragments are laid out in memory from
 * the compiler's own buffer. Both end as file bytes plus a data start, which is what LoadMachine
 * needs. Small builders at the end make the operands and cells that the pages are written with.
 */
#include "H8sPrograms.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include "ParameterBuilders.h"
#include "TargetPrograms.h"
#include "compiler/CompiledLogicFile.h"
#include "ladder/ElementStream.h"

namespace h8stest {

bool H8sProgram::Said(const std::string& text) const {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

H8sProgram CompileLadder(const testsupport::TempFolder& folder, const std::vector<compilertest::Page>& pages,
                         const std::function<void(LadderHitachiCompiler&)>& setUp) {
  H8sProgram program;
  LadderHitachiCompiler compiler(compilertest::WriteSiteWithLadder(folder.path(), pages),
                                 [&](const std::string& line) { program.lines.push_back(line); });
  // Adjustments have to be made here, since Compile runs the whole compilation in one call.
  if (setUp) setUp(compiler);
  program.result = compiler.Compile(kHitachiRtuType, kLatestFirmware, kCodeBase);
  // After a failed compile the file stays default-constructed, so callers check Compiled() before
  // using its bytes or offsets.
  if (program.result == 0) program.file = compilertest::ReadCompiledFile(compilertest::CompiledSitePath(folder.path()));
  return program;
}

compilertest::CaseCompile CellCompile() {
  // The two zeros are the caller's defaults; any other value fails the test, because CompileLadder
  // always uses this file's fixed RTU type and firmware and would ignore it.
  return [](const std::vector<compilertest::Page>& pages, int firmware, int rtuType) {
    EXPECT_EQ(firmware, 0) << "the Hitachi cases keep the newest firmware";
    EXPECT_EQ(rtuType, 0) << "the Hitachi cases keep the site's RTU type";
    const testsupport::TempFolder folder;
    const H8sProgram program = CompileLadder(folder, pages);
    return compilertest::CompileRun{program.result, program.lines};
  };
}

// Any early return leaves `built` false, with the lines gathered so far still in the fragment for
// the test to inspect.
Fragment BuildFragment(const std::function<bool(LadderHitachiCompiler&)>& body,
                       const std::function<void(LadderHitachiCompiler&)>& setUp,
                       const std::vector<std::string>& fileNames) {
  Fragment fragment;
  LadderHitachiCompiler compiler(fileNames, [&](const std::string& line) { fragment.lines.push_back(line); });
  if (!compiler.BeginFragment(kHitachiRtuType, kLatestFirmware, 0)) return fragment;
  if (setUp) setUp(compiler);
  // The prologue fills in this pointer, and LayOutFragment needs it after the epilogue has been
  // emitted.
  std::uint8_t* slot = nullptr;
  compiler.emit_prologue(&slot);
  // The body's bounds are code sizes taken just after the prologue and just before the epilogue,
  // so Body() returns neither of them.
  fragment.bodyStart = compiler.CodeSize();
  if (!body(compiler)) return fragment;
  fragment.bodyEnd = compiler.CodeSize();
  compiler.emit_epilogue();
  compilertest::FragmentFile laid =
      compilertest::LayOutFragment(compiler, slot, CompiledLogicFile::DataPointerForm::BigEndianOffset);
  fragment.file = std::move(laid.bytes);
  fragment.codeEnd = laid.codeEnd;
  fragment.dataStart = laid.dataStart;
  // Asked last, so that a failure recorded while emitting the body or the epilogue also counts,
  // even when `body` returned true.
  fragment.built = !compiler.EmitFailed();
  return fragment;
}

std::unique_ptr<H8sMachine> LoadMachine(const std::vector<std::uint8_t>& file, std::size_t dataStart) {
  auto machine = std::make_unique<H8sMachine>();
  // The failure does not stop the test, and the machine is returned all the same, so the result is
  // not null.
  if (!machine->Load(file, dataStart)) ADD_FAILURE() << "the program does not fit the machine";
  return machine;
}

std::unique_ptr<H8sMachine> LoadMachine(const H8sProgram& program) {
  return LoadMachine(program.file.bytes, program.file.dataStart);
}

namespace {

// Tabs become blanks, runs of blanks shrink to one and both ends are trimmed, so the two
// disassemblers' column spacing cannot cause a difference: "btst\t#0x6,r0h " becomes "btst
// #0x6,r0h".
std::string Normalise(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\t') ch = ' ';
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Line(std::size_t offset, const std::string& text) {
  char at[16];
  std::snprintf(at, sizeof at, "%zx: ", offset);
  return at + Normalise(text);
}

}  // namespace

Listings Disassemble(const std::vector<std::uint8_t>& file, std::size_t from, std::size_t to) {
  Listings listings;
  // The copy starts at the beginning of the file, not at `from`, so that indexes in it equal file
  // offsets and match the addresses objdump prints for a raw binary. An end beyond the file is cut
  // to its size.
  std::vector<std::uint8_t> code(file.begin(), file.begin() + static_cast<long>(std::min(to, file.size())));
  for (std::size_t at = from; at < code.size();) {
    const H8sInstruction in = DecodeH8s(code, static_cast<std::uint32_t>(at));
    // Zero padding: binutils folds runs of it into "...".
    if (in.op != H8sInstruction::Op::Nop) listings.decoder.push_back(Line(at, in.text));
    at += static_cast<std::size_t>(in.length);
  }
  testsupport::TempFolder folder;
  const std::string path = (folder / "code.bin").string();
  testsupport::WriteFileBytes(path, std::string(code.begin(), code.end()));
  // Error output is merged into the pipe; a shell message about a missing program has no address
  // column, so it is skipped below and the objdump list stays empty.
  const std::string command = "h8300-hms-objdump -D -b binary -m h8300s " + path + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return listings;
  std::array<char, 512> buffer{};
  // A line longer than the buffer arrives in pieces, so the output is joined first and split into
  // lines afterwards.
  std::string output;
  while (std::fgets(buffer.data(), buffer.size(), pipe.get())) output += buffer.data();
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // "   6a:\t73 60       \tbtst\t#0x6,r0h"; continuation lines hold bytes only.
    const std::size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    // The search starts after the tab that follows the colon, so it finds the tab between the
    // bytes and the text. In the example the colon is at index 5, the search starts at 7, and the
    // result is "6a: btst #0x6,r0h".
    const std::size_t textAt = line.find('\t', colon + 2);
    if (textAt == std::string::npos) continue;
    const std::size_t offset = std::stoul(line.substr(0, colon), nullptr, 16);
    // objdump starts at offset 0, so what lies before `from` is dropped here, along with single
    // nops, which the decoder's list omits too.
    if (offset < from || Normalise(line.substr(textAt + 1)) == "nop") continue;
    listings.objdump.push_back(Line(offset, line.substr(textAt + 1)));
  }
  return listings;
}

std::vector<std::string> Mnemonics(const std::vector<std::uint8_t>& code) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < code.size();) {
    const H8sInstruction in = DecodeH8s(code, static_cast<std::uint32_t>(at));
    // An instruction without operands has no tab; find then gives npos and substr keeps the whole
    // text. Unlike Disassemble, this keeps nops.
    names.push_back(in.text.substr(0, in.text.find('\t')));
    at += static_cast<std::size_t>(in.length);
  }
  return names;
}

PARAMETER RegisterWord(int n) { return Param(kParamRegister, n); }
PARAMETER RegisterBit(int n, int bit) { return Param(kParamRegisterBit, n, static_cast<std::uint8_t>(bit)); }
PARAMETER FloatRegister(int n) { return Param(kParamFloatRegister, n); }
PARAMETER LongRegister(int n) { return Param(kParamLongRegister, n); }
PARAMETER IntConstant(int value) { return Param(kParamIntConst, value); }
PARAMETER TimerOperand(int n) { return Param(kParamTimer, n); }
PARAMETER OutputBit(int module, int bit) { return Param(kParamDigitalOutBit, module, static_cast<std::uint8_t>(bit)); }
PARAMETER InputBit(int module, int bit) { return Param(kParamDigitalInBit, module, static_cast<std::uint8_t>(bit)); }

PARAMETER FloatConstant(float value) {
  PARAMETER p = Param(kParamFloatConst, 0);
  p.SetFloatConstant(value);
  return p;
}

PARAMETER LongConstant(std::int32_t value) {
  PARAMETER p = Param(kParamLongConst, 0);
  p.SetLongConstant(value);
  return p;
}

FUNCTYPE Cell(std::uint8_t code, std::vector<PARAMETER> params, bool linkDown) {
  FUNCTYPE cell;
  // Clears the cell before its fields are set, so parameter slots that `params` does not reach
  // hold the erased state.
  erase_func(&cell);
  cell.code = code;
  cell.links = linkDown ? 1 : 0;
  // Parameters beyond kParamSlots are dropped silently.
  for (std::size_t i = 0; i < params.size() && i < static_cast<std::size_t>(kParamSlots); ++i) cell.param[i] = params[i];
  return cell;
}

}  // namespace h8stest
