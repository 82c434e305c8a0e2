// What the Hitachi target emits for the shared compile phases
// (LadderCompilePhases.cpp): false exits, compiler-jump resolution and
// threading, the delay-timer outputs of the pre-pass, the branch between
// chunks, and the linked references.
#include <cstdint>
#include <memory>

#include "compiler/CompilerRegistry.h"
#include "compiler/h8s/LadderHitachiCompiler.h"
#include "ladder/ElementCodes.h"

namespace {

using namespace h8s;

}  // namespace

LadderHitachiCompiler::LadderHitachiCompiler(std::vector<std::string> names, CompileMessageCallback callback)
    : LadderCompilerBase(std::move(names), std::move(callback)) {}

void RegisterHitachiCompiler() {
  RegisterCompiler(CompilerTarget::Hitachi, [](std::vector<std::string> files, CompileMessageCallback callback) {
    return std::make_unique<LadderHitachiCompiler>(std::move(files), std::move(callback));
  });
}

// ---- false exits and compiler jumps ----

CompilerJumpForm LadderHitachiCompiler::JumpForm() const {
  CompilerJumpForm form;
  const Instruction jump = Bra16(0);
  form.opcode[0] = jump.bytes[0];
  form.opcode[1] = jump.bytes[1];
  form.opcodeSize = 2;
  form.width = 2;
  form.bigEndian = true;
  form.least = INT16_MIN;
  form.most = INT16_MAX;
  form.threads = true;
  form.shortJump = Bra(0).bytes[0];
  return form;
}

// ---- phase 1: timers ----

bool LadderHitachiCompiler::PrecompileCell(int row, int col) {
  if (!LadderCompilerBase::PrecompileCell(row, col)) return false;
  const std::uint8_t code = CellAt(row, col).code;
  if (code != LadderFuncCode::OnDelayOut && code != LadderFuncCode::OffDelayOut) return true;
  // These run without a network of their own: no false target to set.
  SetTimerHasInput(false);
  const bool compiled = code == LadderFuncCode::OnDelayOut ? compile_on_delay(row, col) : compile_off_delay(row, col);
  if (!compiled || EmitFailed()) {
    Report("  ERROR: Page %d Row %d Cannot Compile", ShownPage(row), ShownRow(row));
    return false;
  }
  return true;
}

// ---- phase 2: chunks ----

bool LadderHitachiCompiler::EmitJumpToNextChunk() {
  // The BRA lands on the next chunk, past this one's padding.
  const int padding = static_cast<int>((16 - (CodeSize() + 2) % 16) % 16);
  emit_bra(padding);
  return !EmitFailed();
}

// ---- phase 3: links ----

LadderCompilerBase::JumpRefBytes LadderHitachiCompiler::LinkedJumpRef(const JumpRef& ref,
                                                                      const UserJumpLocation& to) const {
  // Big-endian, counted from the reference's base.
  const auto distance =
      static_cast<std::uint32_t>((to.paragraph * 16 + to.offset) - (ref.paragraph * 16 + ref.base));
  return {static_cast<std::uint8_t>(distance >> 24), static_cast<std::uint8_t>(distance >> 16),
          static_cast<std::uint8_t>(distance >> 8), static_cast<std::uint8_t>(distance)};
}
