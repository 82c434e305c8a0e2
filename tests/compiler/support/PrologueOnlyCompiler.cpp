/*
 * Runs as a LadderCompilerBase compiler without translating any ladder element. compile_file reads
 * the blocks, optionally marks event logs and emits filler code and data in set amounts; the
 * prologue and epilogue are fixed byte sequences for the chosen target.
 * RegisterPrologueOnlyCompilers registers it for the X86 and Hitachi targets.
 */
#include "PrologueOnlyCompiler.h"

#include <filesystem>
#include <system_error>

namespace compilertest {

PrologueOnlyCompiler::PrologueOnlyCompiler(CompilerTarget target, std::vector<std::string> fileNames,
                                           CompileMessageCallback callback)
    : LadderCompilerBase(std::move(fileNames), std::move(callback)), target(target) {}

bool PrologueOnlyCompiler::compile_file() {
  rewind_stream();
  int page = 0;
  int row = 0;
  while (read_block(&page, &row) == 0) {
    blocks.emplace_back(page, row);
    for (int r = 0; r < kGridRows; ++r) {
      const FUNCTYPE& out = GridCell(r, kOutputColumn);
      const int number = out.code == 113 ? out.param[2].value : out.code == 173 ? out.param[3].value : -1;
      // Number 0 and the -1 of other codes mark nothing; only 1 to kEventLogs - 1 do.
      if (indexEventLogs && number > 0 && number < kEventLogs) EventLogEntry(number)[14] = 1;
    }
  }
  for (std::size_t i = 0; i < fillerCode; ++i)
    if (!EmitCode({0xA5})) return false;
  for (std::size_t i = 0; i < fillerData; ++i) {
    // The data counts 1, 2, 3 and so on, the 256th byte wrapping to 0, so a misplaced byte shows
    // up.
    const std::uint8_t byte = static_cast<std::uint8_t>(i + 1);
    if (!EmitData(&byte, 1)) return false;
  }
  if (flushAfterFiller && !flush_code()) return false;
  if (leaveFunctionBlockOpen) SetInFunctionBlock(true);
  return true;
}

const GeneratorTable& PrologueOnlyCompiler::Generators() const {
  static constexpr GeneratorTable kNoGenerators{};
  return kNoGenerators;
}

bool PrologueOnlyCompiler::link_program() {
  std::error_code ec;
  Report("Code Size : %ld bytes", static_cast<long>(std::filesystem::file_size(WorkName(), ec)));
  return true;
}

bool PrologueOnlyCompiler::compile_input(int, int, bool* inputcond) {
  *inputcond = false;
  return true;
}

void PrologueOnlyCompiler::emit_prologue(std::uint8_t** dataPointerSlot) {
  if (target == CompilerTarget::Hitachi) {
    // The branch of 0x66 counts from offset 4 and lands on 106, just after the zeros; H8S
    // instructions must start at an even address.
    EmitCode({0x58, 0x00, 0x00, 0x66, 0x00});
    for (int i = 5; i < 106; ++i) EmitCode({0x00});
    EmitCode({0x01, 0x30, 0x6D, 0xF0, 0x01, 0x20, 0x6D, 0xF4, 0x0F, 0xF6, 0x55, 0x00, 0x7A, 0x00});
    *dataPointerSlot = CodeCursor();
    EmitCode({0, 0, 0, 0, 0x01, 0x00, 0x6D, 0x73, 0x0A, 0x83});
    return;
  }
  // The short jump of 0x64 (100) counts from offset 5 and lands on 105, past the zeros that leave
  // room for the header fields.
  EmitCode({0x55, 0x8B, 0xEC, 0xEB, 0x64});
  for (int i = 5; i < 105; ++i) EmitCode({0x00});
  EmitCode({0xB8});  // mov ax / eax, immediate: the data pointer
  *dataPointerSlot = CodeCursor();
  // The slot is as wide as the immediate operand: four bytes for RTU type 3, two otherwise.
  if (RtuType() == 3)
    EmitCode({0, 0, 0, 0});
  else
    EmitCode({0, 0});
}

// Restores the registers in the reverse order of the prologue's two pushes, then returns.
std::vector<std::uint8_t> HitachiEpilogue() { return {0x01, 0x20, 0x6D, 0x76, 0x01, 0x30, 0x6D, 0x73, 0x54, 0x70}; }
std::vector<std::uint8_t> X86Epilogue() { return {0x5D, 0xCB}; }

void PrologueOnlyCompiler::emit_epilogue() {
  const std::vector<std::uint8_t> bytes = target == CompilerTarget::Hitachi ? HitachiEpilogue() : X86Epilogue();
  EmitCode(bytes.data(), bytes.size());
}

void RegisterPrologueOnlyCompilers() {
  for (CompilerTarget target : {CompilerTarget::X86, CompilerTarget::Hitachi})
    RegisterCompiler(target, [target](std::vector<std::string> files, CompileMessageCallback callback) {
      return std::make_unique<PrologueOnlyCompiler>(target, std::move(files), std::move(callback));
    });
}

}  // namespace compilertest
