// What the Hitachi target emits for the shared compile phases
// (LadderCompilePhases.cpp): false exits, compiler-jump resolution and
// threading, the delay-timer outputs of the pre-pass, the branch between
// chunks, and the linked references.
#include <memory>

#include "compiler/CompilerRegistry.h"
#include "compiler/h8s/LadderHitachiCompiler.h"
#include "ladder/ElementCodes.h"

namespace {

// BRA d:16: 58 00 followed by the displacement.
constexpr std::uint8_t kBraLong0 = 0x58;
constexpr std::uint8_t kBraLong1 = 0x00;
constexpr int kThreadHopLimit = 1000;

}  // namespace

LadderHitachiCompiler::LadderHitachiCompiler(std::vector<std::string> names, CompileMessageCallback callback)
    : LadderCompilerBase(std::move(names), std::move(callback)) {}

void RegisterHitachiCompiler() {
  RegisterCompiler(CompilerTarget::Hitachi, [](std::vector<std::string> files, CompileMessageCallback callback) {
    return std::make_unique<LadderHitachiCompiler>(std::move(files), std::move(callback));
  });
}

// ---- false exits and compiler jumps ----

bool LadderHitachiCompiler::EmitFalseExitOr(const char* fullMessage) {
  if (!Put({kBraLong0, kBraLong1})) return false;
  std::uint8_t* patch = codeCursor;
  if (!PutWord(0)) return false;
  return AddCompilerJump(patch, fullMessage);
}

bool LadderHitachiCompiler::EmitNeverTakenFalseExit() {
  emit_bra(4);
  return EmitFalseExit();
}

void LadderHitachiCompiler::ResolveCompilerJumps() {
  auto write = [&](std::uint8_t* patch, std::uint8_t* target) {
    const std::ptrdiff_t displacement = target - patch - 2;
    if (displacement < -32768 || displacement > 32767) {
      message_out("  ERROR: Compiled code block too large");
      emitFailed = true;
      return;
    }
    patch[0] = static_cast<std::uint8_t>((displacement >> 8) & 0xFF);
    patch[1] = static_cast<std::uint8_t>(displacement & 0xFF);
  };
  for (int i = 0; i < compilerJumpCount; ++i)
    if (compilerJumps[i].target) write(compilerJumps[i].patch, compilerJumps[i].target);
  // A false exit that lands on another unconditional branch goes straight on.
  for (int i = 0; i < compilerJumpCount; ++i) {
    std::uint8_t* target = compilerJumps[i].target;
    if (!target) continue;
    for (int hops = 0; hops < kThreadHopLimit; ++hops) {
      if (target < codeStart || target + 4 > codeCursor || target[0] != kBraLong0 || target[1] != kBraLong1) break;
      const auto displacement = static_cast<std::int16_t>((target[2] << 8) | target[3]);
      std::uint8_t* next = target + 4 + displacement;
      if (next == target) break;
      target = next;
    }
    write(compilerJumps[i].patch, target);
  }
  compilerJumpCount = 0;
}

// ---- phase 1: timers ----

bool LadderHitachiCompiler::PrecompileCell(int row, int col) {
  if (!LadderCompilerBase::PrecompileCell(row, col)) return false;
  const std::uint8_t code = grid[row][col].code;
  if (code != LadderFuncCode::OnDelayOut && code != LadderFuncCode::OffDelayOut) return true;
  // These run without a network of their own: no false target to set.
  timerHasInput = false;
  const bool compiled = code == LadderFuncCode::OnDelayOut ? compile_on_delay(row, col) : compile_off_delay(row, col);
  if (!compiled || emitFailed) {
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
  return !emitFailed;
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
